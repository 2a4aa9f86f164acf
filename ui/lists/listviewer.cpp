/*
 * Shows a list as a page of one or more columns, filled downwards and then to the right, and moves
 * a focused item through it; derived classes supply the texts through GetText. Keyboard moves,
 * mouse selection and the wheel go through FocusItemNum, which clamps the item, and on to
 * FocusItem, which updates Focused, the vertical bar and TopItem. Changes of the vertical bar come
 * back as broadcasts and take the same path. Range, Focused and TopItem have to agree, so a new
 * item count is set with SetRange.
 */
#include "ui/lists/listviewer.h"

#include <algorithm>

#include "core/numfmt.h"
#include "core/runerror.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "ui/lists/scrollbars.h"
#include "ui/lists/scrollers.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

constexpr char kListViewerPalette[] = "\x1A\x1A\x1B\x1C\x1D";

constexpr uint32_t kCopyCommand1 = 19023, kCopyCommand2 = 21;

}  // namespace

TListViewer::TListViewer(const TRect& Bounds, int32_t ANumCols, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar)
    : TView(Bounds), HScrollBar(AHScrollBar), VScrollBar(AVScrollBar), NumCols(std::max(ANumCols, 1)) {
  Options |= ofSelectable | ofFirstClick;
  EventMask |= evBroadcast;
  if (VScrollBar) {
    // One column pages by its height less one, so a row of the old page stays in sight. Several
    // columns page by the whole grid and step by one column's height.
    if (NumCols == 1) VScrollBar->SetStep(Size.Y - 1, 1);
    else VScrollBar->SetStep(Size.Y * NumCols, Size.Y);
  }
  if (HScrollBar) HScrollBar->SetStep(Size.X / NumCols, 1);
}

TListViewer::TListViewer(LoadTag) : TView(kLoadTag) {}

void TListViewer::Load(TStream& S) {
  TView::Load(S);
  GetPeerViewPtr(S, HScrollBar);
  GetPeerViewPtr(S, VScrollBar);
  // At least one column, and no more than a view can be wide.
  NumCols = std::clamp(S.ReadNum<int32_t>(), 1, kMaxViewWidth);
  TopItem = S.ReadNum<int32_t>();
  Focused = S.ReadNum<int32_t>();
  Range = S.ReadNum<int32_t>();
  // The rules the setters keep: no negative count, the focus on an item
  // of the list (or none yet), the top item on the list with the focus on
  // its page.
  Range = std::max(Range, 0);
  Focused = ItemInList(Focused);
  // Has to come before TopItemFor, which keeps the present TopItem if the focus already lies on
  // its page.
  TopItem = std::clamp(TopItem, 0, std::max(Range - 1, 0));
  TopItem = TopItemFor(Focused);
}

// Load reads the same fields in this order, so the two must change together or stored lists are
// misread.
void TListViewer::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, HScrollBar);
  PutPeerViewPtr(S, VScrollBar);
  S.WriteNum(NumCols);
  S.WriteNum(TopItem);
  S.WriteNum(Focused);
  S.WriteNum(Range);
}

TPalette TListViewer::GetPalette() { return std::string_view(kListViewerPalette, 5); }

void TListViewer::ChangeBounds(const TRect& Bounds) {
  TView::ChangeBounds(Bounds);
  if (HScrollBar) HScrollBar->SetStep(Size.X / NumCols, HScrollBar->ArStep);
  if (VScrollBar) VScrollBar->SetStep(Size.Y, VScrollBar->ArStep);
}

// ---------------------------------------------------------------- items

String TListViewer::GetText(int32_t, int32_t) { Abstract(); }

bool TListViewer::IsSelected(int32_t Item) { return Item == Focused; }

void TListViewer::SelectItem(int32_t) { Message(Owner, evBroadcast, cmListItemSelected, this); }

char TListViewer::GetFirstLetter(int32_t Item) {
  const String text = GetText(Item, 255);
  return text.empty() ? '\0' : UpCaseChar(text[0]);
}

void TListViewer::DrawItemText(TDrawCell* Buf, std::string_view Text, uint8_t Color) { MoveStr(Buf, Text, Color); }

void TListViewer::SetRange(int32_t ARange) {
  Range = ARange;
  // The focus stays on the last item: End and Ctrl+Insert read it.
  if (Focused >= ARange) Focused = std::max(ARange - 1, 0);
  if (VScrollBar) VScrollBar->SetParams(Focused, 0, ARange - 1, VScrollBar->PgStep, VScrollBar->ArStep);
}

int32_t TListViewer::ItemInList(int32_t Item) const {
  // kNoFocus passes through unclamped, so "nothing focused yet" survives; in an empty list any
  // other item becomes 0.
  return Item == kNoFocus ? Item : std::clamp(Item, 0, std::max(Range - 1, 0));
}

int32_t TListViewer::TopItemFor(int32_t Item) const {
  // At least one row, since the remainders below divide by it. With 10 rows, 3 columns and TopItem
  // 0, item 34 lies past the page and gives 34 - 4 - 20 = 10, which makes its column the last one
  // shown. With a single column item 12 gives 12 - 10 + 1 = 3, the bottom row.
  const int64_t rows = std::max(Size.Y, 1), item = Item;
  if (Item == kNoFocus) return 0;
  if (Item < TopItem) return Saturate32(NumCols == 1 ? item : item - item % rows);
  if (item >= TopItem + rows * NumCols)
    return Saturate32(NumCols == 1 ? item - rows + 1 : item - item % rows - (NumCols - 1) * rows);
  return TopItem;
}

// Neither clamps nor draws; callers must pass an item within the list and redraw themselves.
void TListViewer::FocusItem(int32_t Item) {
  Focused = Item;
  if (VScrollBar) VScrollBar->SetValue(Item);
  TopItem = TopItemFor(Item);
}

void TListViewer::FocusItemNum(int32_t Item) {
  Item = ItemInList(Item);
  if (Range != 0) {
    const uint32_t mask = EventMask;
    // Setting the bar's value can send cmScrollBarChanged, which HandleEvent answers with
    // FocusItemNum again. Broadcasts are masked out until the move is done, and the old mask is
    // then put back.
    EventMask &= ~evBroadcast;
    const int32_t old = Focused;
    FocusItem(Item);
    if (Focused != old) UpdateWindowCounter(false);
    EventMask = mask;
  }
  DrawView();
}

void TListViewer::UpdateWindowCounter(bool Clear) {
  auto* w = dynamic_cast<TWindow*>(Owner);
  if (!w) return;
  w->CounterShown = 1;
  // Shown counting from one: Focused 4 of 20 items reads "5 / 20". An empty list with Focused 0
  // gives 0, which clears the text.
  const int32_t n = Range == 0 ? Focused : Focused + 1;
  if (!Clear && (w->State & sfSelected) && n > 0) {
    String text = IntToStr(n);
    text += " / ";
    text += IntToStr(Range);
    w->SetInfo(text);
  } else {
    w->SetInfo("");
  }
}

void TListViewer::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // State already holds the new flags here, as the base call came first. Changes made before the
  // view is exposed are left without effect on bars and drawing.
  if ((State & sfExposed) && (AState & (sfVisible | sfActive | sfSelected))) {
    const bool shown = GetState(sfActive | sfVisible);
    ShowScrollBar(HScrollBar, shown);
    ShowScrollBar(VScrollBar, shown);
    // Refocusing the same item clamps it again, brings it onto the page and redraws; switching a
    // state off needs the redraw alone.
    if (Enable) FocusItemNum(Focused);
    else DrawView();
  }
}

// ---------------------------------------------------------------- drawing

bool TListViewer::ShowsFocus() const { return GetState(sfActive | sfSelected) || AlwaysShowFocus; }

void TListViewer::Draw() {
  const bool showFocus = ShowsFocus();
  const auto normal = static_cast<uint8_t>(GetColor(showFocus ? 1 : 2));
  const auto focused = static_cast<uint8_t>(GetColor(3));
  const auto selected = static_cast<uint8_t>(GetColor(4));
  const auto divider = static_cast<uint8_t>(GetColor(5));
  const bool markers = UiSettings.InterfaceOptions & 0x100000;
  // The characters the horizontal bar has scrolled off at the left.
  const int32_t shift = HScrollBar ? HScrollBar->Value : 0;
  const int32_t w = ColumnWidth();
  TDrawBuffer b(NumCols * w + 1);
  for (int32_t i = 0; i < Size.Y; ++i) {
    for (int32_t j = 0; j < NumCols; ++j) {
      // Items run down each column: with 10 rows and TopItem 20, row 3 of column 1 shows item 33.
      // The sum is made in 64 bits because TopItem may lie near the 32-bit limit.
      const int64_t item = int64_t{j} * Size.Y + i + TopItem;
      const int32_t col = j * w;
      TDrawCell* cell = b.Data() + col;
      uint8_t color = normal;
      char left = ' ', right = ' ';
      if (showFocus && item == Focused && Range > 0) {
        color = focused, left = '>', right = '<';
        // The text cursor follows the focus unless AlwaysShowFocus is set.
        if (!AlwaysShowFocus) SetCursor(col + 1, i);
      } else if (item < Range && IsSelected(static_cast<int32_t>(item))) {
        color = selected, left = '\x10', right = '\x11';
      }
      MoveChar(cell, ' ', color, w);
      if (item < Range) {
        // Asks for the scrolled-off characters too, because they are cut away only afterwards.
        const String text = GetText(static_cast<int32_t>(item), Saturate32(int64_t{w} + shift + 1));
        // The start is limited to the text's size, since substr throws beyond the end; a text
        // scrolled out completely becomes empty.
        const std::string_view rest = text.view().substr(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(shift, 0))));
        DrawItemText(cell + 1, CutMiddleAnsi(rest, w - 2), color);
        // Drawn after the text, so the right marker covers the last text cell at w - 2; the
        // divider then takes w - 1.
        if (markers) {
          MoveChar(cell, static_cast<uint8_t>(left), color, 1);
          if (w >= 2) MoveChar(cell + w - 2, static_cast<uint8_t>(right), color, 1);
        }
      }
      MoveChar(cell + w - 1, 0xB3, divider, 1);
    }
    WriteLine(0, i, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- events

bool TListViewer::SearchLetter(const TEvent& E) {
  if (ShiftState & (kbCtrlShift | kbAltShift)) return false;
  const char c = UpCaseChar(static_cast<char>(E.Key.CharCode()));
  if (static_cast<uint8_t>(c) <= 0x1F || Range <= 0) return false;
  // The search starts behind the focus and wraps: with 5 items and focus 3 it tries 4, 0, 1 and 2.
  // Without a focus, -1 makes it start at item 0.
  const int32_t from = HasFocusedItem() ? Focused : -1;
  int32_t found = from;
  for (int32_t k = 1; k <= Range; ++k) {
    const auto i = static_cast<int32_t>((int64_t{from} + k) % Range);
    if (i == from) break;
    if (GetFirstLetter(i) == c) {
      found = i;
      break;
    }
  }
  if (found >= 0) FocusItemNum(found);
  UpdateWindowCounter(false);
  // The key counts as used even without a match, so HandleKey clears it.
  return true;
}

void TListViewer::ScrollLine(int32_t By) {
  if (Range <= 0) return;
  // Page and focus move together, which keeps the focus on its screen row. At either end the page
  // stands still and only the focus moves: 10 rows from TopItem 20 already show the last of 30
  // items.
  const bool scrolls = By < 0 ? TopItem > 0 : int64_t{TopItem} + Size.Y < Range;
  if (scrolls) TopItem += By;
  Focused = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Focused} + By, 0, Range - 1));
  DrawView();
  FocusItem(Focused);
  UpdateWindowCounter(false);
}

void TListViewer::MouseSelect(TEvent& E) {
  const int32_t w = ColumnWidth();
  // Saved now, because MouseEvent overwrites E while the button is held.
  const bool twice = E.Mouse.Double;
  TPoint m;
  int32_t item = Focused, last = Focused;
  const int64_t focused = Focused;
  do {
    MakeLocal(E.Mouse.Where, m);
    if (MouseInView(E.Mouse.Where)) {
      // With columns 20 wide, 10 rows and TopItem 0, a click at X 25, Y 3 gives 25 / 20 * 10 + 3 =
      // 13. A click below the last item is clamped by FocusItemNum.
      item = Saturate32(int64_t{m.X} / w * Size.Y + m.Y + TopItem);
    } else if (E.What == evMouseAuto) {
      if (NumCols == 1) {
        if (m.Y < 0) item = Saturate32(focused - 1);
        else if (m.Y >= Size.Y) item = Saturate32(focused + 1);
      } else if (m.X < 0) {
        item = Saturate32(focused - Size.Y);
      } else if (m.X >= Size.X) {
        item = Saturate32(focused + Size.Y);
      } else if (m.Y < 0) {
        item = Saturate32(focused - focused % Size.Y);
      } else if (m.Y > Size.Y) {
        item = Saturate32(focused + Size.Y - focused % Size.Y - 1);
      }
    }
    // Skips the redraw while the pointer stays on the same item.
    if (item != last) {
      FocusItemNum(item);
      last = item;
    }
  } while (MouseEvent(E, evMouseMove | evMouseAuto));
  FocusItemNum(item);
  if (twice && HasFocusedItem()) SelectItem(Focused);
  ClearEvent(E);
}

void TListViewer::HandleKey(TEvent& E) {
  // Space selects only if an item is focused; otherwise it goes on to the key cases like any other
  // character.
  if (E.Key.CharCode() == ' ' && HasFocusedItem()) {
    SelectItem(Focused);
    FocusItemNum(Focused);
    ClearEvent(E);
    return;
  }
  // Moves are reckoned in 64 bits: stored numbers may lie near the ends
  // of the 32-bit range.
  const int64_t page = int64_t{Size.Y} * NumCols, focused = Focused;
  int64_t to = Focused;
  switch (UiSeams.Keys.MapCtrlCursorKey(E.Key.KeyCode)) {
    case os::kbUp: to = focused - 1; break;
    case os::kbDown: to = focused + 1; break;
    case os::kbRight:
      // Returns without clearing the event, so the key stays available to other views.
      if (NumCols < 2) return;
      to = focused + Size.Y;
      break;
    case os::kbLeft:
      if (NumCols < 2) return;
      to = focused - Size.Y;
      break;
    case os::kbPgDn: to = focused + page; break;
    case os::kbPgUp: to = focused - page; break;
    case os::kbCtrlShiftUp:
    case os::kbCtrlShiftDown:
      if (NumCols != 1) return;
      ScrollLine(E.Key.KeyCode == os::kbCtrlShiftUp ? -1 : 1);
      ClearEvent(E);
      return;
    case os::kbCtrlHome: to = TopItem; break;
    case os::kbCtrlEnd: to = TopItem + page - 1; break;
    case os::kbCtrlPgDn: to = int64_t{Range} - 1; break;
    case os::kbCtrlPgUp: to = 0; break;
    case os::kbHome:
      if (HScrollBar) return;
      to = 0;
      break;
    case os::kbEnd:
      if (!HScrollBar) {
        to = int64_t{Range} - 1;
        break;
      }
      if (HasFocusedItem()) {
        // The end of the focused text comes into view.
        const auto len = static_cast<int32_t>(TrimRightView(GetText(Focused, 255)).size());
        // A text of 100 characters in a view 42 wide sets the bar to 60, which leaves the last 40
        // in sight. A text that fits moves the bar only if it was scrolled past the text's end.
        if (len > Size.X - 2 || HScrollBar->Value >= len) HScrollBar->SetValue(len - Size.X + 2);
      }
      ClearEvent(E);
      return;
    case os::kbCtrlIns:
      if (HasFocusedItem()) {
        String text = TrimAnsi(GetText(Focused, 255));
        // Receivers get a pointer to a local string, so they must take its contents during the
        // call.
        if (!text.empty()) Message(Framework.Application, evCommand, cmClipboardPut, &text);
      }
      ClearEvent(E);
      return;
    default:
      if (SearchLetter(E)) ClearEvent(E);
      return;
  }
  // The target may lie outside the list here; it is saturated to 32 bits, and FocusItemNum clamps
  // it to the items.
  FocusItemNum(Saturate32(to));
  ClearEvent(E);
}

void TListViewer::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  switch (E.What) {
    case evMouseWheel:
      FocusItemNum(Saturate32(int64_t{Focused} + ((E.Mouse.Buttons & mbWheelBack) ? -1 : 1)));
      ClearEvent(E);
      break;
    case evCommand:
      if (E.Message.Command == kCopyCommand1 || E.Message.Command == kCopyCommand2) {
        // Copy commands are sent to this view as Ctrl+Ins, so HandleKey alone does the copying;
        // the command is cleared only if that key was handled.
        if (Message(this, evKeyDown, os::kbCtrlIns, nullptr)) ClearEvent(E);
      }
      break;
    case evMouseDown:
      MouseSelect(E);
      break;
    case evKeyDown:
      HandleKey(E);
      break;
    case evBroadcast: {
      const uint32_t command = E.Message.Command;
      void* const info = E.Message.InfoPtr;
      // The sender is compared with this view and its own bars, so broadcasts about other lists
      // change nothing here.
      if ((command == cmReceivedFocus || command == cmReleasedFocus) && info == this) {
        UpdateWindowCounter(command == cmReleasedFocus);
      } else if ((Options & ofSelectable) && info) {
        // A click on either bar selects the list. A vertical change moves the focus, though not
        // while it is kNoFocus; a horizontal one only needs a redraw, as Draw reads the bar's
        // value.
        if (command == cmScrollBarClicked && (info == HScrollBar || info == VScrollBar)) Select();
        else if (command == cmScrollBarChanged && info == VScrollBar && Focused != kNoFocus)
          FocusItemNum(VScrollBar->Value);
        else if (command == cmScrollBarChanged && info == HScrollBar) DrawView();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace qor
