/*
 * Checks scroll bars, the scroller and the multi-column list viewer by what ends up in their
 * fields and on the headless console's cells. The views are put into the application or into a
 * window on the desktop, then driven in one of two ways. Keys and wheel turns are handed straight
 * to HandleEvent, while clicks and drags are queued on the console with rising times and then
 * worked off by RunApp. Small listening views note the commands and broadcasts sent along the way.
 * The fixtures build a bar or a list of known size, so that the expected positions can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/lists/listviewer.h"
#include "ui/lists/scrollbars.h"
#include "ui/lists/scrollers.h"
#include "ui/screen/palette.h"
#include "ui/tests/deskkit.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::ViewTest;

// Notes the commands of the events it is offered, and the text of a
// clipboard request.
class Catcher : public TView {
 public:
  // A view of no size, so it covers no cells. The mask picks the class of events it is offered,
  // and pre-processing lets it see a command before the focused view does. It leaves events
  // uncleared, so listening does not stop them.
  explicit Catcher(uint32_t Mask) : TView(TRect(0, 0, 0, 0)) {
    EventMask = Mask;
    Options |= ofPreProcess;
  }
  void HandleEvent(TEvent& E) override {
    // The Message fields are read only for commands and broadcasts; a key or mouse event carries
    // other data in the event.
    if (!(E.What & (evCommand | evBroadcast))) return;
    Seen.push_back(E.Message.Command);
    // The pointer is taken to lead to a String, as cmClipboardPut carries one. The text is copied
    // because the test looks at it after the sender has finished with its own.
    if (E.Message.Command == cmClipboardPut) Text = *static_cast<String*>(E.Message.InfoPtr);
  }
  std::vector<uint32_t> Seen;
  String Text;
};

TEvent KeyOf(uint32_t Code) {
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = Code;
  return e;
}

// ---------------------------------------------------------------- scroll bars

class ScrollBars : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    DriverSettings.MouseOptions |= 0x02;
    ReinitMouse();
  }
  // A vertical bar of length L in column 0 of the application.
  template <class Bar = TScrollBar>
  Bar* Vertical(int L, int32_t Value, int32_t Min, int32_t Max, int32_t PgStep = 10) {
    // The arrow step is fixed at 1 and the page step is 10 unless given, which is where the 49,
    // 51, 40 and 60 in the tests below come from.
    auto* b = Put(new Bar(TRect(0, 0, 1, L)));
    b->SetParams(Value, Min, Max, PgStep, 1);
    return b;
  }
};

TEST_F(ScrollBars, ThumbPositionFollowsTheValue) {
  struct Case {
    int L;
    int32_t Value, Min, Max, Pos;
  };
  // The thumb moves over L - 2 track cells, so it has L - 3 steps. For -5 in -10..10 at length 10
  // that is 5 x 7 / 20 = 1.75, rounded to 2, plus 1 for the arrow: 3. An empty range gives the
  // first track cell, and a bar under three cells gives 0.
  const Case cases[] = {
      {10, 0, 0, 100, 1},  {10, 50, 0, 100, 5},    {10, 100, 0, 100, 8},
      {10, 7, 7, 7, 1},    {10, -5, -10, 10, 3},   {10, 2000000000, 0, 2000000000, 8},  // 64-bit products
      {2, 1, 0, 5, 0},     {1, 0, 0, 5, 0},
  };
  for (const Case& c : cases) {
    TScrollBar b(TRect(0, 0, 1, c.L));
    b.SetParams(c.Value, c.Min, c.Max, 1, 1);
    EXPECT_EQ(b.GetPos(), c.Pos) << c.L << " " << c.Value;
    EXPECT_EQ(b.GetSize(), c.L < 3 ? 2 : c.L);
    // This bar is a local and never inserted, so it is ended with Done(false) and not with
    // FreeObject as the inserted ones are.
    b.Done(false);
  }
}

TEST_F(ScrollBars, DrawsArrowsTrackAndThumbButNoThumbWhenShort) {
  // Four track cells leave three steps: value 50 of 100 is 1.5, rounded up to 2, so the thumb is
  // on row 3.
  Vertical(6, 50, 0, 100);
  EXPECT_EQ(GlyphColumn(0, 0, 6), "▲▒▒■▒▼");
  EXPECT_EQ(Con.AttrAt(0, 0), 5);  // arrows: colour 2
  EXPECT_EQ(Con.AttrAt(0, 3), 4);  // track and thumb: colour 1
  auto* h = Put(new TScrollBar(TRect(2, 0, 5, 1)));
  h->SetParams(1, 0, 3, 1, 1);
  EXPECT_EQ(Glyphs(2, 0, 3), "◄▒►");  // three cells: no thumb
  h->SetRange(0, 0);
  EXPECT_EQ(Glyphs(2, 0, 3), "◄▓►");  // nothing to scroll: full track
}

TEST_F(ScrollBars, ClicksStepPageAndJump) {
  struct Case {
    int Row;
    uint16_t Button;
    int32_t Want;
  };
  // Length 10, 0..100, value 50: the thumb is on row 5.
  const Case cases[] = {
      {0, os::kMouB1, 49},  {9, os::kMouB1, 51},  {2, os::kMouB1, 40},  {7, os::kMouB1, 60},
      {1, os::kMouB2, 0},   {8, os::kMouB2, 100}, {3, os::kMouB2, 33},  // 3 x max(100 div 9, 0)
  };
  auto* told = Put(new Catcher(evBroadcast));
  int64_t t = 10;
  for (const Case& c : cases) {
    TScrollBar* b = Vertical(10, 50, 0, 100);
    // Cleared after the bar has its parameters, so that only what the click itself broadcasts is
    // compared.
    told->Seen.clear();
    Con.Mouse(t, 0, c.Row, c.Button);
    Con.Mouse(t + 10, 0, c.Row, 0);
    RunApp();
    EXPECT_EQ(b->Value, c.Want) << c.Row;
    EXPECT_EQ(told->Seen, (std::vector<uint32_t>{cmScrollBarClicked, cmScrollBarChanged}));
    FreeObject(b);
    // Keeps the times rising and the presses far apart; two presses 20 apart on one spot count as
    // a double click in the list test below.
    t += 1000;
  }
}

TEST_F(ScrollBars, DraggingTheThumbSetsTheValueWhereItIsReleased) {
  TScrollBar* b = Vertical(10, 50, 0, 100);
  Con.Mouse(10, 0, 5, os::kMouB1);
  Con.Mouse(20, 0, 7, os::kMouB1Move);
  Con.Mouse(30, 0, 3, os::kMouB1Move);
  Con.Mouse(40, 0, 3, 0);
  RunApp();
  EXPECT_EQ(b->Value, 29);  // ((3 - 1) x 100 + 3) div 7
  // Released outside the tracking area: unchanged.
  Con.Mouse(1000, 0, 3, os::kMouB1);
  Con.Mouse(1010, 6, 3, os::kMouB1Move);
  Con.Mouse(1020, 6, 3, 0);
  RunApp();
  EXPECT_EQ(b->Value, 29);
  EXPECT_EQ(Glyphs(0, 3, 1), "■");
}

TEST_F(ScrollBars, KeysAndWheelMoveTheValue) {
  struct Case {
    bool Vertical;
    uint32_t Key;
    int32_t Want;
  };
  // Each bar answers the keys of its own direction only. A wanted value of 50 marks a key that
  // belongs to the other direction.
  const Case cases[] = {
      {true, os::kbUp, 49},         {true, os::kbDown, 51},        {true, os::kbPgUp, 40},
      {true, os::kbPgDn, 60},       {true, os::kbCtrlPgUp, 0},     {true, os::kbCtrlPgDn, 100},
      {true, os::kbLeft, 50},       {false, os::kbLeft, 49},       {false, os::kbRight, 51},
      {false, os::kbCtrlLeft, 40},  {false, os::kbCtrlRight, 60},  {false, os::kbHome, 0},
      {false, os::kbEnd, 100},      {false, os::kbUp, 50},
  };
  for (const Case& c : cases) {
    auto* b = Put(new TScrollBar(c.Vertical ? TRect(0, 0, 1, 10) : TRect(0, 0, 10, 1)));
    b->SetParams(50, 0, 100, 10, 1);
    TEvent e = KeyOf(c.Key);
    b->HandleEvent(e);
    EXPECT_EQ(b->Value, c.Want) << c.Vertical << " " << std::hex << c.Key;
    // Every key that is acted on moves the value away from 50, so the same number tells whether
    // the event must have been cleared. An ignored key has to stay uncleared for other views.
    EXPECT_EQ(e.What == evNothing, c.Want != 50);
    FreeObject(b);
  }
  TScrollBar* v = Vertical(10, 50, 0, 100);
  TEvent wheel;
  wheel.What = evMouseWheel;
  // The wheel's direction is in Buttons: with mbWheelBack the value falls by one, and with no
  // button set it rises by one, as the scroller and list tests show.
  wheel.Mouse.Buttons = mbWheelBack;
  v->HandleEvent(wheel);
  EXPECT_EQ(v->Value, 49);
  // A hidden bar leaves the keys alone.
  v->Hide();
  TEvent e = KeyOf(os::kbDown);
  v->HandleEvent(e);
  EXPECT_EQ(v->Value, 49);
}

TEST_F(ScrollBars, LightBarThumbIsProportional) {
  struct Case {
    int32_t Max, Thumb;
  };
  // Length 10.
  const Case cases[] = {{0, 1}, {3, 5}, {5, 6}, {20, 4}, {10000, 1}};
  for (const Case& c : cases) {
    TLightScrollBar b(TRect(0, 0, 1, 10));
    b.SetParams(0, 0, c.Max, 1, 1);
    EXPECT_EQ(b.ThumbSize(), c.Thumb) << c.Max;
    b.Done(false);
  }
  // With a maximum of 20 the thumb takes 4 of the 8 track cells, which leaves it 4 steps. At the
  // greatest value it therefore fills rows 5 to 8.
  auto* v = Vertical<TLightScrollBar>(10, 20, 0, 20);
  EXPECT_EQ(GlyphColumn(0, 0, 10), "▲░░░░▓▓▓▓▼");
  v->SetValue(0);
  EXPECT_EQ(GlyphColumn(0, 0, 10), "▲▓▓▓▓░░░░▼");
  // Grabbed in its middle and moved down by two cells.
  Con.Mouse(10, 0, 3, os::kMouB1);
  // The distance between the grabbed cell and the thumb's top is kept: pressed on row 3 with the
  // top on row 1, then moved to row 5, the top lands on row 3.
  Con.Mouse(20, 0, 5, os::kMouB1Move);
  Con.Mouse(30, 0, 5, 0);
  RunApp();
  EXPECT_EQ(v->GetPos(), 3);
  EXPECT_EQ(v->Value, 10);  // (2 x 20 + 2) div 4
  auto* h = Put(new TLightScrollBar(TRect(2, 12, 12, 13)));
  h->SetParams(0, 0, 20, 1, 1);
  EXPECT_EQ(Glyphs(2, 12, 10), "◄▓░░░░░░░►");  // one cell
}

TEST_F(ScrollBars, PanelBarDrawsAsFrameLineAndDropsPresses) {
  // With this bit clear the panel bar looks like the window's frame and ignores presses; with it
  // set, further down, it has arrows and the same press steps the value from 3 to 2.
  UiSettings.InterfaceOptions &= ~0x1000u;
  auto* w = Put(new TWindow(TRect(0, 0, 20, 10), "P", wnNoNumber));
  auto* bar = new TPanelScrollBar(TRect(19, 1, 20, 9));
  w->Insert(bar);
  bar->SetParams(3, 0, 50, 1, 1);
  // The frame colour expected below is that of an active window, so the test stops here if the
  // window is not active.
  ASSERT_TRUE(w->GetState(sfActive));
  EXPECT_EQ(GlyphColumn(19, 1, 8), "║║║║║║║║");
  EXPECT_EQ(Con.AttrAt(19, 5), 9);  // the frame colour of an active window
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Where = {19, 1};
  bar->HandleEvent(e);
  EXPECT_EQ(bar->Value, 3);
  UiSettings.InterfaceOptions |= 0x1000u;
  // Changing the setting is not relied on to repaint the bar, so it is drawn again before its
  // cells are read.
  bar->DrawView();
  EXPECT_EQ(Glyphs(19, 1, 1), "▲");
  Con.Mouse(10, 19, 1, os::kMouB1);
  Con.Mouse(20, 19, 1, 0);
  RunApp();
  EXPECT_EQ(bar->Value, 2);
}

// ---------------------------------------------------------------- scroller

TEST_F(ScrollBars, ScrollerFollowsItsBarsAndDrawsOnce) {
  struct Counting : TScroller {
    using TScroller::TScroller;
    void Draw() override { ++Draws; }
    int Draws = 0;
  };
  auto* h = Put(new TScrollBar(TRect(0, 10, 20, 11)));
  auto* v = Put(new TScrollBar(TRect(20, 0, 21, 10)));
  auto* s = Put(new Counting(TRect(0, 0, 20, 10), h, v));
  // Each bar's maximum is the limit less the view's size, 100 - 20 = 80 and 50 - 10 = 40, and a
  // page is one cell less than the view.
  s->SetLimit(100, 50);
  EXPECT_EQ(h->Max, 80);
  EXPECT_EQ(h->PgStep, 19);
  EXPECT_EQ(v->Max, 40);
  EXPECT_EQ(v->PgStep, 9);
  // Setting up may have drawn already. From here the count shows that moving both bars in one
  // ScrollTo draws the view once, not once for each bar.
  s->Draws = 0;
  s->ScrollTo(30, 12);
  EXPECT_EQ(s->Delta, (TPoint{30, 12}));
  EXPECT_EQ(s->Draws, 1);
  TEvent wheel;
  wheel.What = evMouseWheel;
  s->HandleEvent(wheel);
  EXPECT_EQ(v->Value, 13);
  EXPECT_EQ(s->Delta.Y, 13);
  // The bars show while the scroller is active and selected.
  s->SetState(sfActive, false);
  EXPECT_FALSE(v->GetState(sfVisible));
}

// ---------------------------------------------------------------- list viewer

// A list of texts in a window with the gray dialog palette.
class TextList : public TListViewer {
 public:
  using TListViewer::TListViewer;
  String GetText(int32_t Item, int32_t MaxLen) override {
    // The limit checked is Range, not the number of texts. After a list is shortened from 17 to
    // 10, Items still holds a text for item 12, yet asking for it must fail the test.
    EXPECT_TRUE(Item >= 0 && Item < Range) << "item " << Item << " of " << Range;
    // An EXPECT does not stop the function, so the index is tested again before the vector is
    // read.
    if (Item < 0 || Item >= static_cast<int32_t>(Items.size())) return {};
    return String(Items[static_cast<std::size_t>(Item)].substr(0, static_cast<std::size_t>(MaxLen)));
  }
  std::vector<std::string> Items;
};

class ListWindow : public TWindow {
 public:
  using TWindow::TWindow;
  // The list's colours are looked up through its window, so this palette decides the attributes 57
  // to 60 checked in the drawing test.
  TPalette GetPalette() override { return GrayDialogPalette; }
};

class Lists : public test::DeskTest {
 protected:
  // A list of Count items "item N" (or Texts) in NumCols columns of Rows
  // rows, focused in a selected window.
  TextList* Make(int32_t Count, int32_t Cols, int32_t Rows, std::vector<std::string> Texts = {}) {
    // The frame takes one cell on each side, which leaves a list of 60 columns and exactly Rows
    // rows. Win and Bar are replaced by each call, so a test that calls this twice can reach only
    // the newer window through them.
    Win = new ListWindow(TRect(0, 0, 62, Rows + 2), "List", wnNoNumber);
    Bar = Win->StandardScrollBar(sbVertical | sbHandleKeyboard);
    auto* l = new TextList(TRect(1, 1, 61, Rows + 1), Cols, nullptr, Bar);
    for (int32_t i = 0; i < Count; ++i)
      l->Items.push_back(Texts.empty() ? "item " + std::to_string(i) : Texts[static_cast<std::size_t>(i)]);
    l->SetRange(Count);
    Win->Insert(l);
    Desk->Insert(Win);
    return l;
  }
  void Press(TListViewer* L, uint32_t Code) {
    // Goes to the list directly and not through the console's queue, so no other view gets the key
    // first.
    TEvent e = KeyOf(Code);
    L->HandleEvent(e);
  }
  ListWindow* Win = nullptr;
  TScrollBar* Bar = nullptr;
};

TEST_F(Lists, KeysMoveTheFocusInOneAndInThreeColumns) {
  struct Case {
    int32_t Cols, From, Top;
    uint32_t Key;
    int32_t Focus, TopAfter;
  };
  // 17 items, 5 rows.
  const Case cases[] = {
      {1, 0, 0, os::kbDown, 1, 0},            {1, 0, 0, os::kbUp, 0, 0},
      {1, 0, 0, os::kbPgDn, 5, 1},            {1, 7, 3, os::kbPgUp, 2, 2},
      {1, 3, 0, os::kbRight, 3, 0},           {1, 3, 0, os::kbCtrlPgDn, 16, 12},
      {1, 9, 5, os::kbCtrlPgUp, 0, 0},        {1, 9, 5, os::kbHome, 0, 0},
      {1, 2, 0, os::kbEnd, 16, 12},           {1, 9, 5, os::kbCtrlHome, 5, 5},
      {1, 5, 5, os::kbCtrlEnd, 9, 5},
      {1, 2, 0, os::kbCtrlShiftDown, 3, 1},     // Ctrl+Shift+Down: the page moves with the focus
      {1, 13, 12, os::kbCtrlShiftDown, 14, 12},  // on the last page only the focus moves
      {1, 5, 5, os::kbCtrlShiftUp, 4, 4},
      {3, 1, 0, os::kbRight, 6, 0},           {3, 6, 0, os::kbLeft, 1, 0},
      {3, 1, 0, os::kbLeft, 0, 0},            {3, 4, 0, os::kbDown, 5, 0},
      {3, 0, 0, os::kbPgDn, 15, 5},           {3, 16, 5, os::kbPgUp, 1, 0},
      {3, 2, 0, os::kbCtrlEnd, 14, 0},        {3, 2, 0, os::kbCtrlShiftDown, 2, 0},  // one column only
  };
  for (const Case& c : cases) {
    TextList* l = Make(17, c.Cols, 5);
    l->TopItem = c.Top;
    l->FocusItemNum(c.From);
    // Focusing an item may scroll the list to show it, so the top is set again to make sure the
    // key starts from the case's own page.
    l->TopItem = c.Top;
    Press(l, c.Key);
    EXPECT_EQ(l->Focused, c.Focus) << c.Cols << " cols, " << c.From << " " << std::hex << c.Key;
    EXPECT_EQ(l->TopItem, c.TopAfter) << c.Cols << " cols, " << c.From << " " << std::hex << c.Key;
    // The bar stands for the focused item, not for the top one.
    EXPECT_EQ(Bar->Value, l->Focused);
    FreeObject(Win);
  }
}

TEST_F(Lists, LetterSearchWrapsAndAlwaysTakesTheKey) {
  TextList* l = Make(5, 1, 5, {"apple", "banana", "avocado", "cherry", "apricot"});
  l->FocusItemNum(2);
  const auto letter = [&](char C) {
    TEvent e = KeyOf(static_cast<uint8_t>(C));
    l->HandleEvent(e);
    return e.What == evNothing;
  };
  // The search starts after the focused item: from 2 it passes "cherry" and finds "apricot" at 4.
  // The next one, with a capital, runs past the end to "apple" at 0.
  EXPECT_TRUE(letter('a'));
  EXPECT_EQ(l->Focused, 4);
  EXPECT_TRUE(letter('A'));
  EXPECT_EQ(l->Focused, 0);  // wrapped
  EXPECT_TRUE(letter('z'));
  EXPECT_EQ(l->Focused, 0);
  // With Ctrl and Shift held a letter is not a search and stays uncleared. The state is global, so
  // it must be put back to 0 before the next letter is tried.
  ShiftState = kbCtrlShift;
  EXPECT_FALSE(letter('c'));
  ShiftState = 0;
  EXPECT_TRUE(letter('c'));
  EXPECT_EQ(l->Focused, 3);
}

TEST_F(Lists, CounterShowsFocusAndRange) {
  TextList* l = Make(17, 1, 10);
  ASSERT_TRUE(l->GetState(sfFocused));
  l->FocusItemNum(2);
  EXPECT_EQ(PStrValue(Win->Info), "3 / 17");
  // The counter with its blanks is 8 cells wide in a frame of 62, so it starts at (62 - 8) / 2 =
  // 27. It counts from one: item 2 shows as 3.
  EXPECT_EQ(Glyphs(27, 12, 8), " 3 / 17 ");  // on the frame's bottom row
  EXPECT_EQ(Win->CounterShown, 1);
  EXPECT_EQ(Win->OwnInfoSaved, 0);          // a counter is not the window's own text
  l->SetRange(0);
  l->FocusItemNum(0);
  l->UpdateWindowCounter(false);
  EXPECT_EQ(Win->Info, nullptr);
}

TEST_F(Lists, FocusStaysOnTheListWhenItShrinks) {
  auto* app = Put(new Catcher(evCommand));
  TextList* l = Make(17, 1, 10);
  l->FocusItemNum(16);
  l->SetRange(10);
  EXPECT_EQ(l->Focused, 9);
  Press(l, os::kbEnd);
  EXPECT_EQ(l->Focused, 9);
  // Ctrl+Insert sends the focused text (GetText checks every item read).
  Press(l, os::kbCtrlIns);
  EXPECT_EQ(app->Text, "item 9");
  l->SetRange(0);
  EXPECT_EQ(l->Focused, 0);
  // Forgets the earlier clipboard command, so that what follows proves that an empty list sends
  // none and looks up no text.
  app->Seen.clear();
  for (uint32_t key : {os::kbCtrlIns, os::kbSpace, static_cast<uint32_t>('i')}) Press(l, key);
  EXPECT_TRUE(app->Seen.empty());
  // With a horizontal bar, End brings the end of the focused text into view.
  TextList* wide = Make(3, 1, 5, {"short", std::string(100, 'x') + "   ", "y"});
  auto* hbar = new TScrollBar(TRect(1, 6, 61, 7));
  Win->Insert(hbar);
  hbar->SetParams(0, 0, 200, 1, 1);
  wide->HScrollBar = hbar;
  wide->FocusItemNum(1);
  Press(wide, os::kbEnd);
  // The trailing blanks do not count towards the end of the text: 100 characters less the list's
  // 60 columns, plus 2, is 42. The bar's maximum of 200 is large enough not to cut this off.
  EXPECT_EQ(hbar->Value, 100 - 60 + 2);
}

TEST_F(Lists, MouseFocusesAndDoubleClickSelects) {
  TextList* l = Make(17, 3, 5);
  auto* told = new Catcher(evBroadcast);
  // The listener sits in the list's own window, where the list's broadcasts arrive.
  Win->InsertBefore(told, nullptr);
  // Column width 60 div 3 + 1 = 21: screen column 1 + 21 is the second
  // column; row 2 of the list is screen row 4.
  Click(10, 1 + 21, 4);
  RunApp();
  // Second column, row 2, with 5 items to a column: 5 + 2 = 7. The first row of the third column
  // is 10 in the same way.
  EXPECT_EQ(l->Focused, 7);
  EXPECT_EQ(std::count(told->Seen.begin(), told->Seen.end(), cmListItemSelected), 0);
  Click(1000, 1 + 42, 2);
  Click(1020, 1 + 42, 2);
  RunApp();
  EXPECT_EQ(l->Focused, 10);
  // Other broadcasts arrive as well, so only this command is counted. The pair of clicks gives one
  // selection, and the single click before gave none.
  EXPECT_EQ(std::count(told->Seen.begin(), told->Seen.end(), cmListItemSelected), 1);
  TEvent wheel;
  wheel.What = evMouseWheel;
  l->HandleEvent(wheel);
  EXPECT_EQ(l->Focused, 11);
}

TEST_F(Lists, DrawsColumnsFocusAndDividers) {
  TextList* l = Make(8, 3, 3);
  l->FocusItemNum(4);
  // Row 1 of the list: items 1, 4 and 7 in columns 21 cells wide, the
  // third column's divider beyond the view. The gray dialog maps list
  // colours 26-29 to 57-60.
  EXPECT_EQ(Glyphs(1, 3, 22), " item 1             │ ");
  EXPECT_EQ(Glyphs(22, 3, 8), " item 4 ");
  EXPECT_EQ(Glyphs(43, 3, 18), " item 7" + std::string(11, ' '));
  EXPECT_EQ(Con.AttrAt(2, 3), 57);   // normal
  EXPECT_EQ(Con.AttrAt(23, 3), 58);  // focused
  EXPECT_EQ(Con.AttrAt(21, 3), 60);  // divider
  // Without the focus the focused item shows as selected.
  Win->SetState(sfActive, false);
  EXPECT_EQ(Con.AttrAt(2, 3), 57);
  // The same cell changes from the focused colour 58 to the selected colour 59 once the window is
  // inactive, while the normal items keep theirs.
  EXPECT_EQ(Con.AttrAt(23, 3), 59);
  // The flat style marks the focused item.
  Win->SetState(sfActive, true);
  UiSettings.InterfaceOptions |= 0x100000;
  l->DrawView();
  // The marks take the first and last of the column's 20 text cells, 22 and 41; the divider before
  // them is on column 21.
  EXPECT_EQ(Glyphs(21, 3, 21), "│>item 4            <");
}

}  // namespace
}  // namespace qor
