// The console: screen buffer, cursor, video state, keyboard and mouse, in
// the shape the framework expects of the OS/2 VIO, KBD and MOU calls. Two
// backends implement it: the terminal (console_term.cpp) and an in-memory
// screen with scripted input for tests (console_headless.h). The program
// chooses one at start-up with SetConsole; the framework calls only this
// interface and os::Clock().
#pragma once

#include <cstddef>
#include <csignal>
#include <cstdint>
#include <string_view>

#include "platform/keycodes.h"

namespace qor::os {

// VIOMODEINFO's type bits.
enum : uint8_t { kVgmtOther = 0x01, kVgmtGraphics = 0x02, kVgmtDisableBurst = 0x04 };

struct VideoModeInfo {
  uint8_t Type = kVgmtOther;
  uint8_t ColorBits = 4;   // 4 = 16 colours, 0 = monochrome
  uint16_t Cols = 80;
  uint16_t Rows = 25;
};

// VIOCURSORINFO: scan lines Start..End of a 16-line cell; Attr -1 hides.
struct CursorInfo {
  uint16_t Start = 14;
  uint16_t End = 15;
  uint16_t Width = 1;
  int16_t Attr = 0;
};

// VioGetConfig adapter types.
enum : int { kAdapterMono = 0, kAdapterCga = 1, kAdapterEga = 2, kAdapterVga = 3, kAdapterXga = 9 };

// The 256 DAC registers, three 6-bit values each.
inline constexpr std::size_t kDacBytes = 256 * 3;

// The attribute controller's map: text colour i is shown by DAC register
// kVgaColorRegisters[i].
inline constexpr uint8_t kVgaColorRegisters[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The standard 16 text colours in DAC units (red, green, blue).
inline constexpr uint8_t kStandardColors[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};

// MOUEVENTINFO state bits, plus the wheel (which the OS/2 mouse lacks).
enum : uint16_t {
  kMouMove = 0x0001,     // moved, no button down
  kMouB1Move = 0x0002,   // moved with button 1 (left) down
  kMouB1 = 0x0004,       // button 1 down
  kMouB2Move = 0x0008,   // button 2 (right)
  kMouB2 = 0x0010,
  kMouB3Move = 0x0020,   // button 3 (middle)
  kMouB3 = 0x0040,
  kMouWheelBack = 0x0100,  // one wheel step up or left
  kMouWheelFwd = 0x0200,   // one step down or right
};

struct MouseEventInfo {
  uint16_t State = 0;
  uint32_t Time = 0;   // millisecond counter
  int16_t Row = 0;
  int16_t Col = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Video (VioGetConfig, VioGetMode, VioSetMode). GetMode answers false when
  // the mode cannot be read; after a resize it reports the new size and the
  // buffer takes it. SetMode answers false when the size cannot be set.
  virtual int AdapterType() = 0;  // -1: unknown
  virtual bool GetMode(VideoModeInfo& Mode) = 0;
  virtual bool SetMode(const VideoModeInfo& Mode) = 0;
  // True once after the screen size changed outside the program.
  virtual bool TakeResize() = 0;

  // The logical video buffer (VioGetBuf): Cols x Rows cells of character
  // and attribute bytes, valid until the next GetMode or SetMode.
  virtual uint8_t* Buffer() = 0;
  // VioShowBuf: the bytes [Offset, Offset + Length) of the buffer changed.
  virtual void ShowBuf(std::size_t Offset, std::size_t Length) = 0;

  virtual void GetCursorPos(int& Row, int& Col) = 0;
  virtual void SetCursorPos(int Row, int Col) = 0;
  virtual void GetCursorType(CursorInfo& C) = 0;
  virtual void SetCursorType(const CursorInfo& C) = 0;

  // VioSetState: attribute bit 7 blinks (true) or brightens the background.
  virtual void SetBlink(bool Blink) = 0;
  // VioGetState / VioSetState of the colour registers: all kDacBytes.
  virtual void GetColorRegs(uint8_t* Dac) = 0;
  virtual void SetColorRegs(const uint8_t* Dac) = 0;
  // Whether a register written shows on the device: false where the
  // backend knows no way to change the colours it shows (the registers
  // are then kept, but nothing changes on the screen).
  virtual bool CanSetColors() = 0;

  // KbdCharIn and KbdPeek without waiting, KbdGetStatus's shift word.
  virtual bool ReadKey(KeyPacket& K) = 0;
  virtual bool PeekKey(KeyPacket& K) = 0;
  virtual uint16_t ShiftState() = 0;
  // Whether ShiftState follows every press and release of Shift, Ctrl and
  // Alt (the kitty keyboard protocol, the Linux console), rather than
  // echoing the modifiers of the last key for a moment (docs/keys.md).
  virtual bool ShiftStateLive() = 0;

  // The mouse: the number of buttons (0: none), events without waiting,
  // the pointer position (MouSetPtrPos may do nothing).
  virtual int OpenMouse() = 0;
  virtual void CloseMouse() = 0;
  virtual bool ReadMouse(MouseEventInfo& M) = 0;
  // All: moves without a button are reported too; otherwise only drags.
  virtual void TrackMouseMoves(bool All) = 0;
  virtual void GetPointer(int& Row, int& Col) = 0;
  virtual void SetPointer(int Row, int Col) = 0;

  virtual void Beep(int Frequency, int DurationMs) = 0;
  // The session's title, code page 866 text.
  virtual void SetTitle(std::string_view Title) = 0;
  // Sends what was shown to the device; the backends also do it before
  // every wait for input and every sleep, never at a poll, so that what
  // the answer to one key changes goes out together.
  virtual void Flush() = 0;
  // The idle wait: sends what was shown, then returns once input may be
  // there (a key, a shift change, a mouse report, a resize) or TimeoutMs
  // passed (below 0: no limit). It may return early; it never reads the
  // input itself.
  virtual void WaitForInput(int64_t TimeoutMs) = 0;
  // Show: the terminal's own screen, as it was before the program took
  // it, in place of the program's: the program's modes off, the line still
  // raw, so that the keys keep coming to the program as they do. Otherwise
  // the program's screen back, sent again whole (at the terminal's new
  // size when it changed meanwhile).
  virtual void ShowTerminalScreen(bool Show) = 0;
  // Text (code page 866, CR LF line ends) onto the terminal's own
  // clipboard by its clipboard escape (OSC 52), for a terminal that takes
  // it; a console without a terminal ignores it.
  virtual void CopyToTerminalClipboard(std::string_view Text) { (void)Text; }
};

// The console in use; SetConsole installs B (not owned), nullptr puts the
// default back: an 80 x 25 headless console without input.
ConsoleBackend& Console();
void SetConsole(ConsoleBackend* B);

// The terminal backend on the process's terminal, or nullptr when standard
// input and output are not a terminal. Open until CloseTerminalConsole.
ConsoleBackend* OpenTerminalConsole();
void CloseTerminalConsole();
// Gives the terminal back to the user for a while (raw mode off, the
// user's screen) and takes it again; the whole screen is sent afterwards.
void SuspendTerminalConsole();
void ResumeTerminalConsole();
// Puts the terminal back at once; safe from a fatal-signal or run-time
// error path. Does nothing without a terminal console.
void EmergencyConsoleRestore();
// Shows the rectangle of the buffer (Rows x Cols cells from Row, Col) at
// once; on the terminal safe from a fatal-signal path (other consoles show
// it as ShowBuf does).
void EmergencyShowRect(int Row, int Col, int Rows, int Cols);
// Waits for one key on the terminal, safe from a fatal-signal path: on the
// terminal console after dropping what was typed before, else on a
// standard input that is a terminal, after writing Prompt to the standard
// error. False at once without a terminal.
bool EmergencyWaitKey(std::string_view Prompt = {});

// SIGTERM and SIGHUP ask the program to end instead of ending it: from
// InstallEndRequest on such a signal is noted and wakes the console's
// wait for input, and the terminal console leaves these two signals to
// it. A terminal console whose terminal went away notes SIGHUP itself.
// EndRequest answers the first one noted, 0 while none came.
// ResetEndRequest forgets it and gives both signals their default
// action again (tests).
void InstallEndRequest();
int EndRequest();
void ResetEndRequest();

// The program's one break flag: from InstallEndRequest on SIGINT sets it
// (and wakes the wait for input) instead of ending the program, as a
// Ctrl+Break would. Long operations test and clear it; ResetEndRequest
// clears it too.
inline volatile std::sig_atomic_t CtrlBreakFlag = 0;

// The program's Ctrl+Break callback: from InstallEndRequest on SIGINT calls
// it (in the signal handler: it may only set flags), and when it answers
// that it handled the break nothing else is done; without one, or when it
// declines, the break flag is set. Nil: none (ResetEndRequest puts none).
using BreakHandler = bool (*)();
void SetBreakHandler(BreakHandler Handler);
BreakHandler CurrentBreakHandler();

}  // namespace qor::os
