/*
 * Keeps the controls of a scroll group and the bars of its owner in step through one offset,
 * Delta. A change of focus, Tab or a mouse press moves the bars' values until the current control
 * shows, while a bar's broadcast reports a value that has already changed; either way the old
 * Delta less the new value is the distance MoveControls shifts the controls. The bar ranges come
 * from a virtual size less the present size, so they must be set again after a resize.
 */
#include "ui/dialogs/scrolldialogs.h"

#include <algorithm>

#include "core/streams.h"
#include "platform/keycodes.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

// Set while a clipboard command goes to the application: the application
// hands it down its views again, through this group.
bool gForwarding = false;

// A negative stored extent becomes 0 and a huge one kMaxViewCoord, which bounds the sums
// FitToDesktop makes with it.
int32_t StoredExtent(int32_t V) { return std::clamp(V, 0, kMaxViewCoord); }

// The bar's value moved so that [From, To) fits into [0, Limit), kept in
// the bar's range; Delta takes it. The change of Delta.
int32_t FollowAxis(TScrollBar* Bar, int32_t From, int32_t To, int32_t Limit, int32_t& Delta) {
  if (!Bar) return 0;
  int64_t v = Bar->Value;
  // With Limit 20 and Value 0, a control at [25, 30) gives v = 10; Delta goes from 0 to 10, d is
  // -10, and the control lands at [15, 20). When it overhangs both ends, its start wins.
  if (From < 0) v += From;
  else if (To > Limit) v += To - Limit;
  // std::clamp needs a high bound not below the low one, so a Max under Min counts as Min.
  const auto value = static_cast<int32_t>(std::clamp<int64_t>(v, Bar->Min, std::max(Bar->Min, Bar->Max)));
  const int32_t d = Delta - value;
  if (d != 0) {
    // Both are written together, so a later change broadcast with this value finds no difference
    // and moves nothing.
    Delta = value;
    Bar->Value = value;
    Bar->DrawView();
  }
  return d;
}

// The scroll group over Owner's interior with its background, inserted.
TScrollGroup* MakeScrollGroup(TGroup* Owner, TScrollBar* V, TScrollBar* H) {
  TRect r = Owner->GetExtent();
  r.Grow(-1, -1);
  auto* g = new TScrollGroup(r, V, H);
  Owner->Insert(g);
  return g;
}

TView* PlainBackground(TScrollGroup* Group) {
  auto* v = new TView(Group->GetExtent());
  v->State |= sfDisabled;
  v->Options &= ~ofSelectable;
  v->GrowMode = gfGrowHiX | gfGrowHiY;
  return v;
}

void AddBackground(TScrollGroup* Group, TView* Background) {
  Group->Background = Background;
  if (Background) Group->Insert(Background);
}

// The bar's range from 0 to Span less the size Size, page Size - 1.
void SetBarRange(TScrollBar* Bar, int32_t Span, int32_t Size) {
  // Span 100 and Size 80 give the range 0 to 20 and a page of 79.
  if (Bar) Bar->SetParams(Bar->Value, 0, Saturate32(int64_t{Span} - Size), Size - 1, 1);
}

}  // namespace

// ---------------------------------------------------------------- TScrollGroup

TScrollGroup::TScrollGroup(const TRect& Bounds, TScrollBar* AVScrollBar, TScrollBar* AHScrollBar)
    : TGroup(Bounds), VScrollBar(AVScrollBar), HScrollBar(AHScrollBar) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

TScrollGroup::TScrollGroup(LoadTag) : TGroup(kLoadTag) {}

void TScrollGroup::Load(TStream& S) {
  TGroup::Load(S);
  GetPeerViewPtr(S, VScrollBar);
  GetPeerViewPtr(S, HScrollBar);
  Background = GetSubViewPtr(S);
  TPoint d;
  d.X = S.ReadNum<int32_t>();
  d.Y = S.ReadNum<int32_t>();
  Delta = StoredPoint(d);
  AutoScroll = S.ReadNum<uint8_t>();
}

void TScrollGroup::Store(TStream& S) {
  TGroup::Store(S);
  PutPeerViewPtr(S, VScrollBar);
  PutPeerViewPtr(S, HScrollBar);
  PutSubViewPtr(S, Background);
  S.WriteNum(Delta.X);
  S.WriteNum(Delta.Y);
  S.WriteNum(AutoScroll);
}

TPoint TScrollGroup::ScrollToCurrent() {
  TView* c = Current;
  if (!c) return {};
  TPoint d;
  // Origins are as shown, with Delta already taken off, so they compare directly with 0 and Size.
  d.X = FollowAxis(HScrollBar, c->Origin.X, c->Origin.X + c->Size.X, Size.X, Delta.X);
  d.Y = FollowAxis(VScrollBar, c->Origin.Y, c->Origin.Y + c->Size.Y, Size.Y, Delta.Y);
  return d;
}

void TScrollGroup::MoveControls(TPoint D) {
  if (D == TPoint{}) return;
  ForEach([&](TView* P) {
    if (P->GrowMode & gfScrolls) P->Origin = P->Origin + D;
  });
  // The cells of the group's buffer are drawn anew.
  Lock();
  Redraw();
  Unlock();
}

void TScrollGroup::ScrollAndMove() { MoveControls(ScrollToCurrent()); }

void TScrollGroup::HandleEvent(TEvent& E) {
  if (E.What == evBroadcast && E.Message.Command == cmViewFocused) {
    auto* v = static_cast<TView*>(E.Message.InfoPtr);
    // Only a direct subview counts; another view's focus goes on to the cases below.
    if (v && v->Owner == this) {
      if (AutoScroll) ScrollAndMove();
      ClearEvent(E);
      return;
    }
  }
  if (E.What == evBroadcast && E.Message.Command == cmScrollBarChanged && E.Message.InfoPtr &&
      (E.Message.InfoPtr == HScrollBar || E.Message.InfoPtr == VScrollBar)) {
    TPoint d;
    // The bar already holds its new value: Delta 5 and Value 8 shift the controls by -3, and the
    // other axis stays 0. The event is left uncleared for other views.
    if (E.Message.InfoPtr == HScrollBar) d.X = Delta.X - HScrollBar->Value, Delta.X = HScrollBar->Value;
    else d.Y = Delta.Y - VScrollBar->Value, Delta.Y = VScrollBar->Value;
    MoveControls(d);
    if (Current && (Current->State & sfCursorVis)) Current->ResetCursor();
    return;
  }
  if (E.What == evCommand && (E.Message.Command == cmClipboardPut || E.Message.Command == cmClipboardGet) &&
      !gForwarding && Framework.Application) {
    // The nested pass fails the test above and falls through to TGroup::HandleEvent, where the
    // controls get the command; clearing E afterwards keeps it from being handled twice.
    gForwarding = true;
    Message(Framework.Application, evCommand, E.Message.Command, E.Message.InfoPtr);
    gForwarding = false;
    ClearEvent(E);
    return;
  }
  if (E.What == evKeyDown && (E.Key.KeyCode == os::kbTab || E.Key.KeyCode == os::kbShiftTab)) {
    FocusNext(E.Key.KeyCode == os::kbShiftTab);
    ScrollAndMove();
    ClearEvent(E);
    return;
  }
  // Worked out first, since TGroup::HandleEvent may clear the event.
  const bool press = E.What == evMouseDown && MouseInView(E.Mouse.Where);
  TGroup::HandleEvent(E);
  if (press && AutoScroll && Current) ScrollAndMove();
}

// ---------------------------------------------------------------- TScrollDialog

TScrollDialog::TScrollDialog(const TRect& Bounds, std::string_view ATitle, uint32_t AOptions, bool WideBar)
    : TDialog(Bounds, ATitle) {
  Options |= AOptions;
  if (Options & ofVScrollBar) {
    VScrollBar = new TScrollBar(TRect(Size.X - 1, 1, Size.X, Size.Y - 1));
    VScrollBar->Options |= ofPostProcess;
    Insert(VScrollBar);
  }
  if (Options & ofHScrollBar) {
    // In a dialog 40 wide the bar covers columns 2 to 37, or 1 to 38 when wide.
    const int32_t from = WideBar ? 1 : 2;
    HScrollBar = new TScrollBar(TRect(from, Size.Y - 1, Size.X - from, Size.Y));
    HScrollBar->Options |= ofPostProcess;
    Insert(HScrollBar);
  }
  // The bars come first because the group takes their pointers.
  ScrollGroup = MakeScrollGroup(this, VScrollBar, HScrollBar);
  AddBackground(ScrollGroup, MakeBackground());
}

TScrollDialog::TScrollDialog(LoadTag) : TDialog(kLoadTag) {}

void TScrollDialog::Load(TStream& S) {
  TDialog::Load(S);
  VirtualWidth = StoredExtent(S.ReadNum<int32_t>());
  VirtualHeight = StoredExtent(S.ReadNum<int32_t>());
  VScrollBar = dynamic_cast<TScrollBar*>(GetSubViewPtr(S));
  HScrollBar = dynamic_cast<TScrollBar*>(GetSubViewPtr(S));
  ScrollGroup = dynamic_cast<TScrollGroup*>(GetSubViewPtr(S));
  if (S.Status == stOk) FitToDesktop();
}

void TScrollDialog::Store(TStream& S) {
  TDialog::Store(S);
  S.WriteNum(VirtualWidth);
  S.WriteNum(VirtualHeight);
  PutSubViewPtr(S, VScrollBar);
  PutSubViewPtr(S, HScrollBar);
  PutSubViewPtr(S, ScrollGroup);
}

TView* TScrollDialog::MakeBackground() { return ScrollGroup ? PlainBackground(ScrollGroup) : nullptr; }

void TScrollDialog::InsertControl(TView* View) {
  if (!View) return;
  if (!ScrollGroup) {
    Insert(View);
    return;
  }
  View->GrowMode |= gfScrolls;
  // Placed at 30 while Delta is 10, the view gets origin 20, and HomeOrigin gives 30 again.
  View->Origin = View->Origin - ScrollGroup->Delta;
  ScrollGroup->Insert(View);
}

void TScrollDialog::SetVirtualSize(int32_t Width, int32_t Height) {
  VirtualWidth = Width;
  VirtualHeight = Height;
  SetBarRange(HScrollBar, Width, Size.X);
  SetBarRange(VScrollBar, Height, Size.Y);
}

void TScrollDialog::FitToDesktop() {
  const TGroup* desk = Framework.Desktop;
  if (!(Options & ofFitToDesktop) || !desk) return;
  // A virtual size of 60 by 20 takes 61 by 21 and, on a desktop of 80 by 25, starts at (9, 2).
  const TPoint size{VirtualWidth + 1, VirtualHeight + 1};
  if (desk->Size.X < size.X || desk->Size.Y < size.Y) return;
  TRect r(TPoint{}, size);
  r.Move((desk->Size.X - size.X) / 2, (desk->Size.Y - size.Y) / 2);
  ChangeBounds(r);
  SetVirtualSize(VirtualWidth, VirtualHeight);
  if (ScrollGroup) {
    TRect inner = GetExtent();
    inner.Grow(-1, -1);
    ScrollGroup->ChangeBounds(inner);
    if (TView* bg = ScrollGroup->Background) bg->ChangeBounds(ScrollGroup->GetExtent());
  }
  if (VScrollBar) VScrollBar->Hide();
  if (HScrollBar) HScrollBar->Hide();
}

// ---------------------------------------------------------------- TScrollWindow

TScrollWindow::TScrollWindow(const TRect& Bounds, std::string_view ATitle, int32_t ANumber)
    : TWindow(Bounds, ATitle, ANumber) {
  // The group starts without bars and ignores their broadcasts until its own pointers are set.
  ScrollGroup = MakeScrollGroup(this, nullptr, nullptr);
  AddBackground(ScrollGroup, MakeBackground());
}

TScrollWindow::TScrollWindow(LoadTag) : TWindow(kLoadTag) {}

void TScrollWindow::Load(TStream& S) {
  TWindow::Load(S);
  ScrollGroup = dynamic_cast<TScrollGroup*>(GetSubViewPtr(S));
}

void TScrollWindow::Store(TStream& S) {
  TWindow::Store(S);
  PutSubViewPtr(S, ScrollGroup);
}

TView* TScrollWindow::MakeBackground() { return ScrollGroup ? PlainBackground(ScrollGroup) : nullptr; }

void TScrollWindow::ChangeBounds(const TRect& Bounds) {
  TWindow::ChangeBounds(Bounds);
  // The base call has set Size, frame included, so the frame's two cells are added: a virtual
  // width of 100 in a window 80 wide gives a range of 22.
  SetBarRange(HScrollBar, Saturate32(int64_t{VirtualWidth} + 2), Size.X);
  SetBarRange(VScrollBar, Saturate32(int64_t{VirtualHeight} + 2), Size.Y);
}

}  // namespace qor
