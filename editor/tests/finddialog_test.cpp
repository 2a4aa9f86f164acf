// The find and replace dialogs in the application: the word at the cursor
// is offered, the text to find takes what is typed, and the search runs
// with what the dialog gave back.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/codepage.h"
#include "editor/commands.h"
#include "editor/moves.h"
#include "editor/search.h"
#include "editor/tests/editorkit.h"
#include "platform/keycodes.h"
#include "shell/tests/appkit.h"
#include "ui/controls/hexecho.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

class FindDialogTest : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    InitXlatTables();
    E = test::NewEditor({"alpha beta", "gamma beta"});
  }
  void TearDown() override {
    FreeObject(E);
    AppTest::TearDown();
  }
  TEditor* E = nullptr;
};

TEST_F(FindDialogTest, TheTypedTextIsFoundFromTheCursor) {
  E->CurPos = {7, 0};
  // The dialog offers "beta": what is typed takes its place.
  static int echoes;
  echoes = 0;
  Watch([] {
    if (auto* d = dynamic_cast<TGroup*>(Framework.TopView))
      d->ForEach([](TView* V) { echoes += dynamic_cast<THexEchoView*>(V) != nullptr; });
  });
  Key(10, os::PcKey::G);
  Key(20, os::PcKey::A);
  Key(30, os::PcKey::M);
  Key(40, os::PcKey::Enter);
  FindDialog(*E, false);
  EXPECT_EQ(SearchSettings.FindText.view(), "gam");
  EXPECT_EQ(SearchSettings.ReplaceMode, 0);
  EXPECT_EQ(E->CurPos, (TPoint{3, 1}));
  EXPECT_GT(echoes, 0);
}

TEST_F(FindDialogTest, ReplaceAllReplacesFromTheStartOfTheText) {
  SearchSettings.SearchOrigin = 1;  // the whole text
  SearchSettings.ReplaceText = "delta";
  EditorDefaults.OptionsE |= 1u << 5;
  E->CurPos = {7, 1};  // "beta" of the second line is offered
  AnswerBoxes(os::PcKey::Enter);
  Key(10, os::PcKey::A, os::kModAlt);  // Replace all
  FindDialog(*E, true);
  E->SetCurrentLine(-1);
  EXPECT_EQ(test::LinesOf(*E), (std::vector<std::string>{"alpha delta", "gamma delta"}));
  EXPECT_EQ(SearchSettings.ReplaceAll, 1);
}

TEST_F(FindDialogTest, EscDuringALongReplaceKeepsWhatWasReplaced) {
  FreeObject(E);
  E = test::NewEditor(std::vector<std::string>(300, "a"));
  test::RecordUndoSteps();
  SearchSettings.FindText = "a";
  SearchSettings.ReplaceText = "b";
  SearchSettings.SearchOptions = kSearchAsk;
  SearchSettings.ReplaceMode = 1;
  // "All" to the first question, then Esc while the rest is replaced, and
  // yes to the question whether to stop; then the count.
  Key(20, os::PcKey::A, os::kModAlt);
  Key(20, os::PcKey::Esc);
  Key(21, os::PcKey::Enter);
  Key(22, os::PcKey::Enter);
  EXPECT_TRUE(RunSearch(*E));
  E->SetCurrentLine(-1);
  const std::vector<std::string> lines = test::LinesOf(*E);
  const auto replaced = std::count(lines.begin(), lines.end(), "b");
  EXPECT_EQ(lines.front(), "b");
  EXPECT_EQ(lines.back(), "a");
  EXPECT_GT(replaced, 1);
  // Each replacement can be taken back on its own.
  EXPECT_EQ(static_cast<std::ptrdiff_t>(test::RecordedSteps().size()), replaced);
}

TEST_F(FindDialogTest, TheMouseSelectsByDragAndWholeLinesFromTheNumbers) {
  FreeObject(E);
  E = test::NewEditor({"alpha", "beta", "gamma"});
  // Line numbers shown: a field of two columns for three lines.
  EditorDefaults.OptionsE |= 1u << kLineNumbersBit;
  E->PersistentBlocks = 0;
  // On the desktop, whose first row is the screen's second.
  Framework.Desktop->Insert(E);
  Run(1);  // the mouse is taken into use
  auto click = [&](int X, int Y) {
    TEvent ev;
    ev.What = evMouseDown;
    ev.Mouse.Buttons = mbLeftButton;
    ev.Mouse.Where = {X, Y};
    EditorMouse(*E, ev);
  };
  // A drag from column 2 of the first line to column 3 of the second: the
  // drawing takes the lines it crosses to the start of the next one.
  Press(0, 4, 1);
  Press(10, 5, 2);
  Press(20, 5, 2, 0);
  click(4, 1);
  EXPECT_EQ(E->BlockStart, (TPoint{2, 0}));
  EXPECT_EQ(E->BlockEnd, (TPoint{0, 2}));
  EXPECT_EQ(E->CurPos, (TPoint{3, 1}));
  // A click in the number column takes the whole line.
  Press(0, 1, 2);
  Press(10, 1, 2, 0);
  click(1, 2);
  EXPECT_EQ(E->BlockStart, (TPoint{0, 1}));
  EXPECT_EQ(E->BlockEnd, (TPoint{0, 2}));
  EXPECT_EQ(E->BlockVisible, 1);
  // Dragged down the number column to the last line: all of it.
  Press(0, 1, 1);
  Press(10, 1, 3);
  Press(20, 1, 3, 0);
  click(1, 1);
  EXPECT_EQ(E->BlockStart, (TPoint{0, 0}));
  EXPECT_EQ(E->BlockEnd, (TPoint{5, 2}));
  Framework.Desktop->Delete(E);
}

}  // namespace
}  // namespace qor
