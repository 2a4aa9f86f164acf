// Icon lines: one-row views on the desktop's second-last row that stand
// for a window while it is minimised, showing its number and title. The
// window's line restores it, closes it and opens the icon-line menu.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TWindow;

class TIconLine : public TView {
 public:
  static constexpr int32_t TypeNumber = 56;
  TWindow* Window = nullptr;  // not owned

  // The line of Window on the desktop's second-last row.
  explicit TIconLine(TWindow* AWindow);
  explicit TIconLine(LoadTag);
  // Forgets the window.
  void Done(bool Free) override;

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
};

class TWindowIconLine : public TIconLine {
 public:
  static constexpr int32_t TypeNumber = 57;
  using TIconLine::TIconLine;

  int32_t GetMouseShape(TEvent& E) override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  bool Valid(uint32_t Command) override;

  // Shows and selects the window again and hides the line.
  void Restore();
};

}  // namespace qor
