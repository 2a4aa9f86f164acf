// Views read from damaged streams, as the desktop file hands them over:
// each loads to nil with a stream error, or to a view whose geometry,
// ranges and links are sound, which then draws on the screen, takes keys
// and goes without a fault. First a table of damaged forms (each a small
// fixture of bytes), then many forms made by damaging a stored desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/collect.h"
#include "core/random.h"
#include "core/registry.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/colours/colordialog.h"
#include "ui/colours/colorviews.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/listbox.h"
#include "ui/controls/sitems.h"
#include "ui/controls/masklines.h"
#include "ui/controls/statictext.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/animated.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/scrolldialogs.h"
#include "ui/dialogs/setupdialogs.h"
#include "ui/dialogs/tabview.h"
#include "ui/lists/listviewer.h"
#include "ui/lists/scrollbars.h"
#include "ui/lists/scrollers.h"
#include "ui/menus/menuboxes.h"
#include "ui/controls/sitems.h"
#include "ui/status/statusline.h"
#include "ui/tests/tabkit.h"
#include "ui/tests/viewkit.h"
#include "ui/windows/desktop.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::ViewTest;

// A list viewer with texts; it is never asked for an item off the list.
class Names : public TListViewer {
 public:
  static constexpr int32_t TypeNumber = 60301;
  using TListViewer::TListViewer;
  String GetText(int32_t Item, int32_t MaxLen) override {
    EXPECT_TRUE(Item >= 0 && Item < Range) << "item " << Item << " of " << Range;
    return String(("name " + std::to_string(Item)).substr(0, static_cast<std::size_t>(std::max(MaxLen, 0))));
  }
};
TStreamRec RNames = StreamRec<Names>();
// The file panels register their scroll bar; the scene stores one.
TStreamRec RPanelScrollBar = StreamRec<TPanelScrollBar>();

// Stream bytes written field by field, little-endian.
struct Form {
  std::string B;

  Form& N(int64_t V, int Width = 4) {
    for (int i = 0; i < Width; ++i) B += static_cast<char>((static_cast<uint64_t>(V) >> (8 * i)) & 0xFF);
    return *this;
  }
  // 32-bit numbers one after the other.
  Form& Ns(std::initializer_list<int64_t> Vs) {
    for (int64_t v : Vs) N(v);
    return *this;
  }
  Form& Str(std::string_view S) {
    N(static_cast<int64_t>(S.size()), 1);
    B += S;
    return *this;
  }
  // What every view stores: the origin, the size, a cursor at 0, grow and
  // drag modes and contexts 0, the state, the options, the event mask, no
  // timer.
  Form& View(TPoint Origin, TPoint Size, uint32_t State = sfVisible, uint32_t Options = 0,
             uint32_t Mask = evDefaultMask) {
    Ns({Origin.X, Origin.Y, Size.X, Size.Y, 0, 0});
    N(0, 1).N(0, 1).N(0, 2).N(0, 2);
    return Ns({State, Options, Mask, 0});
  }
  // A bar's Value, Min and Max, steps of 1.
  Form& Bar(int64_t Value, int64_t Min, int64_t Max) { return Ns({Value, Min, Max, 1, 1}); }
};

// The invariants loading keeps, for V and everything it holds.
void ExpectSound(TView* V) {
  EXPECT_TRUE(V->Size.X >= 0 && V->Size.X <= kMaxViewWidth && V->Size.Y >= 0 && V->Size.Y <= kMaxViewHeight);
  EXPECT_TRUE(std::abs(V->Origin.X) <= kMaxViewCoord && std::abs(V->Origin.Y) <= kMaxViewCoord);
  if (auto* b = dynamic_cast<TScrollBar*>(V)) {
    EXPECT_TRUE(b->Min <= b->Value && b->Value <= b->Max);
  }
  if (auto* l = dynamic_cast<TListViewer*>(V)) {
    const int32_t last = std::max(l->Range - 1, 0);
    EXPECT_TRUE(l->NumCols >= 1 && l->NumCols <= kMaxViewWidth && l->Range >= 0);
    EXPECT_TRUE(l->Focused == kNoFocus || (l->Focused >= 0 && l->Focused <= last));
    EXPECT_TRUE(l->TopItem >= 0 && l->TopItem <= last);
  }
  if (auto* m = dynamic_cast<TMaskInputLine*>(V)) {
    // Its positions count in the mask.
    const auto len = static_cast<int32_t>(m->Data.size()), mask = m->MaskLength();
    EXPECT_TRUE(m->MaxLen >= 0 && m->MaxLen <= 255 && len <= m->MaxLen);
    EXPECT_TRUE(m->FirstSlot >= 1 && m->FirstSlot <= mask + 1 && m->CurPos == m->FirstSlot && m->FirstPos == 1);
    EXPECT_TRUE(m->SelStart == 1 && m->SelEnd >= 1 && m->SelEnd <= std::max(mask, 1));
    EXPECT_TRUE(m->DataPos >= 0 && m->DataPos <= len + 1);
  } else if (auto* l = dynamic_cast<TInputLine*>(V)) {
    const auto len = static_cast<int32_t>(l->Data.size());
    EXPECT_TRUE(l->MaxLen >= 0 && l->MaxLen <= 255 && len <= l->MaxLen);
    EXPECT_TRUE(l->CurPos >= 0 && l->CurPos <= len && l->FirstPos >= 0 && l->FirstPos <= len);
    EXPECT_TRUE(l->SelStart >= 0 && l->SelStart <= l->SelEnd && l->SelEnd <= len);
  }
  if (auto* p = dynamic_cast<TParamText*>(V)) {
    EXPECT_TRUE(p->ParamCount >= 0 && p->ParamCount <= TParamText::kMaxParams);
  }
  if (auto* w = dynamic_cast<TWindow*>(V)) {
    const TPoint zoom = w->ZoomRect.B - w->ZoomRect.A;
    EXPECT_TRUE(zoom.X >= 0 && zoom.X <= kMaxViewWidth && zoom.Y >= 0 && zoom.Y <= kMaxViewHeight);
  }
  if (auto* g = dynamic_cast<TGroup*>(V)) g->ForEach([](TView* P) { ExpectSound(P); });
}

class DamagedStreams : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    RegisterCoreTypes();
    RegisterType(RNames);
    RegisterType(RPanelScrollBar);
  }

  // Shows V in front, draws it (its cells are made even when it is hidden
  // or not exposed), gives it keys and the wheel, and frees it.
  void Exercise(TView* V) {
    App->Insert(V);
    V->Draw();
    V->Select();
    const uint32_t keys[] = {os::kbDown, os::kbPgDn, os::kbEnd,           os::kbRight,    os::kbTab,
                             os::kbHome, os::kbPgUp, os::kbCtrlShiftDown, os::kbCtrlPgDn, os::kbCtrlEnd};
    for (uint32_t key : keys) {
      TEvent e;
      e.What = evKeyDown;
      e.Key.KeyCode = key;
      App->HandleEvent(e);
    }
    for (uint8_t buttons : {uint8_t{0}, uint8_t{mbWheelBack}}) {
      TEvent e;
      e.What = evMouseWheel;
      e.Mouse.Buttons = buttons;
      V->MakeGlobal(TPoint{0, 0}, e.Mouse.Where);
      App->HandleEvent(e);
    }
    App->ClearQueue();
    FreeObject(V);
    EXPECT_EQ(App->First(), nullptr);
  }
};

TEST_F(DamagedStreams, EachLoadsBoundedOrIsRefused) {
  const int32_t view = TView::TypeNumber, frame = TFrame::TypeNumber, bar = TScrollBar::TypeNumber;
  const int32_t scroller = TScroller::TypeNumber, bareList = TListViewer::TypeNumber,
                group = TGroup::TypeNumber;
  const int32_t window = TWindow::TypeNumber, background = TBackground::TypeNumber;
  const int32_t light = TLightScrollBar::TypeNumber, strings = TStringList::TypeNumber,
                names = Names::TypeNumber;
  const int32_t menuBar = TMenuBar::TypeNumber, popup = TMenuPopup::TypeNumber, statusLine = TStatusLine::TypeNumber;
  struct Case {
    const char* What;
    std::string Bytes;
    int32_t Status;  // stOk: it loads
    int32_t Info;
    std::function<void(TView*)> Check;
  };
  // clang-format off
  const Case cases[] = {
      {"light bar whose Max lies below Min",
       Form().N(light).View({0, 0}, {1, 10}).Bar(1000, 0, -2).B, stOk, 0,
       [](TView* V) {
         auto* b = static_cast<TScrollBar*>(V);
         EXPECT_EQ(b->Max, 0);
         EXPECT_EQ(b->Value, 0);
       }},
      {"hidden light bar with a Max far below Min",
       Form().N(light).View({0, 0}, {1, 10}, 0).Bar(1000, 0, -0x43000000).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(static_cast<TScrollBar*>(V)->Max, 0); }},
      {"group with a hidden current scroller and its bar stored after it",
       Form().N(group).View({0, 0}, {20, 10}, sfVisible, ofSelectable | ofBuffered).N(2)
             .N(scroller).View({0, 0}, {19, 10}, 0, ofSelectable).Ns({0, 2, 0, 0, 0, 0})
             .N(bar).View({19, 0}, {1, 10}).Bar(0, 0, 0)
             .N(1).B,
       stOk, 0,
       [](TView* V) {
         auto* g = static_cast<TGroup*>(V);
         auto* s = dynamic_cast<TScroller*>(g->Current);
         ASSERT_NE(s, nullptr);
         EXPECT_EQ(s->VScrollBar, g->At(2));
       }},
      {"view 0x6D000000 columns wide",
       Form().N(view).View({0, 0}, {0x6D000000, 1}).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(V->Size, (TPoint{kMaxViewWidth, 1})); }},
      {"buffered group 0x6F0000 rows high",
       Form().N(group).View({0, 0}, {10, 0x6F0000}, sfVisible, ofBuffered).Ns({0, 0}).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(V->Size, (TPoint{10, kMaxViewHeight})); }},
      {"view 691087627 rows high",
       Form().N(view).View({0, 0}, {5, 691087627}).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(V->Size, (TPoint{5, kMaxViewHeight})); }},
      {"window and frame of the largest size, far off, with a huge zoom rectangle",
       Form().N(window).View({0x7FFFFFF0, -0x7FFFFFF0}, {INT32_MAX, INT32_MAX}, sfVisible, ofSelectable).N(1)
             .N(frame).View({-5, -5}, {INT32_MAX, INT32_MAX})
             .N(1).N(0x1F, 1).Ns({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}).N(3, 2).Ns({7, 1})
             .Str("T").Str("").B,
       stOk, 0,
       [](TView* V) {
         auto* w = static_cast<TWindow*>(V);
         EXPECT_EQ(w->Origin, (TPoint{kMaxViewCoord, -kMaxViewCoord}));
         ASSERT_NE(w->Frame, nullptr);
         EXPECT_EQ(w->Frame->Size, (TPoint{kMaxViewWidth, kMaxViewHeight}));
       }},
      {"list viewer of the largest size with more columns than any width",
       Form().N(names).View({0, 0}, {0x40000000, 0x40000000}).Ns({0, 0, 0x10000, 0, 0, 3}).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(static_cast<TListViewer*>(V)->NumCols, kMaxViewWidth); }},
      {"background on row 0x7FFFFFFF",
       Form().N(background).View({0, 0x7FFFFFFF}, {80, 1}).N(0xB0, 1).B, stOk, 0,
       [](TView* V) { EXPECT_EQ(V->Origin.Y, kMaxViewCoord); }},
      {"list viewer whose top item and focus lie near the end of the 32-bit range",
       Form().N(names).View({0, 0}, {20, 5}).Ns({0, 0, 1, 0x7FFFFFF0, 0x7FFFFFFE, 0x7FFFFFFF}).B, stOk, 0,
       [](TView* V) {
         auto* l = static_cast<TListViewer*>(V);
         EXPECT_EQ(l->Focused, 0x7FFFFFFE);
         EXPECT_EQ(l->TopItem, 0x7FFFFFFE - 4);  // the focus on the last row of the page
       }},
      {"list viewer with a negative top item and range",
       Form().N(names).View({0, 0}, {20, 5}).Ns({0, 0, 1, -7, 9, -3}).B, stOk, 0,
       [](TView* V) {
         auto* l = static_cast<TListViewer*>(V);
         EXPECT_EQ(l->Range, 0);
         EXPECT_EQ(l->Focused, 0);
         EXPECT_EQ(l->TopItem, 0);
       }},
      {"window stored as selected and focused, its list viewer as exposed",
       Form().N(window).View({0, 0}, {30, 10}, sfVisible | sfSelected | sfFocused, ofSelectable, ~0u).N(2)
             .N(frame).View({0, 0}, {30, 10})
             .N(names).View({1, 1}, {28, 8}, sfVisible | sfExposed, ofSelectable, evDefaultMask | evBroadcast)
                      .Ns({0, 0, 1, 0, 0, 3})
             .N(2).N(wfMove, 1).Ns({0, 0, 0, 0}).N(0, 2).Ns({0, 1}).Str("W").Str("").B,
       stOk, 0,
       [](TView* V) {
         auto* w = static_cast<TWindow*>(V);
         EXPECT_EQ(w->State & (sfSelected | sfFocused), 0u);
         ASSERT_NE(w->Current, nullptr);
         EXPECT_FALSE(w->Current->GetState(sfFocused));
         EXPECT_EQ(w->Info, nullptr);  // no counter written while loading
       }},
      {"string list with no fields where a view is expected",
       Form().N(strings).B, stGetError, strings, nullptr},
      {"string list with no fields inside a group",
       Form().N(group).View({0, 0}, {20, 10}).N(1).N(strings).B, stGetError, strings, nullptr},
      {"list viewer under its own abstract type",
       Form().N(bareList).View({0, 0}, {20, 5}).Ns({0, 0, 1, 0, 0, 3}).B, stGetError, bareList, nullptr},
      {"group whose bar breaks off after the list viewer asked for it",
       Form().N(group).View({0, 0}, {20, 10}).N(2)
             .N(names).View({0, 0}, {19, 10}).Ns({0, 2, 1, 0, 0, 3})
             .N(bar).View({19, 0}, {1, 10}).N(0).B,
       stReadError, 0, nullptr},
      {"menu bar whose list ends in a byte that is no marker",
       Form().N(menuBar).View({0, 0}, {80, 1}).N(0xFF, 1).Str("~A~").Ns({9}).N(0x10, 1).N(0).N(0, 2).N(0, 2)
             .Str("").N(0x07, 1).B,
       stReadError, 0, nullptr},
      {"menu bar whose submenus nest a hundred thousand deep",
       [menuBar] {
         Form f;
         f.N(menuBar).View({0, 0}, {80, 1});
         for (int i = 0; i < 100000; ++i) f.N(0xFF, 1).Str("S").N(0).N(0x20, 1).N(0).N(0, 2).N(0, 2);
         return f.B;
       }(),
       stReadError, 0, nullptr},
      {"status line with more definitions than the stream holds",
       Form().N(statusLine).View({0, 24}, {80, 1}).N(0x10000000).B, stReadError, 0, nullptr},
      {"pop-up menu cut inside its item's key text",
       Form().N(popup).View({0, 0}, {20, 5}).N(0xFF, 1).Str("~A~").Ns({9}).N(0x10, 1).N(0).N(0, 2).N(0, 2).N(7, 1).B,
       stReadError, 0, nullptr},
      {"groups nested a hundred thousand deep",
       [] {
         Form f;
         for (int i = 0; i < 100000; ++i) f.N(TGroup::TypeNumber).View({0, 0}, {20, 10}).N(1);
         f.N(TView::TypeNumber).View({0, 0}, {1, 1});
         for (int i = 0; i < 100000; ++i) f.N(1);
         return f.B;
       }(),
       stReadError, 0, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Local<TMemoryStream> s;
    s.Write(c.Bytes.data(), c.Bytes.size());
    s.Seek(0);
    TView* v = s.GetAs<TView>();
    EXPECT_EQ(s.Status, c.Status);
    EXPECT_EQ(s.ErrorInfo, c.Info);
    if (c.Status != stOk) {
      EXPECT_EQ(v, nullptr);
      FreeObject(v);
      continue;
    }
    ASSERT_NE(v, nullptr);
    ExpectSound(v);
    c.Check(v);
    Exercise(v);
  }
  EXPECT_EQ(Framework.WindowNumbers, 0);
}

// A dialog of masked lines: a date line and its label, a ranged number,
// a spin line and its button, a hexadecimal and a real line, a case table
// editor and a value bar.
TDialog* MaskedScene() {
  auto* d = new TDialog(TRect(4, 3, 64, 18), "Masks");
  auto* date = new TMaskInputLine(TRect(10, 2, 22, 3), 10, "99.99.9999");
  date->PadChar = '_';
  d->Insert(date);
  auto* label = new TLabel(TRect(2, 2, 9, 3), "~D~ate", date);
  d->Insert(label);
  date->Link = label;
  d->Insert(new TLongInputLine(TRect(10, 4, 16, 5), 4, "#999", -5, 500));
  auto* spinLine = new TSpinInputLine(TRect(10, 6, 14, 7), 3, "999", 0, 0);
  d->Insert(spinLine);
  auto* spin = new TSpinButton(TRect(14, 6, 15, 8), spinLine);
  spin->SetParams(3, 0, 20, 1, 5);
  d->Insert(spin);
  spinLine->Spin = spin;
  d->Insert(new THexInputLine(TRect(10, 8, 16, 9), 4, "&&&&", 0, 0));
  d->Insert(new TRealInputLine(TRect(10, 10, 20, 11), 8, "########", 2, -1, 99.5));
  d->Insert(new TCaseTableEditor(TRect(24, 2, 56, 4)));
  d->Insert(new TValueScrollBar(TRect(24, 6, 40, 7)));
  return d;
}

// System Setup with its record's controls: the run, the drive list and its
// bar, the flag boxes.
TSystemSetupDialog* SystemSetupScene() {
  auto* d = new TSystemSetupDialog(TRect(0, 0, 70, 20), "System");
  d->Insert(new TWordInputLine(TRect(2, 2, 9, 3), 5, "99999", 0, 0));
  d->Insert(new TWordInputLine(TRect(2, 3, 9, 4), 5, "99999", 0, 0));
  for (int32_t len : {5, 5, 10, 10, 255}) d->Insert(new TInputLine(TRect(2, 4, 14, 5), len));
  auto* bar = new TScrollBar(TRect(20, 10, 21, 15));
  d->Insert(bar);
  d->Insert(new TListBox(TRect(2, 10, 20, 15), 1, bar));
  d->Insert(new TDriveFlagsBoxes(TRect(30, 10, 45, 13), NewSItem("a", NewSItem("b", nullptr))));
  return d;
}

// Screen Savers with its two lists, the minutes and the mouse option.
TSaverSetupDialog* SaverSetupScene() {
  auto* d = new TSaverSetupDialog(TRect(2, 2, 72, 22), "Savers");
  auto* bar = new TScrollBar(TRect(22, 2, 23, 10));
  d->Insert(bar);
  d->Insert(new TSaverListBox(TRect(2, 2, 22, 10), 1, bar));
  auto* other = new TScrollBar(TRect(48, 2, 49, 10));
  d->Insert(other);
  d->Insert(new TSaverNamesBox(TRect(28, 2, 48, 10), 1, other));
  d->Insert(new TInputLine(TRect(2, 12, 6, 13), 3));
  d->Insert(new TCheckBoxes(TRect(10, 12, 20, 13), NewSItem("a", nullptr)));
  return d;
}

// A scrolling dialog of three lines, with both bars, fitted when it loads.
TScrollDialog* ScrollScene() {
  auto* scroll = new TScrollDialog(TRect(0, 0, 30, 10), "Scroll", ofVScrollBar | ofHScrollBar | ofFitToDesktop, true);
  for (int i = 0; i < 3; ++i) scroll->InsertControl(new TInputLine(TRect(2, 6 * i, 20, 6 * i + 1), 10));
  scroll->SetVirtualSize(40, 20);
  return scroll;
}

// A dialog with a tab view of three pages: a label on the hidden second
// page links to the third page's line, a reference names it too.
TDialog* TabScene() {
  auto* tabs = new TDialog(TRect(5, 3, 45, 15), "Tabs");
  auto* first = new TInputLine(TRect(2, 4, 20, 5), 8);
  auto* hiddenLabel = new TLabel(TRect(2, 3, 20, 4), "~L~ater", nullptr);
  auto* later = new TInputLine(TRect(2, 4, 20, 5), 8);
  TTabView* tab = test::AssembleTabView(
      TRect(1, 1, 39, 11), {{"~O~ne", 'O', {first, new TLabel(TRect(2, 3, 20, 4), "~F~irst", first)}, 0},
                            {"~T~wo", 'T', {hiddenLabel, nullptr, new TStaticText(TRect(2, 6, 20, 7), "two")}, 0},
                            {"~L~ast", 'L', {later}, 0}});
  hiddenLabel->Link = later;
  tab->ViewRefs[0] = later;
  tab->ViewRefs[4] = first;
  tabs->Insert(tab);
  return tabs;
}

// A colour dialog with its views; one item names an index no palette has.
TColorDialog* ColourScene() {
  auto* colors = new TColorDialog(TRect(10, 2, 76, 22), "Colours");
  auto* groupBar = new TScrollBar(TRect(18, 3, 19, 15));
  colors->Insert(groupBar);
  colors->Groups = new TColorGroupList(
      TRect(3, 3, 18, 15), groupBar,
      NewColorGroup("A", NewColorItem("x", 1, NewColorItem("y", 300, nullptr)),
                    NewColorGroup("B", NewColorItem("z", 257, nullptr), nullptr)));
  colors->Insert(colors->Groups);
  auto* itemBar = new TScrollBar(TRect(40, 3, 41, 15));
  colors->Insert(itemBar);
  colors->Items = new TColorItemList(TRect(21, 3, 40, 15), itemBar, nullptr);
  colors->Insert(colors->Items);
  colors->ForSel = new TColorSelector(TRect(44, 3, 56, 7), csForeground);
  colors->Insert(colors->ForSel);
  colors->BakSel = new TColorSelector(TRect(44, 9, 56, 13), csBackground);
  colors->Insert(colors->BakSel);
  colors->MonoSel = new TMonoSelector(TRect(44, 3, 62, 7), NewSItem("~N~ormal", NewSItem("~I~nverse", nullptr)));
  colors->Insert(colors->MonoSel);
  colors->Display = new TColorDisplay(TRect(43, 14, 63, 17), "Entry ", "Value ", "Text");
  colors->Insert(colors->Display);
  colors->DefaultsBox = new TCheckBoxes(TRect(3, 16, 20, 17), NewSItem("~D~efaults", nullptr));
  colors->Insert(colors->DefaultsBox);
  colors->BlinkBox = new TCheckBoxes(TRect(21, 16, 40, 17), NewSItem("~B~link", nullptr));
  colors->Insert(colors->BlinkBox);
  return colors;
}

// The scene the fuzz damages: a desktop with its background, a window with
// a list viewer and its two bars, a window with a scroller between a light
// bar and a panel bar, a dialog of controls (a ranged line, its label, a
// parameter text, a list box with its bar, a button), a paged dialog of
// three pages, a group that holds a view, a static text and a group, a
// menu bar with submenus, a pop-up menu and a status line; the masked lines
// and the setup dialogs; a scrolling dialog, a dialog with a tab view of
// three pages whose hidden views link across pages, and a colour dialog
// with its views.
std::string StoredScene() {
  auto* desk = new TDesktop(TRect(0, 1, 80, 24));
  auto* lists = new TWindow(TRect(2, 1, 40, 13), "Lists", 0);
  TScrollBar* v = lists->StandardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = lists->StandardScrollBar(sbHorizontal);
  auto* names = new Names(TRect(1, 1, 37, 11), 2, h, v);
  names->SetRange(40);
  lists->Insert(names);
  desk->Insert(lists);
  auto* scrolling = new TWindow(TRect(30, 4, 78, 20), "Scroll", 0);
  auto* light = new TLightScrollBar(TRect(47, 1, 48, 15));
  auto* panel = new TPanelScrollBar(TRect(2, 15, 46, 16));
  scrolling->Insert(light);
  scrolling->Insert(panel);
  auto* scroller = new TScroller(TRect(1, 1, 47, 15), panel, light);
  scroller->SetLimit(200, 100);
  scrolling->Insert(scroller);
  desk->Insert(scrolling);
  auto* form = new TDialog(TRect(10, 5, 60, 20), "Form");
  auto* value = new TInputLine(TRect(10, 2, 30, 3), 20);
  value->SetValidator(new TRangeValidator(0, 100));
  form->Insert(value);
  form->Insert(new TLabel(TRect(2, 2, 9, 3), "~V~alue", value));
  form->Insert(new TParamText(TRect(2, 4, 30, 5), "%d of %s", 2));
  auto* bar = new TScrollBar(TRect(30, 6, 31, 10));
  form->Insert(bar);
  auto* box = new TListBox(TRect(2, 6, 30, 10), 1, bar);
  auto* items = new TUnsortedStringCollection(4, 4);
  for (const char* t : {"one", "two", "three"}) items->Insert(NewStr(t));
  box->NewList(items);
  form->Insert(box);
  form->Insert(new TButton(TRect(35, 2, 45, 4), "O~K~", cmOK, bfDefault));
  form->Links[0] = value;
  desk->Insert(form);
  auto* paged = new TPagedDialog(TRect(20, 2, 60, 14), "Pages");
  for (int i = 0; i < 3; ++i) {
    auto* line = new TInputLine(TRect(2, 2 + i, 20, 3 + i), 8);
    line->SetValidator(new TFilterValidator(TCharSet{'a', 'b'}));
    paged->NewPage()->Insert(line);
  }
  paged->Insert(new TButton(TRect(25, 8, 35, 10), "~N~ext", 601, 0));
  paged->FirstPageCommand = 600;
  desk->Insert(paged);
  desk->Insert(MaskedScene());
  desk->Insert(SystemSetupScene());
  desk->Insert(SaverSetupScene());
  desk->Insert(ScrollScene());
  desk->Insert(TabScene());
  desk->Insert(ColourScene());
  auto* outer = new TGroup(TRect(5, 15, 30, 21));
  outer->Insert(new TView(TRect(0, 0, 10, 2)));
  outer->Insert(new TStaticText(TRect(0, 2, 10, 4), "\x03" "static\rtext that wraps"));
  auto* inner = new TGroup(TRect(10, 2, 25, 6));
  inner->Insert(new TBackground(TRect(0, 0, 15, 4), kBackgroundPattern));
  outer->Insert(inner);
  desk->Insert(outer);
  TMenu* tree = NewMenu(NewSubMenu(
      "~F~ile", 0,
      NewMenu(NewItem("~O~pen", "F3", os::kbF3, 101, 0,
                      NewMenuLine(NewSubMenu("~R~ecent", 0, NewMenu(NewItem("~1~", "", 0, 111, 0, nullptr)), nullptr)))),
      NewItem("~Q~uit", "Alt+X", 0x82D00, 1, 0, nullptr)));
  tree->Items->SubMenu->Items->Next->Next->Flags |= mfSplit | mfChoice;
  desk->Insert(new TMenuBar(TRect(0, 0, 80, 1), tree));
  auto* popup = new TMenuPopup(TRect(50, 2, 80, 20), NewMenu(NewItem("~C~opy", "", 0, 201, 0, nullptr)));
  popup->OwnsMenu = true;
  desk->Insert(popup);
  desk->Insert(new TStatusLine(
      TRect(0, 22, 80, 23),
      NewStatusDef(0, 0xFFFF, NewStatusKey("~F1~ Help", os::kbF1, 9, NewStatusKey(":~F2~", os::kbF2, kStatusKeyItem, nullptr)),
                   NewStatusDef(5, 6, nullptr, nullptr))));
  Local<TMemoryStream> s;
  s.Put(desk);
  FreeObject(desk);
  std::string bytes(static_cast<std::size_t>(s.GetSize()), '\0');
  s.Seek(0);
  s.Read(bytes.data(), bytes.size());
  return bytes;
}

// Bytes damaged in one to four places: a 32-bit field at any offset set to
// a number near a limit or to a type number, a bit flipped, a byte
// changed, a piece copied over another place or in between, or the end
// cut off.
std::string Damaged(std::string Bytes, RandomSource& R, const std::vector<uint32_t>& Numbers) {
  auto below = [&R](std::size_t N) { return N ? static_cast<std::size_t>(R.Next() % N) : 0; };
  for (std::size_t n = 1 + below(4); n > 0 && !Bytes.empty(); --n) {
    const std::size_t at = below(Bytes.size());
    switch (below(6)) {
      case 0: {
        const uint32_t v = Numbers[below(Numbers.size())];
        for (std::size_t i = 0; i < 4 && at + i < Bytes.size(); ++i)
          Bytes[at + i] = static_cast<char>(v >> (8 * i));
        break;
      }
      case 1:
        Bytes[at] = static_cast<char>(Bytes[at] ^ (1 << below(8)));
        break;
      case 2:
        Bytes[at] = static_cast<char>(R.Next());
        break;
      case 3: {
        const std::size_t from = below(Bytes.size()),
                          len = std::min(below(64), Bytes.size() - std::max(at, from));
        Bytes.replace(at, len, Bytes.substr(from, len));
        break;
      }
      case 4:
        Bytes.insert(at, Bytes.substr(below(Bytes.size()), below(16)));
        break;
      default:
        Bytes.resize(at);
        break;
    }
  }
  return Bytes;
}

TEST_F(DamagedStreams, RandomDamageToAStoredDesktop) {
  constexpr int kInputs = 5000;
  const std::string scene = StoredScene();
  std::vector<uint32_t> numbers = {0,          1,          2,          0xFFFFFFFF, 0xFFFFFFFE,
                                   0x7FFFFFFF, 0x80000000, 0x80000001, 511,        512,
                                   0xFFFF,     0x10000,    0x6D000000, 0x6F0000,   0xBD000000};
  for (int32_t t : {TView::TypeNumber, TFrame::TypeNumber, TScrollBar::TypeNumber, TScroller::TypeNumber,
                    TListViewer::TypeNumber, TGroup::TypeNumber, TWindow::TypeNumber, TBackground::TypeNumber,
                    TDesktop::TypeNumber, TPanelScrollBar::TypeNumber, TLightScrollBar::TypeNumber,
                    TStaticText::TypeNumber, TStringList::TypeNumber, Names::TypeNumber, TMenuBar::TypeNumber,
                    TMenuBox::TypeNumber, TMenuPopup::TypeNumber, TCheckMenuBar::TypeNumber,
                    TStatusLine::TypeNumber, TDialog::TypeNumber, TInputLine::TypeNumber, TButton::TypeNumber,
                    TListBox::TypeNumber, TLabel::TypeNumber, TParamText::TypeNumber, TFilterValidator::TypeNumber,
                    TRangeValidator::TypeNumber, TAnimatedDialog::TypeNumber, TPagedDialog::TypeNumber,
                    TCollection::TypeNumber, TUnsortedStringCollection::TypeNumber, TMaskInputLine::TypeNumber,
                    TLongInputLine::TypeNumber, TWordInputLine::TypeNumber, TByteInputLine::TypeNumber,
                    TRealInputLine::TypeNumber, THexInputLine::TypeNumber, TSpinButton::TypeNumber,
                    TSpinInputLine::TypeNumber, TSystemSetupDialog::TypeNumber, TDriveFlagsBoxes::TypeNumber,
                    TValueScrollBar::TypeNumber, TSaverSetupDialog::TypeNumber, TSaverListBox::TypeNumber,
                    TSaverNamesBox::TypeNumber, TCaseTableEditor::TypeNumber, TScrollGroup::TypeNumber,
                    TScrollDialog::TypeNumber, TTabView::TypeNumber, TColorSelector::TypeNumber,
                    TMonoSelector::TypeNumber, TColorDisplay::TypeNumber, TColorGroupList::TypeNumber,
                    TColorItemList::TypeNumber, TColorDialog::TypeNumber, TCheckBoxes::TypeNumber})
    numbers.push_back(static_cast<uint32_t>(t));
  LinearRandom r;
  r.Seed(29);
  int loaded = 0;
  for (int i = 0; i < kInputs; ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    const std::string bytes = Damaged(scene, r, numbers);
    Local<TMemoryStream> s;
    s.Write(bytes.data(), bytes.size());
    s.Seek(0);
    TView* v = s.GetAs<TView>();
    EXPECT_TRUE(v == nullptr || s.Status == stOk);
    if (!v) continue;
    ++loaded;
    ExpectSound(v);
    Exercise(v);
    if (HasFailure()) break;
  }
  // Most damage leaves something to load.
  EXPECT_GT(loaded, kInputs / 4);
  EXPECT_EQ(Framework.WindowNumbers, 0);
}

}  // namespace
}  // namespace qor
