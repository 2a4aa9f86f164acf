// The drive menu: the drives of the drive map with their information
// columns, the temporary list and the quick directories, near a point of
// the desktop. Keys in the menu switch columns and entries and rebuild it
// at once.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

class TMenuBox;
struct TEvent;
class TView;

// Commands of the menu's items: a drive is 1000 + its letter, the
// temporary list 1100, quick directory N 11300 + N.
inline constexpr uint32_t kDriveItemCommand = 1000;
inline constexpr uint32_t kTempListCommand = 1100;

// Set by the two-panel window before it opens the menu of its left side
// (205), cleared before the right side's (206): Tab hands over to the
// other one.
inline bool DriveMenuLeftPanel = false;

// The menu centred on (X, Y): Result is "X:", "TEMP:" or a quick
// directory's path; empty when cancelled. Default: the letter to focus
// ('*' the temporary list, any other the current drive). Extended adds
// the temporary list and the quick directories as the settings allow.
void ExecDriveMenu(String& Result, int32_t X, int32_t Y, char Default, bool Extended);
// The next menu of the executor's slot (ShellServices.Panels.ExecDriveMenu)
// is a panel's: extended, on the letter Default. Without it the slot's
// menu is the application's (not extended, the current drive).
void AskPanelDriveMenu(char Default);
// The slot's menu at (X, Y), as the last AskPanelDriveMenu asked.
String SlotDriveMenu(int32_t X, int32_t Y);
// The menu box's key hook; true when it took the event.
bool DriveMenuHook(TView* Box, TEvent& Event);

}  // namespace qor
