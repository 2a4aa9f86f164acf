// The application's construction and its end (TShellApp's constructor and
// Done), the globals freed at the end, and the about box.
//
// The construction: the drive map, every stream type registered, the
// viewer's rectangle cleared, the stale swap files erased on a first
// start, the framework's layers, the language's hot-key letters, the
// trash can, the clock, the scheduler, the desktop file, the clock on top,
// the screen-changed broadcast, the history file, on a first start the
// histories cleared (Startup Defaults Load bit 0x04) and the files and
// directories named on the command line, command 3026 (RunAfterStart).
// The end: the configuration saved when it changed, the desktop file, the
// history file, the framework's layers, blink as UnLoad bit 0x04 says,
// FreeGlobals.
#pragma once

namespace qor {

// The first start: each program argument without its trailing backslash;
// one beginning with one of "/?*:-" is a switch and skipped (but a host
// path from the root that exists is a name); a directory goes to the
// desktop as command 10020, anything else opens in an editor. The names
// are the host's (HostParamStr), made the program's.
void OpenStartupArguments();

// What the program keeps for the whole run, freed and nil: the panels'
// (the internal clipboard, the panel filters), both text caches, the
// histories, the drive map, the timed views' list, the archiver menu, the
// saver list, the tools' (the spreadsheet's).
void FreeGlobals();

// The about box (command 3008); its extra button shows dialog 178.
void ShowAbout();
// The colour dialog (command 10601).
void EditColours();

}  // namespace qor
