// The mouse rulers: while a mouse button is held, one row from the mouse
// to the right edge of the screen and one column down to its bottom, each
// cell numbered from 1 at the mouse, so the user can measure the screen.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor::tools {

// One ruler, never stored.
class TRulerView : public TView {
 public:
  uint8_t Vertical = 0;

  TRulerView(const TRect& Bounds, bool AVertical);
  // Cell i - 1 shows the units digit of i, or its tens digit marked at
  // every tenth cell; in hexadecimal the low digit of i, or the high digit
  // of its low byte marked at every sixteenth.
  void Draw() override;
  TPalette GetPalette() override;
};

// Hexadecimal rulers instead of decimal ones (a double click flips it).
inline bool RulerHex = false;
inline void InitRulerUnit() { RulerHex = false; }

// The rulers from the position of the mouse-down Event until its button is
// released (or a key or another button is pressed); then they are gone and
// the application reports one mouse move, so the views under the mouse see
// where it is.
void ShowMouseRulers(TEvent& Event);

}  // namespace qor::tools
