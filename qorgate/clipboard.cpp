// libqorgate.so: the desktop's clipboard through its programs (wl-copy and
// wl-paste, else xclip, else xsel), each found only in PATH's absolute
// directories and run with an argument list in a process group of its own;
// the text goes on a pipe, the answer is read up to a size cap, and a run
// that outlasts its time is killed with its whole group. Where no program
// takes a copy, the terminal's clipboard escape carries it; nothing is ever
// pasted through the terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "qorgate/gate.h"
#include "qorgate/qorgate.h"

extern char** environ;

namespace qor::gate {
namespace {

// How long one run of a clipboard program may take.
constexpr int64_t kRunTimeoutMs = 2000;
// The most of a program's answer that is read.
constexpr std::size_t kAnswerCap = 16u << 20;
// How long XClipCanPaste keeps its answer.
constexpr int64_t kCanPasteKeepMs = 1000;

// One clipboard program: the display it needs and its three uses. A null
// list: the program has no such use (xsel cannot list the types; its
// paste answers the question instead).
struct Tool {
  const char* Display;
  const char* Name;
  const char* Copy[5];
  const char* Paste[7];
  const char* Types[7];
};

constexpr Tool kTools[] = {
    {"WAYLAND_DISPLAY", "wl-copy", {"wl-copy", nullptr}, {}, {}},
    {"WAYLAND_DISPLAY", "wl-paste", {}, {"wl-paste", "--no-newline", "--type", "text", nullptr},
     {"wl-paste", "--list-types", nullptr}},
    {"DISPLAY", "xclip", {"xclip", "-selection", "clipboard", "-in", nullptr},
     {"xclip", "-selection", "clipboard", "-out", "-target", "UTF8_STRING", nullptr},
     {"xclip", "-selection", "clipboard", "-out", "-target", "TARGETS", nullptr}},
    {"DISPLAY", "xsel", {"xsel", "--clipboard", "--input", nullptr}, {"xsel", "--clipboard", "--output", nullptr}, {}},
};

enum class Use { Copy, Paste, Types };

const char* const* ArgsOf(const Tool& T, Use U) {
  const char* const* a = U == Use::Copy ? T.Copy : U == Use::Paste ? T.Paste : T.Types;
  return a[0] ? a : nullptr;
}

// Name in the first absolute directory of PATH that holds it as an
// executable file; a relative entry (the current directory among them) is
// never searched.
bool FindProgram(const char* Name, std::string& Path) {
  const char* env = std::getenv("PATH");
  const std::string_view path = env ? env : "";
  for (std::size_t at = 0; at <= path.size();) {
    std::size_t end = path.find(':', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view dir = path.substr(at, end - at);
    at = end + 1;
    if (dir.empty() || dir[0] != '/') continue;
    std::string p(dir);
    if (p.back() != '/') p += '/';
    p += Name;
    struct stat st {};
    if (stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0) {
      Path = p;
      return true;
    }
  }
  return false;
}

void SetNonBlocking(int Fd) { fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK); }

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

// Writes what the pipe takes now; a reader that went away ends the input
// without the signal that would otherwise end this process.
bool FeedPipe(int Fd, std::string_view& Input) {
  sigset_t pipeSig, old;
  sigemptyset(&pipeSig);
  sigaddset(&pipeSig, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSig, &old);
  bool open = true;
  for (;;) {
    if (Input.empty()) break;
    const ssize_t n = write(Fd, Input.data(), Input.size());
    if (n > 0) {
      Input.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      const timespec none{};
      sigtimedwait(&pipeSig, nullptr, &none);
      open = false;
    }
    break;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return open;
}

// Waits for the child until Until; false when it did not end by then.
bool WaitChild(pid_t Pid, int64_t Until, int& Status) {
  for (int64_t pause = 1;; pause = pause < 16 ? pause * 2 : pause) {
    const pid_t r = waitpid(Pid, &Status, WNOHANG);
    if (r == Pid) return true;
    if (r < 0 && errno != EINTR) {
      Status = -1;
      return true;
    }
    const int64_t left = Until - NowMs();
    if (left <= 0) return false;
    const int64_t ms = pause < left ? pause : left;
    const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
  }
}

// Runs Path with Args: Input (when given) on its standard input, its
// standard output into Output (when given). True when it ended by itself
// with exit code 0, or when its answer reached the cap (it is then stopped
// and the answer cut there).
bool Run(const std::string& Path, const char* const* Args, const std::string* Input, std::string* Output) {
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if ((Input && pipe2(in, O_CLOEXEC) != 0) || (Output && pipe2(out, O_CLOEXEC) != 0)) {
    CloseFd(in[0]), CloseFd(in[1]);
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (Input) posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (Output) posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, dfl;
  sigemptyset(&none);
  sigemptyset(&dfl);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&dfl, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &dfl);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, Path.c_str(), &fa, &attr, const_cast<char* const*>(Args), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  CloseFd(in[0]), CloseFd(out[1]);
  if (spawned != 0) {
    CloseFd(in[1]), CloseFd(out[0]);
    return false;
  }

  const int64_t until = NowMs() + kRunTimeoutMs;
  std::string_view rest = Input ? std::string_view(*Input) : std::string_view();
  if (in[1] >= 0) SetNonBlocking(in[1]);
  if (out[0] >= 0) SetNonBlocking(out[0]);
  if (in[1] >= 0 && rest.empty()) CloseFd(in[1]);
  bool capped = false, late = false;
  while (in[1] >= 0 || out[0] >= 0) {
    const int64_t left = until - NowMs();
    if (left <= 0) {
      late = true;
      break;
    }
    pollfd p[2] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}};
    if (poll(p, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    if (in[1] >= 0 && (p[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      if (!FeedPipe(in[1], rest) || rest.empty()) CloseFd(in[1]);
    }
    if (out[0] >= 0 && (p[1].revents & (POLLIN | POLLERR | POLLHUP))) {
      char buf[65536];
      const ssize_t n = read(out[0], buf, sizeof buf);
      if (n > 0) {
        const std::size_t take = std::min(static_cast<std::size_t>(n), kAnswerCap - Output->size());
        Output->append(buf, take);
        if (Output->size() >= kAnswerCap) capped = true;
      }
      if (capped || n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) CloseFd(out[0]);
      if (capped) break;
    }
  }
  CloseFd(in[1]), CloseFd(out[0]);
  int status = 0;
  if (capped || late || !WaitChild(pid, until, status)) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return capped;
  }
  return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the first program for U that is there and whose display is set,
// then the next while they fail. True when one succeeded; its answer in
// Output.
bool RunTools(Use U, const std::string* Input, std::string* Output, const Tool** Used = nullptr) {
  for (const Tool& t : kTools) {
    const char* const* args = ArgsOf(t, U);
    if (!args) args = U == Use::Types ? ArgsOf(t, Use::Paste) : nullptr;
    if (!args || !std::getenv(t.Display) || !*std::getenv(t.Display)) continue;
    std::string path;
    if (!FindProgram(t.Name, path)) continue;
    if (Output) Output->clear();
    if (Run(path, args, Input, Output)) {
      if (Used) *Used = &t;
      return true;
    }
  }
  return false;
}

// A line of a type list names a text type.
bool ListsText(std::string_view List) {
  while (!List.empty()) {
    const std::size_t nl = List.find('\n');
    std::string_view line = List.substr(0, nl);
    List = nl == std::string_view::npos ? std::string_view() : List.substr(nl + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.starts_with("text/") || line == "UTF8_STRING" || line == "STRING" || line == "TEXT") return true;
  }
  return false;
}

struct CanPasteCache {
  bool Known = false;
  bool Answer = false;
  int64_t At = 0;
};
CanPasteCache gCanPaste;

void RememberCanPaste(bool Answer) { gCanPaste = {true, Answer, NowMs()}; }

}  // namespace
}  // namespace qor::gate

extern "C" {

QgBool XClipCopy(const char* Data, int32_t Len) {
  using namespace qor::gate;
  if (!Data || Len < 0) return 0;
  const std::string text = ToDesktopText(std::string_view(Data, static_cast<std::size_t>(Len)));
  if (RunTools(Use::Copy, &text, nullptr)) {
    RememberCanPaste(true);
    return 1;
  }
  WriteTerminal(ClipboardEscape(text));
  return 0;
}

char* XClipPaste(int32_t* Len) {
  using namespace qor::gate;
  if (Len) *Len = 0;
  std::string answer;
  if (!RunTools(Use::Paste, nullptr, &answer) || answer.empty()) {
    RememberCanPaste(false);
    return nullptr;
  }
  const std::string text = FromDesktopText(answer);
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  if (Len) *Len = static_cast<int32_t>(text.size() + 1);
  return copy;
}

QgBool XClipCanPaste(void) {
  using namespace qor::gate;
  if (gCanPaste.Known && NowMs() - gCanPaste.At < kCanPasteKeepMs) return gCanPaste.Answer;
  std::string answer;
  const Tool* used = nullptr;
  bool can = RunTools(Use::Types, nullptr, &answer, &used);
  if (can) can = ArgsOf(*used, Use::Types) ? ListsText(answer) : !answer.empty();
  RememberCanPaste(can);
  return can;
}

}  // extern "C"
