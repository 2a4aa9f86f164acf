// Shared test helpers. Every test process runs in its own sandbox: HOME,
// QOR, TMPDIR, TEMP, TMP and XDG_CONFIG_HOME point into a fresh directory
// that is removed at exit, so no test touches the user's files.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::test {

// The sandbox root of this test process (host path).
const std::string& SandboxDir();

// A new empty directory inside the sandbox (host path).
std::string MakeTempDir(std::string_view Hint = "dir");

// Writes and reads whole host files.
void WriteHostFile(const std::string& Path, std::string_view Bytes);
std::string ReadHostFile(const std::string& Path);
// The names in a host directory without "." and "..", sorted bytewise.
std::vector<std::string> HostDirNames(const std::string& Dir);

// Maps drive Letter to the host directory HostDir for the rest of the
// test, through QORDRIVES, and reloads the drive table. Every test starts
// with only C: = "/" and the directory the test program started in.
void MapDrive(char Letter, const std::string& HostDir);

// Runs the program Argv[0] (looked up in PATH) with Argv in the host
// directory Dir and waits for it; Output gets its standard output and
// error. Answers its exit code, or -1 when it did not run or end normally.
int RunProgram(const std::vector<std::string>& Argv, const std::string& Dir, std::string& Output);

// This process's environment ("NAME=value") without the variables Without.
std::vector<std::string> CurrentEnvironment(std::initializer_list<std::string_view> Without = {});

// Runs the program Argv[0] (a path) with exactly the environment Env in the
// host directory Dir, in a session of its own (no controlling terminal)
// with nothing on its standard input, and waits for it; as RunProgram
// otherwise.
int RunDetached(const std::vector<std::string>& Argv, const std::string& Dir, const std::vector<std::string>& Env,
                std::string& Output);

// A program on a pseudo-terminal of its own, which is its controlling
// terminal, 80 x 25; it is killed if it still runs when this goes.
class PtyProgram {
 public:
  PtyProgram() = default;
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;
  ~PtyProgram();

  // Starts Argv[0] (a path) with the environment Env in the host directory
  // Dir; false when it could not start.
  bool Start(const std::vector<std::string>& Argv, const std::vector<std::string>& Env, const std::string& Dir);
  // Reads what the program writes until its output holds Text; false when
  // that did not come within Seconds or the program ended first.
  bool WaitFor(std::string_view Text, int Seconds = 20);
  // Types Bytes on the terminal.
  void Send(std::string_view Bytes);
  // Reads to the end and waits for the program: its exit code, or 128 +
  // the signal that ended it, -1 when it did not end within Seconds.
  int Wait(int Seconds = 20);
  // Everything the program wrote so far.
  const std::string& Output() const { return Output_; }
  // Whether the terminal echoes and edits lines (ECHO and ICANON), as the
  // program left it.
  bool Cooked() const;
  // Queries of the program's output and the replies a terminal would give:
  // each query the program writes gets its reply as it comes.
  std::vector<std::pair<std::string, std::string>> Answers;

 private:
  bool ReadSome(int TimeoutMs);
  void Answer();
  int Master_ = -1;
  int Pid_ = -1;
  std::string Output_;
  std::size_t Answered_ = 0;  // the output before this is answered
};

namespace detail {
std::vector<std::function<void()>>& EachTestHooks();
void SetSandboxDir(std::string Dir);
// Unmaps the drives of the last test and goes back to the start directory.
void ResetDrives();
}  // namespace detail

// Runs F before every test (framework globals, clocks, ...). Before them
// the run-time error handler, the memory budget, the drives and the core's
// seams (CoreSeams) are put back.
void OnEachTest(std::function<void()> F);

// Expects Body to raise run-time error ExpectedCode.
#define EXPECT_RUN_ERROR(ExpectedCode, Body)                                       \
  do {                                                                      \
    int qor_code_ = -1;                                                     \
    try {                                                                   \
      Body;                                                                 \
    } catch (const ::qor::RunErrorException& e) {                           \
      qor_code_ = e.Code;                                                   \
    }                                                                       \
    EXPECT_EQ(qor_code_, (ExpectedCode)) << "expected run-time error " << (ExpectedCode); \
  } while (0)

}  // namespace qor::test
