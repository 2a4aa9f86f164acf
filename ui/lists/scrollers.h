// The scroller: a view whose contents (Limit cells large) are shifted by a
// horizontal and a vertical scroll bar of its owner. It follows the bars'
// broadcasts, and groups of bar changes are drawn once (DrawLock).
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TScrollBar;

class TScroller : public TView {
 public:
  static constexpr int32_t TypeNumber = 4;
  TScrollBar* HScrollBar = nullptr;  // siblings, not owned; either may be nil
  TScrollBar* VScrollBar = nullptr;
  TPoint Delta;                      // the offset last applied: the bars' values
  TPoint Limit;                      // the size of the contents
  uint8_t DrawLock = 0;
  uint8_t DrawFlag = 0;              // a drawing was wanted while locked

  TScroller(const TRect& Bounds, TScrollBar* AHScrollBar, TScrollBar* AVScrollBar);
  explicit TScroller(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void ChangeBounds(const TRect& Bounds) override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;

  // Takes the bars' values as the offset; draws when it changed.
  virtual void ScrollDraw();

  void SetLimit(int32_t X, int32_t Y);
  void ScrollTo(int32_t X, int32_t Y);
  // Draws once the lock is off when a drawing was wanted meanwhile.
  void CheckDraw();
};

// Shows or hides a bar of a scroller or list viewer; nil does nothing.
void ShowScrollBar(TScrollBar* Bar, bool Shown);

}  // namespace qor
