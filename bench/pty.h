// What the benchmarks that run QOR share: a program on a pseudo-terminal
// of its own, the programs beside this one, QOR with a home of its own,
// what a process used, and the games' menu.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline std::string SelfPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The qor beside this program.
inline std::string QorPath() { return std::filesystem::path(SelfPath()).parent_path() / "qor"; }

// A fresh directory under /tmp.
inline std::string MakeHome() {
  char dir[] = "/tmp/qor-bench-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  return dir;
}

// The environment of a QOR with the home Home.
inline std::vector<std::string> QorEnvironment(const std::string& Home) {
  return {"TERM=xterm", "HOME=" + Home, "QOR=" + Home, "XDG_CONFIG_HOME=" + Home, "PATH=/usr/bin:/bin"};
}

// The size of a pseudo-terminal and whether its line is raw (no echo, no
// line editing) when the program starts.
struct PtyShape {
  int Cols = 80, Rows = 25;
  bool Raw = false;
};

// A program on a pseudo-terminal (80 x 25 unless told) that is its
// controlling terminal; everything it writes is read and kept. It is
// killed if it still runs at the end.
class Pty {
 public:
  Pty(const std::vector<std::string>& Argv, const std::vector<std::string>& Env, PtyShape Shape = {}) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    const std::string slave = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      const int s = open(slave.c_str(), O_RDWR);
      winsize ws{};
      ws.ws_row = static_cast<unsigned short>(Shape.Rows), ws.ws_col = static_cast<unsigned short>(Shape.Cols);
      ioctl(s, TIOCSWINSZ, &ws);
      if (Shape.Raw) {
        termios t{};
        tcgetattr(s, &t);
        cfmakeraw(&t);
        tcsetattr(s, TCSANOW, &t);
      }
      dup2(s, 0), dup2(s, 1), dup2(s, 2);
      std::vector<char*> argv, env;
      for (const std::string& a : Argv) argv.push_back(const_cast<char*>(a.c_str()));
      for (const std::string& e : Env) env.push_back(const_cast<char*>(e.c_str()));
      argv.push_back(nullptr), env.push_back(nullptr);
      execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  ~Pty() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }
  pid_t Pid() const { return pid_; }
  void Send(std::string_view Bytes) {
    if (write(master_, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size())) std::abort();
  }
  // Reads until the output since Mark holds Text; false after Seconds.
  bool WaitFor(std::string_view Text, std::size_t Mark, double Seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(Seconds);
    while (out_.find(Text, Mark) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  // Reads until there is output since Mark, it holds Text and then nothing
  // more comes for QuietSeconds: the time the last byte came, or nullopt
  // when that did not come within Seconds.
  std::optional<Clock::time_point> LastByte(std::size_t Mark, std::string_view Text, double QuietSeconds,
                                            double Seconds) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Seconds));
    while (out_.size() <= Mark) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return std::nullopt;
    }
    if (!WaitFor(Text, Mark, Seconds)) return std::nullopt;
    for (;;) {
      const auto quietUntil = lastRead_ + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(QuietSeconds));
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quietUntil - Clock::now()).count();
      if (left <= 0) return lastRead_;
      ReadSome(static_cast<int>(left) + 1);
    }
  }
  // Reads whatever comes for Seconds.
  void Drain(double Seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(Seconds);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return;
      ReadSome(static_cast<int>(left));
    }
  }
  // Reads to the end and waits for the program; its exit status.
  int Wait() {
    while (ReadSome(1000)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  // Writes Bytes while reading what the program writes meanwhile, so that
  // neither side waits for the other on a full terminal.
  void Feed(std::string_view Bytes) {
    while (!Bytes.empty()) {
      pollfd p{master_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) continue;
      if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLOUT)) std::abort();  // the program is gone
      if (p.revents & POLLIN) ReadSome(0);
      if (p.revents & POLLOUT) {
        const ssize_t n = write(master_, Bytes.data(), std::min<std::size_t>(Bytes.size(), 512));
        if (n > 0) Bytes.remove_prefix(static_cast<std::size_t>(n));
      }
    }
  }
  std::size_t Mark() const { return out_.size(); }
  // What the program wrote from Mark on.
  std::string_view Output(std::size_t From = 0) const {
    return std::string_view(out_).substr(std::min(From, out_.size()));
  }
  // Answers the queries the program writes as xterm does (the query of a
  // later read is answered there): the device attributes, a colour of the
  // palette, and the cursor position, which after a character written at
  // the start of a row and repeated once (CSI 1 b) is the third column of
  // that row.
  bool AnswerQueries = false;

 private:
  // False at the end of the output.
  bool ReadSome(int TimeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, TimeoutMs) <= 0) return true;
    char buf[65536];
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    lastRead_ = Clock::now();
    out_.append(buf, static_cast<std::size_t>(n));
    if (AnswerQueries) Answer();
    return true;
  }
  void Answer() {
    for (;;) {
      const std::size_t dsr = out_.find("\x1b[6n", answered_), da = out_.find("\x1b[c", answered_);
      const std::size_t osc = out_.find("\x1b]4;1;?", answered_);
      const std::size_t at = std::min({dsr, da, osc});
      if (at == std::string::npos) return;
      if (at == osc) Send("\x1b]4;1;rgb:cdcd/0000/0000\x1b\\");
      else if (at == da) Send("\x1b[?62;22c");
      else Send(CursorReport(at));
      answered_ = at + 1;
    }
  }
  // The report for the query at At: the repeat probe's row, column 3,
  // else row 5, column 1.
  std::string CursorReport(std::size_t At) const {
    static constexpr std::string_view kRepeat = "\x1b[1b";
    const std::size_t rep = out_.rfind(kRepeat, At);
    const std::size_t home = out_.rfind("\x1b[", rep == std::string::npos ? 0 : rep - 1);
    if (rep != std::string::npos && rep + kRepeat.size() == At && home != std::string::npos) {
      const std::size_t semi = out_.find(";1H", home);
      if (semi != std::string::npos && semi < rep) return "\x1b[" + out_.substr(home + 2, semi - home - 2) + ";3R";
    }
    return "\x1b[5;1R";
  }
  Clock::time_point lastRead_ = Clock::now();
  std::size_t answered_ = 0;
  int master_ = -1;
  pid_t pid_ = -1;
  std::string out_;
};

// What a process used: its voluntary context switches (its wake-ups), its
// CPU ticks and the nanoseconds it ran (/proc/<pid>/schedstat).
struct Usage {
  long long Switches = 0;
  long long Ticks = 0;
  long long RunNs = 0;
};
inline Usage UsageOf(pid_t Pid) {
  Usage u;
  const std::string proc = "/proc/" + std::to_string(Pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("voluntary_ctxt_switches:")) u.Switches = std::stoll(line.substr(24));
  std::ifstream stat(proc + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 15 && rest >> field; ++i)
      if (i == 14 || i == 15) u.Ticks += std::stoll(field);
  }
  std::ifstream sched(proc + "/schedstat");
  sched >> u.RunNs;
  return u;
}

// QOR with a home of its own, its screen drawn: a fresh home (a first
// start, its about box up), or a prepared one that holds only a qor.ini
// setting the clock (no first-start box), on a terminal of Shape that
// answers the start-up's queries.
class Qor {
 public:
  Qor() : home_(MakeHome()), pty_({QorPath(), "/QUIET"}, QorEnvironment(home_)) {
    if (!pty_.WaitFor(" Help ", 0, 10)) std::abort();
    pty_.Drain(1.0);
  }
  Qor(int ClockOpts, PtyShape Shape)
      : home_(PreparedHome(ClockOpts)), pty_({QorPath(), "/QUIET"}, QorEnvironment(home_), Shape) {
    pty_.AnswerQueries = true;
    if (!pty_.WaitFor(" Exit ", 0, 10)) std::abort();
    pty_.Drain(1.0);
  }
  ~Qor() {
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  Pty& Terminal() { return pty_; }

 private:
  static std::string PreparedHome(int ClockOpts) {
    std::string home = MakeHome();
    std::ofstream(home + "/qor.ini") << "[Interface Setup]\nClockOpts=" << ClockOpts << "\n";
    return home;
  }
  std::string home_;
  Pty pty_;
};

// The games' menu: Tools (Alt+T), Games, then the game's hot letter.
inline void OpenGame(Pty& T, char Letter) {
  T.Send("\x1bt");
  T.Drain(0.3);
  T.Send("g");
  T.Drain(0.3);
  T.Send(std::string(1, Letter));
  T.Drain(0.5);
}

}  // namespace bench
