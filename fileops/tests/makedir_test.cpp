/*
 * Checks MakeDirPath against temporary host directories mapped to drive D. The fixture replaces
 * the message box and the tree cache update with hooks that record their calls, so a test can
 * compare the returned length, the directories on disk, the questions asked and the cache updates.
 * SetUp empties both records and sets the answer to yes; TearDown puts back the options and the
 * abort flag that single tests change.
 */
#include "fileops/makedir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/registry.h"
#include "core/seams.h"
#include "fileops/seams.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

struct Box {
  std::string Text;
  std::string Param;
  uint32_t Options;
};

class MakeDirPathTest : public testing::Test {
 protected:
  void SetUp() override {
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    RegisterCoreTypes();
    RegisterUiTypes();
    Root = test::MakeTempDir("mkdir");
    test::MapDrive('D', Root);
    Boxes().clear();
    Answer() = kCmYes;
    CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) {
      Boxes().push_back({std::string(Text), std::string(Params.empty() ? "" : Params[0].text()), Options});
      return Answer();
    };
    Cached().clear();
    FileOpsSeams.Panels.UpdateTreeCache = [](std::string_view Dir) { Cached().emplace_back(Dir); };
  }
  void TearDown() override {
    MiscSetup.ConfirmOptions = TMiscSetup().ConfirmOptions;
    UserAbort = false;
    DoneResources();
  }
  // Static, as are Answer and Cached, because the hooks capture nothing and so have no fixture
  // object to reach.
  static std::vector<Box>& Boxes() {
    static std::vector<Box> b;
    return b;
  }
  static int32_t& Answer() {
    static int32_t a;
    return a;
  }
  static std::vector<std::string>& Cached() {
    static std::vector<std::string> c;
    return c;
  }
  bool DirExists(const std::string& Rel) {
    struct stat st {};
    return stat((Root + "/" + Rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::string Root;
};

TEST_F(MakeDirPathTest, MakesTheMissingDirectoriesAndAnswersTheLengthBeforeThem) {
  // Result is the length of the part that already exists when more than one directory is missing:
  // with only a present, D:\a\b\c gives 4, the length of D:\a. It is 0 when just the last one is
  // missing or none is.
  struct Case {
    std::vector<std::string> Existing;
    std::string Path;
    int Result;
    std::vector<std::string> Made;
  };
  const std::vector<Case> cases = {
      {{"a"}, "D:\\a\\b\\c", 4, {"D:\\a\\b", "D:\\a\\b\\c"}},
      {{"a", "a/b"}, "D:\\a\\b\\c", 0, {"D:\\a\\b\\c"}},
      {{"a", "a/b", "a/b/c"}, "D:\\a\\b\\c", 0, {}},
      {{"a"}, "D:\\a\\b\\", 0, {"D:\\a\\b"}},  // the full path ends with the name
      {{}, "D:\\x\\y", 2, {"D:\\x", "D:\\x\\y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path + " over " + std::to_string(c.Existing.size()));
    // A fresh root for each case keeps directories made by the case before from counting as
    // existing.
    Root = test::MakeTempDir("case");
    test::MapDrive('D', Root);
    // create_directory makes one level only, so Existing has to name a parent before its child.
    for (const std::string& e : c.Existing) std::filesystem::create_directory(Root + "/" + e);
    Cached().clear();
    String path = c.Path;
    EXPECT_EQ(MakeDirPath(path, true), c.Result);
    EXPECT_EQ(Cached(), c.Made);
    std::string host = c.Path.substr(3);
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    EXPECT_TRUE(DirExists(host));
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(MakeDirPathTest, TheFullPathComesBack) {
  std::filesystem::create_directory(Root + "/here");
  LfnChDir("D:\\here");
  String path = "new\\deeper";
  // 7 is the length of D:\here, the current directory that the relative path is joined to.
  EXPECT_EQ(MakeDirPath(path, false), 7);
  EXPECT_EQ(path.str(), "D:\\here\\new\\deeper");
  EXPECT_TRUE(DirExists("here/new/deeper"));
}

TEST_F(MakeDirPathTest, AsksOnceWhenConfirmingAndStopsOnNo) {
  MiscSetup.ConfirmOptions |= 0x10;
  String path = "D:\\p\\q\\r";
  Answer() = kCmNo;
  // The answer no still gives 2, the length of D:, so the result alone does not tell that the
  // directories were made.
  EXPECT_EQ(MakeDirPath(path, true), 2);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Create the directory %s ?");
  EXPECT_EQ(Boxes()[0].Param, "D:\\p\\q\\r");
  EXPECT_EQ(Boxes()[0].Options, 0xA03u);
  EXPECT_FALSE(DirExists("p"));

  Answer() = kCmYes;
  Boxes().clear();
  EXPECT_EQ(MakeDirPath(path, true), 2);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(DirExists("p/q/r"));

  // Without Ask nothing is asked.
  path = "D:\\s\\t";
  Boxes().clear();
  EXPECT_EQ(MakeDirPath(path, false), 2);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(DirExists("s/t"));
}

TEST_F(MakeDirPathTest, AFailureIsReportedAndStopsTheRest) {
  // A plain file stands where a directory is needed, so sub cannot be made, and the single box
  // shows that deeper is not tried; 7 is the length of D:\file.
  test::WriteHostFile(Root + "/file", "x");
  String path = "D:\\file\\sub\\deeper";
  EXPECT_EQ(MakeDirPath(path, false), 7);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Cannot create the directory %s");
  EXPECT_EQ(Boxes()[0].Param, "D:\\file\\sub\\deeper");
  EXPECT_EQ(Boxes()[0].Options, 0x401u);
  EXPECT_TRUE(Cached().empty());
}

TEST_F(MakeDirPathTest, ABreakMakesNothing) {
  UserAbort = true;
  String path = "D:\\m\\n";
  EXPECT_EQ(MakeDirPath(path, false), 0);
  EXPECT_FALSE(DirExists("m"));
}

}  // namespace
}  // namespace qor
