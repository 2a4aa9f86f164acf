// The further controls: the choice line and its pop-up, also without items
// or with all of them disabled; the hexadecimal echo's digits and cursor;
// the drop-down list box; the string list box; framed buttons; the frames
// of the framing and fixed dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cmdset.h"
#include "core/streams.h"
#include "ui/choices/popupchoice.h"
#include "ui/controls/dropdownlist.h"
#include "ui/controls/framed.h"
#include "ui/controls/hexecho.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/sitems.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/framing.h"
#include "ui/lists/scrollbars.h"
#include "ui/tests/dialogkit.h"
#include "ui/tests/menukit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using os::PcKey;

// Drives the less common dialog controls through keys, hand-made mouse events and scripted input,
// then checks their fields, the records they exchange and the characters drawn on the test screen.
// The fixture puts one dialog on the desktop, and tests add their control with Add, which also
// gives it the focus. Input that a control reads in a loop of its own has to be queued before the
// key or event that starts that loop. Views are placed in dialog coordinates, while Glyphs and
// mouse positions use the screen's, one row further down.
TSItem* Names(std::initializer_list<const char*> L) {
  TSItem* chain = nullptr;
  // Built from the last string back, since NewSItem takes the rest of the chain: for {"A", "B"} B
  // is made first and A is put before it. An empty list gives nullptr.
  for (auto it = std::rbegin(L); it != std::rend(L); ++it) chain = NewSItem(*it, chain);
  return chain;
}

// Counts the broadcasts Command it gets.
class Listener : public TView {
 public:
  explicit Listener(uint32_t ACommand) : TView(TRect(0, 0, 0, 0)), Command(ACommand) { EventMask |= evBroadcast; }
  void HandleEvent(TEvent& E) override {
    // The event is counted but not cleared, so the other views still get the broadcast.
    if (E.What == evBroadcast && E.Message.Command == Command) ++Count;
  }
  uint32_t Command;
  int Count = 0;
};

class FurtherControls : public test::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The watcher's timer runs the callbacks in Due even while a pop-up is modal, which is the one
    // moment its glyphs can be read.
    Watch = Put(new test::Watcher);
    Watch->StartTimer();
    D = new TDialog(TRect(0, 0, 50, 14), "More");
    Desk->Insert(D);
  }
  template <class T>
  T* Add(T* V) {
    D->Insert(V);
    // Selecting works through the owner, so it has to come after Insert.
    V->Select();
    return V;
  }
  static int32_t Record(TView* V) {
    // No tested record is -7, so a GetData that writes nothing shows up as a wrong value.
    int32_t r = -7;
    V->GetData(&r);
    return r;
  }
  // Queues a press and, five ticks later, a release at the second place. Call it before handing
  // the control its mouse-down event, because the control follows the mouse from this queue until
  // the release.
  void Press(int X, int Y, int ToX, int ToY) {
    Con.Mouse(Con.Now() + 5, X, Y, os::kMouB1);
    Con.Mouse(Con.Now() + 10, ToX, ToY, 0);
  }
  static TEvent Down(int X, int Y, uint8_t Buttons = mbLeftButton) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    e.Mouse.Where = {X, Y};
    return e;
  }

  test::Watcher* Watch = nullptr;
  TDialog* D = nullptr;
};

// ---------------------------------------------------------------- the choice line

TEST_F(FurtherControls, AChoiceLineStepsRoundAndItsPopupOpensOnTheChosenItem) {
  // At (5, 3) of the dialog: column 5, row 4 of the screen.
  auto* c = Add(new TPopupChoice(TRect(5, 3, 15, 4), Names({"A", "B", "C"})));
  // The record counts from 0 and Current from 1: record 1 is "B" with Current 2. Down then gives
  // 3, Down again wraps to 1, and Up wraps back to 3.
  const int32_t b = 1;
  c->SetData(&b);
  EXPECT_EQ(Glyphs(5, 4, 10), "[B       ]");
  Key(c, os::kbDown);
  EXPECT_EQ(c->Current, 3);
  Key(c, os::kbDown);
  EXPECT_EQ(c->Current, 1);
  Key(c, os::kbUp);
  EXPECT_EQ(c->Current, 3);
  c->SetData(&b);
  // The pop-up shows B on the line, highlighted: Enter alone keeps it.
  std::string row;
  // Read from the timer because Key returns only after the pop-up has closed. Column 6 is the
  // first one after the bracket.
  Watch->Due.emplace_back(Con.Now() + 5, [&] { row = Glyphs(6, 4, 1); });
  Script({{PcKey::Enter}});
  Key(c, os::kbF4);
  EXPECT_EQ(row, "B");  // where the line shows its name
  EXPECT_EQ(c->Current, 2);
  // The pop-up opens on B again, so one Down reaches C: Current 3, record 2.
  Script({{PcKey::Down}, {PcKey::Enter}});
  Key(c, 'c');  // a letter opens it too
  EXPECT_EQ(c->Current, 3);
  EXPECT_EQ(Record(c), 2);
  // Esc in the pop-up leaves the choice.
  Script({{PcKey::Esc}});
  Key(c, os::kbF4);
  EXPECT_EQ(c->Current, 3);
}

TEST_F(FurtherControls, AChoiceWithoutItemsOrEnabledItemsStaysPut) {
  auto* none = Add(new TPopupChoice(TRect(5, 3, 15, 4), nullptr));
  EXPECT_EQ(Glyphs(5, 4, 10), "[        ]");
  // No script is queued here, so F4 must not open a pop-up that would wait for a key.
  for (uint32_t k : {os::kbDown, os::kbUp, os::kbHome, os::kbEnd, os::kbF4}) Key(none, k);
  const int32_t far = 9;
  none->SetData(&far);
  // Current stays at 1 even with no items, which keeps the record at 0 instead of below it.
  EXPECT_EQ(none->Current, 1);
  EXPECT_EQ(Record(none), 0);

  auto* off = Add(new TPopupChoice(TRect(5, 5, 15, 6), Names({"X", "Y", "Z"})));
  // An item's command is the base plus its number from 1; taking the command out of the set
  // disables the item.
  for (uint32_t i = 1; i <= 3; ++i) CmdSetExclude(Framework.CommandSet, kChoiceCommandBase + i);
  off->SetData(&far);  // kept among the items
  EXPECT_EQ(off->Current, 3);
  for (uint32_t k : {os::kbDown, os::kbUp, os::kbHome}) {
    Key(off, k);
    EXPECT_EQ(off->Current, 3);
  }
  Key(off, os::kbEnd);
  // Unlike the other three keys, End moves the choice here, from 3 to 1, although item 1 is
  // disabled as well.
  EXPECT_EQ(off->Current, 1);
}

TEST_F(FurtherControls, AStoredChoiceKeepsItsNamesCutToItsWidth) {
  Local<TPopupChoice> c(TRect(0, 0, 6, 1), Names({"Alpha", "~B~eta"}));
  c.Current = 2;
  // The names are cut to the width of 6 less the two brackets, so "Alpha" comes back as "Alph".
  // The choice itself does not come back: Current was 2 and is 1 after loading.
  Owned<TBaseObject> back = StoredAndLoaded(&c);
  auto* l = dynamic_cast<TPopupChoice*>(back.get());
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->Count, 2);
  EXPECT_EQ(l->Current, 1);
  EXPECT_EQ(PStrView(l->Items[1]->Name), "Alph");
  EXPECT_EQ(l->Items[2]->Command, kChoiceCommandBase + 2);
}

// ---------------------------------------------------------------- the hexadecimal echo

class HexEchoes : public FurtherControls {
 protected:
  THexEchoView* Echo(std::string_view Text, int32_t MaxLen = 10) {
    Line = new TInputLine(TRect(10, 2, 30, 3), MaxLen);
    D->Insert(Line);
    String s = Text;
    Line->SetData(&s);
    Line->Select();
    AddHexEchoView(D, 0, 2, -8, 0);
    // The echo is found by its place next to the line, and its label next to the echo, so this
    // depends on the order in which the views are inserted. The result is nullptr if another kind
    // of view is there.
    auto* e = dynamic_cast<THexEchoView*>(Line->Prev());
    if (e) e->Select();
    return e;
  }
  TInputLine* Line = nullptr;
};

TEST_F(HexEchoes, TypedDigitsMakeCharactersAndTheCursorStepsDigitByDigit) {
  THexEchoView* e = Echo("");
  ASSERT_NE(e, nullptr);
  auto* label = dynamic_cast<TLabel*>(e->Prev());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(PStrView(label->Text), "T35");
  EXPECT_EQ(label->Link, e);
  Keys(e, {'4', '1'});
  EXPECT_EQ(Line->Data, "\x41");
  EXPECT_EQ(e->CharPos, 1);
  EXPECT_EQ(e->LowDigit, 0);
  Keys(e, {'4', 'b'});
  EXPECT_EQ(Line->Data, "\x41\x4B");
  D->Redraw();
  // Each character takes three columns, two digits and a blank. A lower-case digit typed is shown
  // in upper case.
  EXPECT_EQ(Glyphs(11, 5, 7), "41 4B  ");
  struct Step {
    uint32_t Key;
    int32_t CharPos;
    uint8_t Low;
  };
  // From the end: Left to the previous character's low digit, Left to its
  // high digit, Right to the low digit again.
  const Step steps[] = {{os::kbLeft, 1, 1}, {os::kbLeft, 1, 0}, {os::kbLeft, 0, 1},
                        {os::kbRight, 1, 0}, {os::kbRight, 1, 1}, {os::kbHome, 0, 0}, {os::kbEnd, 2, 0}};
  // Each row starts where the one before ended. Counted in digits, as 2 * CharPos + LowDigit, the
  // cursor goes from 4 to 3, 2, 1, 2, 3, 0 and 4.
  for (const Step& s : steps) {
    Key(e, s.Key);
    EXPECT_EQ(e->CharPos, s.CharPos) << std::hex << s.Key;
    EXPECT_EQ(e->LowDigit, s.Low) << std::hex << s.Key;
  }
  // Backspace on a high digit takes the character before, on a low digit
  // the one under the cursor.
  Key(e, os::kbBack);
  EXPECT_EQ(Line->Data, "\x41");
  // Home and Right put the cursor on the low digit of the only character, which Backspace then
  // removes.
  Keys(e, {os::kbHome, os::kbRight, os::kbBack});
  EXPECT_EQ(Line->Data, "");
}

TEST_F(HexEchoes, TheLastCharacterOfAFullLineKeepsTheCursorInTheLine) {
  THexEchoView* e = Echo("", 2);
  Keys(e, {'6', '1', '6', '2'});
  EXPECT_EQ(Line->Data, "ab");
  // After the fourth digit the position would be 2, past the last character a line of two can
  // hold; it is 0 instead.
  EXPECT_EQ(e->CharPos, 0);
  EXPECT_EQ(e->LowDigit, 0);
  // Other characters go to the line.
  Line->Data = "";
  e->CharPos = 0;
  Key(e, 'x');
  EXPECT_EQ(Line->Data, "x");
}

// ---------------------------------------------------------------- the drop-down list

class DropDownLists : public FurtherControls {
 protected:
  void SetUp() override {
    FurtherControls::SetUp();
    Reports = new Listener(cmListItemSelected);
    D->Insert(Reports);
    // The owner is passed in because its height limits the opened list; the box is still inserted
    // separately, by Add.
    List = NewDropDownList(TRect(2, 2, 20, 3), Names({"one", "two", "three", "four"}), D);
    Add(List);
    Message(List, evBroadcast, cmCommandSetChanged, nullptr);  // the report of Awaken is done with
    // Reset after that report, so the tests count only the choices they make themselves.
    Reports->Count = 0;
  }
  Listener* Reports = nullptr;
  TDropDownListBox* List = nullptr;
};

TEST_F(DropDownLists, EscPutsTheEarlierItemBackAndEnterKeepsAndReportsTheNewOne) {
  EXPECT_EQ(Glyphs(2, 3, 6), " one  ");
  EXPECT_EQ(Glyphs(19, 3, 1), "▼");
  TEvent e = Down(5, 3);
  List->HandleEvent(e);
  EXPECT_EQ(List->Expanded, 1);
  EXPECT_EQ(List->GetBounds(), List->FullBounds);
  Keys(List, {os::kbDown, os::kbDown});
  EXPECT_EQ(List->Focused, 2);
  Key(List, os::kbEsc);
  EXPECT_EQ(List->Expanded, 0);
  EXPECT_EQ(List->Focused, 0);
  EXPECT_EQ(List->GetBounds(), List->LineBounds);
  EXPECT_EQ(Reports->Count, 0);

  Key(List, os::kbF4);
  Key(List, os::kbDown);
  Key(List, os::kbEnter);
  EXPECT_EQ(List->Expanded, 0);
  EXPECT_EQ(List->Focused, 1);
  EXPECT_EQ(Reports->Count, 1);
  EXPECT_EQ(Record(List), 1);
  const int32_t three = 3;
  // The record is an index from 0, so 3 shows "four", and the closed line is redrawn at once.
  List->SetData(&three);
  EXPECT_EQ(Glyphs(2, 3, 6), " four ");
}

TEST_F(DropDownLists, ASmallOwnerStillGivesTheListARow) {
  Local<TGroup> small(TRect(0, 0, 30, 3));
  TDropDownListBox* l = NewDropDownList(TRect(1, 2, 20, 3), Names({"a", "b", "c"}), &small);
  ASSERT_NE(l, nullptr);
  // The line is the owner's last row, so there is no room below it. The list still gets one row,
  // and the full bounds end at 4, one past the owner's height of 3.
  EXPECT_EQ(l->ListBounds.B.Y - l->ListBounds.A.Y, 1);
  EXPECT_EQ(l->FullBounds, TRect(1, 2, 20, 4));
  FreeObject(l);
  // Without a string collection both New functions give nullptr instead of an empty box.
  EXPECT_EQ(TDropDownListBox::New(TRect(1, 2, 20, 3), nullptr, &small, 0), nullptr);
  EXPECT_EQ(TStringListBox::New(TRect(1, 2, 20, 3), nullptr, &small, 0), nullptr);
}

TEST_F(FurtherControls, AStringListBoxExchangesItsFocusedIndex) {
  auto* list = new TStringCollection(4, 4);
  for (const char* s : {"a", "b", "c"}) list->AtInsert(list->Count, NewStr(s));
  TStringListBox* l = TStringListBox::New(TRect(2, 2, 20, 6), list, D, 7);
  Add(l);
  ASSERT_NE(l->VScrollBar, nullptr);
  // The bar stands just outside the box: the box ends before column 20 and the bar takes that
  // column over the same rows.
  EXPECT_EQ(l->VScrollBar->GetBounds(), TRect(20, 2, 21, 6));
  const int32_t two = 2;
  l->SetData(&two);
  EXPECT_EQ(Record(l), 2);
  EXPECT_EQ(l->DataSize(), 4u);
  Owned<TBaseObject> back = StoredAndLoaded(l);
  EXPECT_EQ(dynamic_cast<TStringListBox*>(back.get())->Style, 7);
}

// ---------------------------------------------------------------- framed buttons and frames

TEST_F(FurtherControls, AFramedButtonPressesOnlyWhenReleasedInside) {
  auto* presses = new Listener(600);
  D->Insert(presses);
  // At (2, 2): columns 2-11, rows 3-5 of the screen.
  auto* b = Add(new TFramedButton(TRect(2, 2, 12, 5), "~G~o", 600, bfBroadcast));
  EXPECT_EQ(Glyphs(2, 3, 10), "╔════════╗");
  EXPECT_EQ(Glyphs(2, 4, 10), "║   Go   ║");
  Press(5, 4, 30, 10);
  TEvent e = Down(5, 4);
  b->HandleEvent(e);
  EXPECT_EQ(presses->Count, 0);
  Press(5, 4, 6, 4);
  // The event is made anew because handling clears it.
  e = Down(5, 4);
  b->HandleEvent(e);
  EXPECT_EQ(presses->Count, 1);
  // A press outside it is not its.
  e = Down(30, 10);
  b->HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(presses->Count, 1);
  auto* plain = Add(new TPlainFramedButton(TRect(20, 2, 30, 5), "Plain", 601, 0));
  EXPECT_EQ(Glyphs(20, 3, 10), "┌────────┐");
  plain->Select();
  EXPECT_EQ(Glyphs(20, 5, 10), "└────────┘");
}

TEST_F(FurtherControls, FramingDialogsFrameTheControlsThatAskBehindThem) {
  auto* d = new TFramingDialog(TRect(0, 0, 40, 10), "Framed");
  Desk->Insert(d);
  auto* line = new TInputLine(TRect(3, 3, 20, 4), 10);
  // The option has to be set before Insert, which is when the dialog makes the frame.
  line->Options |= ofFramedControl;
  d->Insert(line);
  auto* frame = dynamic_cast<TControlFrame*>(line->Next);
  ASSERT_NE(frame, nullptr);
  // The frame is the line's bounds widened by one on each side.
  EXPECT_EQ(frame->GetBounds(), TRect(2, 2, 21, 5));
  EXPECT_EQ(Glyphs(2, 3, 3), "┌──");
  EXPECT_EQ(Glyphs(2, 4, 1), "│");
  d->Insert(new TInputLine(TRect(3, 6, 20, 7), 10));
  EXPECT_EQ(dynamic_cast<TControlFrame*>(d->First()->Next), nullptr);

  auto* fixed = new TFixedDialog(TRect(0, 0, 30, 8), "");
  // An empty title means no frame view; the titled dialog below has one.
  EXPECT_EQ(fixed->Frame, nullptr);
  fixed->Extra[8] = 0x5A;
  TPoint min, max;
  fixed->SizeLimits(min, max);
  // Both limits equal the dialog's own size, so it cannot be resized.
  EXPECT_EQ(min, (TPoint{30, 8}));
  EXPECT_EQ(max, (TPoint{30, 8}));
  Owned<TBaseObject> back = StoredAndLoaded(fixed);
  auto* f = dynamic_cast<TFixedDialog*>(back.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Extra[8], 0x5A);
  // Never inserted into the desktop, so the test has to free it.
  FreeObject(fixed);
  auto* titled = new TFixedDialog(TRect(0, 0, 30, 8), "Title");
  EXPECT_NE(titled->Frame, nullptr);
  FreeObject(titled);
}

}  // namespace
}  // namespace qor
