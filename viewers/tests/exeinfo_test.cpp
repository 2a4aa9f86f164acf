/*
 * Checks format detection and the header code behind the dialogs on executables built in memory. A
 * typical test detects the format, finds the header's offset, loads the buffer that starts there
 * into the global ExeRecords, and then reads or edits dialog fields. An edit reaches the file's
 * bytes only after ExeApplyDialog and then ExeStoreHeader, in that order. Because ExeRecords is
 * shared, the fixture resets it before each test. Where a test runs a table of cases, SCOPED_TRACE
 * names the one that failed.
 */
#include "viewers/exe/exeinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects.h"
#include "core/streams.h"
#include "viewers/tests/exebuilders.h"

namespace qor::viewers {
namespace {

using test::Bytes;

// The bytes in a memory stream, as a viewer's file.
struct File {
  // Writing leaves the position at the end, so the stream is wound back to be read like a newly
  // opened file.
  explicit File(const Bytes& B) {
    S.Write(B.data(), B.size());
    S.Seek(0);
  }
  Local<TMemoryStream> S;
};

// The stream is gone when this returns, so the tests hand the header's bytes to the later calls
// themselves.
Owned<TExeInfo> Detect(const Bytes& B) {
  File f(B);
  return Owned<TExeInfo>(DetectExeFormat(f.S, static_cast<int64_t>(B.size())));
}

class ExeHeaders : public testing::Test {
 protected:
  void SetUp() override { ResetExeRecords(); }
};

TEST_F(ExeHeaders, DetectionFindsEachFormat) {
  // Takes the bytes by value, so the file passed in stays as it was and can serve several cases.
  const auto withSig = [](Bytes B, std::size_t At, const char* Sig) {
    B[At] = static_cast<uint8_t>(Sig[0]);
    B[At + 1] = static_cast<uint8_t>(Sig[1]);
    return B;
  };
  const auto pe = test::MakePe();
  const auto peAt = [&](const char* Sig) { return withSig(pe, 0x80, Sig); };
  auto lowRelocs = pe;
  // The word at 18h is e_lfarlc. One below the customary 40h, e_lfanew is not followed, and the
  // file counts as plain DOS although its PE header is still at 80h.
  test::Put16(lowRelocs, 0x18, 0x3F);
  // e_lfanew past the file's last 512 bytes: the DOS image's end is taken.
  auto farNew = test::MakeMz({.LastPage = 0x100, .ImagePages = 1, .NewHeader = 0x10000, .Size = 0x600});
  // The image ends at (1 - 1) x 512 + 100h = 100h. The letters NE placed there are found instead
  // of anything at 10000h, which lies beyond the file's 600h bytes.
  farNew[0x100] = 'N';
  farNew[0x101] = 'E';
  auto pePlus3P = test::MakePe();
  pePlus3P[0x90] = '3';  // the DOS image ends at 90h
  // The PE signature at 80h stays in place, so both headers are there to be found and the one at
  // the image's end has to win.
  pePlus3P[0x91] = 'P';
  auto rawLe = test::MakeLe();
  // The bytes 4C 01 in place of the letters must be taken for the same format as LE.
  rawLe[0x80] = 0x4C;
  rawLe[0x81] = 0x01;
  struct Case {
    std::string Name;
    Bytes File;
    int Kind, SubKind;
    int64_t Inner;
  };
  // Kind 0 marks files that must not be detected at all. 63 bytes are one short of a DOS header,
  // 64 are just enough.
  const std::vector<Case> cases = {
      {"63 bytes", Bytes(test::MakeMz({.Size = 63})), 0, 0, 0},
      {"64 bytes", test::MakeMz({.Size = 64}), ekDos, esNone, 0},
      {"ZM", test::MakeMz({.Signature = "ZM"}), ekDos, esNone, 0},
      {"WG", test::MakeMz({.Signature = "WG"}), ekDos, esNone, 0},
      {"not an executable", Bytes(0x400, 'x'), 0, 0, 0},
      {"ELF", test::MakeElf32(), ekElf, esNone, 0},
      {"NE", test::MakeNe(), ekDos, esNE, 0x80},
      {"LE", test::MakeLe(), ekDos, esLE, 0x80},
      {"LX", test::MakeLe("LX"), ekDos, esLE, 0x80},
      {"LC", test::MakeLe("LC"), ekDos, esLE, 0x80},
      {"4C 01", rawLe, ekDos, esLE, 0x80},
      {"PE", pe, ekDos, esPE, 0x80},
      {"PX", peAt("PX"), ekDos, esPE, 0x80},
      {"PE+", test::MakePe({.Plus = true}), ekDos, esPEPlus, 0x80},
      {"unknown inner", peAt("QQ"), ekDos, esNone, 0x80},
      {"e_lfarlc 3Fh", lowRelocs, ekDos, esNone, 0},
      {"e_lfanew too far", farNew, ekDos, esNE, 0x100},
      {"3P", test::Make3P(), ekDos, es3P, 0x200},
      {"3P before PE", pePlus3P, ekDos, es3P, 0x90},
      {"Adam", test::MakeAdam(), ekDos, esExtender, 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Owned<TExeInfo> info = Detect(c.File);
    if (c.Kind == 0) {
      EXPECT_EQ(info.get(), nullptr);
      continue;
    }
    ASSERT_NE(info.get(), nullptr);
    EXPECT_EQ(info->Kind, c.Kind);
    EXPECT_EQ(info->SubKind, c.SubKind);
    EXPECT_EQ(ExeHasInnerHeader(*info), c.SubKind != esNone);
    // The offset counts only for a known inner format. The QQ case has its unknown header at 80h,
    // yet 0 is expected, the same as for a file with no inner header.
    EXPECT_EQ(ExeHeaderOffset(*info, static_cast<int64_t>(c.File.size()), hlInner),
              c.SubKind != esNone ? c.Inner : 0);
    EXPECT_EQ(ExeHeaderOffset(*info, static_cast<int64_t>(c.File.size()), hlOuter), 0);
  }
}

TEST_F(ExeHeaders, EntryOffsetsFollowEachFormatsRule) {
  auto overlap = test::MakePe({.Entry = 0x2010});
  // A fourth section header over .rdata's addresses, later in the table,
  // wins: make .data start at 2000h too, with its raw data at 1234h.
  test::Put32(overlap, 0x80 + 24 + 224 + 2 * 40 + 12, 0x2000);
  // Each section header takes 40 bytes, with the address at +12 and the raw data's place at +20.
  // The entry 2010h lies 10h into the section, so the result is 1234h + 10h = 1244h and not an
  // offset in .rdata.
  test::Put32(overlap, 0x80 + 24 + 224 + 2 * 40 + 20, 0x1234);
  // None of these flags is 5, so no program header is taken for the entry and the result is 0,
  // even though one has flags 7.
  auto elfOnly7 = test::MakeElf32({4, 7, 6});
  // Entries of 40 bytes instead of the usual 32 make sure that the walk through the table steps by
  // the size the file states.
  auto elfWide = test::MakeElf32({4, 7, 5}, 0x0804A123, 40);
  struct Case {
    std::string Name;
    Bytes File;
    uint8_t Level;
    int64_t Entry;
  };
  // An entry of 0 means that none was found, as with a segment or object number of 0 or an address
  // in no section. In the LE file the objects before the third hold 1800h and 800h bytes; rounded
  // up to 1000h they take 2000h and 1000h, so the entry is at 3410h, and without rounding at
  // 2410h.
  const std::vector<Case> cases = {
      // 4 x 16 + 10h x 16 + 20h, no wrap-around at 16 bits.
      {"MZ", test::MakeMz(), hlOuter, 0x40 + 0x100 + 0x20},
      {"MZ without wrap", test::MakeMz({.HeaderParas = 0xFFFF, .Cs = 0xFFFF, .Ip = 0xFFFF}), hlOuter,
       0xFFFF0 + 0xFFFF0 + 0xFFFF},
      {"NE segment 2", test::MakeNe(2, 0x10, 4), hlInner, (0x30 << 4) + 0x10},
      {"NE CS 0", test::MakeNe(0), hlInner, 0},
      {"NE segment outside the buffer", test::MakeNe(0x7000), hlInner, 0},
      // Objects 1 and 2 rounded up to the page size of 1000h.
      {"LE", test::MakeLe(), hlInner, 0x400 + 0x10 + 0x2000 + 0x1000},
      {"LE without rounding", test::MakeLe("LX", 3, 0x10, 0), hlInner, 0x400 + 0x10 + 0x1800 + 0x800},
      {"LE object 0", test::MakeLe("LE", 0), hlInner, 0},
      {"PE", test::MakePe(), hlInner, 0x200 + 0x10},
      {"PE overlapping sections", overlap, hlInner, 0x1234 + 0x10},
      {"PE entry in no section", test::MakePe({.Entry = 0x9000}), hlInner, 0},
      {"PE+", test::MakePe({.Plus = true, .Entry = 0x1020}), hlInner, 0x200 + 0x20},
      {"ELF third header", test::MakeElf32(), hlOuter, 0x2000 + 0x123},
      {"ELF flags 7 do not count", elfOnly7, hlOuter, 0},
      {"ELF entries of 40 bytes", elfWide, hlOuter, 0x2000 + 0x123},
      // 100h + 30h + 4 x 3 + 8 x 2 + 64 + the DOS image.
      {"3P", test::Make3P(), hlInner, 0x100 + 0x30 + 12 + 16 + 64 + 0x200},
      {"Adam", test::MakeAdam(), hlInner, 0x1234 + 44 + 0x200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes file = c.File;
    Owned<TExeInfo> info = Detect(file);
    ASSERT_NE(info.get(), nullptr);
    const int64_t at = ExeHeaderOffset(*info, static_cast<int64_t>(file.size()), c.Level);
    // The buffer begins at the header, but the expected entries count from the start of the file.
    std::span<uint8_t> buffer(file.data() + at, file.size() - static_cast<std::size_t>(at));
    EXPECT_EQ(ExeEntryOffset(*info, buffer, c.Level), c.Entry);
  }
}

TEST_F(ExeHeaders, DosSizesAndTheirEdges) {
  struct Case {
    uint16_t LastPage, Pages;
    int64_t Image;
  };
  // The image's end is (pages - 1) x 512 plus the bytes in the last page: 512 + 90h = 290h. A last
  // page of 0 means a full one, so two pages give 400h. With no pages the end is 0, where the
  // formula would give a negative value for 10h.
  for (const Case& c : std::vector<Case>{{0x90, 2, 0x290}, {0, 2, 0x400}, {0x10, 0, 0}, {0, 0, 0}}) {
    Bytes f = test::MakeMz({.LastPage = c.LastPage, .ImagePages = c.Pages, .HeaderParas = 6});
    Owned<TExeInfo> info = Detect(f);
    ASSERT_NE(info.get(), nullptr);
    EXPECT_EQ(ExeDosImageEnd(*info, hlOuter), c.Image);
    // Six paragraphs of 16 bytes make 60h, whatever the page fields hold.
    EXPECT_EQ(ExeDosHeaderEnd(*info, hlOuter), 0x60);
    // The DOS sizes belong to the outer header alone, so the inner level gets 0.
    EXPECT_EQ(ExeDosImageEnd(*info, hlInner), 0);
    EXPECT_EQ(ExeDosHeaderEnd(*info, hlInner), 0);
  }
}

// The dialog's texts of a loaded header, and what an edit writes back.
TEST_F(ExeHeaders, TheMzDialogShowsCsBeforeIpAndWritesTheSameBytesBack) {
  Bytes f = test::MakeMz({.Cs = 0x1111, .Ip = 0x2222});
  Owned<TExeInfo> info = Detect(f);
  ExeHeaderToDialog(*info, f, hlOuter);
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 1), "MZ");
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 2), "0090");
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 11), "1111");  // e_cs first
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 12), "2222");
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 15), "00000080");
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 16), "00013372");  // 40h + 11110h + 2222h
  // This field and the next are the ends of the DOS header, 4 x 16 = 40h, and of the DOS image,
  // 90h.
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 17), "00000040");
  EXPECT_EQ(ExeDialogField(*info, hlOuter, 18), "00000090");
  const Bytes before = f;
  // With no edit, the bytes must come back unchanged, although the dialog lists CS before IP and
  // the file stores IP first.
  ExeApplyDialog(*info, hlOuter);
  ExeStoreHeader(*info, f, hlOuter);
  EXPECT_EQ(f, before);
  // A display field is not read back; the others are, by their width.
  SetExeDialogField(*info, hlOuter, 16, "12345678");
  // Read as a negative number and cut to the field's 16 bits, this gives FFFFh.
  SetExeDialogField(*info, hlOuter, 12, "-1");
  // Leading blanks and mixed case are accepted, which gives 01ABh.
  SetExeDialogField(*info, hlOuter, 11, " 1aB");
  // Text that is not hexadecimal stores 0 and does not keep the old value 80h.
  SetExeDialogField(*info, hlOuter, 15, "zz");
  SetExeDialogField(*info, hlOuter, 1, "ZM");
  ExeApplyDialog(*info, hlOuter);
  ExeStoreHeader(*info, f, hlOuter);
  // IP is the word at 14h and CS the one at 16h, so a little-endian read of both has CS 01ABh on
  // top and IP FFFFh below.
  EXPECT_EQ(test::Get32(f, 0x14), 0x01ABFFFFu);
  EXPECT_EQ(test::Get32(f, 0x3C), 0u);
  EXPECT_EQ(f[0], 'Z');
  EXPECT_EQ(f[1], 'M');
}

TEST_F(ExeHeaders, DialogFieldsOfTheInnerFormats) {
  struct Case {
    std::string Name;
    Bytes File;
    uint8_t Level;
    std::vector<std::pair<int, std::string>> Fields;
  };
  auto pe = test::MakePe({.ImageBase = 0x10000000});
  auto plus = test::MakePe({.Plus = true, .ImageBase = 0x140000000ull});
  // Each pair is a field's number and its text. The same number can mean different fields: 17 is
  // the base of data in PE, but the 16-digit image base in PE+, which has no base of data.
  // Signatures with zero bytes are built with an explicit length, as the text would otherwise end
  // at the first zero.
  const std::vector<Case> cases = {
      {"NE", test::MakeNe(2, 0x10, 4, 10), hlInner,
       {{1, "NE"}, {2, "030A"}, {3, "0002"}, {4, "0010"}, {18, "10"}, {19, "1"}, {25, "0004"}, {26, "02"},
        {29, "0002"}}},
      {"PE", pe, hlInner,
       {{1, std::string("PE\0\0", 4)}, {2, "014C"}, {3, "0003"}, {10, "02"}, {11, "1E"}, {15, "00001010"},
        {17, "00002000"}, {18, "10000000"}, {38, "00000010"}}},
      {"PE+", plus, hlInner,
       {{2, "8664"}, {9, "020B"}, {17, "0000000140000000"}, {18, "00001000"}, {32, "0000000000100000"},
        {37, "00000010"}}},
      {"LE", test::MakeLe(), hlInner, {{1, "LE"}, {4, "0002"}, {11, "00000003"}, {15, "000000C4"}, {39, "00000400"}}},
      {"ELF", test::MakeElf32(), hlOuter,
       {{1, "\x7F" "ELF"}, {2, "01"}, {7, std::string("p\0\0\0\0\0z", 7)}, {9, "0003"}, {11, "0804A123"},
        {17, "0003"}}},
      {"3P", test::Make3P(), hlInner, {{1, "3P"}, {5, "0002"}, {7, "0001"}, {8, "00000100"}, {11, "80004080"}}},
      {"Adam", test::MakeAdam(), hlInner, {{1, "Adam"}, {2, "0035"}, {8, "00001234"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes f = c.File;
    Owned<TExeInfo> info = Detect(f);
    ASSERT_NE(info.get(), nullptr);
    const auto at = static_cast<std::size_t>(ExeHeaderOffset(*info, static_cast<int64_t>(f.size()), c.Level));
    std::span<uint8_t> buffer(f.data() + at, f.size() - at);
    ExeHeaderToDialog(*info, buffer, c.Level);
    for (const auto& [n, text] : c.Fields) EXPECT_EQ(ExeDialogField(*info, c.Level, n).str(), text) << n;
    // Every format's record goes back as it came.
    const Bytes before = f;
    ExeApplyDialog(*info, c.Level);
    ExeStoreHeader(*info, buffer, c.Level);
    EXPECT_EQ(f, before);
  }
}

TEST_F(ExeHeaders, ThreePTextsAndDecimalLinkerFields) {
  Bytes f = test::Make3P(0x20004080);
  Owned<TExeInfo> info = Detect(f);
  std::span<uint8_t> buffer(f.data() + 0x200, f.size() - 0x200);
  ExeHeaderToDialog(*info, buffer, hlInner);
  // The slot holds the address of a String in its bits. Copying the bytes into a pointer gets it
  // back without a cast between unrelated types.
  const auto text = [](ParamSlot S) {
    const String* p = nullptr;
    std::memcpy(&p, &S.Bits, sizeof p);
    return p->str();
  };
  EXPECT_EQ(text(ExeRecords.P3Dialog.Relocatable), "Yes");
  EXPECT_EQ(text(ExeRecords.P3Dialog.Bits), "16bit");
  EXPECT_EQ(text(ExeRecords.P3Dialog.Table), "LDT");
  ExeHeaderToDialog(*info, buffer, hlInner);
  // The flags are the dword at 20h in the header, which starts at 200h. The texts follow the new
  // value only after the header is loaded again; with every flag clear, all three change.
  test::Put32(f, 0x220, 0);
  ExeHeaderToDialog(*info, buffer, hlInner);
  EXPECT_EQ(text(ExeRecords.P3Dialog.Relocatable), "No");
  EXPECT_EQ(text(ExeRecords.P3Dialog.Bits), "32bit");
  EXPECT_EQ(text(ExeRecords.P3Dialog.Table), "GDT");

  Bytes ne = test::MakeNe();
  info = Detect(ne);
  std::span<uint8_t> neBuffer(ne.data() + 0x80, ne.size() - 0x80);
  ExeHeaderToDialog(*info, neBuffer, hlInner);
  // The NE linker fields are decimal: 12 is stored as the number 12, not as 12h, and text that is
  // no number is stored as 0.
  SetExeDialogField(*info, hlInner, 18, "12");
  SetExeDialogField(*info, hlInner, 19, "x");
  ExeApplyDialog(*info, hlInner);
  ExeStoreHeader(*info, neBuffer, hlInner);
  EXPECT_EQ(ne[0x82], 12);
  EXPECT_EQ(ne[0x83], 0);
}

TEST_F(ExeHeaders, HexadecimalFieldsAsTheDialogsReadThem) {
  struct Case {
    std::string Text;
    bool Ok;
    uint64_t Value;
  };
  // Blanks are allowed before the digits but not after them, and a 0x prefix is refused. Sixteen
  // digits fill the 64 bits; a seventeenth is refused instead of dropping the top digit.
  const std::vector<Case> cases = {
      {"1A", true, 0x1A},       {"  ff", true, 0xFF},  {"-1", true, ~uint64_t{0}},   {"+10", true, 0x10},
      {"", false, 0},           {"  ", false, 0},      {"1 ", false, 0},            {"0x10", false, 0},
      {"G", false, 0},          {"-", false, 0},       {"FFFFFFFFFFFFFFFF", true, ~uint64_t{0}},
      {"10000000000000000", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from 7 shows that a refused text sets the value to 0 and does not leave it
    // untouched.
    uint64_t v = 7;
    EXPECT_EQ(ParseHexField(c.Text, v), c.Ok) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
  }
}

// The loads copy only what the buffer holds: a PE section table cut by the
// buffer's end counts only its whole entries, and an ELF program header
// table beyond it stays zero.
TEST_F(ExeHeaders, LoadsAreBoundedByTheBuffer) {
  Bytes f = test::MakePe({.ExtraSections = 2});
  Owned<TExeInfo> info = Detect(f);
  const std::size_t table = 0x80 + 248;
  // The file has 3 + 2 sections, but this buffer ends 20 bytes into the fourth 40-byte entry, so
  // three are whole.
  std::span<uint8_t> buffer(f.data() + 0x80, 248 + 3 * 40 + 20);
  ExeLoadHeader(*info, buffer, hlInner);
  EXPECT_EQ(ExeRecords.Pe.SectionCount, 3);
  EXPECT_EQ(ExeRecords.Pe.Sections.size(), 3u * 40 + 1);
  // SectionPlace points into the caller's buffer, so it is good only as long as those bytes stay
  // where they are.
  EXPECT_EQ(ExeRecords.Pe.SectionPlace, f.data() + table);
  // The headers before the table take 4 + 20 + 224 = 248 bytes. One byte less does not fit, while
  // the section table need not be there at all.
  EXPECT_FALSE(ExeLevelFits(*info, std::span<uint8_t>(f.data() + 0x80, 247), hlInner));
  EXPECT_TRUE(ExeLevelFits(*info, std::span<uint8_t>(f.data() + 0x80, 248), hlInner));
  // Storing writes the three entries and nothing past the buffer.
  const Bytes before = f;
  ExeStoreHeader(*info, buffer, hlInner);
  EXPECT_EQ(f, before);

  Bytes elf = test::MakeElf32();
  info = Detect(elf);
  // The ELF header takes 34h bytes, so the 40 after it hold the first 32-byte program header and
  // the first 8 bytes of the second.
  ExeLoadHeader(*info, std::span<uint8_t>(elf.data(), 0x34 + 40), hlOuter);
  EXPECT_EQ(ExeRecords.Elf.Programs[0][8], 0x00);
  // Byte 11 is the top byte of the little-endian address at +8, the 08h of an address such as
  // 0804A123h.
  EXPECT_EQ(ExeRecords.Elf.Programs[0][11], 0x08);
  EXPECT_EQ(ExeRecords.Elf.Programs[1][8], 0x00);  // half of it was held
  // The flags at +24 lie beyond the buffer and read as 0, not as bytes from an earlier load or
  // from the rest of the file.
  EXPECT_EQ(ExeRecords.Elf.Programs[1][24], 0);
  // The entry belongs to the third program header, which this buffer does not reach, so none is
  // found.
  EXPECT_EQ(ExeEntryOffset(*info, std::span<uint8_t>(elf.data(), 0x34 + 40), hlOuter), 0);
}

}  // namespace
}  // namespace qor::viewers
