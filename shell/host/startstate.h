// The program's directories, temporary names and start-up flags, which the
// start-up sets (shell/startup.h) and every part of the shell reads.
//
// The temporary and swap directories the settings name are parents: each
// holds a private directory of this process (mode 0700, its name carrying
// the process id) in which every temporary and swap file of the program
// lies, so that no other user and no other QOR can reach them; private
// directories left there by processes that no longer run are removed.
#pragma once

#include <cstdint>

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
inline int64_t RunStartTime = 0;

// Every flag and name above back to its state at load (tests).
void ResetStartupState();

}  // namespace qor
