/*
 * Writes code page 866 text to the standard streams as UTF-8 and asks the terminal for its cursor
 * row. The query turns off line input and echo, sends the request, then gathers the answer byte by
 * byte until ReportedRow accepts it or the deadline passes.
 */
#include "platform/stdcon.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/internal/terminal.h"

namespace qor::os {

void StdOutWrite(std::string_view Text) {
  const std::string s = Cp866ToUtf8(Text);
  std::fwrite(s.data(), 1, s.size(), stdout);
}

void StdOutLine(std::string_view Text) {
  StdOutWrite(Text);
  std::fputc('\n', stdout);
}

void StdErrLine(std::string_view Text) {
  // Buffered output goes first, so the two streams keep their order on a shared terminal.
  std::fflush(stdout);
  const std::string s = Cp866ToUtf8(Text) + "\n";
  std::fwrite(s.data(), 1, s.size(), stderr);
}

bool StdOutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

bool StdioIsTerminal() { return isatty(0) && isatty(1); }

namespace {

// The row of a report "ESC [ row ; col R" at the end of Text; 0 while
// there is none.
int ReportedRow(const std::string& Text) {
  if (Text.empty() || Text.back() != 'R') return 0;
  // The last introducer counts, so keys typed before the answer do no harm: "ab ESC [ 12 ; 40 R"
  // gives 12.
  const std::size_t esc = Text.rfind("\x1b[");
  if (esc == std::string::npos) return 0;
  int row = 0;
  std::size_t i = esc + 2;
  for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i) row = row * 10 + (Text[i] - '0');
  if (i == esc + 2 || i >= Text.size() || Text[i] != ';') return 0;
  for (++i; i + 1 < Text.size(); ++i)
    if (Text[i] < '0' || Text[i] > '9') return 0;
  return row;
}

}  // namespace

bool QueryTerminalCursor(int& Row, int& Rows, int TimeoutMs) {
  if (!StdioIsTerminal()) return false;
  // Text still buffered would move the cursor after the question was answered.
  std::fflush(stdout);
  termios saved{};
  if (tcgetattr(0, &saved) != 0) return false;
  termios quiet = saved;
  // The answer ends in R, not a newline, so line mode would hold it back; echo would print it.
  quiet.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(0, TCSANOW, &quiet) != 0) return false;
  static constexpr char kAsk[] = "\x1b[6n";
  termimpl::WriteAll(1, kAsk, sizeof kAsk - 1);
  std::string got;
  int row = 0;
  const int64_t until = Clock().MonotonicMs() + TimeoutMs;
  while (row == 0) {
    const int64_t left = until - Clock().MonotonicMs();
    if (left <= 0) break;
    pollfd p{0, POLLIN, 0};
    // A timeout or interrupted wait goes back to the deadline check above.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char c;
    if (read(0, &c, 1) != 1) break;
    got += c;
    // At 65 bytes only the last 32 stay, so a report still arriving keeps its start.
    if (got.size() > 64) got.erase(0, got.size() - 32);
    row = ReportedRow(got);
  }
  tcsetattr(0, TCSANOW, &saved);
  winsize ws{};
  if (row == 0 || ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0) return false;
  Row = row;
  Rows = ws.ws_row;
  return true;
}

}  // namespace qor::os
