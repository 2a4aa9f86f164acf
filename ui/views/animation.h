// Window animation: a single-line box grows from a window's centre to its
// bounds before the window appears, and shrinks back after it went, with
// pauses by the configuration (UiSettings.WinExplodeDelay). The terminal
// output is flushed before every pause, so that each step is seen.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

// The box the animation draws: a single-line frame in Attr.
class TAnimFrame : public TView {
 public:
  uint8_t Attr = 0;

  TAnimFrame(const TRect& Bounds, uint8_t AAttr);
  void Draw() override;
};

bool AnimationEnabled();
// Sleeps ((ScreenWidth shr 1) + (ScreenHeight shr 1)) div Steps x
// (WinExplodeDelay - 1) ms; nothing with a delay of 1.
void AnimationPause(int32_t Steps);
// Opening: the box grows to View's bounds, then View is shown. Closing:
// View is hidden, then the box shrinks to its centre. Nothing without an
// owner or while the animation is off.
void Explode(TView* View);
void Implode(TView* View);

}  // namespace qor
