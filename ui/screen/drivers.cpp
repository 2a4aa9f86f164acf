/*
 * Turns the console's key packets, shift state and mouse records into events, and fills draw
 * buffers with characters and attributes. GetEvent gives at most one event a call: keys first,
 * then a held key whose time is up, then the shift checks, then the mouse. gKey and gMouse carry
 * the state between calls, so held keys, double clicks and repeats depend on regular polling;
 * DriverEventDueMs tells a waiting caller when the next timed event falls due. ReinitMouse must
 * have found a mouse before MousePoll reports anything.
 */
#include "ui/screen/drivers.h"

#include <algorithm>
#include <cstring>

#include "core/progutil.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"

namespace qor {

TDriverSettings DriverSettings;

uint8_t MouseButtonCount = 0;
bool MouseReverse = false;
TPoint MouseWhere;
uint8_t DoubleDelay = 8;
uint8_t RepeatDelay = 8;
uint8_t MouseHorSense = 11, MouseVerSense = 11;
bool PendingPointerMove = false;
uint8_t ShiftState = 0;

namespace {

// What the key path remembers between polls. AltArmed and CtrlArmed say whether releasing the key
// alone still counts as a key press; use together with another key disarms them. PendingKey is the
// last candidate for a double press, -1 for none, and Hold says that it has not been delivered
// yet.
struct KeyboardState {
  uint8_t PrevShift = 0;
  bool AltArmed = true;
  bool CtrlArmed = true;
  uint16_t LastKey = 0;
  uint32_t LastKeyTime = 0;
  bool AfterKey = false;
  int64_t PendingKey = -1;
  uint8_t PendingShift = 0;
  bool Hold = false;
  uint32_t TimerStart = 0;
  bool TimerSet = false;
  // A key that came while another was held back: it runs after the held
  // key has been delivered.
  bool Replay = false;
  uint32_t ReplayCode = 0;
  uint8_t ReplayShift = 0;
  bool ReplayNotSelected = false;
};

// The Down fields describe the last press for the double click test, the Auto fields time the
// repeat while a button is down. Both count in ticks of kTickMs, LastPolled in milliseconds.
struct MouseState {
  bool Active = false;
  bool DeviceOpen = false;
  uint8_t LastButtons = 0;
  uint8_t DownButtons = 0;
  TPoint DownWhere;
  uint32_t DownTicks = 0;
  uint32_t AutoTicks = 0;
  uint32_t AutoDelay = 0;
  bool Shown = false;
  int32_t PointerCell = -1;  // screen cell under the drawn pointer
  uint16_t PointerSaved = 0;
  uint32_t LastPolled = 0;
};

KeyboardState gKey;
MouseState gMouse;
uint32_t gLastTick = 0xFFFFFFFF;

uint32_t Now() { return os::MillisecondCounter(); }

// A timer that was not set counts as expired. The unsigned difference stays right when the
// millisecond counter wraps around.
bool KeyTimerExpired() { return !gKey.TimerSet || Now() - gKey.TimerStart > kKeyDoubleMs; }

void RestartKeyTimer() {
  gKey.TimerStart = Now();
  gKey.TimerSet = true;
}

void KeyEvent(TEvent& E, uint32_t Code, uint8_t ShiftByte, uint8_t Double) {
  E.What = evKeyDown;
  E.Source = 1;
  E.Key = TKeyEventData{};
  E.Key.KeyCode = Code;
  E.Key.ShiftByte = ShiftByte;
  E.Key.Double = Double;
}

bool SystemPointer() { return (DriverSettings.MouseOptions & 0x02) != 0; }

int32_t ClampTo(int32_t V, int32_t Size) { return std::clamp(V, 0, std::max(Size - 1, 0)); }

void RemovePointer() {
  if (gMouse.PointerCell < 0) return;
  const auto cells = static_cast<int32_t>(ScreenWidth) * ScreenHeight;
  // The screen may have become smaller since the pointer was drawn; a cell outside it is forgotten
  // without being written. ShowBuf takes bytes, two for each cell.
  if (ScreenBuffer && gMouse.PointerCell < cells) {
    ScreenBuffer[gMouse.PointerCell] = gMouse.PointerSaved;
    os::Console().ShowBuf(static_cast<std::size_t>(gMouse.PointerCell) * 2, 2);
  }
  gMouse.PointerCell = -1;
}

// The drawn pointer: the cell's attribute inverted, without blink.
void DrawPointer(int32_t X, int32_t Y) {
  RemovePointer();
  if (!gMouse.Shown || !ScreenBuffer || ScreenWidth == 0 || ScreenHeight == 0) return;
  X = ClampTo(X, ScreenWidth);
  Y = ClampTo(Y, ScreenHeight);
  const int32_t cell = Y * ScreenWidth + X;
  gMouse.PointerCell = cell;
  gMouse.PointerSaved = ScreenBuffer[cell];
  // Attribute 0x1F inverts to 0xE0 and becomes 0x60 once the top bit is masked off.
  const auto attr = static_cast<uint8_t>(~(gMouse.PointerSaved >> 8) & 0x7F);
  ScreenBuffer[cell] = static_cast<TDrawCell>((gMouse.PointerSaved & 0xFF) | (attr << 8));
  os::Console().ShowBuf(static_cast<std::size_t>(cell) * 2, 2);
}

// QuickSearch selects one of the three keys: 0 lone Alt, 1 lone Ctrl, 3 kbQuickSearchKey. With any
// other value none of them is selected.
bool NotSelected(uint32_t Code) {
  const uint16_t qs = DriverSettings.QuickSearch;
  return (Code == os::kbAltAlone && qs != 0) || (Code == os::kbQuickSearchKey && qs != 3) ||
         (Code == os::kbCtrlAlone && qs != 1);
}

// GetEvent acts on these: kDelivered ends the call, kHeld still lets the mouse be polled, kNone
// goes on to the timed checks, and kDiscarded reads the next key.
enum class KeyResult { kDelivered, kHeld, kNone, kDiscarded };

// From the hold decision on: pending key, double flag, hold.
KeyResult KeyTail(TEvent& E, uint32_t Code, uint8_t ShiftByte, bool NotSel) {
  // A held key waits up to kKeyDoubleMs for its second press, so two quick presses of Tab arrive
  // as one event with Double set. A key that is not held is delivered at once, and its quick
  // second press follows as an event with Double set.
  bool hold = NotSel || (Code == os::kbTab &&
                         (DriverSettings.NameCompNPHotkeys == 6 || DriverSettings.NameCompKWHotkeys == 6));
  const bool expired = KeyTimerExpired();
  if (gKey.Hold && gKey.PendingKey >= 0 && (expired || gKey.PendingKey != Code)) {
    // A held key must not be lost to the next one: it goes first, the new
    // key runs at the next poll.
    KeyEvent(E, static_cast<uint32_t>(gKey.PendingKey), gKey.PendingShift, 0);
    gKey.PendingKey = -1;
    gKey.Hold = false;
    gKey.Replay = true;
    gKey.ReplayCode = Code;
    gKey.ReplayShift = ShiftByte;
    gKey.ReplayNotSelected = NotSel;
    return KeyResult::kDelivered;
  }
  gKey.PendingShift = ShiftByte;
  uint8_t dbl = 0;
  if (expired) {
    gKey.PendingKey = Code;
  } else {
    dbl = Code == gKey.PendingKey ? 1 : 0;
    if (dbl) {
      // Forgetting the key makes a third quick press a first one again, not another double.
      gKey.PendingKey = -1;
      hold = false;
    } else {
      gKey.PendingKey = Code;
    }
  }
  gKey.Hold = hold;
  RestartKeyTimer();
  if (hold) return KeyResult::kHeld;
  KeyEvent(E, Code, ShiftByte, dbl);
  return KeyResult::kDelivered;
}

// The key path for a key code and its shift byte.
KeyResult KeyPath(TEvent& E, uint32_t Code, uint8_t ShiftByte) {
  // With PrevShift cleared and the shift disarmed, letting go of Alt after Alt+X does not look
  // like a lone Alt.
  gKey.PrevShift = 0;
  if (ShiftByte & kbAltShift) gKey.AltArmed = false;
  if (ShiftByte & kbCtrlShift) gKey.CtrlArmed = false;
  gKey.LastKey = static_cast<uint16_t>(Code);
  gKey.LastKeyTime = Now();
  if ((Code == os::kbPrintScreen || Code == os::kbShiftPrintScreen) && (DriverSettings.SystemAdvanced & 0x100)) {
    UiSeams.Games.SaveScreenBmp(Code == os::kbPrintScreen);
    return KeyResult::kDiscarded;
  }
  const bool notSel = NotSelected(Code);
  // An unselected key that directly follows an ordinary one is dropped. AfterKey is then false, so
  // a repeat of it passes; ShiftChecks also clears the flag once Ctrl and Alt are both up.
  if (gKey.AfterKey && notSel) Code = 0;
  gKey.AfterKey = !notSel;
  if (Code == 0) return KeyResult::kNone;
  return KeyTail(E, Code, ShiftByte, notSel);
}

// The shift-state checks: lone Alt and Ctrl, the pause after Backspace.
bool ShiftChecks(TEvent& E) {
  ShiftState = static_cast<uint8_t>(os::Console().ShiftState());
  const bool alt = ShiftState & kbAltShift;
  const bool ctrl = ShiftState & kbCtrlShift;
  if (alt && (ShiftState & (kbRightShift | kbLeftShift | kbCtrlShift))) gKey.AltArmed = false;
  if (ctrl && (ShiftState & (kbRightShift | kbLeftShift | kbAltShift))) gKey.CtrlArmed = false;
  bool produced = false;
  // A lone Alt shows as a change between two polls: down in PrevShift, up now, still armed. These
  // events are built directly and pass neither the hold nor the double logic of KeyPath.
  if (!alt && (gKey.PrevShift & kbAltShift) && gKey.AltArmed) {
    KeyEvent(E, os::kbAltAlone, 0, 0);
    produced = true;
  } else if (!ctrl && (gKey.PrevShift & kbCtrlShift) && gKey.CtrlArmed) {
    KeyEvent(E, os::kbCtrlAlone, 0, 0);
    produced = true;
  } else if (gKey.LastKey == os::kbBack && Now() - gKey.LastKeyTime > kBackspacePauseMs) {
    gKey.LastKey = 0;
    produced = KeyPath(E, os::kbBackspacePause, 0) == KeyResult::kDelivered;
  } else {
    // Arming waits for a poll that finds the key up and has produced no event, so a combination
    // cannot arm it halfway through.
    if (!alt) gKey.AltArmed = true;
    if (!ctrl) gKey.CtrlArmed = true;
  }
  gKey.PrevShift = ShiftState;
  if (!(ShiftState & (kbCtrlShift | kbAltShift))) gKey.AfterKey = false;
  return produced;
}

void MousePoll(TEvent& E) {
  // Without a new record the last buttons and position stand with the current time, which lets a
  // button held still produce evMouseAuto.
  uint8_t buttons = gMouse.LastButtons;
  uint32_t time = Now();
  int32_t x = MouseWhere.X, y = MouseWhere.Y;
  if (!gMouse.Active) return;
  os::MouseEventInfo m;
  if (os::Console().ReadMouse(m)) {
    time = m.Time;
    gMouse.LastPolled = Now();
    // A terminal may report cells outside the screen while it resizes.
    x = ClampTo(m.Col, ScreenWidth);
    y = ClampTo(m.Row, ScreenHeight);
    buttons = static_cast<uint8_t>(((m.State & (os::kMouB1 | os::kMouB1Move)) ? mbLeftButton : 0) |
                                   ((m.State & (os::kMouB2 | os::kMouB2Move)) ? mbRightButton : 0));
    // Swapping exchanges the two buttons (both down stays both down).
    if (MouseReverse && (buttons == mbLeftButton || buttons == mbRightButton)) buttons ^= 0x03;
    if (!SystemPointer()) DrawPointer(x, y);
    if (m.State & (os::kMouWheelBack | os::kMouWheelFwd)) {
      E.What = evMouseWheel;
      E.Source = 0;
      E.Mouse = TMouseEventData{};
      // The wheel going forward is reported as Buttons 0. Returning here leaves LastButtons alone,
      // so a turn of the wheel does not look like a release.
      E.Mouse.Buttons = (m.State & os::kMouWheelBack) ? mbWheelBack : 0;
      E.Mouse.Where = {x, y};
      MouseWhere = {x, y};
      return;
    }
  }
  const uint32_t ticks = time / kTickMs;
  uint8_t reported = buttons;
  uint8_t dbl = 0;
  // evMouseUp needs the last button to go up and names those that were down. Letting go of one of
  // two buttons goes to the final branch and counts as a new press of the other.
  if (gMouse.LastButtons != 0 && buttons == 0) {
    E.What = evMouseUp;
    reported = gMouse.LastButtons;
  } else if (buttons == gMouse.LastButtons) {
    if (x != MouseWhere.X || y != MouseWhere.Y) {
      E.What = evMouseMove;
    } else if (buttons != 0 && ticks - gMouse.AutoTicks >= gMouse.AutoDelay) {
      // The first repeat comes RepeatDelay ticks after the press, 8 by default; from then on the
      // delay is one tick.
      gMouse.AutoTicks = ticks;
      gMouse.AutoDelay = 1;
      E.What = evMouseAuto;
    }
  } else {
    // Same buttons, same cell, and fewer than DoubleDelay ticks between: with 8, presses 7 ticks
    // apart are a double click, 8 apart are not.
    dbl = (buttons == gMouse.DownButtons && x == gMouse.DownWhere.X && y == gMouse.DownWhere.Y &&
           ticks - gMouse.DownTicks < DoubleDelay)
              ? 1
              : 0;
    gMouse.DownButtons = buttons;
    gMouse.DownWhere = {x, y};
    gMouse.DownTicks = ticks;
    gMouse.AutoTicks = ticks;
    gMouse.AutoDelay = RepeatDelay;
    E.What = evMouseDown;
    if (dbl) gMouse.DownButtons = 0;  // a third click starts a new pair
  }
  gMouse.LastButtons = buttons;
  MouseWhere = {x, y};
  E.Source = 0;
  E.Mouse = TMouseEventData{};
  E.Mouse.Buttons = reported;
  E.Mouse.Double = dbl;
  E.Mouse.Where = {x, y};
}

}  // namespace

void GetEvent(TEvent& Event) {
  Event.What = evNothing;
  KeyResult r = KeyResult::kDiscarded;
  while (r == KeyResult::kDiscarded) {
    // The key set aside by KeyTail comes before new packets, so typing order is kept. It enters
    // KeyTail directly, because KeyPath has already handled it once.
    if (gKey.Replay) {
      gKey.Replay = false;
      r = KeyTail(Event, gKey.ReplayCode, gKey.ReplayShift, gKey.ReplayNotSelected);
      break;
    }
    os::KeyPacket k;
    // A packet that is not final ends the key reading for this call; the timed checks and the
    // mouse still get their turn.
    if (!os::Console().ReadKey(k) || !(k.Status & os::kKeyFinal)) {
      r = KeyResult::kNone;
      break;
    }
    const auto shiftByte = static_cast<uint8_t>(k.Shift);
    r = KeyPath(Event, os::ComposeKeyCode(k.Char, k.Scan, shiftByte), shiftByte);
  }
  if (r == KeyResult::kDelivered) return;
  if (r == KeyResult::kHeld) return MousePoll(Event);
  // No second press came in time: the held key goes out as a single one.
  if (KeyTimerExpired() && gKey.Hold && gKey.PendingKey >= 0) {
    KeyEvent(Event, static_cast<uint32_t>(gKey.PendingKey), gKey.PendingShift, 0);
    gKey.PendingKey = -1;
    gKey.Hold = false;
    return;
  }
  if (ShiftChecks(Event)) return;
  MousePoll(Event);
}

// Milliseconds until the earliest timed event, 0 when one is overdue, -1 when nothing is waiting.
// The + 1 matches the strict comparisons in the checks: at exactly kKeyDoubleMs the key timer has
// not expired, and a caller would wake up for nothing.
int32_t DriverEventDueMs() {
  const uint32_t now = Now();
  int64_t due = -1;
  const auto at = [&](int64_t Ms) {
    Ms = std::max<int64_t>(Ms, 0);
    if (due < 0 || Ms < due) due = Ms;
  };
  if (gKey.Replay) at(0);
  if (gKey.Hold && gKey.PendingKey >= 0) at(int64_t{gKey.TimerStart} + kKeyDoubleMs + 1 - now);
  if (gKey.LastKey == os::kbBack) at(int64_t{gKey.LastKeyTime} + kBackspacePauseMs + 1 - now);
  if (gMouse.Active && gMouse.LastButtons != 0)
    at((int64_t{gMouse.AutoTicks} + gMouse.AutoDelay) * kTickMs - now);
  return static_cast<int32_t>(due);
}

void GetTickEvent(TEvent& Event) {
  Event.What = evNothing;
  const uint32_t t = Now() / kTickMs;
  // One event per tick however often this is called. Ticks missed between calls are not made up;
  // Ticks carries the current number.
  if (t == gLastTick) return;
  gLastTick = t;
  Event.What = evTick;
  Event.Tick = TTickEventData{};
  Event.Tick.Ticks = t;
}

void InitKeyboard() {}  // the consoles deliver binary key packets already

uint8_t GetShiftState() { return static_cast<uint8_t>(os::Console().ShiftState()); }

bool ShiftStateLive() { return os::Console().ShiftStateLive(); }

void ApplyMouseTracking() { os::Console().TrackMouseMoves(DriverSettings.MouseOptions & kMouseTracksMoves); }

namespace {
void OpenMouseDevice() {
  // Set before the switch is looked at, so with /NOMOUSE the count stays 0 and a later ReinitMouse
  // does not try again.
  gMouse.DeviceOpen = true;
  MouseButtonCount = 0;
  if (SwitchPos("/NOMOUSE")) return;
  MouseButtonCount = static_cast<uint8_t>(std::max(os::Console().OpenMouse(), 0));
  os::Console().SetPointer(0, 0);
  ApplyMouseTracking();
}
}  // namespace

void ReinitMouse() {
  // DoneMouse clears DeviceOpen, so an active mouse is closed and opened anew, while one that was
  // found missing is left alone.
  if (gMouse.Active) DoneMouse();
  if (!gMouse.DeviceOpen) OpenMouseDevice();
  if (MouseButtonCount < 1) return;
  gMouse.Active = true;
  gMouse.DownButtons = 0;
  gMouse.LastButtons = 0;
  int row = 0, col = 0;
  os::Console().GetPointer(row, col);
  MouseWhere = {ClampTo(col, ScreenWidth), ClampTo(row, ScreenHeight)};
  SetMouseSpeed(MouseHorSense, MouseVerSense);
  ShowMouse();
}

void DoneMouse() {
  if (MouseButtonCount == 0 || !gMouse.Active) return;
  gMouse.Active = false;
  gMouse.DeviceOpen = false;
  os::Console().CloseMouse();
  // Puts back the cell under a pointer that is still drawn.
  HideMouse();
}

void ShowMouse() {
  if (SystemPointer()) return;  // the terminal shows its own pointer
  // Nothing is drawn here: the pointer appears with the next record that MousePoll reads.
  RemovePointer();
  gMouse.Shown = true;
}

void HideMouse() {
  if (SystemPointer()) return;
  RemovePointer();
  gMouse.Shown = false;
}

void UpdateMouseWhere() {
  // Asks the console at most once in 5 ms; a record read by MousePoll restarts that time too.
  if (!gMouse.Active || Now() - gMouse.LastPolled < 5) return;
  gMouse.LastPolled = Now();
  int row = 0, col = 0;
  os::Console().GetPointer(row, col);
  MouseWhere = {ClampTo(col, ScreenWidth), ClampTo(row, ScreenHeight)};
}

void SetMouseSpeed(uint8_t Horizontal, uint8_t Vertical) {
  MouseHorSense = Horizontal;
  MouseVerSense = Vertical;
}

void ResetDrivers() {
  // Resets variables only. The console's mouse is not closed, and DoneMouse does nothing after
  // this, so it has to run first if the mouse is in use.
  gKey = KeyboardState{};
  gMouse = MouseState{};
  gLastTick = 0xFFFFFFFF;
  MouseButtonCount = 0;
  MouseReverse = false;
  MouseWhere = {};
  DoubleDelay = 8;
  RepeatDelay = 8;
  MouseHorSense = MouseVerSense = 11;
  PendingPointerMove = false;
  ShiftState = 0;
  DriverSettings = TDriverSettings{};
}

// ---------------------------------------------------------------- draw buffers

void MoveChar(TDrawCell* Buf, uint8_t C, uint8_t Attr, int Count) {
  // A zero C or Attr leaves that half of the cell as it is: C 0 with Attr 0x1F recolours the text.
  // With both 0 the attribute is cleared and the characters stay.
  for (int i = 0; i < Count; ++i) {
    if (C != 0 && Attr != 0) Buf[i] = static_cast<TDrawCell>(C | (Attr << 8));
    else if (C != 0) Buf[i] = static_cast<TDrawCell>((Buf[i] & 0xFF00) | C);
    else Buf[i] = static_cast<TDrawCell>((Buf[i] & 0x00FF) | (Attr << 8));
  }
}

void MoveStr(TDrawCell* Buf, std::string_view Str, uint8_t Attr) {
  for (std::size_t i = 0; i < Str.size(); ++i) {
    const auto c = static_cast<uint8_t>(Str[i]);
    // Attr 0 keeps the attributes already in the buffer, which needs room for Str.size() cells.
    Buf[i] = static_cast<TDrawCell>(Attr ? (c | (Attr << 8)) : ((Buf[i] & 0xFF00) | c));
  }
}

// The low byte of Attrs colours normal text, the high byte the text between tildes: "~F~ile" with
// 0x1E1F gives F 0x1E and "ile" 0x1F, four cells.
void MoveCStr(TDrawCell* Buf, std::string_view Str, uint16_t Attrs) {
  bool high = false;
  std::size_t out = 0;
  for (std::size_t i = 0; i < Str.size(); ++i) {
    if (Str[i] == '~' && !(i + 1 < Str.size() && Str[i + 1] == '~')) {
      high = !high;
      continue;
    }
    if (Str[i] == '~') ++i;  // "~~" writes one "~"
    const auto attr = static_cast<uint8_t>(high ? Attrs >> 8 : Attrs);
    Buf[out++] = static_cast<TDrawCell>(static_cast<uint8_t>(Str[i]) | (attr << 8));
  }
}

// Counts the cells MoveCStr writes and must follow its tilde rule: "~F~ile" gives 4, "a~~b" gives
// 3.
int CStrLen(std::string_view Str) {
  int n = 0;
  for (std::size_t i = 0; i < Str.size(); ++i) {
    if (Str[i] == '~' && !(i + 1 < Str.size() && Str[i + 1] == '~')) continue;
    if (Str[i] == '~') ++i;
    ++n;
  }
  return n;
}

void MoveBuf(TDrawCell* Dest, const void* Source, uint8_t Attr, int Count) {
  const auto* s = static_cast<const uint8_t*>(Source);
  for (int i = 0; i < Count; ++i)
    Dest[i] = static_cast<TDrawCell>(Attr ? (s[i] | (Attr << 8)) : ((Dest[i] & 0xFF00) | s[i]));
}

void FillAttr(TDrawCell* Buf, int Count, uint8_t Attr) {
  // Attr 0 is written like any other value here, unlike in MoveStr and MoveBuf.
  for (int i = 0; i < Count; ++i) Buf[i] = static_cast<TDrawCell>((Buf[i] & 0x00FF) | (Attr << 8));
}

}  // namespace qor
