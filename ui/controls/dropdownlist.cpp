/*
 * Runs a list box that takes one row while closed and grows over its owner's area while open, and
 * a plain list box with a scroll bar beside it; both exchange the focused index as a 32-bit
 * number. HandleEvent flips Expanded and then calls OpenList or CloseList, which swap the view's
 * bounds and lift or restore it together with its bar. Changed remembers focus moves until the
 * list is closed, when the end of HandleEvent passes the choice to SelectItem. OpenList has to
 * come before CloseList(true), because it saves the focus that is put back.
 */
#include "ui/controls/dropdownlist.h"

#include <algorithm>
#include <cstring>

#include "core/collect.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/controls/clusters.h"
#include "ui/controls/sitems.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/groups.h"
#include "ui/windows/frames.h"
#include "ui/windows/windows.h"

namespace qor {

namespace {

// The list (normal, focused, selected, divider) and the closed line
// (text, arrow, selected text).
constexpr std::string_view kDropDownPalette = "\x1A\x1A\x1B\x1C\x1D\x25\x26\x27";
constexpr char kArrowDown = '\x1F';

void WriteRect(TStream& S, const TRect& R) {
  S.WriteNum(R.A.X);
  S.WriteNum(R.A.Y);
  S.WriteNum(R.B.X);
  S.WriteNum(R.B.Y);
}

TRect ReadRect(TStream& S) {
  TRect r;
  r.A.X = S.ReadNum<int32_t>();
  r.A.Y = S.ReadNum<int32_t>();
  r.B.X = S.ReadNum<int32_t>();
  r.B.Y = S.ReadNum<int32_t>();
  return StoredRect(r);
}

int32_t ReadIndex(const void* Rec) {
  int32_t v;
  std::memcpy(&v, Rec, sizeof v);
  return v;
}

}  // namespace

// ---------------------------------------------------------------- the drop-down list

TDropDownListBox::TDropDownListBox(const TRect& Line, TScrollBar* Bar) : TListBox(Line, 1, Bar) {
  // Hovering chooses items in the open list. Load sets this bit again because the loading
  // constructor does not.
  EventMask |= evMouseMove;
}

TDropDownListBox* TDropDownListBox::New(const TRect& Bounds, TCollection* AList, TGroup* Owner, uint8_t AStyle,
                                        TScrollBar* ABar) {
  if (!AList) return nullptr;
  TRect line = Bounds;
  line.B.Y = line.A.Y + 1;
  int32_t n = AList->Count;
  // With an owner 20 rows high, the line at row 15 and 10 items, 20 <= 25 cuts n to 20 - 15 - 2 =
  // 3: the list takes rows 16 to 18 and row 19 stays free.
  if (Owner && Owner->Size.Y <= line.A.Y + n) n = Owner->Size.Y - line.A.Y - 2;
  // However small the owner, the list shows a row.
  n = std::clamp(n, 1, kMaxViewHeight);
  // One column narrower than the line, which leaves the column under the arrow for the bar.
  const TRect list(line.A.X, line.B.Y, line.B.X - 1, line.B.Y + n);
  TRect column(list.B.X, list.A.Y, list.B.X + 1, list.B.Y);
  TScrollBar* bar = ABar;
  if (bar) bar->Locate(column);
  else if (Owner) bar = new TScrollBar(column);
  if (bar) bar->Hide();
  auto* p = new TDropDownListBox(line, bar);
  p->LineBounds = line;
  p->ListBounds = list;
  p->FullBounds = TRect(line.A.X, line.A.Y, list.B.X + 1, list.B.Y);
  // Only a bar made here is inserted; a bar passed in, and the returned list itself, are left to
  // the caller.
  if (bar && !ABar) Owner->Insert(bar);
  p->NewList(AList);
  p->Style = AStyle;
  return p;
}

void TDropDownListBox::Load(TStream& S) {
  TListBox::Load(S);
  EventMask |= evMouseMove;
  // The rectangles must be read in the order Store writes them: full, line, list.
  FullBounds = ReadRect(S);
  LineBounds = ReadRect(S);
  ListBounds = ReadRect(S);
  Style = S.ReadNum<uint8_t>();
  // A stored list is closed.
  if (S.Status == stOk) SetBounds(LineBounds);
}

void TDropDownListBox::Store(TStream& S) {
  TListBox::Store(S);
  WriteRect(S, FullBounds);
  WriteRect(S, LineBounds);
  WriteRect(S, ListBounds);
  S.WriteNum(Style);
}

void TDropDownListBox::Awaken() {
  TListBox::Awaken();
  // Makes the next event that reaches the closed, selectable list report the current item.
  Changed = 1;
}

// With size 0, GetData copies nothing and SetData leaves the focus alone.
uint32_t TDropDownListBox::DataSize() { return (Options & ofPlainCluster) ? 0 : sizeof(int32_t); }

void TDropDownListBox::GetData(void* Rec) {
  std::memcpy(Rec, &Focused, DataSize());
  if (!Owner || !Owner->IsComparingData()) DrawView();
}

void TDropDownListBox::SetData(const void* Rec) {
  if (DataSize() == 0) return;
  // An index of 12 with 5 items becomes 4. Changed stays as it is, so setting data does not itself
  // cause a report.
  Focused = Range > 0 ? std::clamp(ReadIndex(Rec), 0, Range - 1) : 0;
  DrawView();
}

TPalette TDropDownListBox::GetPalette() { return kDropDownPalette; }

uint16_t TDropDownListBox::GetColor(uint16_t Color) {
  if (LineColors_) {
    // Each byte is a palette index of its own and 0 stays 0: 0x0301 becomes 0x0806.
    const auto raise = [](uint16_t C) { return C ? static_cast<uint16_t>(C + 5) : C; };
    Color = static_cast<uint16_t>(raise(Color & 0xFF) | raise(Color >> 8) << 8);
  }
  return TListBox::GetColor(Color);
}

void TDropDownListBox::FocusItem(int32_t Item) {
  if (Item == Focused) return;
  // The open view is one row taller than its list because of the line on top, so the base class
  // must see the list's own height while it moves the focus.
  --Size.Y;
  TListBox::FocusItem(Item);
  ++Size.Y;
  Changed = 1;
}

void TDropDownListBox::Draw() {
  // The framed bit is off while the parts are drawn with borrowed bounds; it is put back below and
  // the window's frame is then drawn once.
  const uint32_t framed = Options & ofFramed;
  Options &= ~ofFramed;
  const TPoint origin = Origin, size = Size;
  if (!Expanded) {
    if (VScrollBar) VScrollBar->Hide();
  } else {
    // Origin and Size pose as the list's rectangle so that the base class draws below the line;
    // both are restored at the end.
    Origin = ListBounds.A;
    Size = {ListBounds.B.X - ListBounds.A.X, ListBounds.B.Y - ListBounds.A.Y};
    if (VScrollBar) {
      VScrollBar->Show();
      VScrollBar->DrawView();
    }
    TListBox::Draw();
  }
  Origin = LineBounds.A;
  Size = {LineBounds.B.X - LineBounds.A.X, LineBounds.B.Y - LineBounds.A.Y};
  // Set only around these lookups, so the list's rows keep the unshifted colours.
  LineColors_ = true;
  const auto color = static_cast<uint8_t>(GetColor((State & sfSelected) ? 3 : 1));
  const auto arrow = static_cast<uint8_t>(GetColor(2));
  LineColors_ = false;
  TDrawBuffer b(Size.X);
  MoveChar(b.Data(), ' ', color, Size.X);
  if (Size.X > 0) MoveChar(b.Data() + Size.X - 1, static_cast<uint8_t>(kArrowDown), arrow, 1);
  // The text starts in column 1 and is cut before the arrow's column.
  if (Size.X > 2) {
    const String text = GetText(Focused, Size.X - 2);
    MoveStr(b.Data() + 1, text, color);
  }
  WriteLine(0, 0, Size.X, 1, b.Data());
  Origin = origin;
  Size = size;
  Options |= framed;
  if (framed && Owner) {
    if (auto* w = dynamic_cast<TWindow*>(Owner); w && w->Frame) w->Frame->DrawView();
  }
}

void TDropDownListBox::OpenList() {
  const int32_t rows = ListBounds.B.Y - ListBounds.A.Y;
  // Keeps the last page full: 10 items in 4 rows with TopItem 8 start at 6.
  if (Range <= rows) TopItem = 0;
  else if (Range - rows <= TopItem) TopItem = Range - rows;
  SavedFocus = Focused;
  Lifted_.Note(this, VScrollBar);
  SavedPrev = Lifted_.ListPrev;
  Lifted = 1;
  Lifted_.Raise(this, VScrollBar);
  ChangeBounds(FullBounds);
}

void TDropDownListBox::CloseList(bool RestoreFocus) {
  if (Owner) Owner->Lock();
  // Cleared first, so that a cmReleasedFocus arriving during the steps below does not close the
  // list a second time.
  Expanded = 0;
  // With the earlier item back nothing has changed.
  if (RestoreFocus) {
    Focused = SavedFocus;
    Changed = 0;
  }
  ChangeBounds(LineBounds);
  if (Lifted) Lifted_.Restore(this, VScrollBar);
  SavedPrev = nullptr;
  Lifted = 0;
  Select();
  if (Owner) {
    // Repaints what the open list covered; the lock holds the output back until every step is
    // done.
    Owner->Redraw();
    Owner->Unlock();
  }
}

void TDropDownListBox::CloseDropDown() {
  if (Lifted) CloseList(false);
  Expanded = 0;
}

void TDropDownListBox::PressSelf(uint8_t Buttons) {
  TEvent e;
  e.What = evMouseDown;
  e.Mouse.Buttons = Buttons;
  // The position is the view's own top left corner in global coordinates.
  MakeGlobal({0, 0}, e.Mouse.Where);
  HandleEvent(e);
}

void TDropDownListBox::HandleEvent(TEvent& E) {
  if (!(Options & ofSelectable)) return;
  switch (E.What) {
    case evBroadcast:
      if (E.Message.Command == cmReleasedFocus && Expanded) CloseList(true);
      break;
    case evMouseMove: {
      if (!Expanded) break;
      TPoint m;
      MakeLocal(E.Mouse.Where, m);
      // Row 0 is the line, so row m.Y shows item TopItem + m.Y - 1: with TopItem 6, row 2 is item
      // 7.
      if (m.Y <= 0 || !MouseInView(E.Mouse.Where)) break;
      FocusItem(TopItem + std::min(Range, m.Y) - 1);
      UpdateWindowCounter(false);
      DrawView();
      ClearEvent(E);
      return;
    }
    case evMouseDown:
      Select();
      // The press only toggles; the item was already focused by the mouse moves. The event is
      // cleared but runs on to the end, where a changed choice is reported.
      Expanded = !Expanded;
      if (!Expanded) {
        CloseList(E.Mouse.Buttons & mbRightButton);
        UpdateWindowCounter(false);
      } else {
        OpenList();
      }
      ClearEvent(E);
      break;
    case evKeyDown: {
      if (!(State & sfSelected)) break;
      const uint32_t code = E.Key.KeyCode;
      if ((Expanded && (code == os::kbEnter || code == os::kbKpEnter)) || code == os::kbF4 || code == os::kbSpace) {
        ClearEvent(E);
        PressSelf(mbLeftButton);
        // The nested HandleEvent call has already done the reporting at the end.
        return;
      }
      if (Expanded && (code == os::kbEsc || code == os::kbAltAlone || code == os::kbCtrlAlone)) {
        ClearEvent(E);
        PressSelf(mbRightButton);
        return;
      }
      // The event is not cleared, so the key still goes on to the base class after the list
      // closes.
      if (Expanded && (code == os::kbTab || code == os::kbShiftTab)) CloseList(true);
      break;
    }
    default:
      break;
  }
  TListBox::HandleEvent(E);
  // Moves made while open wait here until closing; a focus change in the closed list is reported
  // at once. The flag is cleared before SelectItem so that nested events do not report again.
  if (Changed && !Expanded) {
    Changed = 0;
    SelectItem(Focused);
    ClearEvent(E);
  }
}

TDropDownListBox* NewDropDownList(const TRect& Bounds, TSItem* Items, TGroup* Owner) {
  auto* list = new TStringCollection(SItemCount(Items), 4);
  SItemsToCollection(list, Items);
  return TDropDownListBox::New(Bounds, list, Owner, 0);
}

// ---------------------------------------------------------------- the string list box

TStringListBox* TStringListBox::New(const TRect& Bounds, TCollection* AList, TGroup* Owner, uint8_t AStyle,
                                    TScrollBar* ABar) {
  if (!AList) return nullptr;
  // B.X is exclusive, so the bar stands just outside Bounds and the list keeps its full width.
  TRect column(Bounds.B.X, Bounds.A.Y, Bounds.B.X + 1, Bounds.B.Y);
  TScrollBar* bar = ABar;
  if (bar) bar->Locate(column);
  else if (Owner) bar = new TScrollBar(column);
  auto* p = new TStringListBox(Bounds, 1, bar);
  if (bar && !ABar) Owner->Insert(bar);
  p->NewList(AList);
  p->Style = AStyle;
  return p;
}

void TStringListBox::Load(TStream& S) {
  TListBox::Load(S);
  Style = S.ReadNum<uint8_t>();
}

void TStringListBox::Store(TStream& S) {
  TListBox::Store(S);
  S.WriteNum(Style);
}

uint32_t TStringListBox::DataSize() { return sizeof(int32_t); }

void TStringListBox::GetData(void* Rec) { std::memcpy(Rec, &Focused, sizeof Focused); }

// Clamped to the current range, so the list must be filled first; unlike the drop-down list,
// nothing is redrawn here.
void TStringListBox::SetData(const void* Rec) { Focused = Range > 0 ? std::clamp(ReadIndex(Rec), 0, Range - 1) : 0; }

}  // namespace qor
