// The command processor and the child programs: each runs in a session of
// its own on a new pseudo-terminal; while it runs the user's keys go to
// it as typed and its output to the terminal and into the user screen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/internal/capture.h"
#include "platform/internal/fsresolve.h"
#include "platform/internal/runner.h"
#include "platform/internal/terminal.h"
#include "platform/osfile.h"
#include "platform/runner.h"

namespace qor::os {

namespace runimpl {
bool NoPtyForTests = false;
}  // namespace runimpl

namespace {

constexpr char kDefaultProcessor[] = "/bin/sh";
constexpr std::size_t kReadChunk = 64 * 1024;
// Keys held for a child that does not read them.
constexpr std::size_t kMaxTyped = 64 * 1024;
// What is still read after the child ended: a program it left in the
// background may go on writing.
constexpr std::size_t kMaxDrain = 4 << 20;
// The wait wakes on SIGCHLD; this only keeps it going should another
// thread take the signal.
constexpr long kSafetyWakeNs = 500L * 1000 * 1000;

std::string TrimBlanks(std::string_view S) {
  const auto first = S.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = S.find_last_not_of(" \t");
  return std::string(S.substr(first, last - first + 1));
}

bool IsExecutableFile(const std::string& Host) {
  struct stat st {};
  return !Host.empty() && stat(Host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(Host.c_str(), X_OK) == 0;
}

// The program's environment as the host writes it: names and values in
// UTF-8, values that came from the host as their own bytes.
std::vector<std::string> HostEnvironment() {
  EnvironmentSource& env = Environment();
  std::vector<std::string> out;
  for (const auto& [name, value] : env.List()) {
    const auto host = env.GetHost(name);
    out.push_back(Cp866ToUtf8(name) + "=" + (host ? *host : Cp866ToUtf8(value)));
  }
  return out;
}

// Texts as the null-terminated array of pointers exec takes; valid while
// the texts live.
std::vector<char*> ExecArray(const std::vector<std::string>& Texts) {
  std::vector<char*> out;
  for (const std::string& t : Texts) out.push_back(const_cast<char*>(t.c_str()));
  out.push_back(nullptr);
  return out;
}

// The host directory of the current drive's current directory; "" when
// it cannot be found (the child then stays in the process's).
std::string CurrentHostDir() {
  int drive = 0;
  uint32_t map = 0;
  std::string dir;
  if (QueryCurrentDisk(drive, map) != 0 || drive < 1 || QueryCurrentDir(0, dir) != 0) return {};
  fsimpl::Resolved r;
  if (fsimpl::Resolve(std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + dir, r) != 0 || !r.Exists) return {};
  return r.Host;
}

bool OpenPty(int& Master, int& Slave) {
  Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  Slave = -1;
  if (Master < 0) return false;
  char name[128];
  if (grantpt(Master) == 0 && unlockpt(Master) == 0 && ptsname_r(Master, name, sizeof name) == 0)
    Slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Slave >= 0) return true;
  close(Master);
  Master = -1;
  return false;
}

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

void SetWindowSize(int Fd, int Cols, int Rows) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(Cols);
  ws.ws_row = static_cast<unsigned short>(Rows);
  ioctl(Fd, TIOCSWINSZ, &ws);
}

bool ReadWindowSize(int Fd, int& Cols, int& Rows) {
  winsize ws{};
  if (Fd < 0 || ioctl(Fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  Cols = ws.ws_col;
  Rows = ws.ws_row;
  return true;
}

// The size of the terminal Tty (-1: none), or else of the console.
void UserTerminalSize(int Tty, int& Cols, int& Rows) {
  VideoModeInfo m;
  if (ReadWindowSize(Tty, Cols, Rows)) return;
  if (Console().GetMode(m)) Cols = m.Cols, Rows = m.Rows;
  else Cols = 80, Rows = 25;
}

// The terminal's foreground back to the program's own group.
void TakeTerminalBack(int Tty) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(Tty, getpgrp());
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// What the child does between fork and exec; everything it needs is made
// before the fork, so that it only makes system calls.
struct ChildSetup {
  char* const* Argv = nullptr;
  char* const* Envp = nullptr;
  const char* Dir = nullptr;  // nullptr: stay
  int Stdin = -1;             // -1: inherited
  int Stdout = -1;            // also standard error
  bool NewSession = true;     // else a process group of its own
  int Ctty = -1;              // the new session's controlling terminal
  int ForegroundTty = -1;     // own group: the terminal it takes
  int ErrPipe = -1;           // gets errno when the program cannot start
  int FdLimit = 1024;
};

[[noreturn]] void ChildMain(const ChildSetup& S) {
  if (S.NewSession) {
    setsid();
    if (S.Ctty >= 0) ioctl(S.Ctty, TIOCSCTTY, 0);
  } else {
    setpgid(0, 0);
    if (S.ForegroundTty >= 0) {
      sigset_t ttou;
      sigemptyset(&ttou);
      sigaddset(&ttou, SIGTTOU);
      sigprocmask(SIG_BLOCK, &ttou, nullptr);
      tcsetpgrp(S.ForegroundTty, getpid());
    }
  }
  // The sources first above 2, so that none is overwritten before it is
  // copied and dup2 never meets its own descriptor.
  const int src[3] = {S.Stdin, S.Stdout, S.Stdout};
  int high[3];
  for (int i = 0; i < 3; ++i) high[i] = src[i] >= 0 ? fcntl(src[i], F_DUPFD_CLOEXEC, 3) : -1;
  for (int i = 0; i < 3; ++i)
    if (high[i] >= 0) dup2(high[i], i);
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP && signal(s, SIG_DFL) == SIG_ERR) {
      // The C library keeps a few signals to itself; the kernel resets them.
      struct {
        void (*Handler)(int);
        unsigned long Flags;
        void (*Restorer)();
        unsigned long Mask;
      } dfl{SIG_DFL, 0, nullptr, 0};
      syscall(SYS_rt_sigaction, s, &dfl, nullptr, sizeof dfl.Mask);
    }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int err = 0;
  if (S.Dir && chdir(S.Dir) != 0) err = errno;
  if (err == 0) {
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < S.FdLimit; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    execve(S.Argv[0], S.Argv, S.Envp);
    err = errno;
  }
  [[maybe_unused]] const ssize_t w = write(S.ErrPipe, &err, sizeof err);
  _exit(127);
}

// SIGCHLD and SIGWINCH are blocked while a child is waited for, and let
// through only inside ppoll, so that none is missed between a check and
// the wait.
class SignalScope {
 public:
  SignalScope() {
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    sigaddset(&block, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &block, &Old_);
    WaitMask = Old_;
    sigdelset(&WaitMask, SIGCHLD);
    sigdelset(&WaitMask, SIGWINCH);
    struct sigaction sa {};
    sa.sa_handler = [](int) {};  // only wakes ppoll
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &sa, &OldChld_);
  }
  ~SignalScope() {
    sigaction(SIGCHLD, &OldChld_, nullptr);
    pthread_sigmask(SIG_SETMASK, &Old_, nullptr);
  }
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  sigset_t WaitMask;

 private:
  sigset_t Old_;
  struct sigaction OldChld_ {};
};

// True when Pid has ended (Status its status); a stopped child is
// continued, since nothing here gives it its terminal back later.
bool Reap(pid_t Pid, int& Status) {
  for (;;) {
    int st = 0;
    const pid_t r = waitpid(Pid, &st, WNOHANG | WUNTRACED);
    if (r == Pid && WIFSTOPPED(st)) {
      kill(-Pid, SIGCONT);
      kill(Pid, SIGCONT);
      continue;
    }
    if (r == Pid) {
      Status = st;
      return true;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {  // reaped elsewhere: its status is lost
      Status = 127 << 8;
      return true;
    }
    return false;
  }
}

void WaitForSignal(const SignalScope& Sig, pollfd* Fds, nfds_t Count) {
  const timespec wake{0, kSafetyWakeNs};
  ppoll(Fds, Count, &wake, &Sig.WaitMask);
}

// The traffic of one run on a pseudo-terminal.
class Pump final : public RunControl {
 public:
  Pump(int Master, int Out, int Cols, int Rows, const RunOptions& O)
      : Master_(Master), Out_(Out), Cols_(Cols), Rows_(Rows), Watch_(O.Watch), Buf_(kReadChunk) {}

  void Type(std::string_view Bytes) override {
    if (Typed.size() + Bytes.size() <= kMaxTyped) Typed.append(Bytes);
  }
  void Resize(int Cols, int Rows) override {
    if (Cols < 1 || Rows < 1) return;
    Cols_ = Cols, Rows_ = Rows;
    SetWindowSize(Master_, Cols, Rows);
    runimpl::UserScreenTerm::Instance().Resize(Cols, Rows);
  }
  // Follows the terminal's size.
  void FollowSize(int Tty) {
    int c = 0, r = 0;
    if (ReadWindowSize(Tty, c, r) && (c != Cols_ || r != Rows_)) Resize(c, r);
  }

  // False at the end of the child's terminal (no side open any more).
  bool Read() {
    const ssize_t n = read(Master_, Buf_.data(), Buf_.size());
    if (n > 0) {
      Output(std::string_view(Buf_.data(), static_cast<std::size_t>(n)));
      return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
  }
  // What is there now, up to kMaxDrain.
  void Drain() {
    for (std::size_t total = 0; total < kMaxDrain;) {
      const ssize_t n = read(Master_, Buf_.data(), Buf_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      Output(std::string_view(Buf_.data(), static_cast<std::size_t>(n)));
      total += static_cast<std::size_t>(n);
    }
  }
  void WriteTyped() {
    const ssize_t n = write(Master_, Typed.data(), Typed.size());
    if (n > 0) Typed.erase(0, static_cast<std::size_t>(n));
  }
  // False at the end of the keys (the terminal hung up).
  bool TakeKeys(int In) {
    char buf[4096];
    const ssize_t n = read(In, buf, sizeof buf);
    if (n > 0) Type(std::string_view(buf, static_cast<std::size_t>(n)));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
  }

  std::string Typed;

 private:
  void Output(std::string_view B) {
    if (Out_ >= 0) termimpl::WriteAll(Out_, B.data(), B.size());
    runimpl::UserScreenTerm::Instance().Write(B);
    if (Watch_) Watch_(*this, B);
  }

  int Master_, Out_;
  int Cols_, Rows_;
  const std::function<void(RunControl&, std::string_view)>& Watch_;
  std::vector<char> Buf_;
};

}  // namespace

// ---------------------------------------------------------------- the command processor

std::string CommandProcessor() {
  const std::string host = TrimBlanks(GetHostEnv("COMSPEC"));
  if (host.empty()) return kDefaultProcessor;
  if (IsExecutableFile(host)) return fsimpl::AbsoluteHost(host);
  std::string resolved;
  if (ResolveHostPath(TrimBlanks(GetEnv("COMSPEC")), resolved) == 0 && IsExecutableFile(resolved)) return resolved;
  return kDefaultProcessor;
}

bool MayExecute(std::string_view Name) {
  std::string host;
  return ResolveHostPath(Name, host) == 0 && IsExecutableFile(host);
}

bool IsHostDocument(std::string_view HostPath, std::string& Absolute) {
  if (HostPath.empty()) return false;
  const std::string dir = HostPath.front() == '/' ? std::string() : CurrentHostDir();
  Absolute = dir.empty() ? fsimpl::AbsoluteHost(HostPath) : fsimpl::JoinHost(dir, HostPath);
  struct stat st {};
  return stat(Absolute.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(Absolute.c_str(), X_OK) != 0;
}

std::vector<std::string> CommandLineArgv(std::string_view Text) {
  return {CommandProcessor(), "-c", std::string(Text)};
}

std::vector<std::string> ScriptArgv(std::string_view Script, const std::vector<std::string>& Words) {
  std::vector<std::string> argv{CommandProcessor(), std::string(Script)};
  argv.insert(argv.end(), Words.begin(), Words.end());
  return argv;
}

// ---------------------------------------------------------------- children

ChildProcess::~ChildProcess() {
  if (Pid_ > 0) Wait();
  CloseFd(Master_);
}

bool ChildProcess::Start(const std::vector<std::string>& Argv, const RunOptions& O) {
  if (Pid_ > 0) Wait();
  CloseFd(Master_);
  Options_ = O;
  Result_ = RunResult{};
  Relay_ = OwnGroup_ = Reenter_ = false;
  if (Argv.empty()) return false;

  const std::vector<std::string> env = HostEnvironment();
  std::vector<char*> argv = ExecArray(Argv), envp = ExecArray(env);
  const std::string dir = O.Dir.empty() ? CurrentHostDir() : O.Dir;

  int tin = -1, tout = -1;
  termios user{};
  const bool term = termimpl::OpenTerminal(tin, tout, user);
  Cols_ = O.Cols, Rows_ = O.Rows;
  if (Cols_ < 1 || Rows_ < 1) UserTerminalSize(term ? tout : -1, Cols_, Rows_);

  int master = -1, slave = -1;
  if (!runimpl::NoPtyForTests) OpenPty(master, slave);
  if (slave >= 0) {
    if (term) tcsetattr(slave, TCSANOW, &user);
    SetWindowSize(master, Cols_, Rows_);
  }
  int null = O.Detached ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  int ep[2] = {-1, -1};
  if (pipe2(ep, O_CLOEXEC) != 0) {
    CloseFd(master), CloseFd(slave), CloseFd(null);
    return false;
  }
  // A child whose status the system throws away could not be waited for.
  struct sigaction chld {};
  if (sigaction(SIGCHLD, nullptr, &chld) == 0 && chld.sa_handler == SIG_IGN) signal(SIGCHLD, SIG_DFL);

  ChildSetup s;
  s.Argv = argv.data();
  s.Envp = envp.data();
  s.Dir = dir.empty() ? nullptr : dir.c_str();
  s.ErrPipe = ep[1];
  s.FdLimit = static_cast<int>(std::min(sysconf(_SC_OPEN_MAX), 65536L));
  if (slave >= 0) {
    s.Stdin = O.Detached ? null : slave;
    s.Stdout = slave;
    s.Ctty = O.Detached ? -1 : slave;
    Relay_ = term && !O.Detached;
  } else {
    OwnGroup_ = true;
    s.NewSession = false;
    if (O.Detached) s.Stdin = s.Stdout = null;
    else if (term) s.ForegroundTty = tin;
  }
  // Without a pseudo-terminal the child takes the terminal as the user
  // left it, before it starts.
  if (s.ForegroundTty >= 0) Reenter_ = termimpl::BeginRelay(false);

  const pid_t pid = fork();
  if (pid == 0) ChildMain(s);
  CloseFd(slave), CloseFd(null), CloseFd(ep[1]);
  int err = 0;
  ssize_t n = -1;
  if (pid > 0) {
    do n = read(ep[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
  }
  CloseFd(ep[0]);
  if (pid > 0 && n != static_cast<ssize_t>(sizeof err)) {
    Pid_ = pid;
    Master_ = master;
    if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    Result_.Started = true;
    return true;
  }
  // It did not start.
  if (pid > 0) {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  CloseFd(master);
  if (s.ForegroundTty >= 0) {
    TakeTerminalBack(tin);
    termimpl::EndRelay(Reenter_);
  }
  Relay_ = OwnGroup_ = false;
  return false;
}

// A Ctrl+C the user typed before the child had the terminal reached us
// instead: the child's foreground group gets it now (the child has run
// its program by the time Start returned, so its own handlers are in
// place).
void ChildProcess::PassOnUserBreak(int Master) {
  if (!termimpl::TakeUserBreak()) return;
  const pid_t group = Master >= 0 ? tcgetpgrp(Master) : -1;
  kill(group > 0 ? -group : -Pid_, SIGINT);
}

RunResult ChildProcess::Wait() {
  int in = -1, out = -1;
  termios user{};
  if (Relay_ && !termimpl::OpenTerminal(in, out, user)) in = out = -1;
  return WaitOn(in, out, Relay_ && in >= 0);
}

RunResult ChildProcess::WaitOn(int In, int Out, bool Console) {
  if (Pid_ <= 0) return Result_;
  SignalScope sig;
  int status = 0;
  if (Master_ >= 0) {
    if (Console) Reenter_ = termimpl::BeginRelay(true);
    Pump pump(Master_, Out, Cols_, Rows_, Options_);
    // Without a terminal the emulation answers the child's queries; with
    // one the terminal does, and the emulation's answers are dropped.
    std::function<void(std::string_view)> replies;
    if (Out < 0 && !Options_.Detached) replies = [&pump](std::string_view R) { pump.Type(R); };
    runimpl::UserScreenTerm::Instance().Begin(Cols_, Rows_, std::move(replies));
    bool masterOpen = true, inOpen = In >= 0;
    while (!Reap(Pid_, status)) {
      if (Console && termimpl::TakeWinch()) pump.FollowSize(Out);
      if (!Options_.Detached) PassOnUserBreak(Master_);
      pollfd fds[2];
      nfds_t count = 0;
      int masterAt = -1, inAt = -1;
      if (masterOpen) {
        masterAt = static_cast<int>(count);
        fds[count++] = pollfd{Master_, static_cast<short>(POLLIN | (pump.Typed.empty() ? 0 : POLLOUT)), 0};
      }
      if (inOpen && pump.Typed.size() < kMaxTyped) {
        inAt = static_cast<int>(count);
        fds[count++] = pollfd{In, POLLIN, 0};
      }
      WaitForSignal(sig, fds, count);
      if (masterAt >= 0) {
        const short ev = fds[masterAt].revents;
        if (ev & (POLLIN | POLLHUP | POLLERR)) masterOpen = pump.Read();
        if (masterOpen && (ev & POLLOUT)) pump.WriteTyped();
      }
      if (inAt >= 0) {
        const short ev = fds[inAt].revents;
        if (ev & POLLIN) inOpen = pump.TakeKeys(In);
        else if (ev & (POLLHUP | POLLERR | POLLNVAL)) inOpen = false;
      }
    }
    if (masterOpen) pump.Drain();
    runimpl::UserScreenTerm::Instance().End();
    CloseFd(Master_);
    if (Console) termimpl::EndRelay(Reenter_);
  } else {
    while (!Reap(Pid_, status)) {
      if (!Options_.Detached) PassOnUserBreak(-1);
      WaitForSignal(sig, nullptr, 0);
    }
    int tin = -1, tout = -1;
    termios user{};
    if (OwnGroup_ && !Options_.Detached && termimpl::OpenTerminal(tin, tout, user)) {
      TakeTerminalBack(tin);
      termimpl::EndRelay(Reenter_);
    }
  }
  Pid_ = -1;
  if (WIFEXITED(status)) {
    Result_.Code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    Result_.Signal = WTERMSIG(status);
    Result_.Code = 128 + Result_.Signal;
  }
  return Result_;
}

RunResult ChildAccess::WaitRelayedTo(ChildProcess& C, int In, int Out) { return C.WaitOn(In, Out, false); }

void WriteUserScreen(std::string_view Bytes) {
  runimpl::UserScreenTerm& screen = runimpl::UserScreenTerm::Instance();
  int out = -1;
  const bool user = termimpl::UserHasTerminal(out);
  if (!screen.Exists()) {
    int cols = 80, rows = 25;
    UserTerminalSize(user ? out : -1, cols, rows);
    screen.Begin(cols, rows, nullptr);
  }
  screen.Write(Bytes);
  screen.End();
  if (user) termimpl::WriteAll(out, Bytes.data(), Bytes.size());
}

RunResult RunOnConsole(const std::vector<std::string>& Argv, const RunOptions& Options) {
  ChildProcess child;
  child.Start(Argv, Options);
  return child.Wait();
}

// ---------------------------------------------------------------- quiet runs

namespace {

// The host path of Program: itself when it holds a "/", else the first
// executable of that name in the host's PATH; "" when there is none.
std::string FindInPath(const std::string& Program) {
  if (Program.find('/') != std::string::npos) return IsExecutableFile(Program) ? Program : std::string();
  const std::string path = GetHostEnv("PATH");
  std::size_t from = 0;
  while (from <= path.size()) {
    const std::size_t to = std::min(path.find(':', from), path.size());
    const std::string dir = to > from ? path.substr(from, to - from) : std::string(".");
    const std::string candidate = dir + "/" + Program;
    if (IsExecutableFile(candidate)) return candidate;
    from = to + 1;
  }
  return {};
}

int64_t NowMs() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

QuietResult RunQuiet(const std::vector<std::string>& Argv, int LimitMs, std::size_t OutputLimit) {
  QuietResult r;
  if (Argv.empty()) return r;
  const std::string program = FindInPath(Argv[0]);
  if (program.empty()) return r;
  const std::vector<std::string> env = HostEnvironment();
  std::vector<char*> argv = ExecArray(Argv), envp = ExecArray(env);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (null >= 0) dup2(null, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (null >= 0) close(null);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return r;
  }
  r.Started = true;
  const int64_t end = NowMs() + LimitMs;
  char buf[4096];
  bool open = true;
  while (open) {
    const int64_t left = end - NowMs();
    if (left <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      r.Killed = true;
      break;
    }
    struct pollfd p {out[0], POLLIN, 0};
    const int n = poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 100)));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    const ssize_t got = read(out[0], buf, sizeof buf);
    if (got > 0) {
      const std::size_t room = OutputLimit - std::min(OutputLimit, r.Output.size());
      r.Output.append(buf, std::min(room, static_cast<std::size_t>(got)));
    } else if (got == 0 || errno != EINTR) {
      open = false;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
  return r;
}

}  // namespace qor::os
