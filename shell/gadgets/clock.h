// The clock at the right end of the menu row. It shows the time (the time
// separator blinking), the date while Ctrl is held, the free memory while
// a Shift key is held, and ">MACRO<" or "<MACRO>" (blinking) while a
// keyboard macro is recorded or played. A drag moves it; a double click
// shows or hides the small calendar.
//
// Interface Setup ClockOpts (core/numfmt.h): 0x1 the clock may be shown,
// 0x2 the separator does not blink, 0x4 four-digit years, 0x8 the weekday
// before the date, 0x10 the clock keeps its place for a wider text.
//
// Where the console's shift state is not live (docs/keys.md) the Ctrl and
// Shift texts follow the modifiers of the last key instead.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/views/views.h"

namespace qor {

// The free memory: the budget's when one is set, else what the system can
// still give (os::AvailableMemory).
int64_t FreeMemory();

class TMacroClockView : public TView {
 public:
  uint8_t UpdateSecs = 1;     // at least this many seconds between two texts
  int32_t LastSecond = -1;    // the time of day (seconds) of the last text
  ShortStr<16> Text;
  int32_t LastWidth = 0;
  int32_t HomeX = -1;         // the column before a wider text moved it
  uint8_t Separator = 0;      // shown between hours and minutes
  uint8_t Inverse = 0;        // toggles with every text

  explicit TMacroClockView(const TRect& Bounds);

  void Draw() override;
  void HandleEvent(TEvent& Event) override;
  // Showing is refused while ClockOpts bit 0x1 is off.
  void SetState(uint32_t AState, bool Enable) override;
  // The new text (at most one per UpdateSecs), its width, its place. The
  // timer runs to the start of the next second.
  void Update() override;
  // A hidden clock shows no change: it is not woken for.
  bool TimerWakes() override { return State & sfVisible; }
  int32_t GetMouseShape(TEvent& Event) override;
  TPalette GetPalette() override;

  // " hh:mm:ss " (with 'a' or 'p' on the 12-hour clock), its first
  // separator blinking unless ClockOpts has 0x2.
  virtual void FormatTime(int32_t Hour, int32_t Min, int32_t Sec, String& S);

  // R enters as the old extent of the desktop: a clock that stood at its
  // right end on row 0 goes there again (and with Reset always), otherwise
  // its place is scaled to the desktop's extent; R leaves as the place.
  // Relocate moves it there. False without a desktop.
  bool PlaceClock(bool Relocate, bool Reset, TRect& R);

  // What is drawn: the macro marks or Text.
  std::string_view Shown() const;

 private:
  void Fit(bool Wider);
};

// A clock at its default place; nil without a desktop.
TMacroClockView* NewClock();

}  // namespace qor
