// The file layer on a temporary directory mapped as drive D:. These run as
// root in CI: what is refused here must not depend on the host's
// permission checks.
#include "core/fileapi.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/pathnames.h"
#include "core/tests/filesteps.h"
#include "platform/oserror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

class FileApi : public testing::Test {
 protected:
  void SetUp() override {
    root_ = test::MakeTempDir("drive");
    test::MapDrive('D', root_);
    ClearIOErrors();
  }

  std::string Host(const std::string& Rel) const { return root_ + "/" + Rel; }
  void Put(const std::string& Rel, std::string_view Bytes = "data") const {
    test::WriteHostFile(Host(Rel), Bytes);
  }
  bool HostExists(const std::string& Rel) const {
    struct stat st {};
    return lstat(Host(Rel).c_str(), &st) == 0;
  }
  void MakeReadOnly(const std::string& Rel) const { chmod(Host(Rel).c_str(), 0444); }

  std::vector<std::string> HostNames() const { return test::HostDirNames(root_); }

  // The entries a search gives, as name and attribute byte.
  static std::vector<std::pair<std::string, int>> Search(std::string_view Pattern, uint32_t Attr) {
    std::vector<std::pair<std::string, int>> out;
    LfnSearchRec sr;
    for (LfnSearchFirst(Pattern, Attr, sr); SearchError == 0; LfnSearchNext(sr)) {
      out.emplace_back(sr.LongName.str(), sr.Attr);
    }
    LfnSearchClose(sr);
    return out;
  }

  std::string root_;
};

using Entries = std::vector<std::pair<std::string, int>>;

TEST_F(FileApi, SearchMarksDotEntriesBelowTheRootOnly) {
  mkdir(Host("sub").c_str(), 0755);
  Put("sub/b.txt", "12345");
  Put("a.txt");
  EXPECT_EQ(Search("D:\\sub\\*.*", faAnyFile), (Entries{{".", 0x50}, {"..", 0x90}, {"b.txt", 0x20}}));
  EXPECT_EQ(Search("D:\\*", faAnyFile), (Entries{{"a.txt", 0x20}, {"sub", 0x10}}));
  EXPECT_EQ(Search("D:\\*", 0), (Entries{{"a.txt", 0x20}}));  // directories only when asked for

  LfnSearchRec sr;
  LfnSearchFirst("d:\\SUB\\B.TXT", faAnyFile, sr);
  EXPECT_EQ(SearchError, 0);
  EXPECT_EQ(sr.Name, "b.txt");
  EXPECT_EQ(sr.Size, 5u);
  EXPECT_EQ(sr.Size64, 5);
  EXPECT_NE(sr.Time, 0u);
  LfnSearchClose(sr);
  EXPECT_EQ(sr.Handle, os::kNoSearch);
}

// 18 no match, 3 a missing directory, 15 an unmapped drive: as the
// searches and the existence tests report them.
TEST_F(FileApi, SearchErrors) {
  struct Case {
    const char* Pattern;
    int32_t Error;
  };
  for (const Case& c : {Case{"D:\\*.none", 18}, Case{"D:\\missing", 18}, Case{"D:\\nodir\\*.*", 3},
                        Case{"D:\\nodir\\f", 3}, Case{"Q:\\*.*", 15}}) {
    LfnSearchRec sr;
    LfnSearchFirst(c.Pattern, faAnyFile, sr);
    EXPECT_EQ(SearchError, c.Error) << c.Pattern;
    EXPECT_EQ(sr.Handle, os::kNoSearch);
    EXPECT_FALSE(FileOrDirExists(c.Pattern));
    EXPECT_EQ(LastFileError.SearchCode, c.Error) << c.Pattern;
    EXPECT_EQ(LastFileError.Name, c.Pattern);
  }
  TFileInfo info;
  EXPECT_EQ(GetFileInfo(info, "D:\\nodir\\x"), 3);
  EXPECT_EQ(GetFileSizeOrNeg("D:\\none"), -1);
}

TEST_F(FileApi, ExistenceTests) {
  mkdir(Host("dir").c_str(), 0755);
  mkdir(Host("empty").c_str(), 0755);
  Put("dir/File.Txt", "abc");
  EXPECT_TRUE(FileExists("D:\\DIR\\file.txt"));
  EXPECT_FALSE(FileExists("D:\\dir"));
  EXPECT_TRUE(FileOrDirExists("D:\\dir\\"));
  EXPECT_TRUE(DirExistsAnsi("D:\\dir\\"));
  EXPECT_FALSE(DirExistsAnsi("D:\\dir\\file.txt"));
  EXPECT_EQ(LastFileError.Size, 3);
  EXPECT_TRUE(DirectoryExists("D:\\"));  // an empty root
  EXPECT_TRUE(DirectoryExists("D:\\DIR"));
  EXPECT_TRUE(DirectoryExists("D:\\empty\\"));
  EXPECT_FALSE(DirectoryExists("D:\\dir\\file.txt"));
  EXPECT_FALSE(DirectoryExists("D:\\none"));
  EXPECT_FALSE(DirectoryExists("Q:\\"));

  uint32_t attr = 0, time = 0;
  int64_t size = 0;
  EXPECT_TRUE(GetFileInfoEx(attr, size, time, "D:\\dir\\file.txt"));
  EXPECT_EQ(size, 3);
  EXPECT_EQ(attr, uint32_t{faArchive});
  EXPECT_EQ(GetFileSizeOrNeg("D:\\dir\\file.txt"), 3);
}

TEST_F(FileApi, AttributesByName) {
  Put("f");
  EXPECT_EQ(SetFileAttrByName(faReadOnly | faHidden, "D:\\F"), 0);
  EXPECT_EQ(GetFileAttrByName("D:\\f"), uint32_t{faReadOnly | faHidden});
  EXPECT_EQ(SearchError, 0);
  EXPECT_EQ(GetFileAttrByName("D:\\none"), 0u);
  EXPECT_EQ(SearchError, 2);
  EXPECT_EQ(IoError, 2);
}

TEST_F(FileApi, EraseFallsBackOnReadOnlyFiles) {
  Put("ro.txt");
  MakeReadOnly("ro.txt");
  EXPECT_TRUE(EraseFile("D:\\RO.TXT"));
  EXPECT_FALSE(HostExists("ro.txt"));
  EXPECT_EQ(IoError, 0);  // errors are cleared on the way out

  EXPECT_FALSE(EraseFile("D:\\none"));
  EXPECT_EQ(LastFileError.EraseResult, 2);

  // A directory is not erased, and the fallback leaves its attributes as
  // they were.
  mkdir(Host("dir").c_str(), 0755);
  ASSERT_EQ(SetFileAttrByName(faHidden | faSysFile, "D:\\dir"), 0);
  EXPECT_FALSE(EraseFile("D:\\dir"));
  EXPECT_EQ(LastFileError.EraseResult, 5);
  EXPECT_EQ(GetFileAttrByName("D:\\dir"), uint32_t{faDirectory | faHidden | faSysFile});
}

TEST_F(FileApi, RenameReplace) {
  Put("old.txt", "new data");
  Put("target.txt", "old data");
  MakeReadOnly("target.txt");
  EXPECT_EQ(RenameReplace("D:\\old.txt", "D:\\TARGET.TXT"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"TARGET.TXT"}));
  EXPECT_EQ(test::ReadHostFile(Host("TARGET.TXT")), "new data");

  // Onto a new name.
  EXPECT_EQ(RenameReplace("D:\\target.txt", "D:\\fresh"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"fresh"}));
  EXPECT_EQ(RenameFile("D:\\none", "D:\\x"), 2);

  // Onto a hard link of itself: the old name goes too.
  Put("two", "2");
  ASSERT_EQ(link(Host("two").c_str(), Host("twin").c_str()), 0);
  EXPECT_EQ(RenameReplace("D:\\two", "D:\\twin"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"fresh", "twin"}));
  // A directory in place of a file.
  mkdir(Host("dir").c_str(), 0755);
  Put("dir/inner", "i");
  EXPECT_EQ(RenameReplace("D:\\dir", "D:\\fresh"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"fresh", "twin"}));
  EXPECT_EQ(test::ReadHostFile(Host("fresh/inner")), "i");

  // Killed after any of its steps, the target is the old or the new file,
  // and nothing is left under another name.
  mkdir(Host("k").c_str(), 0755);
  for (bool readOnly : {false, true}) {
    std::size_t steps = 0;
    test::KillAtEveryStep(
        [&] {
          chmod(Host("k/dst").c_str(), 0644);
          Put("k/src", "new");
          Put("k/dst", "old");
          if (readOnly) MakeReadOnly("k/dst");
        },
        [] { RenameReplace("D:\\k\\src", "D:\\k\\dst"); },
        [&](const std::string& Step) {
          const std::string now = HostExists("k/dst") ? test::ReadHostFile(Host("k/dst")) : "missing";
          EXPECT_TRUE(now == "old" || now == "new") << Step << ": " << now;
          for (const auto& n : test::HostDirNames(Host("k"))) {
            EXPECT_TRUE(n == "src" || n == "dst") << Step << ": " << n;
          }
        },
        steps);
    EXPECT_EQ(steps, readOnly ? 1u : 0u);  // a plain target goes in one rename
  }
}

// The target that only differs in case is the file itself: it is renamed
// in place, never erased.
TEST_F(FileApi, CaseOnlyRenameKeepsTheData) {
  Put("readme.txt", "keep me");
  MakeReadOnly("readme.txt");
  EXPECT_EQ(RenameReplace("D:\\readme.txt", "D:\\README.TXT"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"README.TXT"}));
  EXPECT_EQ(test::ReadHostFile(Host("README.TXT")), "keep me");
  EXPECT_EQ(RenameFile("D:\\README.TXT", "D:\\ReadMe.txt"), 0);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"ReadMe.txt"}));
}

// A rename that cannot happen leaves the file it would have replaced.
TEST_F(FileApi, FailedReplaceLosesNothing) {
  Put("keep.txt", "precious");
  EXPECT_EQ(RenameReplace("D:\\missing.txt", "D:\\keep.txt"), 2);
  mkdir(Host("dir").c_str(), 0755);
  Put("dir/inner", "x");
  Put("src", "s");
  EXPECT_EQ(RenameReplace("D:\\src", "D:\\dir"), 5);
  // The move fails after the target is set aside (a file cannot become a
  // directory's child of itself): the target comes back.
  EXPECT_EQ(RenameReplace("D:\\dir", "D:\\dir\\inner"), os::ERROR_CIRCULARITY_REQUESTED);
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"dir", "keep.txt", "src"}));
  EXPECT_EQ(test::ReadHostFile(Host("keep.txt")), "precious");
  EXPECT_EQ(test::ReadHostFile(Host("dir/inner")), "x");
}

// The new content replaces the file whole; its permission bits are the
// owner's alone, or with KeepPermissions those of the file it replaces
// (writable by its owner again) or of any new file.
TEST_F(FileApi, ReplacedContentsKeepThePermissionsAsAsked) {
  const mode_t mask = umask(022);
  umask(mask);
  struct Case {
    const char* Name;
    int OldMode;  // -1: no file there
    bool Keep;
    mode_t NewMode;
  };
  const Case cases[] = {
      {"private", 0644, false, 0600},
      {"shared", 0640, true, 0640},
      {"readonly", 0444, true, 0644},
      {"group", 0664, true, 0664},
      {"fresh", -1, true, 0666 & ~mask},
  };
  for (const Case& c : cases) {
    if (c.OldMode >= 0) {
      Put(c.Name, "old");
      chmod(Host(c.Name).c_str(), static_cast<mode_t>(c.OldMode));
    }
    EXPECT_TRUE(ReplaceFileContents(std::string("D:\\") + c.Name, "new", c.Keep)) << c.Name;
    EXPECT_EQ(test::ReadHostFile(Host(c.Name)), "new") << c.Name;
    struct stat st {};
    ASSERT_EQ(stat(Host(c.Name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.NewMode) << c.Name;
  }
  EXPECT_EQ(HostNames(), (std::vector<std::string>{"fresh", "group", "private", "readonly", "shared"}));
}

// A path that a short string would have cut names nothing: not the file
// whose name the cut leaves.
TEST_F(FileApi, CutPathsNeverReachAFile) {
  const std::string dir = "D:\\" + std::string(200, 'd');
  mkdir(Host(std::string(200, 'd')).c_str(), 0755);
  const std::string keptName = std::string(51, 'n');  // 3 + 200 + 1 + 51 = 255 characters
  Put(std::string(200, 'd') + "/" + keptName, "victim");
  const String cut = MakePath(dir, keptName + "-and-more.txt");
  ASSERT_TRUE(IsCutPath(cut));

  EXPECT_FALSE(EraseFile(cut));
  EXPECT_EQ(LastFileError.EraseResult, 206);
  EXPECT_FALSE(FileExists(cut));
  EXPECT_EQ(LastFileError.SearchCode, 206);
  LfnFile f;
  LfnAssignFile(f, cut);
  LfnRewrite(f, 1);
  EXPECT_EQ(IoError, 206);
  EXPECT_EQ(IoErrorFlag, 1);
  EXPECT_EQ(RenameReplace("D:\\x", cut), 206);
  LfnAssignFile(f, std::string(dir + "\\" + keptName + "-and-more.txt"));  // assigning cuts the same way
  LfnReset(f, 1);
  EXPECT_EQ(IoError, 206);
  EXPECT_TRUE(IsCutPath(LfnFExpand(std::string(dir + "\\" + keptName + "x"))));
  EXPECT_EQ(test::ReadHostFile(Host(std::string(200, 'd') + "/" + keptName)), "victim");
}

TEST_F(FileApi, UntypedFiles) {
  LfnFile f;
  LfnAssignFile(f, "D:\\rec.bin");
  LfnRewrite(f, 4);
  ASSERT_EQ(IoError, 0);
  BlockWrite(f, "aaaabbbbcccc", 3);
  EXPECT_EQ(FileSize(f), 3);
  Seek(f, 1);
  char buf[9] = {};
  uint32_t got = 0;
  BlockRead(f, buf, 2, &got);
  EXPECT_EQ(got, 2u);
  EXPECT_STREQ(buf, "bbbbcccc");
  EXPECT_TRUE(Eof(f));
  BlockRead(f, buf, 1, &got);  // with a count, the end is no error
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(IoError, 0);
  BlockRead(f, buf, 1);  // without one it is
  EXPECT_EQ(IOResult(), kIoReadError);
  EXPECT_EQ(IoError, 0);
  Seek(f, 2);
  Truncate(f);
  EXPECT_EQ(FileSize(f), 2);
  LfnClose(f);
  EXPECT_EQ(IoError, 0);
  EXPECT_EQ(test::ReadHostFile(Host("rec.bin")), "aaaabbbb");
  LfnClose(f);
  EXPECT_EQ(IOResult(), kIoNotOpen);

  // Opened read-only, a write fails, and the transfers after it wait until
  // the error has been read.
  FileMode = 0x40;
  LfnReset(f, 1);
  FileMode = 0x42;
  ASSERT_EQ(IoError, 0);
  BlockWrite(f, "x", 1);
  const int32_t failed = IoError;
  EXPECT_NE(failed, 0);
  Seek(f, 1);
  EXPECT_EQ(FilePos(f), 0);
  LfnClose(f);
  EXPECT_EQ(IOResult(), failed);

  LfnAssignFile(f, "D:\\none");
  LfnReset(f);
  EXPECT_EQ(IoError, 2);
  EXPECT_EQ(IoErrorFlag, 1);
  ClearIOErrors();
  EXPECT_EQ(IoErrorFlag, 0);
}

TEST_F(FileApi, TextFiles) {
  // Every line end, and a CR LF split by the read buffer's end.
  std::string text = std::string(16383, 'x') + "\r\nB\rC\nD\r\n\nlast";
  Put("t.txt", text);
  LfnFile f;
  LfnAssignText(f, "D:\\T.TXT");
  LfnReset(f);
  ASSERT_EQ(IoError, 0);
  std::vector<std::string> lines;
  while (!Eof(f)) {
    std::string s;
    ReadLn(f, s);
    lines.push_back(s);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(16383, 'x'), "B", "C", "D", "", "last"}));
  Write(f, "x");
  EXPECT_EQ(IOResult(), kIoNotOutput);
  LfnClose(f);
  EXPECT_EQ(IoError, 0);

  LfnAssignText(f, "D:\\out.txt");
  LfnRewrite(f);
  WriteLn(f, "one");
  Write(f, std::string(20000, 'y'));
  WriteLn(f);
  LfnClose(f);
  EXPECT_EQ(IoError, 0);
  EXPECT_EQ(test::ReadHostFile(Host("out.txt")), "one\n" + std::string(20000, 'y') + "\n");
  EXPECT_EQ(FileRecName(f), "D:\\out.txt");

  // A new file cannot be made over an existing one.
  LfnCreateNew(f);
  EXPECT_EQ(IoError, os::ERROR_FILE_EXISTS);
}

TEST_F(FileApi, FileVariableOperations) {
  Put("a");
  LfnFile f;
  LfnAssignFile(f, "D:\\a");
  LfnRename(f, "D:\\b");
  EXPECT_EQ(IoError, 0);
  EXPECT_EQ(FileRecName(f), "D:\\b");
  uint32_t attr = 0;
  LfnSetFAttr(f, faReadOnly);
  LfnGetFAttr(f, attr);
  EXPECT_EQ(attr, uint32_t{faReadOnly});
  LfnErase(f);
  EXPECT_EQ(IoError, os::ERROR_ACCESS_DENIED);  // the file layer itself keeps the refusal
  LfnSetFAttr(f, 0);
  LfnErase(f);
  EXPECT_EQ(IoError, 0);
  EXPECT_TRUE(HostNames().empty());
}

TEST_F(FileApi, DirectoriesAndDrives) {
  LfnMkDir("D:\\work");
  EXPECT_EQ(IoError, 0);
  LfnMkDir("D:\\work");
  EXPECT_EQ(IoError, 5);
  LfnChDir("D:\\WORK");
  EXPECT_EQ(IoError, 0);
  EXPECT_EQ(CurrentDriveLetter(), 'D');
  EXPECT_EQ(CurrentDriveIndex(), 3);
  String dir;
  LfnGetDir(0, dir);
  EXPECT_EQ(dir, "D:\\work");
  LfnGetDir(4, dir);
  EXPECT_EQ(dir, "D:\\work");
  EXPECT_EQ(LfnFExpand("x.txt"), "D:\\work\\x.txt");
  EXPECT_EQ(LfnFExpand("..\\*.*"), "D:\\*.*");
  EXPECT_EQ(LfnFExpand("D:*.txt"), "D:\\work\\*.txt");
  LfnChDir("");
  EXPECT_EQ(IoError, 0);
  LfnChDir("D:\\none");
  EXPECT_EQ(IoError, 3);

  SetCurrentDrive('d');
  LfnGetDir(0, dir);
  EXPECT_EQ(dir, "D:\\");
  LfnRmDir("D:\\work");
  EXPECT_EQ(IoError, 0);

  EXPECT_TRUE(DriveValid('c'));
  EXPECT_TRUE(DriveValid('D'));
  EXPECT_FALSE(DriveValid('Q'));
  EXPECT_FALSE(DriveValid('1'));
  test::MapDrive('A', root_);
  CountFloppies();
  EXPECT_EQ(FloppyCount, 1);
  EXPECT_TRUE(DriveValid('A'));
  EXPECT_FALSE(DriveValid('B'));
  FloppyCount = 0;
  EXPECT_FALSE(DriveValid('A'));

  EXPECT_GT(PathDiskSize("D:\\"), 0);
  EXPECT_GE(PathDiskSize("d:"), PathDiskFree("D:"));
  EXPECT_EQ(PathDiskSize("Q:"), 0);
  EXPECT_FALSE(IsCDROMDrive('D'));
  const String serial = VolumeSerialText('D');
  ASSERT_EQ(serial.size(), 9u);
  EXPECT_EQ(serial[4], '-');
  EXPECT_EQ(VolumeSerialText('Q'), "0000-0000");
}

}  // namespace
}  // namespace qor
