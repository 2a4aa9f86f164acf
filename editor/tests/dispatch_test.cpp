// The dispatcher: the key map and typing, the cursor, mark and mode
// commands, the close check, and the typing and line editing edge cases.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>

#include "core/boxhooks.h"
#include "core/seams.h"
#include "core/streams.h"
#include "editor/commands.h"
#include "editor/editing.h"
#include "editor/tests/editorkit.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/views/commands.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::NewEditor;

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

void Key(TEditor& E, uint32_t Code, uint8_t Shift = 0) {
  TEvent ev;
  ev.What = evKeyDown;
  ev.Key.KeyCode = Code;
  ev.Key.ShiftByte = Shift;
  HandleEditorEvent(E, ev);
}

void Type(TEditor& E, std::string_view Text) {
  for (char c : Text) Key(E, static_cast<uint8_t>(c));
}

void Bind(int32_t I, uint32_t Command, uint32_t Key1, uint32_t Key2 = 0) {
  TEditorKeyBinding& b = EditorKeyMap.Bindings[static_cast<std::size_t>(I)];
  b = TEditorKeyBinding();
  b.Command = Command;
  b.Key1 = Key1;
  b.Key2 = Key2;
  EditorKeyMap.Count = std::max(EditorKeyMap.Count, I + 1);
}

class Dispatch : public testing::Test {
 protected:
  void SetUp() override {
    EditorKeyMap = TEditorKeyTable();
    E = NewEditor({"alpha beta", "   gamma", "", "delta"});
    E->TrimBlanks = 1;
    E->AutoBrackets = E->AutoSpace = E->AutoWrap = E->AutoIndent = 0;
  }
  void TearDown() override {
    FreeObject(E);
    EditorKeyMap = TEditorKeyTable();
  }
  TEditor* E = nullptr;
};

TEST_F(Dispatch, TheFirstBindingWinsAndAnEmptyMapTypes) {
  Type(*E, "ab");
  EXPECT_EQ(E->GetLineText(0), "abalpha beta");
  Bind(0, 12140, os::kbF2);
  Bind(1, 12216, os::kbF2);
  Key(*E, os::kbF2);
  EXPECT_EQ(E->CurPos.X, 12);
  // A key no binding names and without a character stays for the bars.
  TEvent ev;
  ev.What = evKeyDown;
  ev.Key.KeyCode = os::kbF4;
  HandleEditorEvent(*E, ev);
  EXPECT_EQ(ev.What, evKeyDown);
}

TEST_F(Dispatch, AltArrowsMoveTheBlockOrMatchBrackets) {
  std::vector<uint32_t> seen;
  static std::vector<uint32_t>* gSeen;
  gSeen = &seen;
  EditorHooks.BlockCommand = [](TEditor&, uint32_t C, TEvent&) { gSeen->push_back(C); };
  EditorHooks.BracketCommand = [](TEditor&, uint32_t C, TEvent&) { gSeen->push_back(C); };
  Bind(0, 12140, os::kbAltLeft, os::kbAltRight);
  Key(*E, os::kbAltLeft);
  E->BlockStart = {0, 0};
  E->BlockEnd = {3, 0};
  E->BlockVisible = 1;
  Key(*E, os::kbAltRight);
  EditorDefaults.OptionsE |= 1u << 6;
  Key(*E, os::kbAltLeft);
  Key(*E, os::kbAltRight);
  EXPECT_EQ(seen, (std::vector<uint32_t>{12177, 12177, 14002, 14003}));
}

TEST_F(Dispatch, BookmarksToggleAndCycleTheView) {
  E->SetBounds(TRect(0, 0, 40, 10));
  std::vector<std::string> lines(100, "x");
  FreeObject(E);
  E = NewEditor(lines);
  E->SetBounds(TRect(0, 0, 40, 10));
  E->CurPos = {0, 50};
  Cmd(*E, 13003);
  EXPECT_EQ(E->Marks[2], (TPoint{0, 50}));
  Cmd(*E, 13003);
  EXPECT_EQ(E->Marks[2], (TPoint{-1, -1}));
  Cmd(*E, 13003);
  E->CurPos = {0, 0};
  std::vector<int32_t> tops;
  for (int i = 0; i < 3; ++i) {
    Cmd(*E, 13013);
    tops.push_back(E->Delta.Y);
  }
  EXPECT_EQ(tops, (std::vector<int32_t>{45, 41, 50}));
}

TEST_F(Dispatch, HomeTogglesToTheFirstNonBlank) {
  EditorDefaults.Options |= 1u << 29;
  E->CurPos = {0, 1};
  Cmd(*E, 12216);
  EXPECT_EQ(E->CurPos.X, 3);
  Cmd(*E, 12216);
  EXPECT_EQ(E->CurPos.X, 0);
  FreeObject(E);
  E = NewEditor({"    "});
  E->TrimBlanks = 0;
  Cmd(*E, 12216);
  EXPECT_EQ(E->CurPos.X, 4);
}

TEST_F(Dispatch, ModesAndMarks) {
  E->LineEnd = 4;
  Cmd(*E, 12211);
  EXPECT_EQ(E->LineEnd, 4);
  EXPECT_EQ(E->Modified, 1);
  E->LineEnd = 1;
  Cmd(*E, 12211);
  EXPECT_EQ(E->LineEnd, 3);
  Cmd(*E, 12132);
  EXPECT_EQ(E->BlockVisible, 1);
  EXPECT_EQ(E->BlockEnd, (TPoint{5, 3}));
  Cmd(*E, 12132);
  EXPECT_EQ(E->BlockVisible, 0);
  Cmd(*E, 12105);
  EXPECT_EQ(E->AutoIndent, 1);
}

TEST_F(Dispatch, CloseAsksToSaveChanges) {
  static std::deque<int32_t> answers;
  static int32_t saves;
  CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg>, uint32_t) {
    const int32_t a = answers.front();
    answers.pop_front();
    return a;
  };
  EditorHooks.Save = [](TEditor&, bool, bool, bool, bool) -> uint32_t {
    ++saves;
    return 10;
  };
  struct Case {
    int32_t Answer;
    bool Closes;
    int32_t Saves;
  };
  for (const Case c : {Case{12, true, 1}, Case{13, true, 0}, Case{11, false, 0}}) {
    answers = {c.Answer};
    saves = 0;
    E->Modified = 1;
    EXPECT_EQ(CloseCheck(cmClose, *E), c.Closes) << c.Answer;
    EXPECT_EQ(saves, c.Saves) << c.Answer;
    E->RestoreDrawLock();
  }
}

// Asked to end by a signal, the boxes answer their first button with the
// break flag up: the text is written once, even when that write fails and
// its box would have it tried again.
TEST_F(Dispatch, CloseAtASignalledEndSavesOnce) {
  static int32_t saves;
  static bool abortSeen;
  static uint32_t saveAnswer;
  CoreSeams.Ui.MessageBox = TCoreSeams::TFromUi::SilentMessageBox;
  EditorHooks.Save = [](TEditor&, bool, bool, bool, bool) -> uint32_t {
    ++saves;
    abortSeen = abortSeen || UserAbort;
    return saveAnswer;
  };
  os::InstallEndRequest();
  raise(SIGTERM);
  for (const auto& [answer, closes] : {std::pair{10u, true}, std::pair{12u, false}}) {
    saves = 0;
    abortSeen = false;
    saveAnswer = answer;
    UserAbort = true;
    E->Modified = 1;
    EXPECT_EQ(CloseCheck(cmClose, *E), closes) << answer;
    EXPECT_EQ(saves, 1) << answer;
    EXPECT_FALSE(abortSeen) << answer;
    E->RestoreDrawLock();
  }
  os::ResetEndRequest();
  UserAbort = false;
}

TEST_F(Dispatch, ABindingThatClosesTheWindowEndsTheDispatchCleanly) {
  auto* w = new TWindow(TRect(0, 0, 60, 20), "T", 1);
  TEditor* e = NewEditor({"one"});
  w->Insert(e);
  Bind(0, cmClose, os::kbF2);
  Key(*e, os::kbF2);
  // The window and its editor are gone; nothing of them was touched.
  FreeObject(E);
  E = NewEditor({"x"});
}

TEST_F(Dispatch, TypingEdgeCases) {
  E->AutoBrackets = 1;
  E->CurPos = {5, 0};
  Type(*E, "(");
  EXPECT_EQ(E->GetLineText(0), "alpha() beta");
  EXPECT_EQ(E->CurPos.X, 6);
  E->CurPos = {0, 3};
  Type(*E, "(");
  EXPECT_EQ(E->GetLineText(3), "(delta");
  E->AutoBrackets = 0;
  E->AutoSpace = 1;
  E->CurPos = {5, 3};
  Type(*E, ",");
  EXPECT_EQ(E->GetLineText(3), "(delt, a");
  Type(*E, ";");
  EXPECT_EQ(E->GetLineText(3), "(delt,; a");
  EXPECT_EQ(E->CurPos.X, 8);
}

TEST_F(Dispatch, LineEditingEdgeCases) {
  // Enter below 30 blank lines takes the indentation 25 lines up.
  std::vector<std::string> lines{"  x"};
  for (int i = 0; i < 30; ++i) lines.push_back(i == 4 ? "      " : "");
  lines.push_back("   ");
  FreeObject(E);
  E = NewEditor(lines);
  E->AutoIndent = 1;
  E->CurPos = {3, 31};
  Cmd(*E, 12141);
  EXPECT_EQ(E->CurPos, (TPoint{0, 32}));
  // Delete and Backspace by tab widths.
  FreeObject(E);
  E = NewEditor({"        x"});
  E->BackspaceMode = 1;
  E->TabSize = 4;
  Cmd(*E, 12120);
  EXPECT_EQ(E->GetLineText(0), "    x");
  FreeObject(E);
  E = NewEditor({"        x"});
  E->BackspaceMode = 1;
  E->TabSize = 4;
  E->CurPos = {8, 0};
  Cmd(*E, 12119);
  EXPECT_EQ(E->CurPos.X, 4);
  EXPECT_EQ(E->GetLineText(0), "    x");
  // The smart tab goes under the next word above.
  FreeObject(E);
  E = NewEditor({"abc   def", "a"});
  E->ExpandTabs = E->SmartTab = 1;
  E->CurPos = {1, 1};
  Cmd(*E, 12135);
  EXPECT_EQ(E->CurPos.X, 6);
  E->CurPos = {9, 1};
  Cmd(*E, 12135);
  EXPECT_EQ(E->CurPos.X, 16);
  // Random case of an upper-case letter is always lower case.
  for (int i = 0; i < 8; ++i) {
    E->CurPos = {0, 0};
    E->SetCurrentLine(0);
    E->EditLine[0] = 'A';
    Cmd(*E, 17094);
    EXPECT_EQ(E->GetLineText(0)[0], 'a');
  }
  // A block moved by a line is refused with text 516; a swap of lines.
  FreeObject(E);
  E = NewEditor({"one", "two", "three"});
  Cmd(*E, 19009);
  EXPECT_EQ(LinesOf(*E), (std::vector<std::string>{"two", "one", "three"}));
  EXPECT_EQ(E->CurPos.Y, 1);
}

TEST_F(Dispatch, TabOnABlockShiftsOnlyWithItsOption) {
  E->ExpandTabs = 1;
  E->PersistentBlocks = 0;
  E->BlockStart = {0, 0};
  E->BlockEnd = {0, 2};
  E->BlockVisible = 1;
  Cmd(*E, 12135);
  EXPECT_EQ(E->GetLineText(1), "   gamma");
  EXPECT_EQ(E->BlockVisible, 0);
  EditorDefaults.OptionsE |= 1u << 8;
  E->BlockStart = {0, 0};
  E->BlockEnd = {0, 2};
  E->BlockVisible = 1;
  Cmd(*E, 12135);
  EXPECT_EQ(E->GetLineText(1), "           gamma");
  EXPECT_EQ(E->GetLineText(2), "");
  Cmd(*E, 12224);
  EXPECT_EQ(E->GetLineText(1), "   gamma");
}

TEST_F(Dispatch, TheKeyMapStreamFormIsFixed) {
  Bind(0, 12140, os::kbEnd);
  EditorKeyMap.Bindings[0].Seq1[0] = 11;
  EditorKeyMap.Bindings[0].Seq1[1] = 0x2D;
  Local<TMemoryStream> s;
  Local<TEditorKeyMap> map;
  map.Store(s);
  EXPECT_EQ(s.GetSize(), 4 + 9472);
  EditorKeyMap = TEditorKeyTable();
  s.Seek(0);
  Local<TEditorKeyMap> m{kLoadTag};
  m.Load(s);
  EXPECT_EQ(EditorKeyMap.Count, 1);
  EXPECT_EQ(EditorKeyMap.Bindings[0].Seq1[1], 0x2D);
}

}  // namespace
}  // namespace qor
