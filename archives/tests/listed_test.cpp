/*
 * Checks the archive kinds that are listed by running an outside program, with a small shell
 * script in place of the real one. The fixture maps drive D to a temporary directory, and List
 * points the kind's Unpacker setting at the script, opens an archive and asks the reader for one
 * entry. The script saves its arguments in argv and its output lands in the listing file, so a
 * test can compare both afterwards. Two tests build their archiver themselves, to see a missing
 * program and a refused variant.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archives/kinds.h"
#include "archives/scan.h"
#include "archives/tests/archiveskit.h"
#include "core/boxhooks.h"
#include "core/ini.h"
#include "core/seams.h"
#include "shell/config/config.h"
#include "shell/host/startstate.h"

namespace qor {
namespace {

// A lister that records its arguments, one a line, and prints a listing.
class ListedKinds : public testing::Test {
 protected:
  void SetUp() override {
    Dir = test::MakeTempDir("listed");
    test::MapDrive('D', Dir);
    // The word on standard error is there to show which kinds collect that stream too: it appears
    // in the listing only if the reader redirects both.
    test::WriteHostFile(Dir + "/lister", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + Dir +
                                             "/argv\"\necho LISTING\necho oops >&2\n");
    chmod((Dir + "/lister").c_str(), 0755);
    mkdir((Dir + "/tmp").c_str(), 0700);
    TempDir = "D:\\tmp\\";
  }
  // TempDir is a global, so it must not keep pointing into this test's directory.
  void TearDown() override { TempDir.clear(); }
  // Kind's reader on the archive Name with the lister as its program.
  uint8_t List(int Kind, const std::string& Name, TArchiveScan& Scan) {
    test::WriteHostFile(Dir + "/" + Name, "archive");
    const std::string id(kArchiverKindInfo[Kind].Id);
    test::WriteHostFile(test::HostPathOf(ArchiverIniName().view()), "[" + id + "]\nUnpacker=D:\\lister\n");
    Owned<TArchiver> a(CreateArchiver(Kind));
    IniClose();
    EXPECT_TRUE(Scan.Open("D:\\" + Name));
    // Starts from a fresh entry, so the status returned comes from this one read.
    Scan.Entry = TArchiveEntry();
    a->ReadNextEntry(Scan);
    return Scan.Entry.Status;
  }
  std::string Argv() { return test::ReadHostFile(Dir + "/argv"); }
  std::string Listing() { return test::ReadHostFile(Dir + "/tmp/!!QOR!!!.TMP"); }
  std::string Dir;
};

TEST_F(ListedKinds, EachRunsItsListCommandIntoTheListingFile) {
  struct Case {
    int Kind;
    std::string Words;  // the arguments before the archive
    std::string Tag;
    std::string Listing;
  };
  // All kinds use the same archive name, as List creates the reader by kind and detects nothing.
  // 7Z and ZPQ are the two whose listing also holds the error output.
  const Case cases[] = {
      {kArcAIN, "v\n", "AIN:", "LISTING\n"},        {kArcUC2, "~D\n", "UC2:", "LISTING\n"},
      {kArc7Z, "l\n-p\n", "_7Z:", "LISTING\noops\n"}, {kArcUHA, "l\n-y\n", "UHA:", "LISTING\n"},
      {kArcXZ, "l\n", "_XZ:", "LISTING\n"},         {kArcISO, "l\n", "ISO:", "LISTING\n"},
      {kArcZPQ, "l\n", "ZPQ:", "LISTING\noops\n"},  {kArcBIX, "lf\n", "BIX:", "LISTING\n"},
      {kArcLZO, "-l\n", "LZO:", "LISTING\n"},       {kArcRK, "-vv\n", "RK:", "LISTING\n"},
      {kArcSBC, "l\n-v\n", "SBC:", "LISTING\n"},    {kArcIMP, "l\n", "IMP:", "LISTING\n"},
  };
  for (const Case& c : cases) {
    // Cleared each round, or the bit 0x04 set by an earlier kind would satisfy the check at the
    // end.
    StartupDefaults.UnLoad = 0;
    TArchiveScan scan;
    EXPECT_EQ(List(c.Kind, "a.arc", scan), TArchiveEntry::kEnd) << c.Kind;
    EXPECT_EQ(Argv(), c.Words + Dir + "/a.arc\n") << c.Kind;
    EXPECT_EQ(Listing(), c.Listing) << c.Kind;
    EXPECT_EQ(scan.PendingAction.str(), "[" + c.Tag + "D:\\tmp\\!!QOR!!!.TMP]D:\\a.arc") << c.Kind;
    EXPECT_EQ(StartupDefaults.UnLoad & 0x04, 0x04) << c.Kind;
  }
}

// JAR names the listing file itself, with the archive closed.
TEST_F(ListedKinds, JarWritesTheListingItself) {
  TArchiveScan scan;
  EXPECT_EQ(List(kArcJAR, "a.jar", scan), TArchiveEntry::kEnd);
  // The third argument is the host path of the listing file, where other kinds have their output
  // redirected.
  EXPECT_EQ(Argv(), "lt\n" + Dir + "/a.jar\n" + Dir + "/tmp/!!QOR!!!.TMP\n");
  EXPECT_EQ(scan.Stream, nullptr);
}

TEST_F(ListedKinds, AnArchiveNameRunsNothingButTheLister) {
  TArchiveScan scan;
  // If the name passed through a shell, the part in brackets would run and create pwned. It has to
  // arrive as one unchanged argument instead, and both the test directory and the current one are
  // checked for the file.
  const std::string name = "x$(touch pwned).7z";
  EXPECT_EQ(List(kArc7Z, name, scan), TArchiveEntry::kEnd);
  EXPECT_EQ(Argv(), "l\n-p\n" + Dir + "/" + name + "\n");
  struct stat st;
  EXPECT_NE(stat((Dir + "/pwned").c_str(), &st), 0);
  EXPECT_NE(stat("pwned", &st), 0);
  // An old listing, or a link in its place, is replaced by a new file.
  symlink((Dir + "/victim").c_str(), (Dir + "/tmp/!!QOR!!!.TMP").c_str());
  TArchiveScan again;
  List(kArcAIN, "a.ain", again);
  EXPECT_NE(stat((Dir + "/victim").c_str(), &st), 0);
  EXPECT_EQ(Listing(), "LISTING\n");
}

TEST_F(ListedKinds, AMissingProgramIsNamedInABoxBeforeAnythingRuns) {
  // Static, so that the lambda can reach it without a capture; cleared because it outlives a
  // single run.
  static std::vector<std::string> boxes;
  boxes.clear();
  CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg> Params, uint32_t) -> int32_t {
    boxes.emplace_back(Params.empty() ? "" : Params[0].text());
    return kCmOK;
  };
  TArchiveScan scan;
  test::WriteHostFile(Dir + "/a.wim", "archive");
  // No Unpacker line is written here, so the box is expected to name the program uharc.exe.
  Owned<TArchiver> a(CreateArchiver(kArcUHA));
  IniClose();
  ASSERT_TRUE(scan.Open("D:\\a.wim"));
  a->ReadNextEntry(scan);
  EXPECT_EQ(scan.Entry.Status, TArchiveEntry::kUnreadable);
  EXPECT_TRUE(scan.ProgramMissing);
  EXPECT_TRUE(scan.PendingAction.empty());
  EXPECT_EQ(boxes, std::vector<std::string>{"uharc.exe"});
}

TEST_F(ListedKinds, SbcOfTheVariantThatCannotBeListedRunsNothing) {
  TArchiveScan scan;
  scan.SbcVariantL = true;
  test::WriteHostFile(Dir + "/a.sbc", "archive");
  Owned<TArchiver> a(CreateArchiver(kArcSBC));
  scan.Attach(nullptr, "D:\\a.sbc");
  // Set again after Attach, so the flag is certain to hold when the read starts.
  scan.SbcVariantL = true;
  a->ReadNextEntry(scan);
  EXPECT_EQ(scan.Entry.Status, TArchiveEntry::kUnreadable);
}

}  // namespace
}  // namespace qor
