// The program's own files: unique temporary names, the temporary batch
// file, the data files of the two configuration sets, the executable
// extensions, the program search and the kind of an executable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// ---- Directories and settings (set by the start-up and the configuration) ----

// The home directory of the configuration files, with a trailing '\';
// empty: the program's home directory (os::HomeDirectory).
inline String HomeDir;
// The directory of temporary and swap files, with a trailing '\'; empty:
// the process's private temporary directory (os::TempDirectory).
inline String SwapDir;
// The configured temporary batch file name; empty: a unique one.
inline String TempBatName;
// The start-up directory, where the program's own files lie (the resource
// files, the translation tables), with a trailing '\'; empty: the
// executable's directory. The start-up sets it.
inline String StartDir;
// The directory of the internal clipboard's file, with a trailing '\';
// empty: the value of QORCLP, else the home directory.
inline String ClipDir;
// System Setup, the active configuration set: 0 the first (/C1), else the
// second (/C2, the default).
inline uint16_t Language = 1;
// Archive settings: the executable extensions, the options word (bit 1
// adds PATHEXT) and whether PATHEXT is used.
inline String Executables = ".com;.exe;.bat;.cmd;.msi;.msc;.ps1";
inline uint16_t ArchiveOptions = 1;
inline uint16_t UsePATHEXT = 0;

// HomeDir, or its default.
String HomeDirPath();
// SwapDir, or its default.
String SwapDirPath();
// The swap directory is the process's private one (no other was
// configured, or it names that one), so only the program's own files lie
// in it.
bool SwapDirIsPrivate();
// Name, expanded, is a file directly in the swap directory, and that is
// the private one.
bool InPrivateSwapDir(std::string_view Name);
// StartDir, or its default.
String StartDirPath();
// ClipDir, or its default.
String ClipDirPath();
// The executable's directory as the program names it, with a trailing
// '\'; empty when no drive holds it.
String ExecutableDir();

// ---- Unique names ------------------------------------------------------------

// A number from the clock in hundredths of a second, greater than every one
// handed out before.
int32_t UniqueStamp();
// Name := the swap directory + 8 upper-case hex digits of Counter + "." +
// Ext (Counter nullptr: a fresh UniqueStamp). With MustNotExist up to 10000
// counters are tried until the name does not exist; false when none was
// free.
bool UniqueFileName(bool MustNotExist, std::string_view Ext, int32_t* Counter, String& Name);
// The home directory + 8 hex digits + Suffix that does not exist yet.
bool UniqueHomeFileName(std::string_view Suffix, String& Name);
// Writes Text as one line into the configured temporary batch file or a
// new unique ".BAT" file of the swap directory, always a file made new for
// it. Name is set only when that worked.
bool WriteTempBatch(std::string_view Text, String& Name);

// ---- Data files ----------------------------------------------------------------

// The data file configured as NameC2 for the second set and NameC1 for the
// first: each becomes directory (under the home directory with UseHome,
// none without) + name + Infix + extension; the candidate of the active
// set when that file exists, else the other one. A directory that is
// already absolute (a drive or a leading '\') stays as it is.
String LocateDataFile(std::string_view NameC2, std::string_view NameC1, std::string_view Infix, bool UseHome);

// ---- Executables ---------------------------------------------------------------

// The executable extensions, each followed by ';' (the setting is tidied
// on the way), with PATHEXT's when the settings say so.
std::string ExecutableExtList();
// At start-up, before the configuration: a non-empty PATHEXT replaces the
// default extensions.
void InitExecutableExts();
void AddExecutableExt(std::string_view Ext);
bool IsExecutableExt(std::string_view Ext);
// The name's extension is more than a dot and executable.
bool IsExecutableName(std::string_view Name);
// PATHEXT (or ".BAT;.COM;.EXE") with a '*' before every '.'.
String ExecutableMasks();

// The program Name as the host shell would find it: a name with a
// directory only there, otherwise in each directory of PATH in order (the
// current one only where PATH names it). Without an extension the bare
// name counts when it has an execute bit, then each executable extension;
// with one only that. Found is empty when there is none.
void FindInPath(std::string_view Name, std::string& Found);

// How a ".EXE" program is started: 100 for an NE program, the subsystem
// word of a PE program, 0 for anything else.
uint16_t ExeSubsystem(std::string_view Name);
// A Presentation Manager program: there are none on this host.
bool IsPMApplication(std::string_view Name);

}  // namespace qor
