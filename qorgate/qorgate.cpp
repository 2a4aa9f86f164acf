// libqorgate.so: the session mode and the terminal's title (clipboard.cpp
// runs the clipboard programs; the text conversions are platform/cp866's).
#include "qorgate/qorgate.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/cp866.h"
#include "qorgate/gate.h"

namespace qor::gate {
namespace {

// How much of a title the terminal gets.
constexpr std::size_t kTitleLength = 60;
// How long a write to the terminal may wait for it.
constexpr int kTerminalWaitMs = 1000;

uint8_t gMode = 0;
// The terminal's own title was put on its title stack before the first
// change; it comes back when the library goes at the end of the process.
bool gTitlePushed = false;

bool Set(const char* Name) {
  const char* v = std::getenv(Name);
  return v && *v;
}

// Decided once, when the library is loaded.
__attribute__((constructor)) void DecideMode() {
  if (Set("WAYLAND_DISPLAY") || Set("DISPLAY")) {
    gMode = kQgDesktop;
    return;
  }
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  gMode = fd >= 0 ? kQgTerminal : kQgNoDesktop;
}

// The terminal's title escape (OSC 2) for Title, cut and without controls.
std::string TitleEscape(std::string_view Title) {
  std::string out = "\x1b]2;";
  for (char c : Title.substr(0, kTitleLength)) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) continue;
    os::AppendUtf8(out, os::Cp866ToUnicode(b));
  }
  return out + "\x1b\\";
}

// Sets the terminal's title, its own kept on the terminal's title stack.
bool SetTerminalTitle(std::string_view Title) {
  std::string out;
  if (!gTitlePushed) out = "\x1b[22;0t";
  out += TitleEscape(Title);
  const bool sent = WriteTerminal(out);
  gTitlePushed = gTitlePushed || sent;
  return sent;
}

__attribute__((destructor)) void RestoreTitle() {
  if (gTitlePushed) WriteTerminal("\x1b[23;0t");
}

}  // namespace

uint8_t SessionMode() { return gMode; }

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool WriteTerminal(std::string_view Bytes) {
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const int64_t until = NowMs() + kTerminalWaitMs;
  while (!Bytes.empty()) {
    const ssize_t n = write(fd, Bytes.data(), Bytes.size());
    if (n > 0) {
      Bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int64_t left = until - NowMs();
    if (n < 0 && errno == EAGAIN && left > 0) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(left));
      continue;
    }
    break;
  }
  close(fd);
  return Bytes.empty();
}

}  // namespace qor::gate

extern "C" {

uint8_t XCheckPM(void) { return qor::gate::SessionMode(); }

void XSetTitle(const uint8_t* Title) {
  if (Title) qor::gate::SetTerminalTitle(std::string_view(reinterpret_cast<const char*>(Title + 1), Title[0]));
}

int32_t WinSetTitleAndIconSh(const char* Title, const char* /*IconFile*/) {
  return qor::gate::SetTerminalTitle(Title ? Title : "") ? 1 : 0;
}

}  // extern "C"
