/*
 * Runs the archive detection on byte strings held in memory and checks which kind it answers. Most
 * tests go through KindOf, which turns "no archive" into 255; those that look at the scan
 * afterwards, or place it beforehand, build their own. Results also depend on the globals
 * ArchiveSetup and ArchiveOptions, which therefore have to be set before DetectArchive is called.
 */
#include "archives/detect.h"

#include <gtest/gtest.h>

#include <string>

#include "archives/kinds.h"
#include "archives/tests/archiveskit.h"
#include "archives/tests/fixtures.h"
#include "core/progfiles.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"

namespace qor {
namespace {

using test::Bytes;

int KindOf(const std::string& Data, uint32_t Key = 0) {
  TArchiveScan scan;
  test::AttachBytes(scan, Data, "D:\\T.BIN");
  Owned<TArchiver> a(DetectArchive(scan, Key));
  return a ? a->GetKind() : 255;
}

// Only lengthens: a text already longer than N keeps its size. The zeros give a bare signature
// enough bytes behind it for checks that read further.
std::string Padded(std::string S, std::size_t N = 64) {
  S.resize(std::max(S.size(), N), '\0');
  return S;
}

TEST(Detection, EachSignatureAndItsNearMiss) {
  struct Case {
    const char* Label;
    std::string Data;
    int Kind;
  };
  // The length 7 is needed because the second byte is zero: built from the literal alone, the
  // string would end after its first byte.
  const std::string lha = Padded(std::string("\x20\x00-lh5-", 7));
  // Not every signature is at the start. RK's lies in the last 5 of 45 bytes, JAR's at offset 14,
  // and the MBR's 55 AA at 510 and 511 (509 filler bytes and a zero come first). The ext2 mark is
  // at 1080, and "koly" begins the last 512 bytes of the DMG case. Literals are split where a
  // letter or digit after a hex escape would be read as part of it.
  const Case cases[] = {
      {"LHA -lh5-", lha, kArcLHA},
      {"LHA -lhx-", Padded(std::string("\x20\x00-lhx-", 7)), 255},
      {"LHA off the ids", Padded(std::string("\x20\x00h5--l", 7)), 255},
      {"AIN", Padded(std::string("\x21\x01\x00", 3)), kArcAIN},
      {"AIN near", Padded(std::string("\x21\x00\x00", 3)), 255},
      {"BS2", Padded("\xD4\x03SB"), kArcBS2},
      {"BS2 near", Padded("\xD4\x03Sb"), 255},
      {"HYP", Padded("\x1AHP"), kArcHYP},
      {"HYP ST", Padded("\x1AST"), kArcHYP},
      {"HYP near", Padded("\x1AHQ"), 255},
      {"UC2", Padded("UC2\x1A"), kArcUC2},
      {"UC2 near", Padded("UC2\x1B"), 255},
      {"JAR", Padded(std::string(14, 'j') + std::string("\x1A" "Jar\x1B\x00", 6)), kArcJAR},
      {"7z", Padded("7z\xBC\xAF\x27\x1C"), kArc7Z},
      {"7z LZMA", Padded(std::string("\x5D\x00\x00\x80\x00", 5)), kArc7Z},
      {"7z near", Padded("7z\xBC\xAF\x27\x1D"), 255},
      {"XZ", Padded("\xFD" "7zXZ"), kArcXZ},
      {"ar", Padded("!<arch>\n"), kArcXZ},
      {"RPM", Padded("\xED\xAB\xEE\xDB\x03"), kArcRPM},
      {"RPM near", Padded("\xED\xAB\xEE\xDB\x04"), 255},
      {"RK", Padded("x", 40) + "\x81\x04\x01RK", kArcRK},
      {"WIM", Padded("MSWIM"), kArcWIM},
      {"CPIO", Padded("070701"), kArcCPI},
      {"CFB", Padded("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), kArcCFB},
      {"CFB near", Padded("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE2"), 255},
      {"LZO", Padded("\x89LZO"), kArcLZO},
      {"BIX", Padded("BIX0\xC1\xB8\x03\x9A\xF1"), kArcBIX},
      {"UHA", Padded("UHA"), kArcUHA},
      {"ZPAQ", Padded("7kSt"), kArcZPQ},
      {"SBC H", Padded("SBC\x1EH"), kArcSBC},
      {"SBC near", Padded("SBC\x1EX"), 255},
      {"IMP", Padded("IMP\x0A"), kArcIMP},
      {"IS3 old", Padded("\x2A\xAB\x79\xD8", 100), kArcIS3},
      {"ARC control character in the name", Padded(std::string("\x1A\x02" "A\x07" "B", 5)), 255},
      {"ARC method too high", Padded(std::string("\x1A\x14" "AB", 4)), 255},
      {"disk image: an MBR", Padded(std::string(509, '\x01') + std::string("\x00\x55\xAA\x00", 4), 600), kArcVHD},
      {"disk image: GPT", Padded(std::string(512, '\0') + "EFI PART", 600), kArcVHD},
      {"disk image: ext2", Padded(std::string(1080, '\0') + "\x53\xEF", 1200), kArcVHD},
      {"disk image: DMG", Padded(std::string(700, 'x')) + "koly" + std::string(508, 'k'), kArcVHD},
      {"zeros", Padded("", 2000), 255},
  };
  for (const Case& c : cases) EXPECT_EQ(KindOf(c.Data), c.Kind) << c.Label;
}

TEST(Detection, Bzip2OfEveryBlockSize) {
  // The characters next to '1' and '9' in ASCII are '0' and ':', so the loop covers the nine valid
  // sizes and the nearest wrong one on each side.
  for (char n = '0'; n <= ':'; ++n) {
    const int want = n >= '1' && n <= '9' ? kArcBZ2 : 255;
    EXPECT_EQ(KindOf(Padded(std::string("BZh") + n + "1AY&SY")), want) << n;
  }
}

TEST(Detection, TarNeedsAWholeBlockWithItsChecksum) {
  const auto fixtures = test::HandMadeFixtures();
  for (const test::TFixture& f : fixtures) {
    if (f.Kind != kArcTAR) continue;
    EXPECT_EQ(KindOf(f.Data.substr(0, 512)), kArcTAR);
    EXPECT_EQ(KindOf(f.Data.substr(0, 511)), 255);
    std::string bad = f.Data;
    // Flipping one bit of the name changes the header's byte sum by one while the stored checksum
    // stays as it was.
    bad[0] ^= 1;
    EXPECT_EQ(KindOf(bad), 255);
  }
}

TEST(Detection, ShortFilesAreNoArchiveAndNeverReadBeforeTheStart) {
  // Signatures looked for from the end would lie at negative positions in files this short. The
  // 'P' runs also share their first byte with a ZIP header.
  for (std::size_t n = 0; n <= 40; ++n) {
    EXPECT_EQ(KindOf(std::string(n, '\0')), 255) << n;
    EXPECT_EQ(KindOf(std::string(n, 'P')), 255) << n;
  }
}

// A ZIP found from its end: with a stub in front only when there is no
// comment behind its end record.
TEST(Detection, APrefixedZipWithAndWithoutAComment) {
  const std::string dir = test::MakeTempDir("zipend");
  // The stub is 9 bytes long, and zip -A moves the stored offsets by that much to fit. The comment
  // goes into a copy, so s.zip itself stays without one.
  ASSERT_EQ(test::Shell("printf 0123456789 > b.txt && zip -q a.zip b.txt && printf 'SFX stub ' > s.zip && "
                        "cat a.zip >> s.zip && zip -qA s.zip && cp s.zip c.zip && printf 'note' | zip -qz c.zip",
                        dir),
            0);
  TArchiveScan scan;
  test::AttachBytes(scan, test::ReadHostFile(dir + "/s.zip"), "D:\\S.ZIP");
  Owned<TArchiver> a(DetectArchive(scan, 0));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetKind(), kArcZIP);
  EXPECT_TRUE(scan.ZipCentralMode);
  // Detection has to leave the stream where the archive proper begins, since the reader carries on
  // from there.
  EXPECT_EQ(scan.DataStart, scan.Pos());
  EXPECT_EQ(KindOf(test::ReadHostFile(dir + "/c.zip")), 255);
}

struct ExeCase {
  uint32_t Key;
  uint16_t ArcOptions, ResOptions;
  int Kind;
};

// A self-extracting RAR: an executable with a RAR behind it.
std::string SelfExtractingRar() {
  // The header is laid out by offset: 2 + 0x16 bytes lead to 0x18, where 0x40 is stored, and 0x3C
  // holds 0x80, the place of the PE signature. Zeros then fill up to 400, where the RAR begins.
  Bytes b;
  b.Raw("MZ").Zeros(0x16).U16(0x40).Zeros(0x3C - 0x1A).U32(0x80).Zeros(0x80 - 0x40).Raw(std::string("PE\0\0", 4));
  b.Zeros(400 - b.size());
  TArchiveScan scan;
  const auto fixtures = test::HandMadeFixtures();
  for (const test::TFixture& f : fixtures)
    if (f.Label == "RAR4") b.Raw(f.Data);
  return b.str();
}

TEST(Detection, ExecutablesByKeyAndOptions) {
  const std::string sfx = SelfExtractingRar();
  // In these rows Enter goes by the options' bit of value 2 and F3 by that of value 1. ArcOptions
  // is asked first and gives the RAR; failing that, ResOptions gives the executable, as with
  // Enter, 1 and 3. With neither bit set the answer is 255. Key 0 gives the executable whatever
  // the options are.
  const ExeCase cases[] = {
      {os::kbEnter, 3, 3, kArcRAR}, {os::kbEnter, 1, 3, kArcEXE}, {os::kbEnter, 1, 1, 255},
      {os::kbF3, 1, 1, kArcRAR},    {os::kbF3, 2, 1, kArcEXE},    {0, 3, 3, kArcEXE},
      {0, 0, 0, kArcEXE},
  };
  for (const ExeCase& c : cases) {
    ArchiveSetup.ArcOptions = c.ArcOptions;
    ArchiveSetup.ResOptions = c.ResOptions;
    TArchiveScan scan;
    test::AttachBytes(scan, sfx, "D:\\SFX.EXE");
    // The scan is handed over already standing behind the stub, at the offset where
    // SelfExtractingRar put the RAR.
    scan.DataStart = 400;
    scan.Seek(400);
    Owned<TArchiver> a(DetectArchive(scan, c.Key));
    EXPECT_EQ(a ? a->GetKind() : 255, c.Kind) << c.Key << " " << c.ArcOptions << " " << c.ResOptions;
  }
}

TEST(Detection, OnlyElfClassOneAndPeAreExecutables) {
  struct Case {
    std::string Data;
    bool Exe;
  };
  // ELF class 1 is 32-bit and class 2 is 64-bit, which is refused. The third case is a 64-bit
  // Mach-O header, accepted as well. MZ followed by zeros points to no newer header and does not
  // count.
  const Case cases[] = {
      {Padded("\x7F" "ELF\x01"), true},
      {Padded("\x7F" "ELF\x02"), false},
      {Padded("\xCF\xFA\xED\xFE\x07"), true},
      {Padded("MZ", 600), false},
  };
  for (const Case& c : cases) {
    TArchiveScan scan;
    test::AttachBytes(scan, c.Data, "D:\\X");
    EXPECT_EQ(IsExecutable(scan), c.Exe);
    // The position has to be 0 after the check, whatever its answer, so that signature reads that
    // follow start at the first byte.
    EXPECT_EQ(scan.Pos(), 0);
  }
}

TEST(Detection, OptionBit8StopsAfterTheCommonFormats) {
  const std::string seven = Padded("7z\xBC\xAF\x27\x1C");
  // With this bit set the 7z signature goes unrecognised while LHA is still found; the same bytes
  // are detected again once the option is back at 1.
  ArchiveOptions = 0x08;
  EXPECT_EQ(KindOf(seven), 255);
  EXPECT_EQ(KindOf(Padded(std::string("\x20\x00-lh5-", 7))), kArcLHA);
  ArchiveOptions = 1;
  EXPECT_EQ(KindOf(seven), kArc7Z);
}

}  // namespace
}  // namespace qor
