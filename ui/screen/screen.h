// The screen layer: the logical video buffer all views finally write into,
// the screen size and video mode, the user's screen saved at start and
// put back at the end, the cursor (applied lazily), blink, the sixteen
// text colours in the colour registers, and the list of video modes the
// user steps through.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/objects.h"
#include "core/strtypes.h"
#include "platform/console.h"
#include "ui/screen/drivers.h"

namespace qor {

class TStream;

// Mode codes.
enum : int32_t {
  smBW80 = 2,
  smCO80 = 3,
  smMono = 7,
  smFont8x8 = 0x100,
  smOtherText = 255,
  smGraphics = 0,
};

extern TDrawCell* ScreenBuffer;
extern uint16_t ScreenWidth, ScreenHeight;
extern int32_t ScreenMode, PrevScreenMode;
extern TPoint ScreenSize, PrevScreenSize;
extern int32_t AdapterKind;  // 0 unknown, 1 mono, 2 CGA, 3 EGA, 4 VGA, 5 XGA, 6 later
extern bool ModeWasSet;
extern bool UserScreenSaved;
// The user's screen as saved (empty: none) and its width in columns.
extern std::vector<TDrawCell> SavedScreen;
extern uint16_t SavedScreenWidth;

struct TUserCursor {
  uint16_t Row = 0;
  uint16_t Col = 0;
  uint8_t Visible = 0;
  uint8_t Start = 0;
  uint8_t End = 0;
};
extern TUserCursor UserCursor;

// The wanted cursor; UpdateScreen applies it.
extern int32_t CursorX, CursorY;
extern uint8_t CursorShape;  // 0 hidden, 1 normal, 2 block
// The lines of the normal cursor the drivers use.
extern uint8_t NormalCursorStart, NormalCursorEnd;

extern bool CurrentBlink;  // attribute bit 7 blinks instead of brightening
// The program runs in a desktop window (set by the bridge binding); no
// screen saver starts there.
extern bool WindowedSession;

// Puts every variable above back to its start value and frees the video
// mode lists: the screen is taken as never opened (ResetFramework).
void ResetScreen();
void InitScreenUnit();
void InitVideo();
void DoneVideo(bool Final, bool KeepScreen);
void ReadScreenMode();
void DetectAdapter();
void SaveUserCursor();
void ClearScreen();
void RestoreUserScreen();
// The user screen as the programs run on their own terminals left it
// (os::CapturedScreen) becomes the saved user screen, with its cursor
// position; nothing happens before the first such program ran. Called
// after a run, between DoneVideo and InitVideo, which then keeps it.
void AdoptCapturedUserScreen();
// The saved user screen has something on it: until a program has run,
// the copy holds nothing but blanks.
bool SavedScreenShowsSomething();
// True once after the screen changed size outside the program; the
// application then reads the mode again.
bool ScreenResized();

void SetVideoMode(int32_t Mode);
int32_t MapVideoMode(int32_t Mode);
void SetBlink(bool Blink);

void SetCursorPos(int32_t X, int32_t Y);
void GetCursorPos(int32_t& X, int32_t& Y);
void SetCursorShape(uint8_t Shape);
void SetNormalCursorShape();
void ResetCursorCache();
void SetCursorType(uint8_t Start, uint8_t End, bool Visible);
void UpdateScreen(bool ShowAll);

// Palettes: 16 red values, then 16 green, then 16 blue, 0-63 each.
using TScreenPalette = std::array<uint8_t, 48>;
inline constexpr const uint8_t (&ColorRegisterMap)[16] = os::kVgaColorRegisters;
TScreenPalette StandardPalette();
// The 16 colours the configuration keeps for the colour registers
// (VgaPalRed, VgaPalGreen, VgaPalBlue); the standard ones at the start.
extern TScreenPalette VgaPalette;
bool CanChangePalette();
void SetColorReg(uint8_t Reg, uint8_t R, uint8_t G, uint8_t B);
void GetColorReg(uint8_t Reg, uint8_t& R, uint8_t& G, uint8_t& B);
void GetScreenPalette(TScreenPalette& P);
void SetScreenPalette(const TScreenPalette& P);

// An empty procedure other subsystems call.
inline void ScreenHookStub() {}

}  // namespace qor
