// Undo and redo through the dispatcher: each command taken back and made
// again, the merging of typing, the cursor-only first step, the modified
// flag, and random runs of commands undone and redone whole.
#include <gtest/gtest.h>

#include "core/random.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/tests/editorkit.h"
#include "editor/undo.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"

namespace qor {
namespace {

using test::NewEditor;

// The text as stored (the working line written back first).
std::vector<std::string> LinesOf(TEditor& E) {
  E.SetCurrentLine(-1);
  return test::LinesOf(E);
}

void Cmd(TEditor& E, uint32_t Command) {
  TEvent ev;
  ev.What = evCommand;
  ev.Message.Command = Command;
  HandleEditorEvent(E, ev);
}

// One key event for each character, as from the keyboard. The cast to uint8_t keeps characters
// above 0x7F from becoming negative key codes.
void Type(TEditor& E, std::string_view Text) {
  for (char c : Text) {
    TEvent ev;
    ev.What = evKeyDown;
    ev.Key.KeyCode = static_cast<uint8_t>(c);
    HandleEditorEvent(E, ev);
  }
}

struct State {
  std::vector<std::string> Lines;
  TPoint Cursor;
  bool operator==(const State&) const = default;
};
State Of(TEditor& E) { return {LinesOf(E), E.CurPos}; }

class Undo : public testing::Test {
 protected:
  // Also called by tests that need a fresh editor in a loop; it does not free the old one, so they
  // call FreeObject(E) first. The automatic helpers are off, so that a key changes only what the
  // test expects.
  void SetUp() override {
    E = NewEditor({"alpha beta", "  gamma", "", "delta"});
    E->TrimBlanks = 1;
    E->AutoIndent = 0;
    E->AutoBrackets = 0;
    E->AutoSpace = 0;
    E->AutoWrap = 0;
  }
  void TearDown() override { FreeObject(E); }
  TEditor* E = nullptr;
};

TEST_F(Undo, EachCommandIsTakenBackAndMadeAgain) {
  struct Case {
    const char* Name;
    TPoint At;
    std::function<void(TEditor&)> Run;
  };
  const Case cases[] = {
      {"type", {3, 0}, [](TEditor& e) { Type(e, "xyz"); }},
      {"type beyond the end", {12, 1}, [](TEditor& e) { Type(e, "q"); }},
      {"enter", {5, 0}, [](TEditor& e) { Cmd(e, 12141); }},
      {"delete", {0, 0}, [](TEditor& e) { Cmd(e, 12120); }},
      {"delete joins", {10, 0}, [](TEditor& e) { Cmd(e, 12120); }},
      {"backspace", {4, 1}, [](TEditor& e) { Cmd(e, 12119); }},
      {"backspace joins", {0, 1}, [](TEditor& e) { Cmd(e, 12119); }},
      {"delete line", {0, 1}, [](TEditor& e) { Cmd(e, 10908); }},
      {"to end of line", {2, 0}, [](TEditor& e) { Cmd(e, 12151); }},
      {"from line start", {6, 0}, [](TEditor& e) { Cmd(e, 12227); }},
      {"word right", {0, 0}, [](TEditor& e) { Cmd(e, 12112); }},
      {"word left", {10, 0}, [](TEditor& e) { Cmd(e, 12113); }},
      {"upper case", {1, 0}, [](TEditor& e) { Cmd(e, 12160); }},
      {"toggle char", {0, 0}, [](TEditor& e) { Cmd(e, 12189); }},
      {"stamp", {2, 3}, [](TEditor& e) { Cmd(e, 12215); }},
      {"duplicate", {0, 1}, [](TEditor& e) { Cmd(e, 19008); }},
      {"line down", {0, 0}, [](TEditor& e) { Cmd(e, 19009); }},
      {"overwrite", {1, 0}, [](TEditor& e) { e.InsertMode = 0; Type(e, "ZZ"); e.InsertMode = 1; }},
      {"tab", {2, 1}, [](TEditor& e) { e.ExpandTabs = 1; Cmd(e, 12135); }},
      {"block deleted", {0, 0}, [](TEditor& e) {
         e.BlockStart = {2, 0}; e.BlockEnd = {3, 1}; e.BlockVisible = 1; Cmd(e, 24); }},
      {"column block deleted", {0, 0}, [](TEditor& e) {
         e.ColumnBlocks = 1; e.BlockStart = {1, 0}; e.BlockEnd = {4, 1}; e.BlockVisible = 1; Cmd(e, 24); }},
      {"block shifted", {0, 0}, [](TEditor& e) {
         e.ExpandTabs = 1; e.BlockStart = {0, 0}; e.BlockEnd = {0, 2}; e.BlockVisible = 1; Cmd(e, 12135);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeObject(E);
    SetUp();
    EditorDefaults.OptionsE |= 1u << 8;
    E->CurPos = c.At;
    const State before = Of(*E);
    c.Run(*E);
    const State after = Of(*E);
    // Makes sure the command did something; otherwise the undo checks below would pass for a
    // command that has no effect. A single undo has to restore the text, so a command made of
    // several edits must form one group.
    EXPECT_NE(before.Lines, after.Lines);
    Cmd(*E, 23);
    EXPECT_EQ(LinesOf(*E), before.Lines);
    Cmd(*E, 30);
    EXPECT_EQ(LinesOf(*E), after.Lines);
    Cmd(*E, 23);
    EXPECT_EQ(LinesOf(*E), before.Lines);
    EXPECT_EQ(E->UndoList, nullptr);
  }
}

TEST_F(Undo, TypingMergesIntoOneStepAndUndoLeavesTheCursorAtItsStart) {
  E->CurPos = {5, 0};
  Type(*E, "abc");
  EXPECT_EQ(E->GetLineText(0), "alphaabc beta");
  Cmd(*E, 23);
  EXPECT_EQ(E->GetLineText(0), "alpha beta");
  EXPECT_EQ(E->CurPos, (TPoint{5, 0}));
  EXPECT_EQ(E->Modified, 0);
  // Redo, then typing again: nothing is left to redo.
  Cmd(*E, 30);
  EXPECT_EQ(E->GetLineText(0), "alphaabc beta");
  Cmd(*E, 23);
  Type(*E, "q");
  EXPECT_EQ(E->RedoList, nullptr);
}

TEST_F(Undo, AGroupEndingAwayFromTheCursorFirstOnlyMovesIt) {
  E->CurPos = {0, 3};
  Type(*E, "x");
  E->CurPos = {0, 0};
  // Typing left the cursor at {1, 3} and the test moved it away. The first undo only brings it
  // back there with the "x" still in place; the second one takes the "x" out.
  Cmd(*E, 23);
  EXPECT_EQ(E->CurPos, (TPoint{1, 3}));
  EXPECT_EQ(E->GetLineText(3), "xdelta");
  Cmd(*E, 23);
  EXPECT_EQ(E->GetLineText(3), "delta");
}

TEST_F(Undo, LinesDeletedAtOnePlaceComeBackInOrder) {
  E->CurPos = {0, 0};
  for (int i = 0; i < 3; ++i) Cmd(*E, 10908);
  EXPECT_EQ(LinesOf(*E), (std::vector<std::string>{"delta"}));
  while (E->UndoList) Cmd(*E, 23);
  EXPECT_EQ(LinesOf(*E), (std::vector<std::string>{"alpha beta", "  gamma", "", "delta"}));
}

TEST_F(Undo, ModifiedFollowsTheHistoryAndASave) {
  E->CurPos = {0, 0};
  Type(*E, "ab");
  Cmd(*E, 23);
  EXPECT_EQ(E->Modified, 0);
  Type(*E, "cd");
  // A save in between: taking the history back leaves the text changed.
  E->UndoGroupFlag = 1;
  // These two fields are set by hand to imitate the save. The undo then leads away from the saved
  // text, so Modified has to become 1, although the same undo gave 0 before.
  E->Modified = 0;
  Cmd(*E, 23);
  EXPECT_EQ(E->Modified, 1);
}

TEST_F(Undo, AnEmptyGroupLeavesNothingAndTwoShiftsUndoAsOne) {
  E->BeginUndoGroup();
  E->EndUndoGroup();
  EXPECT_EQ(E->UndoList, nullptr);
  EditorDefaults.OptionsE |= 1u << 8;
  E->ExpandTabs = 1;
  E->BlockStart = {0, 0};
  E->BlockEnd = {0, 2};
  E->BlockVisible = 1;
  Cmd(*E, 12135);
  E->BlockStart = {0, 0};
  E->BlockEnd = {0, 2};
  E->BlockVisible = 1;
  Cmd(*E, 12135);
  // Each shift adds 8 blanks, so two make 16. The single undo below has to remove all of them,
  // which shows that the second shift joined the first one's group.
  EXPECT_EQ(E->GetLineText(0), std::string(16, ' ') + "alpha beta");
  Cmd(*E, 23);
  EXPECT_EQ(E->GetLineText(0), "alpha beta");
}

TEST_F(Undo, ARandomRunIsUndoneAndRedoneWhole) {
  const uint32_t commands[] = {12141, 12120, 12119, 10908, 12112, 12113, 12151, 12227, 12189, 19008, 12142};
  // A fixed seed gives the same runs each time, so the run number in a failed check is enough to
  // find the sequence again.
  RandSeed(20240611);
  for (int run = 0; run < 20; ++run) {
    FreeObject(E);
    SetUp();
    const auto start = LinesOf(*E);
    for (int step = 0; step < 40; ++step) {
      // Columns go up to 13, past the end of the lines, on purpose. Deleting can empty the text,
      // hence the lower bound of 1 for the line count.
      E->CurPos = {Random(14), Random(std::max(E->LineCount(), 1))};
      // There are 11 commands, so picks 0 to 10 choose one of them; 11 is odd and types "k", 12
      // types "mn ".
      const int32_t pick = Random(static_cast<int32_t>(std::size(commands)) + 2);
      if (pick >= static_cast<int32_t>(std::size(commands)))
        Type(*E, pick % 2 ? "k" : "mn ");
      else
        Cmd(*E, commands[pick]);
    }
    const auto end = LinesOf(*E);
    // One step can take two undos, as the first may only move the cursor. The limit of 400 for 40
    // steps leaves room for that and turns a history that does not empty into a failed check
    // instead of an endless loop.
    for (int i = 0; i < 400 && E->UndoList; ++i) Cmd(*E, 23);
    ASSERT_EQ(LinesOf(*E), start) << run;
    for (int i = 0; i < 400 && E->RedoList; ++i) Cmd(*E, 30);
    ASSERT_EQ(LinesOf(*E), end) << run;
  }
}

}  // namespace
}  // namespace qor
