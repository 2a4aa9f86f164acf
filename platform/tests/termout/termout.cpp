// The program the terminal console's output tests run on a terminal of
// their own: it draws a row of forty "x" and a word, polls the keyboard,
// the shift state and the mouse, writes "polled" in the title straight to
// the terminal, and waits for input once with no time, which sends the
// screen. So the test sees whether anything went out at the polls, and how
// the row went out.
#include <unistd.h>

#include <cstring>

#include "platform/console.h"

int main() {
  using namespace qor::os;
  ConsoleBackend* term = OpenTerminalConsole();
  if (!term) return 3;
  VideoModeInfo mode;
  if (!term->GetMode(mode)) return 4;
  uint8_t* buf = term->Buffer();
  for (int c = 0; c < 40; ++c) buf[2 * c] = 'x', buf[2 * c + 1] = 0x1E;
  const char word[] = "drawn";
  for (std::size_t i = 0; i < std::strlen(word); ++i) buf[2 * (mode.Cols + i)] = word[i], buf[2 * (mode.Cols + i) + 1] = 0x07;
  term->ShowBuf(0, static_cast<std::size_t>(mode.Cols) * 4);
  KeyPacket k;
  MouseEventInfo m;
  term->ReadKey(k);
  term->PeekKey(k);
  term->ShiftState();
  term->ReadMouse(m);
  static constexpr char kMark[] = "\x1b]2;polled\x07";
  if (write(1, kMark, sizeof kMark - 1) < 0) return 5;
  term->WaitForInput(0);
  CloseTerminalConsole();
  return 0;
}
