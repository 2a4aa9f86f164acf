// The enabled commands and the command numbers of the framework.
//
// One bit per command 0..65535 (Framework.CommandSet) says whether the
// command is enabled; menus, the status line and buttons grey out and do
// not issue disabled ones. The bulk operations work on commands 0-255;
// single commands above 255 are switched with CmdSetInclude and
// CmdSetExclude on Framework.CommandSet, and whoever does so sets
// Framework.CommandSetChanged.
#pragma once

#include <cstdint>

#include "core/cmdset.h"

namespace qor {

// Commands 0-255 as 32 bytes: command N is bit N mod 8 of byte N div 8.
struct TCommandBits {
  uint8_t Bits[32] = {};

  bool Has(uint8_t Cmd) const { return (Bits[Cmd >> 3] >> (Cmd & 7)) & 1; }
  void Add(uint8_t Cmd) { Bits[Cmd >> 3] = static_cast<uint8_t>(Bits[Cmd >> 3] | (1u << (Cmd & 7))); }
  friend bool operator==(const TCommandBits&, const TCommandBits&) = default;
};

// Command numbers the framework sends, posts or handles.
enum : uint32_t {
  cmValid = 0,
  cmQuit = 1,              // end the program (the application asks every view's Valid first)
  cmClose = 4,             // close the window (info nil or the window)
  cmZoom = 5,
  cmResize = 6,            // move or resize with DragView; on an icon line: drag it
  cmNext = 7,              // next and previous window
  cmPrev = 8,
  cmTile = 25,             // tile and cascade the desktop's windows (the application does it)
  cmCascade = 26,
  cmHelp = 9,              // to the application: the help of the context at info
  cmOK = 10,
  cmCancel = 11,           // result of a plain Execute and of ExecView(nil)
  cmYes = 12,
  cmNo = 13,
  cmDefault = 14,
  cmMinimize = 46,         // minimise a window to its icon line (info: the window's owner)
  cmCompanion = 47,        // to a view's linked companion when it is selected; icon line: restore
  cmReceivedFocus = 50,    // broadcasts to the owner of the view that gained or lost the focus
  cmReleasedFocus = 51,    // also the command Valid gets before a view loses the focus
  cmCommandSetChanged = 52,
  cmScrollBarChanged = 53,
  cmScrollBarClicked = 54,
  cmSelectWindowNum = 55,  // info: the window number
  cmListItemSelected = 56,
  cmModalDone = 60,        // to a view whose modal run ended with a result other than cmCancel
  cmGetTitle = 3028,       // fill the 255-character string at info with the window's title
  cmScreenChanged = 3071,  // broadcast: the screen's size or mode changed (info: the old extent)
  cmFrameTopRight = 10106, // right click on a window frame's top edge, to the desktop
  cmClipboardPut = 11027,  // to the application: the short string at info goes on the clipboard
  cmClipboardGet = 11028,  // to the application: the short string at info gets the clipboard's first line
  cmClipboardPutLong = 11049,  // to the application: the long string at info goes on the clipboard
  cmWindowClosing = 11494, // to the window's icon line (info: the window)
  cmWindowMenu = 11495,    // info: the window
  cmCenterWindow = 12116,
  cmSwitchWindow = 12196,  // 12196, 12197: switch to another window, direction by Shift
  cmSwitchWindow2 = 12197,
  cmViewFocused = 13022,   // broadcast to the owner of a view that was focused (or tried to be)
};

// The set at start: every command enabled except 4-8, 46, 47 and the
// commands of the built-in disabled list.
void InitCommandSet(TCommandSet& Set);

// True for any command above 65535.
bool CommandEnabled(uint32_t Command);
void EnableCommands(const TCommandBits& Commands);
void DisableCommands(const TCommandBits& Commands);
void GetCommands(TCommandBits& Commands);
void SetCommands(const TCommandBits& Commands);
// CommandEnabled, after the configuration's gates: the games need System
// Setup Advanced bit 0x10, the screenshot commands bit 0x100.
bool CommandAvailable(uint32_t Command);

}  // namespace qor
