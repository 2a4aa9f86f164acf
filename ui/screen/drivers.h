// The input drivers: keyboard and mouse become events (GetEvent never
// waits), the mouse pointer, the shift state, the tick events, and the
// draw-buffer routines with which views build the cells they write.
//
// The drivers run on the console's key packets and mouse events and on
// the clock (platform/console.h, platform/clock.h) and nothing else.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"
#include "ui/screen/events.h"

namespace qor {

// The settings the drivers read; the configuration fills them.
struct TDriverSettings {
  uint32_t SystemAdvanced = 0x3D7;  // System Setup Advanced: 0x10 the games, 0x100 the screenshot keys
  uint16_t QuickSearch = 0;         // 0-3: the key that starts a quick search
  uint16_t NameCompNPHotkeys = 0;   // 6: completion on a double Tab
  uint16_t NameCompKWHotkeys = 0;
  uint32_t MouseOptions = 0;        // 0x01 swap buttons, 0x02 the system's pointer, kMouseTracksMoves
  uint16_t MouseRightButton = 1;    // Mouse Setup RightMB
  uint16_t MouseHorSence = 22;      // Mouse Setup HorSence and VerSence
  uint16_t MouseVerSence = 22;
};
extern TDriverSettings DriverSettings;

// Mouse Setup Options bit 4 (counted from 0): moves without a button
// are reported and tracked, by the menus among others; the console then
// asks the terminal for every move.
inline constexpr uint32_t kMouseTracksMoves = 0x10;

// Timing, in ticks of 55 ms.
inline constexpr uint32_t kTickMs = 55;
inline constexpr uint32_t kKeyDoubleMs = 273;
inline constexpr uint32_t kBackspacePauseMs = 500;

// Mouse state.
extern uint8_t MouseButtonCount;  // 0: no mouse
extern bool MouseReverse;         // the swap flag (Mouse Setup bit 0x01)
extern TPoint MouseWhere;
extern uint8_t DoubleDelay;       // ticks
extern uint8_t RepeatDelay;       // ticks
extern uint8_t MouseHorSense, MouseVerSense;
extern bool PendingPointerMove;   // a view asks the application to report a pointer move

// The latest keyboard shift byte.
extern uint8_t ShiftState;

void GetEvent(TEvent& Event);
void GetTickEvent(TEvent& Event);
// The milliseconds until GetEvent makes an event without new input (a
// held-back key, the pause after Backspace, the auto repeat of a held
// button), 0 when it would now; -1 when nothing is pending. The idle wait
// does not sleep past it.
int32_t DriverEventDueMs();

void InitKeyboard();
uint8_t GetShiftState();
// Whether ShiftState follows the Shift, Ctrl and Alt keys as they go down
// and up; on a plain terminal it only echoes the last key's modifiers.
bool ShiftStateLive();
// The sector editor asks for it; the drivers keep no value.
inline uint8_t LastScanCode() { return 0; }

void ReinitMouse();
// Tells the console whether moves without a button are wanted
// (DriverSettings.MouseOptions kMouseTracksMoves); ReinitMouse does it.
void ApplyMouseTracking();
void DoneMouse();
void ShowMouse();
void HideMouse();
void UpdateMouseWhere();
void SetMouseSpeed(uint8_t Horizontal, uint8_t Vertical);
inline void SetMouseShape(int) {}

// Puts every driver variable back to its start value (a restart of the
// main body, tests).
void ResetDrivers();

// Draw buffers: arrays of cells, each a character byte and an attribute byte.
using TDrawCell = uint16_t;  // character in the low byte, attribute in the high byte

void MoveChar(TDrawCell* Buf, uint8_t C, uint8_t Attr, int Count);
void MoveStr(TDrawCell* Buf, std::string_view Str, uint8_t Attr);
void MoveCStr(TDrawCell* Buf, std::string_view Str, uint16_t Attrs);
// The number of cells MoveCStr writes for Str.
int CStrLen(std::string_view Str);
void MoveBuf(TDrawCell* Dest, const void* Source, uint8_t Attr, int Count);
void FillAttr(TDrawCell* Buf, int Count, uint8_t Attr);

}  // namespace qor
