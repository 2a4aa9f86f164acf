// The file viewer's position indicator on its window's right frame: the
// cursor's place in the file as a thumb, dragged, clicked, scrolled.
#include <algorithm>

#include "core/streams.h"
#include "ui/screen/drivers.h"
#include "ui/screen/events.h"
#include "viewers/text/fileviewer.h"

namespace qor {

// Shows a 64-bit file position on a scroll bar that counts in 32 bits. Position and Maximum hold
// the exact values, and their quotients by Scale go to the base bar. The viewer's new place
// arrives as cmViewerIndicatorSet and moves the thumb. Mouse actions go the other way, through
// SendToOwner, as line and page commands or as a drag command that carries a file position.
TViewerIndicator::TViewerIndicator(const TRect& Bounds) : TLightScrollBar(Bounds) {}
TViewerIndicator::TViewerIndicator(LoadTag T) : TLightScrollBar(T) {}

void TViewerIndicator::Load(TStream& S) {
  TLightScrollBar::Load(S);
  // The viewer sets the range again when it wakes; until then the stored
  // values stand for positions.
  Scale = 1;
  Maximum = std::max(Max, 0);
  Position = std::clamp(Value, 0, std::max(Max, 0));
}

// Scale has to be set before SetParams, which gets the divided values. A Maximum of 5,000,000,000
// gives 2 + 1 = 3, so the bar's top value is 1,666,666,666 and fits. Position is clamped first, so
// a shrunken file can't leave it past the end.
void TViewerIndicator::SetMaximum(int64_t AMaximum) {
  Maximum = std::max<int64_t>(AMaximum, 0);
  Scale = Maximum > INT32_MAX ? Maximum / INT32_MAX + 1 : 1;
  Position = std::clamp<int64_t>(Position, 0, Maximum);
  SetParams(static_cast<int32_t>(Position / Scale), 0, static_cast<int32_t>(Maximum / Scale), PgStep, ArStep);
}

void TViewerIndicator::SetPosition(int64_t Pos) {
  Position = std::clamp<int64_t>(Pos, 0, Maximum);
  SetValue(static_cast<int32_t>(Position / Scale));
}

// Top is the thumb's first row and Grip the mouse's offset inside it. With height 25 and thumb 3
// the track is 20 rows, so Top 11 gives 10/20, half of Maximum. Files below four times the height
// go to 0.
int64_t TViewerIndicator::DragValue(int32_t Top, int32_t Grip) const {
  const int32_t height = Size.Y;
  const int32_t thumb = const_cast<TViewerIndicator*>(this)->ThumbLength();
  const int32_t m = Top + Grip;
  int64_t v = 0;
  if (m < height - 1) {
    const int32_t track = height - 2 - thumb;
    v = m < 2 || track <= 0 ? 0 : int64_t{m - 1 - Grip} * Maximum / track;
  } else {
    v = Maximum - 10 * int64_t{height - 10};
  }
  v = std::clamp<int64_t>(v, 0, Maximum);
  if (Maximum < 4 * int64_t{height}) v = 0;
  return v;
}

int64_t TViewerIndicator::ClickValue(int32_t Y) const {
  const int32_t height = Size.Y;
  if (Y >= height - 1) return Maximum;
  // The divisor stays at least 1 for very low bars. With height 25 and Maximum 2400 each row is
  // worth 100, so row 12 gives 1200.
  const int32_t d = height - 1 < 2 ? 1 : height - 1;
  return std::min<int64_t>(std::max<int64_t>(Maximum / d, int64_t{Min} * Scale) * Y, Maximum);
}

void TViewerIndicator::SendToOwner(uint32_t Command, int64_t Info) {
  if (!Owner) return;
  TEvent e;
  e.What = evCommand;
  e.Message.Command = Command;
  e.Message.InfoLong = Info;
  Owner->HandleEvent(e);
}

void TViewerIndicator::Repeat(TEvent& Event, uint32_t Command, int32_t Part) {
  // While the button is held and the mouse stays by the part it pressed.
  const uint8_t delay = RepeatDelay;
  // RepeatDelay is shared with the mouse driver, so it is put back after the loop.
  if (Part == sbUpArrow || Part == sbDownArrow) RepeatDelay = 0;
  do {
    TPoint p;
    MakeLocal(Event.Mouse.Where, p);
    // The thumb's row is read anew each round, since the commands may move it; paging pauses once
    // it reaches the mouse.
    const int32_t thumb = GetPos();
    bool there = false;
    switch (Part) {
      case sbUpArrow: there = p.Y <= 1 && p.X >= -1 && p.X <= 1; break;
      case sbDownArrow: there = p.Y >= Size.Y - 2 && p.X >= -1 && p.X <= 1; break;
      case sbPageUp: there = p.Y < thumb; break;
      default: there = p.Y > thumb + ThumbLength() - 1; break;
    }
    if (there) SendToOwner(Command, 0);
  } while (MouseEvent(Event, evMouseMove | evMouseAuto));
  RepeatDelay = delay;
}

void TViewerIndicator::HandleEvent(TEvent& Event) {
  TView::HandleEvent(Event);
  switch (Event.What) {
    case evMouseWheel:
      SendToOwner(Event.Mouse.Buttons & mbWheelBack ? cmViewerLineUp : cmViewerLineDown, 0);
      ClearEvent(Event);
      return;
    case evCommand:
      if (Event.Message.Command != cmViewerIndicatorSet) return;
      SetPosition(Event.Message.InfoLong);
      DrawView();
      ClearEvent(Event);
      return;
    case evMouseDown: break;
    default: return;
  }
  if (Maximum <= 0) {
    ClearEvent(Event);
    return;
  }
  TPoint p;
  MakeLocal(Event.Mouse.Where, p);
  const int32_t height = Size.Y;
  const int32_t top = GetPos(), thumb = ThumbLength();
  const bool right = (Event.Mouse.Buttons & mbRightButton) != 0;
  if (!right && p.Y >= top && p.Y <= top + thumb && p.Y > 0 && p.Y < height - 1) {
    // The thumb follows the mouse; the position is taken at the release.
    const int32_t grip = p.Y - top;
    int32_t m = p.Y;
    while (MouseEvent(Event, evMouseMove | evMouseAuto)) {
      TPoint q;
      MakeLocal(Event.Mouse.Where, q);
      // Keeps the thumb's top between row 1 and the last row where it fits above the lower arrow.
      m = std::clamp(q.Y, 1 + grip, std::max(1 + grip, height - 1 - thumb + grip));
      DrawPos(m - grip);
    }
    const int64_t v = DragValue(m - grip, grip);
    SetPosition(v);
    SendToOwner(cmViewerIndicatorDrag, v);
    ClearEvent(Event);
    return;
  }
  if (right && p.Y >= 1 && p.Y <= height - 1) {
    const int64_t v = ClickValue(p.Y);
    SetPosition(v);
    SendToOwner(cmViewerIndicatorDrag, v);
    ClearEvent(Event);
    return;
  }
  if (p.Y <= 0)
    Repeat(Event, cmViewerLineUp, sbUpArrow);
  else if (p.Y >= height - 1)
    Repeat(Event, cmViewerLineDown, sbDownArrow);
  else if (p.Y < top)
    Repeat(Event, cmViewerPageUp, sbPageUp);
  else
    Repeat(Event, cmViewerPageDown, sbPageDown);
  ClearEvent(Event);
}

}  // namespace qor
