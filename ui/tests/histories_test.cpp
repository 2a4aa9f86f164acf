// History lists: what an accepted dialog records (never a masked line's
// text), where the list opens, choosing, locking and deleting entries, the
// quick search, the completion mode that opens and closes the list as the
// text changes, the extended family on the history table, and the
// button's stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/history.h"
#include "ui/controls/buttons.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/dialogs/dialogs.h"
#include "ui/tests/dialogkit.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::KeyCodeOf;
using os::PcKey;
using test::ScriptKey;

constexpr uint32_t kId = 7;

// Notes the rectangle of every window it opens.
class WatchedButton : public THistoryButton {
 public:
  using THistoryButton::THistoryButton;
  std::vector<TRect> Opened;

 protected:
  THistoryWindow* NewWindow(const TRect& R) override {
    Opened.push_back(R);
    return THistoryButton::NewWindow(R);
  }
};

// Notes for every key it gets whether its list was open and it had the
// focus.
class WatchedLine : public TInputLine {
 public:
  using TInputLine::TInputLine;
  struct Seen {
    bool ListOpen, Focused;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> Keys;
  void HandleEvent(TEvent& E) override {
    if (E.What == evKeyDown) {
      auto* b = static_cast<THistoryButton*>(HistoryButton);
      Keys.push_back({b && b->Window, (State & sfFocused) != 0});
    }
    TInputLine::HandleEvent(E);
  }
};

class Histories : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    HistoryCapacity = kDefaultHistoryCapacity;
    InitHistoryStore();
  }
  void TearDown() override {
    DialogTest::TearDown();
    DoneHistoryStore();
  }

  // A dialog with a line at row LineRow, its button and OK.
  void Make(int32_t LineRow = 2) {
    D = new TDialog(TRect(0, 0, 50, 16), "History");
    Desk->Insert(D);
    Line = new WatchedLine(TRect(2, LineRow, 30, LineRow + 1), 20);
    D->Insert(Line);
    Button = new WatchedButton(TRect(30, LineRow, 33, LineRow + 1), Line, kId);
    D->Insert(Button);
    D->Insert(new TButton(TRect(2, 13, 12, 15), "O~K~", cmOK, bfDefault));
    Line->Select();
  }
  void SetText(std::string_view Text) {
    String s = Text;
    Line->SetData(&s);
  }
  // Oldest first, so the last one is the newest.
  static void Add(std::initializer_list<const char*> Texts) {
    for (const char* t : Texts) AddHistoryLine(t, kId);
  }
  static std::vector<std::string> Entries(uint32_t Id = kId) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < HistoryLineCount(Id); ++i) v.push_back(GetHistoryLine(Id, i).str());
    return v;
  }
  // The list of the button, open beside the dialog (not modal).
  THistoryViewer* OpenViewer() {
    auto* w = new THistoryWindow(TRect(3, 3, 40, 11), kId, Button);
    D->Insert(w);
    return w->Viewer;
  }

  TDialog* D = nullptr;
  WatchedLine* Line = nullptr;
  WatchedButton* Button = nullptr;
};

TEST_F(Histories, AnAcceptedDialogRecordsTheTextButNeverAMaskedLinesNorOnCancel) {
  Make();
  Add({"abc", "xyz"});
  ASSERT_TRUE(SetHistoryLineMark(kId, 1, '+'));  // the older "abc" locked
  Add({"abc"});
  Add({"other"});
  SetText("abc");
  EXPECT_EQ(Run(D, {{PcKey::Enter}}), cmOK);
  // The newest; an older unlocked "abc" went, the locked one stays.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"abc ", "other ", "xyz ", "abc+"}));

  SetText("cancelled");
  EXPECT_EQ(Run(D, {{PcKey::Esc}}), cmCancel);
  Line->Options |= ofMasked;
  SetText("password");
  EXPECT_EQ(Run(D, {{PcKey::Enter}}), cmOK);
  EXPECT_EQ(Entries().size(), 4u);
  EXPECT_EQ(Entries()[0], "abc ");
}

TEST_F(Histories, TheListOpensUnderTheLineOrOverItWithoutRoomAndFocusesTheSecondEntry) {
  struct Case {
    int32_t Row;
    TRect Window;
  };
  // Room below: a column right and a row down; with fewer than five rows
  // left, the line's bounds widened by one and cut to the dialog.
  for (const Case& c : {Case{2, TRect(3, 3, 32, 11)}, Case{12, TRect(1, 11, 31, 15)}}) {
    Make(c.Row);
    Add({"first", "second", "third"});
    Script({{PcKey::Enter}});
    EXPECT_TRUE(Key(Button, os::kbDown));
    ASSERT_EQ(Button->Opened.size(), 1u);
    EXPECT_EQ(Button->Opened[0], c.Window) << c.Row;
    // The newest entry is the line's own text: the one before it is chosen.
    EXPECT_EQ(Line->Data, "second");
    EXPECT_EQ(Line->SelEnd, 6);
    EXPECT_EQ(Button->Window, nullptr);
    ClearHistoryStore();
    FreeObject(D);
  }
}

TEST_F(Histories, AClickOpensTheListAndEscLeavesTheLine) {
  Make();
  Add({"one", "two"});
  SetText("typed");
  Script({{PcKey::Esc}});
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = mbLeftButton;
  e.Mouse.Where = {31, 3};
  Button->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(Button->Opened.size(), 1u);
  EXPECT_EQ(Line->Data, "typed");
}

TEST_F(Histories, SpaceLocksAnEntryThatDeleteThenOnlyBeepsAbout) {
  Make();
  Add({"old", "keep", "new"});
  THistoryViewer* v = OpenViewer();
  ASSERT_EQ(v->Focused, 1);
  Key(v, os::kbSpace);
  EXPECT_EQ(GetHistoryLine(kId, 1), "keep+");
  D->Redraw();
  EXPECT_EQ(Glyphs(5, 6, 5), "■keep");  // the list's row 1, after its focus mark column
  Key(v, os::kbDel);
  EXPECT_EQ(Con.Beeps, (std::vector<std::pair<int, int>>{{250, 500}}));
  EXPECT_EQ(HistoryLineCount(kId), 3);
  // Space again unlocks it; an unlocked entry goes.
  Keys(v, {os::kbSpace, os::kbDel});
  EXPECT_EQ(Entries(), (std::vector<std::string>{"new ", "old "}));
  EXPECT_EQ(v->Range, 2);
}

TEST_F(Histories, QuickSearchTypesAPrefixAndBackspaceShortensIt) {
  Make();
  Add({"abd", "Abc", "alpha", "two", "one"});
  THistoryViewer* v = OpenViewer();
  ASSERT_EQ(v->EntryText(v->Focused), "two");
  struct Step {
    uint32_t Key;
    std::string Focused;
    int32_t Length;
  };
  const Step steps[] = {
      {'a', "alpha", 1},                        // from the focused entry on
      {'b', "Abc", 2},                          // case ignored
      {os::kbBack, "Abc", 1},                   // back to the "a" search
      {os::kbCtrlEnter, "abd", 1},              // the next with the prefix
      {os::kbCtrlEnter, "alpha", 1},            // wrapping round
      {'z', "alpha", 1},                        // not found: "z" dropped
      {os::kbDown, "Abc", 0},                   // a move ends the search
  };
  for (const Step& s : steps) {
    Key(v, s.Key);
    EXPECT_EQ(v->EntryText(v->Focused), s.Focused) << std::hex << s.Key;
    EXPECT_EQ(v->SearchLength, s.Length) << std::hex << s.Key;
  }
}

TEST_F(Histories, CompletionModeOpensAndClosesTheListAsTheTextChanges) {
  UiSettings.InterfaceOptions |= kHistoryCompletion;
  Make();
  Add({"beta", "alphabet", "alpha"});
  // "a" opens the list of the entries that hold it; "l" goes on in the
  // line; with "q" nothing holds the text and the list goes; "x" is the
  // dialog's again.
  EXPECT_EQ(Run(D, {{PcKey::A}, {PcKey::L}, {PcKey::Q}, {PcKey::X}, {PcKey::Esc}}), cmCancel);
  EXPECT_EQ(Line->Data, "alqx");
  using Seen = WatchedLine::Seen;
  EXPECT_EQ(Line->Keys, (std::vector<Seen>{{false, true}, {true, true}, {true, true}, {false, true}, {false, true}}));
  EXPECT_EQ(Button->Opened.size(), 1u);
}

TEST_F(Histories, CompletionListsTheEntriesHoldingTheTextSortedWithoutTheTextItself) {
  UiSettings.InterfaceOptions |= kHistoryCompletion;
  Make();
  Add({"Alphabet", "xyz", "al", "ALPHA", "  alpha  "});
  SetText("al");
  EXPECT_EQ(Button->RefreshCompletion(), 3);
  std::vector<std::string> listed;
  for (int32_t i = 0; i < Button->CompletionList->Count; ++i)
    listed.push_back(std::string(PStrView(static_cast<PString>(Button->CompletionList->At(i)))));
  // Blanks and case count for nothing in the match; "al" itself is left out.
  EXPECT_EQ(listed, (std::vector<std::string>{"  alpha   ", "ALPHA ", "Alphabet "}));
  SetText("");
  EXPECT_EQ(Button->RefreshCompletion(), 0);
}

TEST_F(Histories, TheExtendedFamilyKeepsLongTextsInTheHistoryTable) {
  D = new TDialog(TRect(0, 0, 50, 16), "Long");
  Desk->Insert(D);
  auto* line = new TExtInputLine(TRect(2, 2, 30, 3), 1000);
  D->Insert(line);
  auto* button = new TExtHistoryButton(TRect(30, 2, 33, 3), line, 3);
  D->Insert(button);
  D->Insert(new TButton(TRect(2, 13, 12, 15), "O~K~", cmOK, bfDefault));
  line->Select();
  std::string text(300, 'L');
  TLongStrSlot slot{&text};
  line->SetData(&slot);
  EXPECT_EQ(Run(D, {{PcKey::Enter}}), cmOK);
  text = "short";
  line->SetData(&slot);
  EXPECT_EQ(Run(D, {{PcKey::Enter}}), cmOK);
  ASSERT_EQ(HistoryTableCount(3), 2);
  EXPECT_EQ(HistoryLineCount(3), 0);
  // The table's order is sorted; the list locks, keeps and deletes there.
  auto* w = new TExtHistoryWindow(TRect(3, 3, 40, 11), 3, button);
  D->Insert(w);
  THistoryViewer* v = w->Viewer;
  EXPECT_EQ(v->Range, 2);
  v->FocusItem(0);
  EXPECT_EQ(v->EntryText(0), std::string(300, 'L'));
  Key(v, os::kbSpace);
  EXPECT_EQ(GetHistoryTableLine(3, v->Focused), std::string(300, 'L') + "+");
  Key(v, os::kbDel);
  EXPECT_EQ(HistoryTableCount(3), 2);
  EXPECT_EQ(Con.Beeps.size(), 1u);
  v->FocusItem(1);
  Key(v, os::kbDel);
  EXPECT_EQ(HistoryTableCount(3), 1);
  // Choosing puts the whole long text into the line.
  v->FocusItem(0);
  line->TakeText(w->GetSelection());
  EXPECT_EQ(line->Data, std::string(300, 'L'));
}

TEST_F(Histories, TheButtonStoresItsLineAndNumberAndFindsItsLineAgain) {
  Local<TDialog> d(TRect(0, 0, 40, 8), "Stored");
  auto* line = new TInputLine(TRect(2, 2, 20, 3), 20);
  d.Insert(line);
  d.Insert(new THistoryButton(TRect(20, 2, 23, 3), line, 1234));
  Owned<TBaseObject> back = StoredAndLoaded(&d);
  auto* dialog = dynamic_cast<TDialog*>(back.get());
  ASSERT_NE(dialog, nullptr);
  THistoryButton* button = nullptr;
  TInputLine* loadedLine = nullptr;
  dialog->ForEach([&](TView* P) {
    if (auto* b = dynamic_cast<THistoryButton*>(P)) button = b;
    if (auto* l = dynamic_cast<TInputLine*>(P)) loadedLine = l;
  });
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->HistoryId, 1234u);
  EXPECT_EQ(button->Link, loadedLine);
  EXPECT_EQ(loadedLine->HistoryButton, button);
  // A plain button stored beside a line of the other kind has none.
  Local<TDialog> odd(TRect(0, 0, 40, 8), "Odd");
  auto* longLine = new TExtInputLine(TRect(2, 2, 20, 3), 300);
  odd.Insert(longLine);
  odd.Insert(new THistoryButton(TRect(20, 2, 23, 3), longLine, 1));
  Owned<TBaseObject> oddBack = StoredAndLoaded(&odd);
  int buttons = 0;
  dynamic_cast<TDialog*>(oddBack.get())->ForEach([&](TView* P) {
    if (auto* b = dynamic_cast<THistoryButton*>(P)) {
      ++buttons;
      EXPECT_EQ(b->Link, nullptr);
    }
  });
  EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace qor
