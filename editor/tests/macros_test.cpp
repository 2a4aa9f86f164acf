// The editor's macros: their tokens and lines as read from qor.hgl, the
// steps they run, and the bounds on a macro that runs itself or runs long.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/seams.h"
#include "core/textreader.h"
#include "editor/commands.h"
#include "editor/keymap.h"
#include "editor/macros.h"
#include "editor/tests/editorkit.h"
#include "editor/undo.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

using V = std::vector<std::string>;

TEST(EditorMacros, Tokens) {
  const struct {
    std::string_view Line;
    V Tokens;
  } cases[] = {
      {"'Hello, world'#13#10 3", {"Hello, world\r\n", "3"}},
      {"^M ^a", {"\r", "\x01"}},
      {"'it''s'", {"it's"}},
      {"''", {""}},
      {"abc,def 12", {"abc", "def", "12"}},
      {"#65 #1K", {"A", "\x01K"}},
      {"'^#'", {"^#"}},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    V got;
    while (pos < c.Line.size()) got.push_back(MacroToken(c.Line, pos));
    EXPECT_EQ(got, c.Tokens) << c.Line;
  }
}

class EditorMacroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = test::MakeTempDir("macro");
    EditorKeyMap.Count = 3;
    Name(0, 12177, "MatchPair");
    Name(1, 129, "matchpair");  // the first of a name wins
    Name(2, 140, "RunOne");
    E = test::NewEditor({"0123456789", "line one", "line two"});
    EditorHooks.BracketCommand = [](TEditor&, uint32_t, TEvent&) {
      if (++Probe == 1000) UserAbort = true;
    };
    EditorHooks.MacroCommand = RunMacroCommand;
    EditorHooks.HasMacro = HasMacro;
    Probe = 0;
  }
  void TearDown() override {
    FreeObject(E);
    EditorKeyMap.Count = 0;
    UserAbort = false;
  }
  static void Name(int I, uint32_t Command, std::string_view N) {
    TEditorKeyBinding& b = EditorKeyMap.Bindings[static_cast<std::size_t>(I)];
    b = TEditorKeyBinding{};
    b.Command = Command;
    b.Name = N;
  }
  // The macros of Text (each "MACRO name" line hands the rest to the loader).
  void Load(const std::string& Text) {
    const std::string file = Dir + "/qor.hgl";
    std::ofstream(file) << Text;
    TBufferedFileReader* r = TBufferedFileReader::New(file, 8);
    ASSERT_NE(r, nullptr);
    while (!r->Eof()) {
      std::string line;
      r->ReadLnAnsi(line);
      if (line.rfind("MACRO", 0) == 0) LoadEditorMacro(*r, line.size() > 6 ? line.substr(6) : "", *E->Macros);
    }
    FreeObject(r);
  }
  void Cmd(uint32_t Command) {
    TEvent ev;
    ev.What = evCommand;
    ev.Message.Command = Command;
    HandleEditorEvent(*E, ev);
    E->SetCurrentLine(-1);
  }
  std::string Dir;
  TEditor* E = nullptr;
  static inline int Probe = 0;
};

TEST_F(EditorMacroTest, StepsAndNames) {
  Load("MACRO\n"
       "  gotoxy 0,0\n"
       "  GOTOX 5\n"
       "  ; a comment\n"
       "  MARK 0\n"
       "ENDMACRO\n"
       "MACRO 1\n"
       "GOTOY 2\n"
       "GOTO 12\n"
       "MARK 12\n"
       "ENDMACRO\n"
       "MACRO 1\n"
       "GOTOY 1\n"
       "ENDMACRO\n"
       "MACRO 2\n"
       "MatchPair 0\n"
       "matchpair 3\n"
       "12177\n"
       "nosuchname 4\n"
       "ENDMACRO\n"
       "MACRO 3\n"
       "; nothing\n"
       "ENDMACRO\n");
  ASSERT_EQ(E->Macros->Count, 3);  // the second "1" and the empty "3" are dropped
  EXPECT_TRUE(HasMacro(*E, '0'));
  EXPECT_FALSE(HasMacro(*E, '3'));
  // Bookmark 1 named the last line; set by the macro it stays where set.
  E->Marks[1] = {0, 2};
  E->SyncMarks();
  E->CurPos = {7, 2};
  Cmd(139);
  EXPECT_EQ(E->CurPos, (TPoint{5, 0}));
  EXPECT_EQ(E->Marks[1], (TPoint{5, 0}));
  E->Marks[9] = {3, 1};
  Cmd(140);
  EXPECT_EQ(E->CurPos, (TPoint{3, 1}));
  Cmd(141);
  EXPECT_EQ(Probe, 5);
}

TEST_F(EditorMacroTest, TypingIsOneUndoStep) {
  Load("MACRO 0\nPRINT 'x''y' 2\nPRINT ''\nENDMACRO\n");
  E->CurPos = {0, 1};
  Cmd(139);
  EXPECT_EQ(test::LinesOf(*E)[1], "x'yx'yline one");
  Undo(*E);
  E->SetCurrentLine(-1);
  EXPECT_EQ(test::LinesOf(*E)[1], "line one");
}

TEST_F(EditorMacroTest, AMacroThatRunsItselfAndAHugeCountStop) {
  Load("MACRO 1\nMatchPair\nRunOne\nENDMACRO\nMACRO 2\nMatchPair 2000000000\nENDMACRO\n");
  Cmd(140);
  EXPECT_EQ(Probe, kMacroNesting);
  Probe = 0;
  Cmd(141);  // the break comes at the 1000th command
  EXPECT_GE(Probe, 1000);
  EXPECT_LT(Probe, 1000 + kMacroPollSteps + 1);
}

// A digit without its macro shows box 1058 with the digit, as information
// with OK, and changes nothing; so does any digit while no macro is loaded.
TEST_F(EditorMacroTest, AMissingMacroSaysSo) {
  static std::vector<std::string> shown;
  shown.clear();
  const auto saved = CoreSeams.Ui.MessageBox;
  CoreSeams.Ui.MessageBox = [](std::string_view Text, std::span<const FmtArg> Params, uint32_t Options) -> int32_t {
    String digit;
    FormatStr(digit, "%s", Params);
    EXPECT_EQ(Text, LangText(kTxtNoMacro).view());
    shown.push_back(std::string(digit.view()) + " " + std::to_string(Options));
    return kCmOK;
  };
  Cmd(142);
  Load("MACRO 1\n  PRINT 'x'\n");
  Cmd(142);
  Cmd(140);
  CoreSeams.Ui.MessageBox = saved;
  EXPECT_EQ(shown, (V{"3 1026", "3 1026"}));
  EXPECT_EQ(test::LinesOf(*E), (V{"x0123456789", "line one", "line two"})) << "macro 1 typed once";
}

}  // namespace
}  // namespace qor
