/*
 * Explode and Implode animate a window with a temporary TAnimFrame that lives in the window's
 * owner for the length of the call. Both move that box one step at a time with Locate, sleep
 * through AnimationPause between steps, and free it at the end. At each step the box's
 * width-to-height ratio is compared with the window's to choose the axis that moves, so the box
 * keeps roughly the window's shape.
 */
#include "ui/views/animation.h"

#include <algorithm>

#include "core/timers.h"
#include "platform/console.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

bool Animates(const TView* View) {
  // A view that zooms itself is left alone while ExtExplodeValue is set; otherwise both effects
  // would run.
  if (UiSettings.ExtExplodeValue != 0 && UiSeams.Dialogs.ZoomsItself(View)) return false;
  return AnimationEnabled() && View->Owner;
}

// The 2 x 2 box at the centre of R.
TRect Centre(const TRect& R) {
  // Bounds (10,5)-(50,25) give the corner (29,14) and so the box (29,14)-(31,16).
  const TPoint c{(R.A.X + R.B.X) / 2 - 1, (R.A.Y + R.B.Y) / 2 - 1};
  return TRect(c, c + TPoint{2, 2});
}

// The max keeps a box without height from dividing by zero.
double Ratio(const TRect& R) { return double(R.B.X - R.A.X) / std::max(R.B.Y - R.A.Y, 1); }

// The frame of the animation, in front of View in its owner.
TAnimFrame* NewFrame(TView* View, const TRect& Bounds) {
  auto* frame = new TAnimFrame(Bounds, static_cast<uint8_t>(View->GetColor(1)));
  View->Owner->Insert(frame);
  return frame;
}

}  // namespace

TAnimFrame::TAnimFrame(const TRect& Bounds, uint8_t AAttr) : TView(Bounds), Attr(AAttr) {}

void TAnimFrame::Draw() {
  // The right edge is written at Size.X - 1, so a box without width must stop here.
  if (Size.X <= 0) return;
  TDrawBuffer b(Size.X);
  auto row = [&](char Left, char Fill, char Right, int32_t Y) {
    MoveChar(b.Data(), static_cast<uint8_t>(Fill), Attr, Size.X);
    MoveChar(b.Data(), static_cast<uint8_t>(Left), Attr, 1);
    MoveChar(b.Data() + Size.X - 1, static_cast<uint8_t>(Right), Attr, 1);
    WriteLine(0, Y, Size.X, 1, b.Data());
  };
  row('\xDA', '\xC4', '\xBF', 0);
  for (int32_t y = 1; y < Size.Y - 1; ++y) row('\xB3', ' ', '\xB3', y);
  if (Size.Y > 1) row('\xC0', '\xC4', '\xD9', Size.Y - 1);
}

bool AnimationEnabled() { return UiSettings.WinExplodeDelay != 0; }

void AnimationPause(int32_t Steps) {
  const int32_t factor = UiSettings.WinExplodeDelay - 1;
  if (factor == 0) return;
  // The division comes first and drops the remainder: on an 80 x 25 screen with a delay of 3, 30
  // steps give 52 / 30 * 2 = 2 ms each, while 60 steps give 0.
  const int32_t ms = ((ScreenWidth >> 1) + (ScreenHeight >> 1)) / std::max(Steps, 1) * factor;
  os::Console().Flush();
  SleepMs(ms);
}

void Explode(TView* View) {
  // When this returns early, View has not been shown.
  if (!Animates(View)) return;
  const TRect r = View->GetBounds();
  TRect c = Centre(r);
  TAnimFrame* frame = NewFrame(View, c);
  const double ratio = Ratio(r);
  const int32_t steps = View->Size.X / 2 + View->Size.Y / 2;
  AnimationPause(steps);
  for (int32_t i = 0; i < steps; ++i) {
    // A box too narrow for the window widens, otherwise it gets taller. For a 40 x 20 window
    // (ratio 2) it goes 2 x 2, 4 x 2, 4 x 4, and so on.
    if (ratio > Ratio(c)) {
      if (c.A.X > r.A.X) --c.A.X;
      if (c.B.X < r.B.X) ++c.B.X;
    } else {
      if (c.A.Y > r.A.Y) --c.A.Y;
      if (c.B.Y < r.B.Y) ++c.B.Y;
    }
    frame->Locate(c);
    AnimationPause(steps);
  }
  // Halving odd sizes can leave the loop short of the bounds, so the last move sets them exactly.
  TRect whole = r;
  frame->Locate(whole);
  View->Show();
  FreeObject(frame);
}

void Implode(TView* View) {
  if (!Animates(View)) return;
  const uint32_t options = View->Options;
  // View is not selectable while it is being hidden. The whole Options word is put back at the
  // end, so a change made to it meanwhile is lost.
  View->Options &= ~ofSelectable;
  const TRect r = View->GetBounds();
  const TRect c = Centre(r);
  TRect f = r;
  // The frame goes in at full size before View is hidden, so the box already stands in its place.
  TAnimFrame* frame = NewFrame(View, f);
  View->SetState(sfVisible, false);
  const double ratio = Ratio(r);
  const int32_t steps = View->Size.X / 2 + View->Size.Y / 2;
  for (int32_t i = 0; i < steps; ++i) {
    if (Ratio(f) > ratio) {
      if (f.A.X < c.A.X) ++f.A.X;
      if (f.B.X > c.B.X) --f.B.X;
    } else {
      if (f.A.Y < c.A.Y) ++f.A.Y;
      if (f.B.Y > c.B.Y) --f.B.Y;
    }
    frame->Locate(f);
    AnimationPause(steps);
  }
  TRect last = c;
  frame->Locate(last);
  AnimationPause(steps);
  FreeObject(frame);
  View->Options = options;
}

}  // namespace qor
