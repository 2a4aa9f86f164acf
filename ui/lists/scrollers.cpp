/*
 * Keeps a view's offset into its contents equal to the values of two optional scroll bars. The
 * bars hold the position: wheel turns and ScrollTo change a bar, its broadcast comes back through
 * HandleEvent, and ScrollDraw copies the values into Delta. DrawLock and DrawFlag gather the
 * broadcasts of several bar changes into one drawing.
 */
#include "ui/lists/scrollers.h"

#include "core/streams.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"

namespace qor {

namespace {
constexpr char kScrollerPalette[] = "\x06\x07";
}  // namespace

void ShowScrollBar(TScrollBar* Bar, bool Shown) {
  if (!Bar) return;
  if (Shown) Bar->Show();
  else Bar->Hide();
}

TScroller::TScroller(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar)
    : TView(Bounds), HScrollBar(AHScrollBar), VScrollBar(AVScrollBar) {
  Options |= ofSelectable;
  // Without broadcasts in the mask the view would not hear its bars change.
  EventMask |= evBroadcast;
}

TScroller::TScroller(LoadTag) : TView(kLoadTag) {}

void TScroller::Load(TStream& S) {
  TView::Load(S);
  GetPeerViewPtr(S, HScrollBar);
  GetPeerViewPtr(S, VScrollBar);
  Delta.X = S.ReadNum<int32_t>();
  Delta.Y = S.ReadNum<int32_t>();
  Limit.X = S.ReadNum<int32_t>();
  Limit.Y = S.ReadNum<int32_t>();
}

void TScroller::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, HScrollBar);
  PutPeerViewPtr(S, VScrollBar);
  S.WriteNum(Delta.X);
  S.WriteNum(Delta.Y);
  S.WriteNum(Limit.X);
  S.WriteNum(Limit.Y);
}

TPalette TScroller::GetPalette() { return std::string_view(kScrollerPalette, 2); }

// The ranges depend on Size, so they are set anew after SetBounds. The outer lock keeps SetLimit's
// own CheckDraw from drawing; the flag is then dropped because the view is drawn in any case.
void TScroller::ChangeBounds(const TRect& Bounds) {
  SetBounds(Bounds);
  ++DrawLock;
  SetLimit(Limit.X, Limit.Y);
  --DrawLock;
  DrawFlag = 0;
  DrawView();
}

void TScroller::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What == evBroadcast && E.Message.Command == cmScrollBarChanged) {
    // The null test matters because a missing bar is null too and would match an empty info
    // pointer.
    const void* info = E.Message.InfoPtr;
    if (info && (info == HScrollBar || info == VScrollBar)) ScrollDraw();
  } else if (E.What == evMouseWheel && VScrollBar) {
    VScrollBar->SetValue(Saturate32(int64_t{VScrollBar->Value} + ((E.Mouse.Buttons & mbWheelBack) ? -1 : 1)));
    ClearEvent(E);
  }
}

void TScroller::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (AState & (sfActive | sfSelected)) {
    // The bars show only while the view is both active and selected.
    const bool shown = GetState(sfActive | sfSelected);
    ShowScrollBar(HScrollBar, shown);
    ShowScrollBar(VScrollBar, shown);
  }
}

void TScroller::ScrollDraw() {
  const TPoint d{HScrollBar ? HScrollBar->Value : 0, VScrollBar ? VScrollBar->Value : 0};
  if (d == Delta) return;
  // Moves the cursor against the scroll so it stays on the same cell of the contents: Delta.Y
  // going from 10 to 12 takes cursor row 5 to 3.
  SetCursor(Saturate32(int64_t{Cursor.X} + Delta.X - d.X), Saturate32(int64_t{Cursor.Y} + Delta.Y - d.Y));
  Delta = d;
  if (DrawLock) DrawFlag = 1;
  else DrawView();
}

// Each bar's maximum is the part of the contents that does not fit: 100 lines in 20 rows give 0 to
// 80 with a page step of 19. Contents smaller than the view give a negative maximum, which
// SetParams raises to 0.
void TScroller::SetLimit(int32_t X, int32_t Y) {
  Limit = {X, Y};
  ++DrawLock;
  // Limit may be stored: the ranges are reckoned in 64 bits.
  if (HScrollBar)
    HScrollBar->SetParams(HScrollBar->Value, 0, Saturate32(int64_t{X} - Size.X), Size.X - 1,
                          HScrollBar->ArStep);
  if (VScrollBar)
    VScrollBar->SetParams(VScrollBar->Value, 0, Saturate32(int64_t{Y} - Size.Y), Size.Y - 1,
                          VScrollBar->ArStep);
  --DrawLock;
  CheckDraw();
}

void TScroller::ScrollTo(int32_t X, int32_t Y) {
  ++DrawLock;
  if (HScrollBar) HScrollBar->SetValue(X);
  if (VScrollBar) VScrollBar->SetValue(Y);
  --DrawLock;
  CheckDraw();
}

void TScroller::CheckDraw() {
  if (DrawLock == 0 && DrawFlag) {
    DrawFlag = 0;
    DrawView();
  }
}

}  // namespace qor
