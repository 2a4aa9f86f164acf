// Running external programs: the command processor, and the child on a
// pseudo-terminal of its own, whose output the user sees on the terminal
// and which is kept in the user screen (docs/platform.md, The runner).
// Nothing above platform/ forks, runs a program or opens a terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::os {

// ---------------------------------------------------------------- the command processor

// The host path of the command processor, chosen afresh on every call:
// COMSPEC (blanks and tabs trimmed at both ends) when it names an
// executable regular file, as a host path or as a program path through the
// drive map; otherwise /bin/sh. A COMSPEC that names nothing executable
// here (the path of another system's processor) is ignored.
std::string CommandProcessor();

// The argument list that runs a command line: [processor, "-c", Text].
// Text is the line as the shell reads it (UTF-8, host paths as their
// bytes), passed on verbatim.
std::vector<std::string> CommandLineArgv(std::string_view Text);
// The argument list that runs a script file: [processor, Script, Words...].
std::vector<std::string> ScriptArgv(std::string_view Script, const std::vector<std::string>& Words = {});

// ---------------------------------------------------------------- children

// What a child's run shows and what it may ask for while it runs without
// a terminal console (tests): it is called with every piece of the
// child's output and may type to the child or change its terminal's size.
class RunControl {
 public:
  virtual ~RunControl() = default;
  // Bytes as if typed on the child's terminal (Ctrl+C is "\x03").
  virtual void Type(std::string_view Bytes) = 0;
  virtual void Resize(int Cols, int Rows) = 0;
};

struct RunOptions {
  // Standard input from /dev/null, output into the user screen only, no
  // controlling terminal: for programs that run while the program's own
  // screen stays (the archivers), which must neither read its keys nor
  // write over it.
  bool Detached = false;
  // The child's directory (host path); empty: the current drive's.
  std::string Dir;
  // The size of the child's terminal; 0: the terminal's, or without one
  // the console's.
  int Cols = 0;
  int Rows = 0;
  // Without a terminal console: sees the output and may type (above).
  std::function<void(RunControl&, std::string_view)> Watch;
};

struct RunResult {
  bool Started = false;
  // The exit status; 128 + the signal number for a child ended by a
  // signal; 127 when the program could not be started.
  int Code = 127;
  int Signal = 0;
  bool Ok() const { return Started && Code == 0; }
};

// A child program. Start runs Argv (Argv[0] a host path, no search) with
// the program's environment (os::Environment()) in its own session, on a
// new pseudo-terminal as its controlling terminal (detached: only its
// output goes there), with default signal actions, an empty signal mask
// and no descriptor but 0, 1 and 2. Wait runs it to its end: on a terminal
// console the user's keys go to the child and its output to the terminal
// (the relay) and into the user screen; under the headless console or
// without a terminal only into the user screen. The run ends when the
// child itself has ended and its terminal is drained; programs it left in
// the background do not hold it. A stopped child is continued. Without a
// pseudo-terminal the child runs in its own process group on the
// program's terminal, which it gets as its foreground group, and nothing
// is captured.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Waits for a child that was started and not waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // False when the program did not start (Wait then answers 127).
  bool Start(const std::vector<std::string>& Argv, const RunOptions& Options = {});
  RunResult Wait();
  bool Running() const { return Pid_ > 0; }
  int Pid() const { return Pid_; }

 private:
  friend struct ChildAccess;
  // Runs the child to its end; keys from In and output to Out while they
  // are not -1 (the relay); Console: they are the terminal console's.
  RunResult WaitOn(int In, int Out, bool Console);
  void PassOnUserBreak(int Master);

  RunOptions Options_;
  RunResult Result_;
  int Pid_ = -1;
  int Master_ = -1;  // the pseudo-terminal's master side (-1: none)
  int Cols_ = 80, Rows_ = 25;
  bool Relay_ = false;     // the terminal console relays keys and output
  bool OwnGroup_ = false;  // no pseudo-terminal: the child's group holds the terminal
  bool Reenter_ = false;   // the program's screen comes back after the run
};

// Start and Wait in one.
RunResult RunOnConsole(const std::vector<std::string>& Argv, const RunOptions& Options = {});

// ---------------------------------------------------------------- quiet runs

// A helper program run to its end out of sight: no terminal (its own
// session), standard input from /dev/null, standard output and error
// captured together, and killed (with everything it started) when it
// runs longer than LimitMs. Argv[0] without a "/" is searched in the
// host's PATH; the argument list goes to the program as it stands, no
// shell reads it.
struct QuietResult {
  bool Started = false;  // false: no such program, or it could not start
  bool Killed = false;   // ended at the limit
  int Code = 127;        // the exit status; 128 + the signal's number
  std::string Output;    // at most OutputLimit bytes of what it wrote
};
QuietResult RunQuiet(const std::vector<std::string>& Argv, int LimitMs, std::size_t OutputLimit = 1 << 20);

// ---------------------------------------------------------------- the user screen

// The user screen as the children have left it: Cols x Rows cells of
// character (code page 866, '?' where it has none) in the low byte and
// attribute (the nearest of the 16 colours) in the high byte, and the
// cursor. Cols is 0 before the first child ran on a pseudo-terminal.
struct ScreenCapture {
  int Cols = 0;
  int Rows = 0;
  std::vector<uint16_t> Cells;
  int CursorRow = 0;
  int CursorCol = 0;
};
ScreenCapture CapturedScreen();
// Forgets the user screen: the next child starts on an empty one.
void ForgetCapturedScreen();
// Bytes written to the user screen as a program writes them to its
// terminal ("\r\n" ends a line): into the user screen (made at the
// terminal's size, or the console's, when none exists yet), and onto the
// terminal while the terminal console has given it back to the user.
void WriteUserScreen(std::string_view Bytes);

// Name (a program path) names a regular file that the user may run.
bool MayExecute(std::string_view Name);
// HostPath (absolute, or relative to the current drive's directory) names
// a regular file that the user may not run: a document. Absolute gets its
// absolute host path.
bool IsHostDocument(std::string_view HostPath, std::string& Absolute);

}  // namespace qor::os
