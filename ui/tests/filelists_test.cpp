// The file lists of the file dialog: the patterns, the order of the
// records, reading files and directories on a mapped drive, the quick
// search of the sorted list, and the path and name checks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "testkit/testkit.h"
#include "ui/dialogs/dialogs.h"
#include "ui/files/filelists.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"
#include "ui/tests/menukit.h"
#include "ui/tests/modaltexts.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;

TEST(FileMasks, PatternsMatchAsTheyAreWalked) {
  struct Case {
    const char* Name;
    const char* Masks;
    bool Match;
  };
  const Case cases[] = {
      {"BB", "*B", true},
      {"AB", "*B", true},
      {"ABB", "*B", false},  // the star does not come back
      {"A", "A*", true},
      {"ABC", "A*", true},
      {"note.txt", "*.TXT", true},
      {"note.txtx", "*.txt", false},
      {"abc", "a?c", true},
      {"a?c", "abc", true},
      {"x.h", "*.c;*.h", true},
      {"x.o", "*.c;*.h", false},
      {"README", "*.*", true},
      {".profile", "*.*", true},
      {"README", "*", true},
      {"a.txt", "*", false},  // an empty extension pattern takes only an empty extension
      {"readme", "*.", true},
      {"Ab", "aB", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMaskList(c.Name, c.Masks), c.Match) << c.Name << " " << c.Masks;
  EXPECT_TRUE(WildMatch("", ""));
  EXPECT_FALSE(WildMatch("", "A"));
  EXPECT_EQ(RemoveWildcards("a*b?.c"), "ab.c");
  EXPECT_TRUE(HasWildcards("x?"));
  EXPECT_FALSE(HasWildcards("x.y"));
}

TEST(FileMasks, RecordsSortParentFirstFilesDirectoriesThenDrives) {
  TSearchRecCollection c(5, 5);
  for (const TSearchRec& r : std::vector<TSearchRec>{{faDirectory, 0, 0, "[-C-]"},
                                                     {faDirectory, 0, 0, "sub"},
                                                     {0, 0, 0, "b.txt"},
                                                     {faDirectory, 0, 0, ".."},
                                                     {0, 0, 0, "A.txt"},
                                                     {faDirectory, 0, 0, "Alpha"}})
    ASSERT_TRUE(c.Append(r));
  SortCollection(&c);
  std::vector<std::string> names;
  for (int32_t i = 0; i < c.Count; ++i) names.emplace_back(c.Rec(i)->Name.view());
  EXPECT_EQ(names, (std::vector<std::string>{"..", "A.txt", "b.txt", "Alpha", "sub", "[-C-]"}));
  TSearchRec a{0, 0, 0, "readme"}, b{0, 0, 0, "README"};
  EXPECT_EQ(c.Compare(&a, &b), 0);
  c.Done(false);
}

class FileLists : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Root = test::MakeTempDir("lists");
    test::MapDrive('D', Root);
  }
  void Put(const std::string& Name) { test::WriteHostFile(Root + "/" + Name, "x"); }
  void Dir(const std::string& Name) { ASSERT_EQ(mkdir((Root + "/" + Name).c_str(), 0700), 0); }
  template <class L>
  L* MakeList() {
    auto* list = new L(TRect(1, 1, 30, 10), nullptr);
    auto* d = new TDialog(TRect(0, 0, 40, 14), "");
    d->Insert(list);
    Desk->Insert(d);
    return list;
  }
  static std::vector<std::string> Names(TFileListBox* L) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < L->Range; ++i) out.emplace_back(L->GetText(i, 255).view());
    return out;
  }
  std::string Root;
};

TEST_F(FileLists, FilesOfOneOrTwoPatternsHiddenOnesBySystemSetup) {
  for (const char* n : {"b.c", "a.h", "z.txt", ".hidden.c"}) Put(n);
  Dir("sub.c");
  auto* list = MakeList<TFileListBox>();
  UiSettings.SystemOptions = 0;
  list->ReadFiles("D:\\*.c");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.c"}));
  list->ReadFiles("D:\\*.c;*.h");
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a.h", "b.c"}));
  UiSettings.SystemOptions = 0x08;
  list->ReadFiles("D:\\*.c");
  EXPECT_EQ(Names(list), (std::vector<std::string>{".hidden.c", "b.c"}));
}

TEST_F(FileLists, DirectoriesAtTheRootAndBelowIt) {
  Dir("src");
  Dir("Docs");
  Dir("src/deep");
  Put("file.txt");
  test::MapDrive('F', Root + "/src");
  auto* list = MakeList<TDirListBox>();
  list->ReadDirs("D:\\*.*");
  // No parent at a root; the drives that exist, Z to A, after the
  // directories (C: is there, and D: and F: are mapped).
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Docs\\", "src\\", "[-F-]", "[-D-]", "[-C-]"}));
  list->ReadDirs("D:\\src\\*.txt");
  const std::vector<std::string> below = Names(list);
  ASSERT_GE(below.size(), 2u);
  EXPECT_EQ(below[0], "..\\");
  EXPECT_EQ(below[1], "deep\\");
}

TEST_F(FileLists, ReadingStopsWhenMemoryRunsShort) {
  for (int i = 0; i < 40; ++i) Put("f" + std::to_string(100 + i));
  auto* list = MakeList<TFileListBox>();
  LangText(kTooManyFilesText);  // the language file open while memory is short
  auto* watch = test::ViewTest::Put(new test::Watcher);
  watch->StartTimer();
  std::string shown;
  watch->Due.emplace_back(Con.Now() + 5, [&] {
    SetMemoryBudget(-1);  // the box itself needs some
    shown = test::ModalTexts();
  });
  Script({{PcKey::Enter}});
  SetMemoryBudget(MemoryInUse() + static_cast<int64_t>(ReserveSize) + 20 * static_cast<int64_t>(sizeof(TSearchRec) + 16));
  list->ReadFiles("D:\\*.*");
  SetMemoryBudget(-1);
  EXPECT_GT(list->Range, 0);
  EXPECT_LT(list->Range, 40);
  EXPECT_EQ(shown, "T154");
}

TEST_F(FileLists, QuickSearchFollowsThePrefix) {
  for (const char* n : {"a.txt", "readme", "report"}) Put(n);
  auto* list = MakeList<TFileListBox>();
  list->ReadFiles("D:\\*.*");
  ASSERT_EQ(Names(list), (std::vector<std::string>{"a.txt", "readme", "report"}));
  list->Select();
  Type(list, "re");
  EXPECT_EQ(list->Focused, 1);
  EXPECT_EQ(list->SearchPos, 2);
  EXPECT_EQ(list->Cursor.X, 3);
  Type(list, "p");
  EXPECT_EQ(list->Focused, 2);
  EXPECT_EQ(list->SearchPos, 3);
  // Back to the prefix "re": its first item.
  EXPECT_TRUE(Key(list, os::kbBack));
  EXPECT_EQ(list->SearchPos, 2);
  EXPECT_EQ(list->Focused, 1);
  // A character no item goes on with is refused; a letter is still used up.
  EXPECT_TRUE(Key(list, KeyCodeOf(PcKey::X)));
  EXPECT_EQ(list->SearchPos, 2);
  EXPECT_EQ(list->Focused, 1);
  // A move of the focus starts the search anew.
  Key(list, os::kbUp);
  EXPECT_EQ(list->SearchPos, 0);
}

TEST_F(FileLists, PathsAndNames) {
  Dir("sub");
  Put("sub/file.txt");
  EXPECT_TRUE(PathValid("D:\\sub"));
  EXPECT_TRUE(PathValid("D:\\sub\\"));
  EXPECT_TRUE(PathValid("D:\\"));
  EXPECT_FALSE(PathValid("D:\\none"));
  EXPECT_FALSE(PathValid("D:\\s*"));
  EXPECT_FALSE(PathValid(""));
  EXPECT_FALSE(PathValid("Q:\\"));
  EXPECT_TRUE(FileNameValid("D:\\sub\\new.txt"));
  EXPECT_FALSE(FileNameValid("D:\\sub\\new+1.txt"));
  EXPECT_FALSE(FileNameValid("D:\\none\\new.txt"));
}

}  // namespace
}  // namespace qor
