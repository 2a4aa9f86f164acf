/*
 * Drives tmux through shell command lines, each built from the prefix that Tmux() makes, so that
 * all calls of one object reach the same server. Start creates the session "t", which the other
 * calls address. Keys only sends input, so a test polls with WaitFor until a capture shows the
 * effect.
 */
#include "testkit/tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "testkit/testkit.h"

namespace qor::test {

// A quote inside closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& S) {
  std::string q = "'";
  for (char c : S) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Shell(const std::string& Command, bool* Ok) {
  std::string out;
  FILE* p = popen((Command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    if (Ok) *Ok = false;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (Ok) *Ok = rc == 0;
  return out;
}

bool WaitFor(const std::function<bool()>& Done, int Seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last look after the deadline, so a condition met during the final sleep still counts; with
  // Seconds at 0 Done is still asked once.
  return Done();
}

void RequireTmux() {
  bool haveTmux = false;
  Shell("tmux -V", &haveTmux);
  // ASSERT_TRUE leaves only this function; the calling test goes on unless it checks for the
  // failure.
  ASSERT_TRUE(haveTmux) << "tmux is not installed (scripts/packages.txt lists it; run scripts/ensure-packages)";
}

// Each server has a socket of its own: a test that ends one server and
// starts the next would otherwise reach the first while it is still going.
TmuxServer::TmuxServer() {
  static std::atomic<int> servers{0};
  Socket_ = "qor-console-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
}
TmuxServer::~TmuxServer() { Shell(Tmux() + " kill-server"); }

std::string TmuxServer::Tmux() const {
  // The configuration is /dev/null, so the user's own tmux settings do not change the results.
  return "env -u TMUX -u QORDLG -u QORLNG TMUX_TMPDIR=" + Quote(SandboxDir()) + " tmux -u -L " + Socket_ +
         " -f /dev/null";
}

bool TmuxServer::Start(const std::string& Command, int Cols, int Rows) {
  bool ok = false;
  // remain-on-exit is set before the session exists, so even a command that ends at once leaves
  // its pane. The escaped semicolons reach tmux as its own command separators.
  Shell(Tmux() + " start-server \\; set-option -wg remain-on-exit on \\; new-session -d -s t -x " +
            std::to_string(Cols) + " -y " + std::to_string(Rows) + " " + Quote(Command),
        &ok);
  return ok;
}

std::string TmuxServer::Capture(bool Escapes) const {
  return Shell(Tmux() + " capture-pane -p -t t" + (Escapes ? " -e" : ""));
}

// The keys are not quoted here, so several can be given separated by blanks; the caller quotes
// what the shell would interpret.
void TmuxServer::Keys(const std::string& Keys) const { Shell(Tmux() + " send-keys -t t " + Keys); }

std::string TmuxServer::Format(const std::string& F) const {
  std::string v = Shell(Tmux() + " display-message -p -t t " + Quote(F));
  while (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

void TmuxServer::Resize(int Cols, int Rows) const {
  Shell(Tmux() + " resize-window -t t -x " + std::to_string(Cols) + " -y " + std::to_string(Rows));
}

std::vector<std::u32string> Lines(const std::string& Utf8) {
  std::vector<std::u32string> lines(1);
  for (std::size_t i = 0; i < Utf8.size();) {
    const auto b = static_cast<unsigned char>(Utf8[i]);
    // The first byte gives the sequence length, and the mask strips its length bits: for C3 A9, n
    // is 2, C3 & 1F is 3, and adding the low six bits of A9 gives E9. Text ending in a newline
    // yields an empty last line.
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + static_cast<std::size_t>(k) < Utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(Utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (c == U'\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

}  // namespace qor::test
