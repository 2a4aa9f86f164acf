/*
 * Checks how archiver kinds get their tags, commands and options: a built-in row per kind,
 * overlaid key by key from an INI file, and written back to it. The tests put INI text straight
 * into the host file, build an archiver through Make and compare its fields with literals, the
 * built-in rows or stored files. The file's name comes from global settings and its contents pass
 * through a cache, so the file has to be written before Make and the cache closed or flushed
 * between steps.
 */
#include "archives/archiver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/kinds.h"
#include "archives/tests/archiveskit.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/objects.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/base/seams.h"

namespace qor {
namespace {

// archiver.ini as the test writes it.
void WriteIni(std::string_view Text) { test::WriteHostFile(test::HostPathOf(ArchiverIniName().view()), Text); }

std::string ReadIni() { return test::ReadHostFile(test::HostPathOf(ArchiverIniName().view())); }

// IniClose drops the cached INI file after the archiver has read it. The tests change the file
// behind the cache's back, so without this a second Make could still see the text of the case
// before.
Owned<TArchiver> Make(int Kind) {
  Owned<TArchiver> a(CreateArchiver(Kind));
  IniClose();
  return a;
}

// Flattens an archiver to the string fields in index order, then ListChar, then Options. The
// overload for a defaults row gives the same order, which lets whole vectors be compared.
std::vector<std::string> FieldsOf(const TArchiver& A) {
  std::vector<std::string> f;
  for (int i = 0; i < kArchiverStringFields; ++i) f.emplace_back(PStrView(A.Field(i)));
  f.push_back(std::string(1, A.ListChar));
  f.push_back(std::to_string(A.Options));
  return f;
}

// Text holds one string more than the string fields: the list character. An archiver keeps that as
// a single char and shows a blank for an empty one, so an empty last text becomes " " here before
// the two are compared.
std::vector<std::string> FieldsOf(const TArchiverDefaults& D) {
  std::vector<std::string> f(D.Text, D.Text + kArchiverStringFields + 1);
  if (f.back().empty()) f.back() = " ";
  f.push_back(std::to_string(D.Options));
  return f;
}

TEST(ArchiverKinds, TagsIdsAndTheListedKindsAreTheTable) {
  int listed = 0;
  for (int k = 0; k < kArchiverKinds; ++k) {
    Owned<TArchiver> a = Make(k);
    ASSERT_TRUE(a) << k;
    EXPECT_EQ(a->GetKind(), k);
    EXPECT_EQ(a->GetTag().str(), std::string(kArchiverKindInfo[k].Id) + ":");
    EXPECT_EQ(ArchiverKindOfTag(a->GetTag().view()), k);
    listed += a->ListedByArchiver();
  }
  // A count of 20 together with the 20 kinds named below pins the set exactly: a further listed
  // kind would break the count, a missing one the loop.
  EXPECT_EQ(listed, 20);
  for (int k : {1, 18, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 39, 40, 41, 42, 43, 45, 46})
    EXPECT_TRUE(Make(k)->ListedByArchiver()) << k;
  // Valid kinds run from 0 to 47, so these are the nearest numbers on either side.
  EXPECT_EQ(CreateArchiver(-1), nullptr);
  EXPECT_EQ(CreateArchiver(48), nullptr);
  // Tags compare exactly.
  for (std::string_view tag : {"zip:", "ZIP", "7Z", " ZIP:", "ZIP::", "Q", ""})
    EXPECT_EQ(ArchiverKindOfTag(tag), kNoArchiverKind) << tag;
  EXPECT_EQ(ArchiverKindOfTag("Q:"), kArcQ);
  EXPECT_EQ(ArchiverKindOfTag("7Z:"), kArc7Z);
}

TEST(ArchiverKinds, CabAndIs3StartWithTheirReaderStateUnread) {
  Owned<TArchiver> cab = Make(kArcCAB), is3 = Make(kArcIS3);
  EXPECT_EQ(static_cast<TCabArchiver*>(cab.get())->FilesLeft, -1);
  EXPECT_EQ(static_cast<TIs3Archiver*>(is3.get())->DirTablePos, -1);
  EXPECT_EQ(static_cast<TIs3Archiver*>(is3.get())->FilesLeft, -1);
}

TEST(ArchiverIni, ValuesOverTheDefaultsKeyByKey) {
  struct Case {
    const char* Ini;
    int Kind;
    int Field;  // an ArchiverField, or -1 for Options
    std::string Expected;
  };
  // Section names match in any case but without the tag's colon, so [Q:] is ignored and the
  // default stays. Options that are no number keep the default 16, while 257 (0x101) is cut to its
  // low byte, 1.
  const Case cases[] = {
      // An empty [ZIP] is the host's ZIP row.
      {"[ZIP]\n", kArcZIP, afPacker, "zip"},
      {"[ZIP]\n", kArcZIP, afExtract, "-j"},
      {"[ZIP]\n", kArcZIP, afGarble, "-P"},
      {"[ZIP]\n", kArcZIP, afListChar, " "},
      {"[ZIP]\n", kArcZIP, -1, "16"},
      // A key with an empty value is an empty switch.
      {"[ZIP]\nMove=\n", kArcZIP, afMove, ""},
      {"[ZIP]\nListChar=\n", kArcZIP, afListChar, " "},
      {"[ZIP]\nListChar=@x\n", kArcZIP, afListChar, "@"},
      {"[ZIP]\nOptions=abc\n", kArcZIP, -1, "16"},
      {"[ZIP]\nOptions=257\n", kArcZIP, -1, "1"},
      {"[zip]\nPacker=pk\n", kArcZIP, afPacker, "pk"},
      {"[Q]\nUnpacker=unq\n", kArcQ, afUnpacker, "unq"},
      {"[Q:]\nUnpacker=unq\n", kArcQ, afUnpacker, "UNPAQ.EXE"},
      {"[7Z]\nTest=t -y\n", kArc7Z, afTest, "t -y"},
      {"[RAR]\nPacker=rar\n[ZIP]\nPacker=zip2\n", kArcRAR, afPacker, "rar"},
  };
  for (const Case& c : cases) {
    WriteIni(c.Ini);
    Owned<TArchiver> a = Make(c.Kind);
    // Options is a number and ListChar a single char, so neither can be fetched through Field like
    // the string fields.
    const std::string got = c.Field < 0 ? std::to_string(a->Options)
                            : c.Field == afListChar ? std::string(1, a->ListChar)
                                                    : std::string(PStrView(a->Field(c.Field)));
    EXPECT_EQ(got, c.Expected) << c.Ini;
  }
  // A value longer than a short string is cut.
  WriteIni("[ZIP]\nAdd=" + std::string(300, 'a') + "\n");
  EXPECT_EQ(PStrView(Make(kArcZIP)->Add).size(), 255u);
}

TEST(ArchiverIni, TheFileFollowsTheArchivesNamesOfTheActiveSet) {
  ConfigSets[0].Archives = "arc1.ini";
  ConfigSets[1].Archives = "arc2.ini";
  const std::string first = test::HostPathOf(ArchiverIniName().view());
  EXPECT_NE(first.find("arc1.ini"), std::string::npos) << first;
  test::WriteHostFile(first, "[ARJ]\nPacker=arj1\n");
  EXPECT_EQ(PStrView(Make(kArcARJ)->Packer), "arj1");
  // Looked up again for every archiver: a new name is read at once.
  ConfigSets[0].Archives = "arc3.ini";
  // No arc3.ini was written, so the built-in "arj" shows that nothing of arc1.ini is carried over.
  EXPECT_EQ(PStrView(Make(kArcARJ)->Packer), "arj");
  // The reset between tests erases only archiver.ini, so this file has to be removed here.
  EraseFile("arc1.ini");
}

TEST(ArchiverIni, WritingOneKindKeepsTheOtherSectionsAndLinesAndPutsNewKeysLast) {
  WriteIni("; mine\n[ZIP]\nPacker=myzip\nOdd=1\n[ARJ]\nPacker=x\n");
  Owned<TArchiver> a = Make(kArcZIP);
  WriteArchiverIni(a.get());
  const std::string ini = ReadIni();
  // Known and unknown keys stay where they were, and the keys that were missing follow them in the
  // section. A blank line is also put before the section.
  EXPECT_TRUE(ini.starts_with("; mine\n\n[ZIP]\nPacker=myzip\nOdd=1\nOptions=16\nListChar= \nBestCompression=-9\n")) << ini;
  EXPECT_NE(ini.find("[ARJ]\nPacker=x\n"), std::string::npos) << ini;
}

TEST(ArchiverIni, RewritingEveryKindKeepsPresentKeysAndAddsTheMissingOnes) {
  WriteIni("[TAR]\nAdd=cvf\n[HA]\nPacker=ha2\n");
  WriteArchiverIni(nullptr);
  for (int k = 0; k < kArchiverKinds; ++k) {
    Owned<TArchiver> a = Make(k);
    // Each kind should read back as its built-in row, except for the two values the file already
    // held.
    std::vector<std::string> want = FieldsOf(BuiltInDefaults(static_cast<uint8_t>(k)));
    if (k == kArcTAR) want[afAdd] = "cvf";
    if (k == kArcHA) want[afPacker] = "ha2";
    EXPECT_EQ(FieldsOf(*a), want) << k;
  }
}

// The file a first start writes, and the one the original rows give.
TEST(ArchiverIni, AllKindsOnAMissingFileGiveTheGoldenFiles) {
  WriteArchiverIni(nullptr);
  EXPECT_EQ(ReadIni(), test::ReadHostFile(QOR_ARCHIVES_TEST_DATA "/archiver-linux.ini"));
  // The second half has to start from a missing file too, or sections of the first could show
  // through.
  EraseFile(ArchiverIniName().view());
  for (int k = 0; k < kArchiverKinds; ++k) {
    Owned<TArchiver> a(CreateArchiverWith(k, OriginalDefaults(static_cast<uint8_t>(k))));
    a->WriteIni();
  }
  // WriteIni on a single archiver leaves its changes in the cache, so they are flushed before the
  // file is read from the host.
  IniFlush();
  EXPECT_EQ(ReadIni(), test::ReadHostFile(QOR_ARCHIVES_TEST_DATA "/archiver-os2.ini"));
}

TEST(ArchiverIni, TheShellsRewriteCommandWritesEveryKindOnceTheArchivesAreThere) {
  EXPECT_FALSE(ExecutorCarriesOut(3200));
  InstallArchiveSeams();
  EXPECT_TRUE(ExecutorCarriesOut(3200));
  ShellSeams.Archives.WriteArchiverIni(nullptr);
  const std::string ini = ReadIni();
  std::size_t sections = 0;
  // Counts section heads that follow a line end. One at the very start of the file has none before
  // it and is added below, as in 47 + 1 = 48.
  for (std::size_t at = 0; (at = ini.find("\n[", at)) != std::string::npos; ++at) ++sections;
  EXPECT_EQ(sections + ini.starts_with("["), 48u);
  EXPECT_NE(ini.find("[BSN]\nOptions=1\nListChar= \n"), std::string::npos);
}

}  // namespace
}  // namespace qor
