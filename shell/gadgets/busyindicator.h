// The busy indicator: one cell at the top-right corner that shows a
// turning bar ("|", "/", "-", "\") while the program ticks idle. Interface
// Setup Options bit 30 (set by default) keeps it hidden; it stands still
// while the user screen is shown or a screen saver runs.
#pragma once

#include <cstdint>

#include "ui/views/views.h"

namespace qor {

class TBusyIndicator : public TView {
 public:
  static constexpr int32_t TypeNumber = 28017;
  static constexpr uint32_t kInterval = 36;  // ms between turns
  uint8_t Counter = 0;

  // Both start the timer.
  explicit TBusyIndicator(const TRect& Bounds);
  explicit TBusyIndicator(LoadTag);
  void Load(TStream& S) override;

  // The bar the counter's two low bits choose, in the first colour.
  void Draw() override;
  // One turn at the top-right cell of the desktop, on top; hidden while
  // bit 30 is set.
  void Update() override;
  // Only a bar that turns, or is about to be shown, wants its time.
  bool TimerWakes() override;
};

// The indicator in the top-right cell of the application's Extent, for
// the application to insert.
TView* CreateBusyIndicator(const TRect& Extent);

}  // namespace qor
