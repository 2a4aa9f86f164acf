// The crash report: how the program ends after a run-time error, a fault
// (a signal of the processor) or an exception nothing caught. The report
// is appended to the crash log, HomeDir + "QOR.ERR" (mode 0600, never
// through a symbolic link), a framed " Fatal Error " box is drawn over the
// screen, and on a terminal one key is awaited; then the terminal is put
// back and the process ends at once with the error code. Nothing unwinds
// and nothing is saved: the configuration and the desktop of a broken run
// are not written.
//
// Everything after the fault runs as in a signal handler: it allocates
// nothing, uses no standard I/O, and what it needs of the file layer, the
// clock and the host is prepared at start-up; a fault inside the report
// ends the process at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The error state the report shows: the code and the address of the
// instruction that raised it.
struct TCrashState {
  int32_t Code = 0;
  uintptr_t Address = 0;
};
extern TCrashState CrashState;

// The texts of the run-time error codes ("Unknown Error : " and the code
// for one without a text).
String RunErrorText(int32_t Code);

// At start-up: the run-time error handler, the fault handler and the
// handler of uncaught exceptions end through the report, and what the
// report needs is prepared (PrepareCrashReport).
void InstallCrashHandling();
// Takes the crash log's name from HomeDirPath() and the host's names anew:
// after the start-up has set the home directory.
void PrepareCrashReport();

// Appends Len bytes of Data to the crash log as they are.
void AppendCrashLog(int32_t Len, const void* Data);
// The call frames under way, into the crash log.
void StackDump();
// The report of CrashState to the crash log and the box over the screen
// (shown at once).
void WriteCrashReport();
// CrashState := Code and Address; the report; a key on a terminal; the
// terminal put back; the process ends with Code.
[[noreturn]] void EndThroughCrashReport(int32_t Code, uintptr_t Address);

}  // namespace qor
