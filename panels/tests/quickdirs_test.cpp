// The quick directories: the slots, the list file of the home or the
// start-up directory, its lines, the appending, and the menu items.
#include "panels/quickdirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/progfiles.h"
#include "platform/environ.h"
#include "shell/config/config.h"
#include "testkit/testkit.h"
#include "ui/menus/menus.h"

namespace qor {
namespace {

class QuickDirs : public ::testing::Test {
 protected:
  void SetUp() override {
    Disk = test::MakeTempDir("qd");
    test::MapDrive('D', Disk);
    Home = test::MakeTempDir("home") + "/";
    Start = test::MakeTempDir("start") + "/";
    HomeDir = Home;
    StartDir = Start;
  }
  void TearDown() override {
    for (PString& p : PanelSettings.QuickDirs) {
      DisposeStr(p);
      p = nullptr;
    }
    HomeDir.clear();
    StartDir.clear();
    os::Environment().Unset("QDTEST");
  }
  void MkDir(const std::string& Rel) { ASSERT_EQ(mkdir((Disk + "/" + Rel).c_str(), 0755), 0); }
  // The entries of the list as (path, title) texts.
  std::vector<std::string> Entries() {
    std::vector<std::string> v;
    LoadQuickDirs();
    for (int32_t n = 9; IsQuickDir(n); ++n) {
      String path, title;
      GetQuickDir(n, path, title);
      v.push_back(path.str() + (title.empty() ? "" : "|" + title.str()));
    }
    return v;
  }
  std::string Disk, Home, Start;
};

TEST_F(QuickDirs, TheLinesOfTheListFile) {
  MkDir("DATA");
  MkDir("data");
  MkDir("tmp");
  MkDir("opt");
  os::Environment().Set("QDTEST", "D:\\tmp\\");
  test::WriteHostFile(Start + "qor.qdr",
                      "; a comment\n"
                      "\n"
                      "D:\\DATA * Data \n"
                      "d:\\DATA\n"           // the same directory by another spelling
                      "D:\\data\n"           // another directory, not a case twin of the first
                      "-\n"
                      "-\n"
                      "?D:\\NOWHERE*Title\n"  // optional and missing
                      "?D:\\opt\n"
                      "%QDTEST%*Temp\n"
                      "{12345678-1234-1234-1234-123456789012}\n"
                      "%QDNOTSET%\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"D:\\DATA|Data", "D:\\data", "-0", "-1", "D:\\opt",
                                             "D:\\tmp|Temp"}));
}

TEST_F(QuickDirs, TheHomeDirectorysListWinsAndIsWhereEntriesAreAdded) {
  test::WriteHostFile(Start + "qor.qdr", "D:\\shipped\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"D:\\shipped"}));
  // Appended: to the home directory's file, begun with the shipped lines.
  SetQuickDir(12, "D:\\mine");
  EXPECT_EQ(test::ReadHostFile(Home + "qor.qdr"), "D:\\shipped\nD:\\mine\n");
  EXPECT_EQ(test::ReadHostFile(Start + "qor.qdr"), "D:\\shipped\n");
  // A line that is the path, in any case, keeps the file; one with a title
  // does not count.
  test::WriteHostFile(Home + "qor.qdr", "d:\\MINE\nD:\\other*Other\n");
  SetQuickDir(12, "D:\\mine");
  EXPECT_EQ(test::ReadHostFile(Home + "qor.qdr"), "d:\\MINE\nD:\\other*Other\n");
  SetQuickDir(12, "D:\\other");
  EXPECT_EQ(test::ReadHostFile(Home + "qor.qdr"), "d:\\MINE\nD:\\other*Other\nD:\\other\n");
  SetQuickDir(12, "");
  EXPECT_EQ(test::ReadHostFile(Home + "qor.qdr"), "d:\\MINE\nD:\\other*Other\nD:\\other\n");
  // The list loaded before is kept until its timer runs out.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"D:\\shipped"}));
  DoneQuickDirs();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"d:\\MINE", "D:\\other|Other"}));
}

TEST_F(QuickDirs, SlotsAndTheirMenuItems) {
  String path = "unchanged";
  EXPECT_FALSE(QuickDirPath(0, path));
  EXPECT_EQ(path.str(), "unchanged");
  os::Environment().Set("QDTEST", "D:\\t~x");
  SetQuickDir(0, "%QDTEST%\\");
  SetQuickDir(2, "D:\\two");
  EXPECT_TRUE(QuickDirPath(0, path));
  EXPECT_EQ(path.str(), "D:\\t~x");
  test::WriteHostFile(Start + "qor.qdr", "D:\\listed*Listed\n-\n");
  EXPECT_EQ(QuickDirTotal(), 4);

  TMenu* menu = NewMenu(AddQuickDirItems(0, true, true, 0, nullptr));
  std::vector<std::string> items;
  for (TMenuItem* i = menu->Items; i; i = i->Next)
    items.push_back(i->Name ? std::string(PStrView(i->Name)) + "|" + std::string(PStrView(i->Param)) + "|" +
                                  std::to_string(i->Command)
                            : "---");
  DisposeMenu(menu);
  EXPECT_EQ(items, (std::vector<std::string>{"~1~ D:\\t~~x|Alt-1|11300", "~3~ D:\\two|Alt-3|11302", "---",
                                             "D:\\listed|Listed|11309", "---"}));
}

}  // namespace
}  // namespace qor
