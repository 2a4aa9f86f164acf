// Running commands: every external program the shell starts for the user
// goes through here (a typed command, Enter on a file, the Run box, the
// commands of menus, associations and the scheduler, the external viewer
// and editor lists, the archivers). A command line runs through the
// command processor (os::CommandProcessor: /bin/sh or COMSPEC) on a
// pseudo-terminal of its own (platform/runner.h); while it runs the
// application is suspended and the user's screen is back; afterwards the
// user screen holds what it printed.
//
// A command that reaches the shell is the line the shell reads: typed text
// as the host bytes it stands for (os::CommandTextToHost: the escaped form
// of a name becomes its bytes), file names as their host paths, quoted for
// where they land (core/shellquote.h, shell/running/cmdmacros.h); a line a
// file name cannot safely go into does not run (text 1197).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

class TMessageWindow;
struct TEvent;

// The state of the runs.
struct TRunState {
  // Set only while a program runs.
  bool ChildRunning = false;
  // The exit status of the last run: 0 success, 128 + N for signal N, 127
  // for a program that did not start.
  int32_t LastCode = 0;
  // The message window of the viewer and editor lists, disposed when the
  // next program starts.
  TMessageWindow* PendingMessage = nullptr;
};
extern TRunState RunState;
// The directory a program started from the viewer or editor list left the
// program in; empty: none.
inline String ReturnDir;
// Puts the state back (a pending message window is its owner's to free).
void ResetRunState();

// Runs one command line (Line as the shell reads it; Title, program text,
// echoed as a prompt line before it runs and made the window title); with
// AsBatch it is written into a script that the processor runs. True when
// the program reported success. Nothing runs for an empty line, when the
// script cannot be written, when a view refuses to let the program quit
// (a restart asked for is then cancelled), or when a restart is pending
// (command 11051 then goes to the application).
bool RunCommand(std::string_view Line, std::string_view Title, bool AsBatch, bool SeparatePM);

// The text of the command line run; true when it held a command that ran
// or was taken.
bool ExecCommandLine();
// Enter on the file FileName: unless Direct the command line first when it
// holds a command; a program the user may run (and neither Shift nor Alt
// held) runs directly by its quoted host path, any other file through its
// association.
bool ExecFile(std::string_view FileName, bool Direct);
// The Run box (texts 833 and 834, history 142, help 21009).
bool RunProgramDialog();

// The one entry of the other parts: 0 and 1 ExecFile (Direct false, true),
// 2, 6 and 7 RunCommand with SeparatePM, 3 without, 4 ExecCommandLine, 5
// the Run box; any other mode does nothing (false). Text is program text,
// typed text for the modes that run it.
bool ExecuteCommand(int32_t Mode, std::string_view Text);
// The same for a line already made for the shell (modes 2, 3, 6, 7).
bool ExecuteShellCommand(int32_t Mode, std::string_view Line);

// The executor's commands that run programs, each through ExecuteCommand
// with its mode: 10501 (0) and 10512 (1) Enter on the file the info names,
// 11011 (2) and 11050 (3) the command line the info holds, 10500 (4) the
// command line's text, 3244 (5) the Run box. The event is cleared
// afterwards (10500 only when a command ran). False for other commands.
bool ExecRunningCommand(TEvent& Event);

// An archiver's command line (Command as the shell reads it), logged and
// run under the program's own screen: standard input /dev/null, output
// into the user screen only. Mode 1 returns at once (WaitArchiverCommand
// waits for it later); any other waits. The window's title and icon are
// set again and the whole screen is shown afterwards. True when it
// started and (when waited for) succeeded.
bool RunArchiverCommand(uint8_t Mode, std::string_view Command);
// Waits for the archiver that mode 1 started; true when it succeeded.
bool WaitArchiverCommand();

// A fresh line on the user screen, for the program that runs next, and
// ".cmd" among the executable extensions.
void PrepareConsole();

// Runs the program that the list file (qor.vwr, qor.edt: lines of
// "extensions: command") names for FileName, with the message window of
// language text TitleId while it starts. True when one ran; when it ran on
// the temporary copy (!%F) and succeeded, FileName is emptied and the
// answer is false.
bool RunListedProgram(int32_t TitleId, String& FileName, std::string_view ListFile);

}  // namespace qor
