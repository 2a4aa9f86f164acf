// Opening the file at the cursor: the names cut from lines, the
// candidates, and the search through the search-path file's sections on a
// directory tree of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/progfiles.h"
#include "editor/openat.h"
#include "editor/tests/filekit.h"
#include "shell/base/seams.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

TEST(OpenAtCursor, NamesAtTheCursor) {
  struct Case {
    std::string Line;
    int32_t X;
    std::string Name;
  };
  const Case cases[] = {
      {"#include <sys\\types.h>", 14, "sys\\types.h"},
      {"#include <sys\\types.h>", 10, "sys\\types.h"},
      {"open \"my file.txt\" now", 9, "my file.txt"},
      {"open my file.txt now", 5, "my"},
      {"open my file.txt now", 9, "file.txt"},
      {"see c:\\work\\a.txt here", 6, "c:\\work\\a.txt"},
      {"see c:\\work\\a.txt here", 5, "c:\\work\\a.txt"},
      {"see c:\\work\\a.txt here", 4, "c:\\work\\a.txt"},
      {"uses crt;", 6, "crt"},
      {"  (name)", 0, "name"},
      {"", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NameAtCursor(c.Line, c.X), c.Name) << c.Line << " @" << c.X;
}

TEST(OpenAtCursor, Candidates) {
  EXPECT_EQ(CandidateNames("crt", "T:\\X.PAS"), "crt;crt.PAS;crt.PAS");
  EXPECT_EQ(CandidateNames("sys\\types.h", "T:\\x.c"), "sys\\types.h;sys\\types.c");
  EXPECT_EQ(CandidateNames("a", "T:\\NOEXT"), "a;a;a.");
}

class SearchPath : public test::EditorFiles {
 protected:
  void SetUp() override {
    EditorFiles::SetUp();
    HomeDir = "T:\\";
  }
  void Mk(const std::string& Rel) const { std::filesystem::create_directories(Host(Rel)); }
};

TEST_F(SearchPath, SectionsAndSortedDirectories) {
  Mk("inc/b");
  Mk("inc/a");
  Mk("deep/x/y");
  Mk("one/sub/lower");
  Put("inc/b/crt.pas", "b");
  Put("inc/a/crt.pas", "a");
  Put("deep/x/y/unit.inc", "");
  Put("one/sub/lower/lost.pas", "");
  Put("one/sub/near.pas", "");
  Put("qor.spf",
      "; comment\r\nT:\\nowhere\r\n[c,h]\r\nT:\\inc\\b\r\n[ pas , inc ]\r\nT:\\inc\\b; T:\\inc\\a\r\n  T:\\inc\\a\r\n"
      "+T:\\one\r\n[*]\r\n*T:\\deep\r\n");
  // Listed b before a, and a twice: tried in sorted order, once.
  EXPECT_EQ(FindFileBySearchPath("crt;crt.pas;crt.pas"), "T:\\inc\\a\\crt.pas");
  // "*" applies to every search and walks the whole tree.
  EXPECT_EQ(FindFileBySearchPath("unit.inc"), "T:\\deep\\x\\y\\unit.inc");
  // "+" goes one level down only.
  EXPECT_EQ(FindFileBySearchPath("near.pas"), "T:\\one\\sub\\near.pas");
  EXPECT_EQ(FindFileBySearchPath("lost.pas"), "");
  // The section of c and h does not apply to a Pascal search.
  EXPECT_EQ(FindFileBySearchPath("x.q"), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SearchPath, LinkToParentEnds) {
  Mk("tree/a/b");
  Put("tree/a/b/found.txt", "");
  std::filesystem::create_directory_symlink(Host("tree"), Host("tree/a/up"));
  std::filesystem::create_directory_symlink(Host("tree/a"), Host("tree/a/b/again"));
  Put("qor.spf", "[*]\r\n*T:\\tree\r\n");
  EXPECT_EQ(FindFileBySearchPath("found.txt"), "T:\\tree\\a\\b\\found.txt");
  TSearchDirs dirs;
  CollectSearchDirs("T:\\tree", true, nullptr, dirs);
  EXPECT_EQ(V(dirs.Dirs.begin(), dirs.Dirs.end()),
            (V{"T:\\tree\\", "T:\\tree\\a\\", "T:\\tree\\a\\b\\", "T:\\tree\\a\\b\\again\\", "T:\\tree\\a\\up\\"}));
}

TEST_F(SearchPath, MissingFileGetsTheTemplate) {
  EXPECT_EQ(FindFileBySearchPath("crt;crt.pas"), "");
  EXPECT_EQ(BoxTexts(), V{"T907"});
  const std::string spf = Get("qor.spf");
  EXPECT_EQ(spf.substr(0, 72), "; Qorvanellis's Dos Tessaroth: open file at cursor PATH configuration \xB3\r");
  EXPECT_NE(spf.find("; " + std::string(69, '\xC4') + "\xD9\r\n;\r\n"), std::string::npos);
  EXPECT_EQ(spf.substr(spf.size() - 14), "; i:\\bp\\inc\\\r\n");

  // The command reports the name as not found.
  Owned<TEditor> e(test::NewEditor({"uses crt;"}, "T:\\X.PAS"));
  e->CurPos = {6, 0};
  Boxes().clear();
  OpenFileAtCursor(*e);
  EXPECT_EQ(BoxTexts(), V{"\x03\"%s\"T872|crt;crt.PAS;crt.PAS"});
}

// A host path at the cursor is the program path it stands for; found, it
// is opened in an editor.
TEST_F(SearchPath, HostPathsOpen) {
  Put("qor.spf", "[*]\r\nT:\\\r\n");
  Put("h.txt", "");
  Mk("sub");
  Put("sub/s.txt", "");
  static std::vector<std::string> opened;
  opened.clear();
  ShellSeams.Editor.AskOpenAgainEdit = [](std::string_view Name) {
    opened.emplace_back(Name);
    return false;
  };
  for (const std::string& line : {"see " + Host("h.txt") + " here", std::string("see sub/s.txt here")}) {
    Owned<TEditor> e(test::NewEditor({line}, "T:\\X.PAS"));
    e->CurPos = {6, 0};
    OpenFileAtCursor(*e);
  }
  EXPECT_EQ(opened, (V{"T:\\h.txt", "T:\\sub\\s.txt"}));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace qor
