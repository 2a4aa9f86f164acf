/*
 * Checks the translation tables between code page 866, which the program works in, and 1251 and
 * KOI8-R, then the table object that can use an .xlt file in their place, and the statistics that
 * guess a text's code page. Expected bytes come from glibc's iconv, from fixed pairs and from
 * round trips. The file tests see a temporary directory as drive D:, and functions put into
 * CoreSeams.Ui answer for the dialogs. Tables and options are global, so a hook resets them for
 * each test.
 */
#include "core/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "core/boxhooks.h"
#include "core/pathnames.h"
#include "core/registry.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/args.h"
#include "platform/fs.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using namespace std::string_view_literals;

// The comma expression registers the hook while the program starts and yields true; the constant
// exists to make that happen. The value 3 enables 1251 and KOI8-R, so a test that expects UTF-8 or
// UTF-16 has to widen the mask, as GuessOf does.
const bool kReset = (test::OnEachTest([] {
                       ResetCaseTables();
                       InitXlatTables();
                       EditorUsedCodePages = ViewerUsedCodePages = 3;
                       EditorCPOptions = 0;
                     }),
                     true);

std::string AllBytes() {
  std::string s(256, '\0');
  for (int i = 0; i < 256; ++i) s[i] = static_cast<char>(i);
  return s;
}

// The byte glibc's converter gives for one byte, or -1 when the target
// code page lacks the character.
int Iconv(const char* To, const char* From, uint8_t B) {
  iconv_t cd = iconv_open(To, From);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in = static_cast<char>(B), out[8];
  char* pin = &in;
  char* pout = out;
  std::size_t nin = 1, nout = sizeof out;
  const std::size_t r = iconv(cd, &pin, &nin, &pout, &nout);
  iconv_close(cd);
  // The cast to uint8_t keeps bytes from 128 up positive and so apart from -1. iconv moves pout on
  // as it writes, so a result of no byte or of several bytes also counts as missing.
  return r == static_cast<std::size_t>(-1) || pout - out != 1 ? -1 : static_cast<uint8_t>(out[0]);
}

TEST(XlatTables, EveryByteRoundTripsThrough1251AndKoi8) {
  const std::string all = AllBytes();
  // Both orders together show that the tables are one-to-one, so no byte is lost on the way there
  // and back.
  EXPECT_EQ(XlatWinToDos(XlatDosToWin(all)), all);
  EXPECT_EQ(XlatDosToWin(XlatWinToDos(all)), all);
  EXPECT_EQ(XlatKoiToDos(XlatDosToKoi(all)), all);
  EXPECT_EQ(XlatDosToKoi(XlatKoiToDos(all)), all);
  EXPECT_EQ(XlatDosToWin(all).substr(0, 128), all.substr(0, 128));
}

// Characters present in both code pages keep their character (glibc's
// converter as the reference); the others follow the fixed assignment.
TEST(XlatTables, CharactersMatchTheCodePages) {
  int winKept = 0;
  for (int b = 128; b < 256; ++b) {
    const int koi = Iconv("KOI8-R", "CP866", static_cast<uint8_t>(b));
    if (koi >= 0) {
      EXPECT_EQ(DosToKoiTable[b], koi) << std::hex << b;
    }
    const int win = Iconv("CP1251", "CP866", static_cast<uint8_t>(b));
    // The two ranges hold 48 and 18 letters, which gives the 66 checked after the loop. The other
    // bytes are left out for 1251, as their places there are assigned and need not agree with
    // iconv.
    const bool letter = (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
    if (letter) {
      EXPECT_EQ(DosToWinTable[b], win) << std::hex << b;
      ++winKept;
    }
  }
  EXPECT_EQ(winKept, 66);
  const std::pair<uint8_t, uint8_t> koiMissing[] = {{0xF2, 0x99}, {0xF3, 0x98}, {0xF4, 0x93}, {0xF5, 0x9B},
                                                    {0xF6, 0x9F}, {0xF7, 0x97}, {0xFC, 0xBF}, {0xFD, 0x9D}};
  for (auto [from, to] : koiMissing) EXPECT_EQ(DosToKoiTable[from], to);
  const std::pair<uint8_t, uint8_t> winOthers[] = {{0xB0, 0x80}, {0xD7, 0xA7}, {0xD8, 0xA9}, {0xDF, 0xB0},
                                                   {0xF2, 0xB1}, {0xF8, 0xB7}, {0xF9, 0xB9}, {0xFF, 0xBF}};
  for (auto [from, to] : winOthers) EXPECT_EQ(DosToWinTable[from], to) << std::hex << int(from);
  EXPECT_EQ(XlatDosToWin("\xB0"), "\x80");
}

TEST(XlatTables, KeyboardLayoutSwap) {
  const std::string all = AllBytes();
  // One table swaps in both directions, so applying it twice has to give every byte back.
  // Characters such as "/", "?" and "1" stay as they are.
  EXPECT_EQ(XlatRusToLatKeys(XlatRusToLatKeys(all)), all);
  EXPECT_EQ(XlatRusToLatKeys("ghbdtn"), "\xAF\xE0\xA8\xA2\xA5\xE2");  // привет
  EXPECT_EQ(XlatRusToLatKeys("\xAF\xE0\xA8\xA2\xA5\xE2"), "ghbdtn");
  EXPECT_EQ(XlatRusToLatKeys("~`Zz/?1"), "\xF0\xF1\x9F\xEF/?1");  // Ё ё Я я
}

TEST(XlatTables, PairsIdentityAndInverse) {
  TXlatBytes t;
  FillIdentityXlat(t);
  const uint8_t pairs[] = {'A', 'B', 'A', 'C', 'x', 'y', 'z'};  // a later pair wins; the odd byte is ignored
  // Seven bytes make three pairs. Pairs set table entries and do not chain: A ends as C, while B,
  // named only as a target, still maps to itself.
  ApplyXlatPairs(t, sizeof pairs, pairs);
  EXPECT_EQ(XlatLongStr(t, "ABxz"), "CByz");
  TXlatBytes inv;
  InvertXlatTable(inv, DosToKoiTable);
  EXPECT_EQ(inv, KoiToDosTable);
  EXPECT_EQ(GetBuiltinXlat(kCpWin), &WinToDosTable);
  EXPECT_EQ(GetBuiltinXlat(kCpKoi), &KoiToDosTable);
  EXPECT_EQ(GetBuiltinXlat(kCpDos), nullptr);
}

// Table k upper-cases text in the encoding a pattern takes under
// conversion k.
TEST(XlatTables, SearchCaseTablesFoldEachEncoding) {
  const auto& t = SearchCaseTables;
  EXPECT_EQ(t[0][0], 0);
  EXPECT_EQ(t[0]['a'], 'A');
  EXPECT_EQ(t[0][0xA0], 0x80);  // а in 866
  EXPECT_EQ(t[1][0xE0], 0xC0);  // а in 1251
  EXPECT_EQ(t[2][0xC1], 0xE1);  // а in KOI8-R
  for (int k = 0; k < kSearchCaseTables; ++k) {
    // x turns 866 into encoding k, so both the small and the capital letter are looked up through
    // it. For k = 1, 0xEF becomes 0xFF, which has to fold to 0xDF, the 1251 byte for 0x9F.
    const TXlatBytes& x = SearchConversion(k);
    for (int c = 'a'; c <= 'z'; ++c) EXPECT_EQ(t[k][x[c]], x[c - 32]) << k;
    EXPECT_EQ(t[k][x[0xEF]], x[0x9F]) << k;  // я
  }
}

TEST(XlatTableObject, TranslatesByCodePage) {
  Local<TXlatTable> x;
  EXPECT_EQ(x.CodePage, kCpDos);
  EXPECT_FALSE(x.Loaded);
  const std::string dos = "\xAF\xE0\xA8\xA2\xA5\xE2 ok";
  EXPECT_EQ(x.XlatStr(dos, true), dos);
  // Setting CodePage is enough while nothing is loaded, since it selects the built-in tables. The
  // flag is true for translating towards 866 and false for the way back.
  x.CodePage = kCpWin;
  EXPECT_EQ(x.XlatStr(dos, false), XlatDosToWin(dos));
  EXPECT_EQ(x.XlatStr(XlatDosToWin(dos), true), dos);
  x.CodePage = kCpKoi;
  EXPECT_EQ(x.XlatStr(XlatDosToKoi(dos), true), dos);
  // A loaded table translates only towards the program's code page.
  x.Loaded = true;
  x.Table['o'] = 'O';
  EXPECT_EQ(x.XlatStr("ok", true), "Ok");
  EXPECT_EQ(x.XlatStr("ok", false), "ok");
}

TEST(XlatTableObject, NextCodePageCycle) {
  struct Case {
    uint32_t Mask;
    int32_t From, To;
  };
  // Bit 0 of the mask admits page 2 and bit 1 page 3, while page 1 needs no bit. With mask 2, page
  // 1 steps over 2 to 3; with mask 0, each page leads to 1.
  const Case cases[] = {{1, 1, 2}, {1, 2, 1}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2},
                        {3, 2, 3}, {3, 3, 1}, {0, 2, 1}, {0, 3, 1}, {0, 1, 1}};
  for (const Case& c : cases) {
    Local<TXlatTable> x;
    x.CodePage = c.From;
    x.Loaded = true;
    x.NextCodePage(c.Mask);
    EXPECT_EQ(x.CodePage, c.To) << c.Mask << " from " << c.From;
    EXPECT_FALSE(x.Loaded);
    // Page 866 has no built-in table, so the identity is expected there.
    const TXlatBytes* builtin = GetBuiltinXlat(c.To);
    TXlatBytes id;
    FillIdentityXlat(id);
    EXPECT_EQ(x.Table, builtin ? *builtin : id);
  }
}

TEST(XlatTableObject, StreamFormAndRegistration) {
  RegisterCoreTypes();
  Local<TMemoryStream> s;
  {
    Owned<TXlatTable> x(new TXlatTable);
    x->CodePage = kCpKoi;
    x->Name = "CYRILLIC";
    x->Loaded = true;
    x->Table[7] = 9;
    s.Put(x.get());
  }
  // The stream puts four bytes in front of the object, which Seek(4) skips below. Then come the
  // code page with 4, the name with a length byte and eight characters, the flag with 1 and the
  // table with 256, in all 274.
  ASSERT_EQ(s.GetSize(), 4 + 4 + 9 + 1 + 256);
  s.Seek(4);
  EXPECT_EQ(s.ReadNum<int32_t>(), kCpKoi);
  EXPECT_EQ(s.ReadString(), "CYRILLIC");
  s.Seek(0);
  Owned<TXlatTable> back(s.GetAs<TXlatTable>());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CodePage, kCpKoi);
  EXPECT_EQ(back->Name, "CYRILLIC");
  EXPECT_TRUE(back->Loaded);
  EXPECT_EQ(back->Table[7], 9);
  EXPECT_EQ(back->Table[8], 8);
}

// .xlt files in D:\xlt\ (a sandbox directory mapped as drive D:).
class XltFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("xlt");
    mkdir((root_ + "/xlt").c_str(), 0700);
    mkdir((root_ + "/T").c_str(), 0700);
    test::MapDrive('D', root_);
    saved_ = XltDir();
    XltDir() = "D:\\xlt\\";
    boxes_ = 0;
    savedBox_ = std::exchange(CoreSeams.Ui.MessageBox, [](std::string_view, std::span<const FmtArg>, uint32_t O) {
      EXPECT_EQ(O, 0x401u);
      ++boxes_;
      return int32_t{kCmOK};
    });
  }
  void TearDown() override {
    XltDir() = saved_;
    CoreSeams.Ui.MessageBox = savedBox_;
    CoreSeams.Ui.XltMenu = [](std::span<const String>) { return int32_t{kCmCancel}; };
  }
  void Put(const std::string& Name, std::string_view Bytes) { test::WriteHostFile(root_ + "/" + Name, Bytes); }

  std::string root_;
  String saved_;
  decltype(CoreSeams.Ui.MessageBox) savedBox_ = nullptr;
  // Static, because the MessageBox put in above is a lambda without captures.
  static inline int boxes_ = 0;
};

TEST_F(XltFiles, LoadFileFindsTheTableAndReadsItsPairs) {
  Put("xlt/koi.xlt", "AB");
  Put("T/KOI.TBL", "AC");
  Put("xlt/three.xlt", "ABC");
  std::string big;
  for (int i = 0; i < 150; ++i) big += {static_cast<char>(i), static_cast<char>(i + 1)};
  Put("xlt/big.xlt", big);
  Put("xlt/one.xlt", "A");
  Put("xlt/longername.xlt", "ab");
  Local<TXlatTable> x;
  x.LoadFile("KOI.TBL");  // no directory: the xlt directory and ".xlt"
  EXPECT_TRUE(x.Loaded);
  EXPECT_EQ(x.Name, "KOI");
  EXPECT_EQ(x.Table['A'], 'B');
  x.LoadFile("D:\\T\\KOI.TBL");  // a directory: the name as given
  EXPECT_EQ(x.Table['A'], 'C');
  x.LoadFile("three");
  EXPECT_EQ(x.Table['A'], 'B');
  EXPECT_EQ(x.Table['C'], 'C');
  x.LoadFile("big");  // the first 256 bytes only: 128 pairs
  EXPECT_EQ(x.Table[127], 128);
  // The pair for 128 lies just beyond the cut; had it been read, this entry would be 129.
  EXPECT_EQ(x.Table[128], 128);
  x.LoadFile("longername");
  EXPECT_EQ(x.Name, "longerna");
  // Not a table: the built-in translation of the code page, the name kept.
  x.CodePage = kCpKoi;
  for (const char* name : {"one", "missing", "D:\\T\\none.xlt", ""}) {
    x.LoadFile(name);
    EXPECT_FALSE(x.Loaded) << name;
    EXPECT_EQ(x.Table, KoiToDosTable) << name;
    EXPECT_EQ(x.Name, "longerna");
  }
}

TEST_F(XltFiles, NextFileStepsThroughTheDirectory) {
  for (const char* name : {"a.xlt", "b.xlt", "longername.xlt", "zeta.xlt"}) Put(std::string("xlt/") + name, "xy");
  Put("xlt/c.xlt", "x");  // too short to be a table
  Local<TXlatTable> x;
  std::vector<std::string> seen;
  // Six steps go once round and one further: four tables, then the built-in translation with
  // nothing loaded, then the first table again. c.xlt is passed over without a message.
  for (int i = 0; i < 6; ++i) {
    x.NextFile();
    seen.push_back(x.Loaded ? x.Name.str() : "-");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "LONGERNA", "ZETA", "-", "A"}));
  EXPECT_EQ(x.Table['x'], 'y');
  EXPECT_EQ(boxes_, 0);
}

TEST_F(XltFiles, NoFilesIsReported) {
  Local<TXlatTable> x;
  x.NextFile();
  x.Menu();
  EXPECT_EQ(boxes_, 2);
  EXPECT_FALSE(x.Loaded);
}

std::vector<String> gItems;

TEST_F(XltFiles, MenuOfTheFilesSortedWithoutCase) {
  Put("xlt/b.xlt", "b1");
  Put("xlt/A~x.xlt", "a1");
  Put("xlt/c.tbl.xlt", "c1");
  for (int i = 0; i < 26; ++i) Put("xlt/z" + std::to_string(10 + i) + ".xlt", "z1");
  CoreSeams.Ui.XltMenu = [](std::span<const String> Items) {
    gItems.assign(Items.begin(), Items.end());
    // The answer is 1000 plus the index of the entry, so this picks the second one, b.xlt.
    return int32_t{1001};
  };
  Local<TXlatTable> x;
  x.Menu();
  ASSERT_EQ(gItems.size(), 29u);
  // A tilde is markup in a menu text, so the one in the file name appears as a backquote.
  EXPECT_EQ(gItems[0], " ~A : ~A`x");
  EXPECT_EQ(gItems[1], " ~B : ~b");
  EXPECT_EQ(gItems[2], " ~C : ~c");
  // Three files sort before the z names, so entry 26 is number 10 + 23 = 33, and its letter is 'A'
  // + 26, which is '['.
  EXPECT_EQ(gItems[26], " ~[ : ~z33");  // past Z the letters go on
  EXPECT_TRUE(x.Loaded);
  EXPECT_EQ(x.Name, "b");
  EXPECT_EQ(x.Table['b'], '1');
  // Cancelled: the built-in translation, no name.
  CoreSeams.Ui.XltMenu = [](std::span<const String>) { return int32_t{kCmCancel}; };
  x.Menu();
  EXPECT_FALSE(x.Loaded);
  EXPECT_EQ(x.Name, "");
}

TEST_F(XltFiles, ChooseFileLoadsTheAnswer) {
  Put("xlt/pick.xlt", "pq");
  static std::string mask;
  CoreSeams.Ui.ExecFileDialog = [](std::string_view Mask, std::string_view, std::string_view, uint32_t Options,
                          uint8_t History) {
    mask = std::string(Mask);
    EXPECT_EQ(Options, 0x11u);
    EXPECT_EQ(History, 145);
    return String("D:\\xlt\\pick.xlt");
  };
  Local<TXlatTable> x;
  x.ChooseFile();
  EXPECT_EQ(mask, "D:\\xlt\\*.xlt");
  EXPECT_EQ(x.Name, "pick");
  EXPECT_EQ(x.Table['p'], 'q');
  // An empty answer stands for a cancelled dialog, and it drops the table loaded before.
  CoreSeams.Ui.ExecFileDialog = [](std::string_view, std::string_view, std::string_view, uint32_t, uint8_t) { return String(); };
  x.ChooseFile();
  EXPECT_FALSE(x.Loaded);
}

TEST(XltDirectory, DefaultsToTheExecutablesDirectory) {
  std::string exe;
  const std::string host = os::ExecutablePath();
  ASSERT_EQ(os::HostToProgramPath(host.substr(0, host.rfind('/') + 1), exe), 0);
  AddBackslash(exe);
  // Reads the directory set at start-up, so it depends on the XltFiles fixture having put the old
  // value back.
  EXPECT_EQ(XltDir(), exe + "xlt\\");
}

std::string Repeat(std::string_view S, int N) {
  std::string r;
  for (int i = 0; i < N; ++i) r += S;
  return r;
}

int32_t GuessOf(std::string_view Text, uint16_t Mask = 0x3F) {
  // Sets the global mask for this guess and starts with fresh statistics, since Scan adds to the
  // counts of earlier blocks.
  EditorUsedCodePages = Mask;
  TCodePageStats st;
  st.Scan(Text, true);
  return st.Guess(true);
}

TEST(CodePageStats, Guesses) {
  // 1,000 bytes in 192..223, 300 of them KOI8-R vowels, and 10 in 224..255.
  const std::string koi = Repeat("\xC1", 300) + Repeat("\xC2", 700) + Repeat("\xE2", 10);
  EXPECT_EQ(GuessOf(koi), kCpKoi);
  EXPECT_EQ(GuessOf(koi, 0x01), kCpDos);  // KOI8-R not enabled
  // Small Cyrillic letters lie in 224..255 in 1251 but in 192..223 in KOI8-R, so mostly lower-case
  // text like this fills the other range than the sample above.
  const std::string win = XlatDosToWin(Repeat("\x8F\xE0\xA8\xA2\xA5\xE2 \xE1\xAB\xAE\xA2\xAE ", 20));
  EXPECT_EQ(GuessOf(win), kCpWin);
  EXPECT_EQ(GuessOf("\xEF\xBB\xBF" + koi), kCpUtf8);
  EXPECT_EQ(GuessOf("\xEF\xBB\xBF" + koi, 0x03), kCpKoi);  // UTF-8 not enabled
  EXPECT_EQ(GuessOf("\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ok"), kCpUtf8);
  EXPECT_EQ(GuessOf("\xD0\xBF\xFF\xD1\x80\xD0\xB8 and more"), kCpDos);  // invalid before the third
  // The sv suffix keeps the zero byte, at which a plain literal would end.
  EXPECT_EQ(GuessOf("\xFF\xFE\x41\x00"sv), kCpUtf16Le);
  EXPECT_EQ(GuessOf("\xFE\xFF\x00\x41"sv), kCpUtf16Be);
  EXPECT_EQ(GuessOf("\xFE\xFF\x00\x41"sv, 0x03), kCpDos);
  EXPECT_EQ(GuessOf("plain text"), kCpDos);
}

TEST(CodePageStats, MarksCountOnlyInTheFirstBlock) {
  TCodePageStats st;
  st.Scan("text", true);
  st.Scan("\xEF\xBB\xBF", true);
  st.Scan("\xFF\xFE\x41", true);
  EXPECT_FALSE(st.Utf8Bom);
  EXPECT_FALSE(st.Utf16LeBom);
  EXPECT_EQ(st.BlockCount, 3u);
  // The first block is plain ASCII, so these two come from the late marks, whose bytes still enter
  // the counts.
  EXPECT_EQ(st.TopmostCount, 2u);
  EXPECT_EQ(st.Guess(true), kCpDos);
}

TEST(CodePageStats, FallbackFromCPOptions) {
  // The option is not the code page number: 3 gives 5, 5 gives 7, and 7 gives 1 just as 0 does.
  // Nothing has been scanned, so the option alone decides.
  const std::pair<uint16_t, int32_t> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 4}, {5, 7}, {6, 6}, {7, 1}};
  for (auto [opt, cp] : cases) {
    EditorCPOptions = opt;
    EXPECT_EQ(TCodePageStats().Guess(false), cp) << opt;
  }
}

}  // namespace
}  // namespace qor
