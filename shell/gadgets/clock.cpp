/*
 * Shows the time, or a macro mark while a macro is recorded or played, in a view that moves and
 * resizes itself. Update runs by timer: it formats the time, lets a held Shift or Ctrl replace it,
 * then fits the view's width to the text and draws. PlaceClock sets the position when the clock is
 * made and when the screen's size changes, while Fit adjusts it between those. Both share HomeX,
 * the left edge to go back to after a wider text, with -1 for none.
 */
#include "shell/gadgets/clock.h"

#include <algorithm>
#include <cstdlib>

#include "core/memory.h"
#include "core/numfmt.h"
#include "platform/clock.h"
#include "platform/sysinfo.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/gadgets/calendar.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

// Drawn in the colours of the menu bar it stands on.
constexpr std::string_view kClockPalette{"\x02", 1};
constexpr std::string_view kRecordingText = ">MACRO<";
constexpr std::string_view kPlayingText = "<MACRO>";
// The mouse shape of the clock.
constexpr int32_t kClockMouseShape = 29;

bool MacroShown() { return AppState.Recording || AppState.Playing; }

// The clock's text with the key-held texts: the free memory while a Shift
// key is down, the date while Ctrl alone is.
bool KeyHeldText(const os::LocalDateTime& T, String& S) {
  // Shift wins over Ctrl when both are down. On false S is left as it was, so Update keeps the
  // time it has already formatted there.
  const bool shifted = ShiftState & (kbLeftShift | kbRightShift);
  const bool ctrl = ShiftState & kbCtrlShift;
  if ((!shifted && !ctrl) || MacroShown() || UiSeams.Bridge.IsBGWindow()) return false;
  if (shifted) {
    S = " " + FormatSize9(FreeMemory()).str() + " ";
    return true;
  }
  const bool longYear = ClockOpts & 0x4;
  String date;
  FormatLongDateTime(longYear ? 4 : 0, T.Day, T.Month, T.Year, T.Hour, T.Minute, T.Second, date);
  // Cuts the time off behind the date: 8 characters with a two-digit year, 10 with a four-digit
  // one.
  date.resize(std::min<std::size_t>(date.size(), longYear ? 10 : 8));
  S = " ";
  if (ClockOpts & 0x8) S += DayOfWeekName(T.DayOfWeek).str() + " ";
  S += date.str() + " ";
  return true;
}

}  // namespace

int64_t FreeMemory() {
  // With a memory budget set, what is left of it counts, not the system's memory.
  if (MemoryBudget() >= 0) return MemAvail();
  return std::max<int64_t>(os::AvailableMemory(), 0);
}

TMacroClockView::TMacroClockView(const TRect& Bounds) : TView(Bounds) {
  EventMask |= evBroadcast;
  Separator = TimeSep.empty() ? ':' : static_cast<uint8_t>(TimeSep[0]);
  SetTimer(1);
}

std::string_view TMacroClockView::Shown() const {
  if (AppState.Recording) return kRecordingText;
  if (AppState.Playing) return kPlayingText;
  return Text.view();
}

TPalette TMacroClockView::GetPalette() { return kClockPalette; }

int32_t TMacroClockView::GetMouseShape(TEvent&) { return kClockMouseShape; }

void TMacroClockView::Draw() {
  TDrawBuffer b(Size.X);
  auto attr = static_cast<uint8_t>(GetColor(1));
  // Swaps foreground and background, 0x70 becoming 0x07; Update flips Inverse with each new text,
  // so the macro mark blinks.
  if (MacroShown() && Inverse) attr = static_cast<uint8_t>((attr << 4) | (attr >> 4));
  MoveChar(b.Data(), ' ', attr, Size.X);
  const std::string_view s = Shown();
  MoveStr(b.Data(), s.substr(0, static_cast<std::size_t>(std::max(Size.X, 0))), attr);
  WriteLine(0, 0, Size.X, Size.Y, b.Data());
}

void TMacroClockView::SetState(uint32_t AState, bool Enable) {
  // While bit 0 of ClockOpts is clear the clock cannot be shown, though it can be hidden. The
  // whole call is dropped, with any other flags in it.
  if ((AState & sfVisible) && Enable && !(ClockOpts & 0x1)) return;
  TView::SetState(AState, Enable);
}

void TMacroClockView::FormatTime(int32_t Hour, int32_t Min, int32_t Sec, String& S) {
  String t;
  FormatTimeStr(false, Hour, Min, Sec, t);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  S = " " + t.str() + " ";
  // Bit 1 keeps the separator steady. Otherwise each call swaps it with a blank, so calling this
  // has a side effect; in " 12:34 " index 3 is the separator after the hours.
  if (ClockOpts & 0x2) return;
  const auto sep = static_cast<uint8_t>(TimeSep.empty() ? ':' : TimeSep[0]);
  Separator = Separator == sep ? ' ' : sep;
  if (S.size() > 3) S[3] = static_cast<char>(Separator);
}

void TMacroClockView::Update() {
  const os::LocalDateTime t = os::Clock().Now();
  const int32_t second = (t.Hour * 60 + t.Minute) * 60 + t.Second;
  // Waking for every pass only to find the same second would keep an idle
  // program busy: the timer runs to the start of the next second.
  const auto toNextSecond = static_cast<uint32_t>(std::max(1, 1000 - t.Hundredths * 10));
  // A negative LastSecond forces a new text. The absolute difference also lets a clock set back,
  // or the fall from 86399 to 0 at midnight, bring one.
  if (LastSecond >= 0 && std::abs(second - LastSecond) < UpdateSecs) {
    // No new text, but the macro marks come and go with the macro.
    if (MacroShown() || static_cast<int32_t>(Shown().size()) != Size.X) {
      Fit(MacroShown());
      DrawView();
    }
    SetTimer(toNextSecond);
    return;
  }
  Inverse ^= 1;
  String text;
  FormatTime(t.Hour, t.Minute, t.Second, text);
  const bool held = KeyHeldText(t, text);
  Text = text;
  LastSecond = second;
  Fit(held || MacroShown());
  SetTimer(toNextSecond);
  DrawView();
}

void TMacroClockView::Fit(bool Wider) {
  const auto w = std::max<int32_t>(static_cast<int32_t>(Shown().size()), 1);
  TRect r = GetBounds();
  const int32_t middle = Owner ? Owner->Size.X / 2 : ScreenWidth / 2;
  if (Wider && !(ClockOpts & 0x10)) {
    // Saved once, at the first wider text, so further ones do not overwrite it. With the middle at
    // 40, a clock at 73-80 given 12 characters moves to 68-80, then returns to 73 with its 7.
    if (HomeX < 0) HomeX = r.A.X;
  } else if (HomeX >= 0) {
    r.A.X = HomeX;
    r.B.X = HomeX + w;
    HomeX = -1;
  }
  if (r.B.X - r.A.X != w) {
    // Right of the middle the right edge stays, else the left one.
    if (r.A.X > middle) r.A.X = r.B.X - w;
    else r.B.X = r.A.X + w;
  }
  LastWidth = w;
  if (!r.Equals(GetBounds())) Locate(r);
}

// R comes in as the old desktop extent and goes out as the clock's new place. A clock in the old
// top-right corner, or one that would no longer fit, goes to the new corner; others keep their
// relative place.
bool TMacroClockView::PlaceClock(bool Relocate, bool Reset, TRect& R) {
  TGroup* desk = Framework.Desktop;
  if (!desk) return false;
  const TRect e = desk->GetExtent();
  const TRect b = GetBounds();
  const auto w = std::max<int32_t>(static_cast<int32_t>(Text.size()), 1);
  bool home = Reset || (b.B.X == R.B.X && b.A.Y == 0);
  TRect n;
  if (!home) {
    const int64_t oldW = R.B.X - R.A.X, oldH = R.B.Y - R.A.Y;
    const auto scale = [](int64_t V, int64_t To, int64_t From) {
      // Rounds to the nearest cell: column 10 of 80 becomes (10 * 132 * 2 + 80) / 160 = 17 of 132.
      return From > 0 ? static_cast<int32_t>((V * To * 2 + From) / (From * 2)) : static_cast<int32_t>(V);
    };
    const int32_t x = scale(b.A.X, e.B.X - e.A.X, oldW);
    // A clock on the bottom row stays there whatever the scaling gives.
    const int32_t y = b.A.Y == R.B.Y - 1 ? e.B.Y - 1 : scale(b.A.Y, e.B.Y - e.A.Y, oldH);
    n = TRect(x, y, x + w, y + 1);
    home = !e.ContainsRect(n);
  }
  if (home) n = TRect(e.B.X - w, 0, e.B.X, 1);
  R = n;
  if (Relocate) {
    HomeX = -1;
    LastWidth = w;
    Locate(n);
  }
  return true;
}

void TMacroClockView::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  switch (Event.What) {
    case evBroadcast:
      if (Event.Message.Command == cmScreenChanged && Event.Message.InfoPtr) {
        // A copy, since PlaceClock writes its result into the rectangle and the broadcast's own
        // must stay unchanged.
        TRect old = *static_cast<const TRect*>(Event.Message.InfoPtr);
        PlaceClock(true, false, old);
      }
      break;
    case evCommand:
      // Offered to every view: the others want it too.
      if (Event.Message.Command == cmClockReset) Separator = TimeSep.empty() ? ':' : static_cast<uint8_t>(TimeSep[0]);
      break;
    case evMouseDown:
      if (Event.Mouse.Double) {
        ToggleCalendar();
      } else if (Owner) {
        // Equal minimum and maximum sizes allow moving but no resizing. HomeX is then dropped, or
        // Fit would pull the clock back from where it was put.
        DragView(Event, dmDragMove | dmLimitAll, Owner->GetExtent(), Size, Size);
        HomeX = -1;
      }
      ClearEvent(Event);
      break;
    default:
      break;
  }
}

TMacroClockView* NewClock() {
  if (!Framework.Desktop) return nullptr;
  auto* c = new TMacroClockView(TRect(0, 0, 1, 1));
  const os::LocalDateTime t = os::Clock().Now();
  String text;
  c->FormatTime(t.Hour, t.Minute, t.Second, text);
  // Set before PlaceClock, which takes the width from Text.
  c->Text = text;
  TRect r = Framework.Desktop->GetExtent();
  c->PlaceClock(true, true, r);
  return c;
}

}  // namespace qor
