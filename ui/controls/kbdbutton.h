// The keyboard button: a one-cell "*" in the application's bottom-left
// corner whose click opens the keyboard test. It follows Interface Setup
// every 36 ms (Options 0x02: hidden; AdvOptions 0x80: one row lower) and
// keeps out of the way while the user screen or a screen saver shows. Its
// stream form carries the keyboard test's two settings bytes.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TKeyboardButton : public TView {
 public:
  static constexpr int32_t TypeNumber = 28018;
  static constexpr uint32_t kInterval = 36;

  explicit TKeyboardButton(const TRect& Bounds);
  explicit TKeyboardButton(LoadTag);
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  TPalette GetPalette() override;
  void HandleEvent(TEvent& E) override;
  void Update() override;
  // It follows the settings, which change only by events.
  bool TimerWakes() override { return false; }
};

// Where the button lies on the application's extent: column 0, one column
// wide; the bottom edge one row above the extent's unless AdvOptions has
// 0x80; one row high unless Options has 0x02 (then empty).
TRect KeyboardButtonBounds(const TRect& AppExtent);

// Makes the button, inserts it into App and keeps it in
// Framework.KeyboardButton. The application calls it once, at the end of
// its construction.
TKeyboardButton* InsertKeyboardButton(TGroup* App);

}  // namespace qor
