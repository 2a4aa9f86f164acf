// The word dictionary's collation and file: the codes each alphabet gives,
// the English order, the prefix-compressed entries, random word lists of
// every language saved and read back, the files refused or damaged, and
// saves that fail.
#include "tools/dictionary/words.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/streams.h"
#include "platform/faults.h"
#include "testkit/testkit.h"

namespace qor::tools {
namespace {

constexpr TDictLanguage kLanguages[] = {TDictLanguage::English, TDictLanguage::Polish, TDictLanguage::Russian,
                                        TDictLanguage::German};

// Each word is copied out, in the collection's own order, so the list stays usable after the
// collection is freed.
std::vector<std::string> Words(TWordCollection& C) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < C.Count; ++i) out.emplace_back(PStrView(C.WordAt(i)));
  return out;
}

class DictionaryFile : public testing::Test {
 protected:
  void SetUp() override {
    Dir = test::MakeTempDir("dict");
    test::MapDrive('D', Dir);
  }
  void TearDown() override { FreeObject(Dict); }
  // A dictionary of Language holding Words.
  void Make(TDictLanguage Language, const std::vector<std::string>& List) {
    // A test may call Make again, so the dictionary of the call before is freed first.
    FreeObject(Dict);
    Dict = NewDictionary(Language, Header);
    // Insert keeps the string only when it returns true. A refused repeat still belongs to this
    // loop and is disposed of here, so List may hold duplicates.
    for (const std::string& w : List)
      if (HeapStr* p = NewStr(w); !Dict->Insert(p)) DisposeStr(p);
  }
  // Out is written only when a collection came back. After a refusal it keeps what it held, which
  // lets the damage table expect an empty list.
  TDictReadResult Read(const std::string& Bytes, std::vector<std::string>* Out = nullptr) {
    test::WriteHostFile(Dir + "/t.dic", Bytes);
    TDictHeader h;
    TWordCollection* w = nullptr;
    const TDictReadResult r = ReadDictionaryFile("D:\\t.dic", h, w);
    // The reader must hand over a collection exactly when it reports Ok; any other result has to
    // leave the pointer null.
    EXPECT_EQ(r == TDictReadResult::Ok, w != nullptr);
    if (w && Out) *Out = Words(*w);
    FreeObject(w);
    return r;
  }
  // The bytes of a file with Count entries as given, after an English
  // header.
  static std::string File(int32_t Count, const std::string& Entries, int32_t Limit = 96, int32_t Delta = 64) {
    // Sixteen header bytes: the signature with its language letter, then three 32-bit numbers, low
    // byte first. A Count of 2 becomes 02 00 00 00, and -1 becomes four FF bytes. The closing zero
    // is the duplicates flag.
    std::string s = "SLOE";
    for (int32_t v : {Count, Limit, Delta})
      for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s + Entries + std::string(1, '\0');
  }

  std::string Dir;
  TDictHeader Header;
  TWordCollection* Dict = nullptr;
};

TEST(Collation, EachAlphabetGivesItsLettersAndTheTailTheirPlaces) {
  struct Case {
    TDictLanguage Language;
    std::size_t Letters;
    uint8_t Char, Code;
  };
  // Codes are positions in the alphabet, counted from 0. English has a to z at 0 to 25, so 'A' is
  // 26; Russian puts 66 letters before its Latin ones, so 'a' is 66 there.
  const Case cases[] = {
      {TDictLanguage::English, 52, 'A', 26},   {TDictLanguage::English, 52, 'z', 25},
      {TDictLanguage::Polish, 70, 0x88, 15},   {TDictLanguage::Polish, 70, 0xBD, 69},
      {TDictLanguage::Russian, 118, 0xF1, 6},  {TDictLanguage::Russian, 118, 0x80, 33},
      {TDictLanguage::Russian, 118, 'a', 66},  {TDictLanguage::German, 61, 0xE1, 22},
      {TDictLanguage::German, 61, 0x9A, 55},   {TDictLanguage::German, 61, 'Z', 60},
  };
  const std::string tail = std::string("0123456789_- !\"#$%&'()*+,./:;<=>?@[\\]^`{|}~") + '\x7F';
  ASSERT_EQ(tail.size(), 44u);
  for (const Case& c : cases) {
    const std::string a = Alphabet(c.Language);
    ASSERT_EQ(a.size(), c.Letters + 44) << LanguageLetter(c.Language);
    EXPECT_EQ(a.substr(c.Letters), tail);
    // CollationOrder and CollationInverse are shared tables refilled by this call, so the checks
    // below hold only for the alphabet set last.
    SetAlphabet(a);
    EXPECT_EQ(CollationOrder[c.Char], c.Code) << LanguageLetter(c.Language) << " " << int(c.Char);
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(CollationOrder[static_cast<uint8_t>(a[i])], i);
    // The other characters follow after one unused code; 254 and 255 share
    // the last, which decodes as 255.
    EXPECT_EQ(CollationOrder[0], a.size() + 1);
    // In English 96 characters take codes 0 to 95 and 96 stays unused. The other 160 would need 97
    // to 256, one more than a byte can hold, so the last two characters meet at 255.
    EXPECT_EQ(CollationOrder[254], 255);
    EXPECT_EQ(CollationOrder[255], 255);
    EXPECT_EQ(CollationInverse[255], 255);
    // The loop stops at 253 because 254 does not survive the way there and back: its code decodes
    // as 255.
    for (int ch = 0; ch < 254; ++ch) ASSERT_EQ(CollationInverse[CollationOrder[ch]], ch);
  }
}

TEST(Collation, EnglishSortsLowerThenUpperCaseThenDigitsAndSigns) {
  SetAlphabet(Alphabet(TDictLanguage::English));
  Local<TWordCollection> c(10, 10);
  const std::vector<std::string> order = {"a", "ab", "abc", "b", "z", "A", "Z", "0", "9", "_", "-", " ", "!"};
  // Inserting in reverse makes sure that the order found comes from the comparison and not from
  // the order of arrival.
  for (auto it = order.rbegin(); it != order.rend(); ++it) c.Insert(NewStr(*it));
  EXPECT_EQ(Words(c), order);
  HeapStr* again = NewStr("ab");
  EXPECT_FALSE(c.Insert(again)) << "no repeats";
  DisposeStr(again);
  // The index is the place in the sorted list above, counted from 0; a word that is not there
  // gives -1.
  EXPECT_EQ(c.Find("Z"), 6);
  EXPECT_EQ(c.Find("zz"), -1);
  EXPECT_EQ(CommonPrefixLen("table", "tables"), 5);
  EXPECT_EQ(CommonPrefixLen("abc", "xbc"), 0);
  // Character 254 would be read back as 255, so a word holding it cannot be stored, while 255
  // itself can.
  EXPECT_FALSE(StorableWord(std::string("a\xFE", 2)));
  EXPECT_FALSE(StorableWord(""));
  EXPECT_TRUE(StorableWord("\xFF"));
}

TEST_F(DictionaryFile, EntriesCarryThePrefixTheyShareWithTheWordBefore) {
  Make(TDictLanguage::English, {"tables", "table"});
  // "table" shares nothing and is written as 0, 5 and its five codes. "tables" keeps 5 characters
  // and adds 1, so it is 5, 1, 18. That makes 10 bytes, with the length given because the string
  // holds zeros.
  const std::string bytes = DictionaryBytes(Header, *Dict);
  // "t" "a" "b" "l" "e" are codes 19, 0, 1, 11, 4; "s" is 18.
  EXPECT_EQ(bytes, File(2, std::string("\0\5\x13\0\1\x0B\4\5\1\x12", 10)));
  std::vector<std::string> back;
  EXPECT_EQ(Read(bytes, &back), TDictReadResult::Ok);
  EXPECT_EQ(back, (std::vector<std::string>{"table", "tables"}));
}

TEST_F(DictionaryFile, RandomWordListsOfEveryLanguageComeBackEqual) {
  std::mt19937 random(73);
  for (TDictLanguage l : kLanguages) {
    const std::string a = Alphabet(l);
    std::vector<std::string> list;
    for (int n = 0; n < 2000; ++n) {
      std::string w;
      // Every hundredth word may reach 255 characters, the most a one-byte length can express; the
      // others stay within 12, so that short words and repeats occur often.
      const std::size_t len = 1 + random() % (n % 100 == 0 ? 255 : 12);
      for (std::size_t i = 0; i < len; ++i) w += a[random() % a.size()];
      list.push_back(w);
    }
    list.push_back(std::string("\xFF\x01\x7F", 3));  // characters outside the alphabet
    Make(l, list);
    // The expected words are taken from the dictionary and not from the list, since inserting has
    // sorted them and dropped the repeats.
    const std::vector<std::string> kept = Words(*Dict);
    ASSERT_TRUE(WriteDictionaryFile("D:\\words.dic", Header, *Dict));
    TDictHeader h;
    TWordCollection* back = nullptr;
    ASSERT_EQ(ReadDictionaryFile("D:\\words.dic", h, back), TDictReadResult::Ok);
    EXPECT_EQ(h, Header);
    EXPECT_EQ(Words(*back), kept) << LanguageLetter(l);
    FreeObject(back);
  }
}

TEST_F(DictionaryFile, AFileWithoutTheSignatureOrALanguageLetterIsRefused) {
  Make(TDictLanguage::Russian, {"\xA0\xA1"});
  const std::string good = DictionaryBytes(Header, *Dict);
  EXPECT_EQ(Read(good), TDictReadResult::Ok);
  struct Case {
    std::string Bytes;
    TDictReadResult Result;
  };
  // In turn: an unknown language letter, a wrong signature, a signature in lower case, a file that
  // ends before the language letter, and an empty file.
  const Case cases[] = {
      {"SLOX" + good.substr(4), TDictReadResult::NotDictionary},
      {"SLAR" + good.substr(4), TDictReadResult::NotDictionary},
      {"sloR" + good.substr(4), TDictReadResult::NotDictionary},
      {"SLO", TDictReadResult::NotDictionary},
      {"", TDictReadResult::NotDictionary},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.Bytes), c.Result) << c.Bytes;
  TDictHeader h;
  TWordCollection* w = nullptr;
  EXPECT_EQ(ReadDictionaryFile("D:\\missing.dic", h, w), TDictReadResult::CannotOpen);
}

TEST_F(DictionaryFile, DamagedEntriesLoadNothingAndForeignOrderIsMended) {
  struct Case {
    const char* What;
    std::string Bytes;
    TDictReadResult Result;
    std::vector<std::string> Words;
  };
  // An entry takes at least two bytes, so 4 entries need 8 where only 7 bytes follow the header.
  // The overlong word keeps 200 characters and adds 100, which makes 300. In the out of order case
  // the entries spell b, a, b, z and load as a, b, z; the empty entry is dropped and the "c" after
  // it stays.
  const Case cases[] = {
      {"a count beyond two bytes an entry", File(4, std::string("\0\1\0\0\1\1", 6)), TDictReadResult::Damaged, {}},
      {"a huge count", File(0x7FFFFFFF, ""), TDictReadResult::Damaged, {}},
      {"a negative count", File(-1, ""), TDictReadResult::Damaged, {}},
      {"a prefix longer than the word before", File(2, std::string("\0\1\0\2\1\1", 6)), TDictReadResult::Damaged,
       {}},
      {"a word over 255 characters", File(2, std::string("\0\xC8", 2) + std::string(200, '\0') + "\xC8\x64" +
                                                 std::string(100, '\0')),
       TDictReadResult::Damaged, {}},
      {"an entry cut short", File(1, std::string("\0\5\0", 3)).substr(0, 19), TDictReadResult::Damaged, {}},
      {"no duplicates flag", File(0, "").substr(0, 16), TDictReadResult::Damaged, {}},
      {"a huge limit", File(1, std::string("\0\1\0", 3), 0x7FFFFFFF), TDictReadResult::Ok, {"a"}},
      {"out of order and repeated",
       File(4, std::string("\0\1\1\0\1\0\0\1\1\0\1\x19", 12)), TDictReadResult::Ok, {"a", "b", "z"}},
      {"an empty entry", File(2, std::string("\0\0\0\1\2", 5)), TDictReadResult::Ok, {"c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> back;
    EXPECT_EQ(Read(c.Bytes, &back), c.Result) << c.What;
    EXPECT_EQ(back, c.Words) << c.What;
  }
}

// Truncations, flipped bytes and large counts at random (a fixed seed): a
// file loads or is refused, never crashes nor allocates by its numbers,
// and what loads is in order without repeats.
TEST_F(DictionaryFile, ADamageSweepLoadsOrRefusesEveryFile) {
  std::vector<std::string> list;
  // 7919 has no factor in common with 1000, so the 300 numbers all differ and jump about: 0, 919,
  // 838 and so on.
  for (int i = 0; i < 300; ++i) list.push_back("w" + std::to_string(i * 7919 % 1000) + "x" + std::to_string(i % 13));
  Make(TDictLanguage::English, list);
  const std::string good = DictionaryBytes(Header, *Dict);
  std::mt19937 random(1973);
  for (int n = 0; n < 400; ++n) {
    std::string bytes = good;
    // The four kinds of damage take turns, 100 files each.
    switch (n % 4) {
      case 0:
        bytes.resize(random() % bytes.size());
        break;
      case 1:
        // The XOR value is 1 to 255 and never 0, so each step really changes the byte it picks.
        for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
        break;
      case 2:
        // Bytes 4 to 11 are the count and the limit, the numbers a reader could be led to allocate
        // by.
        for (int i = 4; i < 12; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(random());
        break;
      default:
        // The place lies between the 16 header bytes and the closing flag, so only entries are
        // hit. A value from 240 to 255 that lands on a length asks for far more than the entry
        // has.
        bytes[16 + random() % (bytes.size() - 17)] = static_cast<char>(0xF0 + random() % 16);
        break;
    }
    test::WriteHostFile(Dir + "/t.dic", bytes);
    TDictHeader h;
    TWordCollection* w = nullptr;
    ReadDictionaryFile("D:\\t.dic", h, w);
    if (!w) continue;
    // Strictly less for each pair of neighbours proves both the order and the absence of repeats.
    for (int32_t i = 1; i < w->Count; ++i) ASSERT_LT(w->Compare(w->At(i - 1), w->At(i)), 0) << n;
    for (int32_t i = 0; i < w->Count; ++i) ASSERT_NE(w->At(i), nullptr) << n;
    FreeObject(w);
  }
}

// A save that fails at any step leaves the old file as it was; the file
// written keeps the old one's permission bits and is writable.
TEST_F(DictionaryFile, AFailedSaveKeepsTheOldFile) {
  Make(TDictLanguage::English, {"old"});
  ASSERT_TRUE(WriteDictionaryFile("D:\\keep.dic", Header, *Dict));
  const std::string old = test::ReadHostFile(Dir + "/keep.dic");
  // Read-only on purpose: the mode checked at the end shows what a save makes of these bits.
  chmod((Dir + "/keep.dic").c_str(), 0440);
  Make(TDictLanguage::English, {"new", "words"});
  for (os::FaultCall call : {os::FaultCall::Open, os::FaultCall::Write, os::FaultCall::Flush, os::FaultCall::Replace}) {
    os::FailNextCalls(call, call == os::FaultCall::Write ? ENOSPC : EIO);
    EXPECT_FALSE(WriteDictionaryFile("D:\\keep.dic", Header, *Dict)) << static_cast<int>(call);
    EXPECT_NE(IoError, 0);
    // Faults are cleared before the file is looked at, so that none left over can reach the checks
    // or the next round.
    os::ClearInjectedFaults();
    EXPECT_EQ(test::ReadHostFile(Dir + "/keep.dic"), old) << static_cast<int>(call);
    // The old file must also be alone in the directory: a failed save may leave no temporary file
    // behind.
    EXPECT_EQ(test::HostDirNames(Dir), std::vector<std::string>{"keep.dic"}) << static_cast<int>(call);
  }
  ASSERT_TRUE(WriteDictionaryFile("D:\\keep.dic", Header, *Dict));
  struct stat st {};
  ASSERT_EQ(stat((Dir + "/keep.dic").c_str(), &st), 0);
  // The old 0440 with the owner's write bit 0200 added gives 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::vector<std::string> back;
  EXPECT_EQ(Read(test::ReadHostFile(Dir + "/keep.dic"), &back), TDictReadResult::Ok);
  EXPECT_EQ(back, (std::vector<std::string>{"new", "words"}));
}

}  // namespace
}  // namespace qor::tools
