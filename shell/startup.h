// The main program: the passes of the main body and its restart, the
// program's directories and temporary names (shell/host/startstate.h holds
// them), the start-up switches, the system set-up that the setup dialog
// applies again, the usage text and the banner.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// ---- The start-up ----------------------------------------------------------------

// Save: the current directory of the default drive into StartCurDir; else
// back to it. I/O errors are cleared first.
void KeepStartDir(bool Save);
// StartDir from the executable, HomeDir (QOR, else the user's
// configuration directory, else StartDir), ClipDir (QORCLP, else HomeDir),
// XltDir and XltMask.
void InitPaths();
// The temporary and swap directories from the TempDir setting (a "%NAME"
// without its closing '%' is mended, which changes the configuration),
// the /S switch, QORSWP, TEMP, TMP, TMPDIR and the home directory; their
// private directories; RunAfterStart; the temporary names, of which the
// batch, menu and list files are erased.
void SetupTempAndSwap();
// qor.ini read, or written with the defaults (ConfigWasMissing); the
// hidden-files flag; /C1 and /C2; SetupTempAndSwap; the window title.
void StartupConfigSwitches();
// After the system set-up dialog: SetupTempAndSwap, the preferred video
// modes, the mouse buttons' swap, the hidden-files flag (command 169 to the
// views when it changed), the blink state.
void ApplySystemSetup();
// The help file of configuration set Config (0 or 1): in the directory
// QORDLG names, with the infix QORLNG gives, below the start-up directory.
void HelpFileName(int32_t Config, String& Name);
// PALLETE.PAS in the current directory: the application's palette as
// source text, then again with 128 taken from every byte above 128.
void GrabPalette();

// SIGTERM or SIGHUP asked the program to end (0: no). The application's
// run then ends as the idle unload ends it, every message box answering
// its default meanwhile; the pass saves what it saves at its end and the
// program ends with exit code 128 + the signal.
int EndSignal();
// Called by the application's event fetch: while an end is asked for (a
// signal, or a restart every view allowed), the topmost modal view ends
// (command 4) and true comes back, fetch after fetch until the run ends.
bool TakeEndRequest();

// ---- The program ---------------------------------------------------------------------

// The banner; its define line comes through ShellSeams.Games (shell/base/seams.h).
void ShowBanner(bool Quiet);
void ShowUsage();

// The program from start to end, pass after pass while a restart is asked
// for; answers the exit code. UseTerminal false: the console installed
// already (the tests' headless one) is used, no terminal is asked for.
int MainBody(bool UseTerminal = true);

// The framework made ready on the console in use: reset, the persistent
// types registered, the hooks and seams of the layers installed; and what
// the run kept freed at its end.
void StartFramework();
void StopFramework();

}  // namespace qor
