// The frame of a window: the border drawn in single lines (inactive or
// dragged) or double lines (active), joined with the views of the window
// that have the framed option, with the title, the window number, the
// information text and the close, zoom, minimise and resize icons; mouse
// presses on it become window commands.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TWindow;

// The icon held pressed.
enum : uint8_t { fpNone = 0, fpClose = 1, fpZoom = 2, fpMinimize = 4 };

class TFrame : public TView {
 public:
  static constexpr int32_t TypeNumber = 2;
  uint8_t Pressed = fpNone;

  explicit TFrame(const TRect& Bounds);
  explicit TFrame(LoadTag);

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  int32_t GetMouseShape(TEvent& E) override;

 private:
  TWindow* Window() const;
  // Builds row Y of the border in B: Double selects the line style.
  void FrameLine(TDrawCell* B, int32_t Y, bool Double, uint8_t Attr);
  // Follows the left button over the icon at columns [X, X + 3) of the top
  // row, shown pressed while the pointer is on it; whether it was released
  // there.
  bool TrackIcon(TEvent& E, int32_t X, uint8_t Icon);
  void Post(uint32_t Command, void* Info);
};

}  // namespace qor
