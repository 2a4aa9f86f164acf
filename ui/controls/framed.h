// Controls drawn in a box frame: buttons whose face is a one-line frame
// (double while the button is selected, single while pressed), the
// history button in a frame, and the frame that framing dialogs draw
// round a control (ui/dialogs/framing.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/controls/buttons.h"
#include "ui/controls/histories.h"

namespace qor {

// The eight frame characters: the corners top-left, top-right,
// bottom-left, bottom-right, then left, right, top, bottom.
using TFrameChars = char[8];
inline constexpr TFrameChars kDoubleFrame = {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xBA', '\xCD', '\xCD'};
inline constexpr TFrameChars kSingleFrame = {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xB3', '\xC4', '\xC4'};

// The option of a control that a framing dialog frames.
inline constexpr uint32_t ofFramedControl = 0x10000;

class TFramedButton : public TButton {
 public:
  static constexpr int32_t TypeNumber = 47;

  uint8_t Down = 0;  // drawn pressed; not stored

  using TButton::TButton;
  void Load(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  // Pressed when the button is released over it.
  void HandleEvent(TEvent& E) override;

  // One line of the title, centred (or from the left) inside the frame.
  virtual void DrawTitle(int32_t Row, uint16_t Colors, std::string_view Text);
  virtual void GetFrameChars(TFrameChars& Chars);
};

// Always the single frame, with the frame's own colours for the title.
class TPlainFramedButton : public TFramedButton {
 public:
  static constexpr int32_t TypeNumber = 54;
  using TFramedButton::TFramedButton;

  TPalette GetPalette() override;
  void GetFrameChars(TFrameChars& Chars) override;
};

class TFramedHistoryButton : public THistoryButton {
 public:
  static constexpr int32_t TypeNumber = 48;
  using THistoryButton::THistoryButton;

  void Draw() override;
  TPalette GetPalette() override;
};

// A single frame one cell outside the control it surrounds; the inside is
// the control's.
class TControlFrame : public TView {
 public:
  static constexpr int32_t TypeNumber = 49;

  // Round Bounds, the control's.
  explicit TControlFrame(const TRect& Bounds);
  explicit TControlFrame(LoadTag Tag) : TView(Tag) {}

  void Draw() override;
  TPalette GetPalette() override;
  virtual void GetFrameChars(TFrameChars& Chars);
};

}  // namespace qor
