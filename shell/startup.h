// The main program: the passes of the main body and its restart, the
// program's directories and temporary names, the start-up switches, the
// system set-up that the setup dialog applies again, the usage text and
// the banner.
//
// The temporary and swap directories the settings name are parents: each
// holds a private directory of this process (mode 0700, its name carrying
// the process id) in which every temporary and swap file of the program
// lies, so that no other user and no other QOR can reach them; private
// directories left there by processes that no longer run are removed.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// ---- Directories and names ---------------------------------------------------
//
// StartDir, HomeDir, ClipDir, SwapDir and TempBatName are core/progfiles.h's;
// XltDir() core/codepage.h's. Every directory ends with '\'.

// The directories the settings name for temporary and swap files: the
// parents of the private directories TempDir and SwapDir.
inline String TempParentDir;
inline String SwapParentDir;
// The private temporary directory (archivers' lists and listings).
inline String TempDir;
// StartDir + "xlt\*.xlt".
inline String XltMask;
// The current directory of the default drive at start (KeepStartDir).
inline String StartCurDir;
// The temporary names of the swap directory (TempBatName is "z0.bat").
inline String TempCmdName, TempMenuName, SwapFileName, TempList0Name, TempList1Name;
// The program's instance number in the temporary names.
inline constexpr char kInstanceDigit = '0';

// The swap desktop file: SwapDir + "qor0.swp".
String SwapDesktopFileName();

// ---- Flags ---------------------------------------------------------------------

// System Setup Options bit 0x08 clear: file lists leave hidden files out.
inline uint8_t HideHiddenFiles = 0;
// The first-start actions of a pass are due: 1 at load, again with
// /1STFORCE or when no desktop could be read; cleared after the start-up.
inline uint8_t StartupPass = 1;
// From the second pass on.
inline uint8_t Restarted = 0;
// A restart is asked for; the end of the pass takes it.
inline uint8_t RestartRequested = 0;
// The configuration file was missing and has been written with defaults.
inline uint8_t ConfigWasMissing = 0;
// The temporary directory does not exist (the start-up makes it).
inline uint8_t TempDirMissing = 0;
// Startup Defaults Load bit 0x01: the application queues command 3026.
inline uint8_t RunAfterStart = 0;

// A placeholder of the runs' state until they exist: the start of the last
// timed command in hundredths of a second (0: none).
inline int32_t RunStartTime = 0;

// Every flag and name above back to its state at load (tests).
void ResetStartupState();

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

// The banner; its define line comes through ShellSeams.Games (shell/seams.h).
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
