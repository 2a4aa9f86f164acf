/*
 * Gives tests a private directory, drive mappings, host file access and ways to run programs. The
 * sandbox path and the start directory are process-wide; the sandbox has to be set before
 * temporary directories are made in it. Programs run either to their end with their output
 * collected through a pipe, or interactively on a pseudo-terminal. In the second case the reading
 * calls drive everything: output is gathered, and queries in it are answered, only while WaitFor
 * or Wait runs.
 */
#include "testkit/testkit.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fs.h"

extern char** environ;

namespace qor::test {
namespace {
std::string gSandbox;
std::atomic<int> gCounter{0};

// The directory is read once, on the first call, and kept; later changes of directory do not
// affect it.
const std::string& StartDir() {
  static const std::string dir = [] {
    char buf[4096];
    return std::string(getcwd(buf, sizeof buf) ? buf : "/");
  }();
  return dir;
}
}  // namespace

namespace detail {
std::vector<std::function<void()>>& EachTestHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

void SetSandboxDir(std::string Dir) {
  // Called for its side effect: it fixes the start directory before a test can change it.
  StartDir();
  gSandbox = std::move(Dir);
}

void ResetDrives() {
  unsetenv("QORDRIVES");
  if (chdir(StartDir().c_str()) != 0) throw std::runtime_error("cannot return to " + StartDir());
  // The drive table has to be reloaded after both the variable and the current directory are back.
  os::ReloadDrives();
}
}  // namespace detail

// Appends to the mappings already there: with "D=/a" set, mapping E to /b gives "D=/a;E=/b".
void MapDrive(char Letter, const std::string& HostDir) {
  const char* old = std::getenv("QORDRIVES");
  std::string mapping = old ? old : "";
  if (!mapping.empty()) mapping += ';';
  mapping += Letter;
  mapping += '=';
  mapping += HostDir;
  setenv("QORDRIVES", mapping.c_str(), 1);
  os::ReloadDrives();
}

const std::string& SandboxDir() { return gSandbox; }

std::string MakeTempDir(std::string_view Hint) {
  // The counter makes names unique within the process, so the same Hint can be used repeatedly.
  std::string path = gSandbox + "/" + std::string(Hint) + "-" + std::to_string(++gCounter);
  if (mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("cannot create " + path);
  return path;
}

void WriteHostFile(const std::string& Path, std::string_view Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + Path);
}

std::string ReadHostFile(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + Path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> HostDirNames(const std::string& Dir) {
  std::vector<std::string> out;
  DIR* d = opendir(Dir.c_str());
  // A directory that cannot be opened gives an empty list, not an exception.
  while (const dirent* e = d ? readdir(d) : nullptr) {
    if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") out.emplace_back(e->d_name);
  }
  if (d) closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

void OnEachTest(std::function<void()> F) { detail::EachTestHooks().push_back(std::move(F)); }

namespace {

// The pointers borrow the strings of List, which must outlive the result and stay unchanged; the
// closing null is what the exec calls require.
std::vector<char*> CStrings(const std::vector<std::string>& List) {
  std::vector<char*> out;
  for (const auto& a : List) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Runs Argv in Dir with its output into Output; Env (when given) is its
// whole environment, and it then runs detached with nothing on its input.
int Run(const std::vector<std::string>& Argv, const std::string& Dir, const std::vector<std::string>* Env,
        std::string& Output) {
  Output.clear();
  std::vector<char*> argv = CStrings(Argv);
  std::vector<char*> envp = Env ? CStrings(*Env) : std::vector<char*>();
  int out[2];
  if (Argv.empty() || pipe(out) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    if (Env) {
      // A new session has no controlling terminal, so the program cannot reach the tester's
      // through /dev/tty.
      setsid();
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, STDIN_FILENO);
    }
    if (chdir(Dir.c_str()) == 0) {
      if (Env) execve(argv[0], argv.data(), envp.data());
      else execvp(argv[0], argv.data());
    }
    // Reached only when chdir or exec failed. _exit skips the exit handlers and stdio buffers
    // copied from the parent, which sees exit code 127.
    _exit(127);
  }
  // The parent's write end must go, or the read below would never see the end of the output.
  close(out[1]);
  char buf[4096];
  ssize_t n = 0;
  // The output is drained before waitpid: a child that filled the pipe would block while the
  // parent waited for it. After a failed fork no writer is left, so the loop ends at once.
  while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) Output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& Argv, const std::string& Dir, std::string& Output) {
  return Run(Argv, Dir, nullptr, Output);
}

int RunDetached(const std::vector<std::string>& Argv, const std::string& Dir, const std::vector<std::string>& Env,
                std::string& Output) {
  return Run(Argv, Dir, &Env, Output);
}

std::vector<std::string> CurrentEnvironment(std::initializer_list<std::string_view> Without) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    const std::string_view name = v.substr(0, v.find('='));
    if (std::find(Without.begin(), Without.end(), name) == Without.end()) out.emplace_back(v);
  }
  return out;
}

PtyProgram::~PtyProgram() {
  // Pid_ is positive only while the program has not been reaped, so the signal cannot hit a reused
  // process number.
  if (Pid_ > 0) {
    kill(Pid_, SIGKILL);
    waitpid(Pid_, nullptr, 0);
  }
  if (Master_ >= 0) close(Master_);
}

bool PtyProgram::Start(const std::vector<std::string>& Argv, const std::vector<std::string>& Env,
                       const std::string& Dir) {
  std::vector<char*> argv = CStrings(Argv);
  std::vector<char*> envp = CStrings(Env);
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  // The size is given at creation, so the program finds 80 x 25 from its first query on.
  const pid_t pid = forkpty(&Master_, nullptr, nullptr, &ws);
  if (pid == 0) {
    if (chdir(Dir.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return false;
  Pid_ = pid;
  return true;
}

// True means reading may go on, even if nothing came in time; false means the output has ended. On
// Linux reading the master fails once the last user of the terminal side is gone.
bool PtyProgram::ReadSome(int TimeoutMs) {
  pollfd p{Master_, POLLIN, 0};
  if (poll(&p, 1, TimeoutMs) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(Master_, buf, sizeof buf);
  if (n <= 0) return n < 0 && errno == EINTR;
  Output_.append(buf, static_cast<std::size_t>(n));
  Answer();
  return true;
}

// Sends replies in the order the queries appear, not in the order of Answers. With Answered_ at 10
// and queries at 20 and 12, the one at 12 goes first; if it is 3 bytes long, Answered_ becomes 15
// and the next round finds 20. A query cut by a read stays unanswered until its rest arrives.
// Query strings must not be empty, or Answered_ would not advance.
void PtyProgram::Answer() {
  for (;;) {
    std::size_t first = std::string::npos;
    const std::pair<std::string, std::string>* which = nullptr;
    for (const auto& a : Answers) {
      const std::size_t at = Output_.find(a.first, Answered_);
      if (at < first) first = at, which = &a;
    }
    if (!which) return;
    Send(which->second);
    Answered_ = first + which->first.size();
  }
}

bool PtyProgram::WaitFor(std::string_view Text, int Seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  // The whole output is searched from its start, so a text that appeared before the call counts at
  // once.
  while (Output_.find(Text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= until || !ReadSome(50)) return false;
  }
  return true;
}

void PtyProgram::Send(std::string_view Bytes) {
  if (Master_ >= 0 && write(Master_, Bytes.data(), Bytes.size()) < 0) Bytes = {};
}

bool PtyProgram::Cooked() const {
  termios t{};
  return Master_ >= 0 && tcgetattr(Master_, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
}

int PtyProgram::Wait(int Seconds) {
  if (Pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int status = 0;
  for (;;) {
    // Reading goes on while waiting, since a program blocked on a full terminal would never end.
    ReadSome(20);
    if (waitpid(Pid_, &status, WNOHANG) == Pid_) break;
    if (std::chrono::steady_clock::now() >= until) return -1;
  }
  // Marks the program as reaped: the destructor leaves it alone, and a further Wait answers -1.
  Pid_ = -1;
  // Collects what was still buffered when the program ended, without waiting for more.
  for (pollfd p{Master_, POLLIN, 0}; poll(&p, 1, 0) > 0 && ReadSome(0);) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace qor::test
