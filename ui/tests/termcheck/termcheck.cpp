// A small program of the framework on the terminal, driven by the tmux
// test: it draws coloured text in a box and writes every key event it gets
// into the file named by its argument, one line each ("KeyCode ShiftByte
// Double" in hex), until the key "q".
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/tests/termprog.h"

namespace {

using namespace qor;

void Put(int X, int Y, std::string_view Text, uint8_t Attr) {
  TDrawCell cells[128];
  MoveStr(cells, Text, Attr);
  TDrawCell* dst = ScreenBuffer + Y * ScreenWidth + X;
  for (std::size_t i = 0; i < Text.size(); ++i) dst[i] = cells[i];
  os::Console().ShowBuf(static_cast<std::size_t>(Y * ScreenWidth + X) * 2, Text.size() * 2);
}

void DrawBox(int X, int Y, int W, int H, uint8_t Attr) {
  const std::string top = "\xDA" + std::string(static_cast<std::size_t>(W - 2), '\xC4') + "\xBF";
  const std::string mid = "\xB3" + std::string(static_cast<std::size_t>(W - 2), ' ') + "\xB3";
  const std::string bottom = "\xC0" + std::string(static_cast<std::size_t>(W - 2), '\xC4') + "\xD9";
  Put(X, Y, top, Attr);
  for (int r = 1; r < H - 1; ++r) Put(X, Y + r, mid, Attr);
  Put(X, Y + H - 1, bottom, Attr);
}

}  // namespace

int main(int argc, char** argv) {
  FILE* log = test::OpenTerminalProgram(argc, argv);
  ReinitMouse();
  DrawBox(2, 1, 30, 5, 0x1F);
  Put(4, 2, "QOR console", 0x1E);
  Put(4, 3, "red on white", 0x74);
  Put(4, 4, "\x01\x07\x1B control glyphs", 0x1A);
  Put(2, 7, "ready", 0x07);
  UpdateScreen(true);
  for (bool done = false; !done;) {
    TEvent e;
    GetEvent(e);
    if (e.What == evKeyDown) {
      char line[64];
      std::snprintf(line, sizeof line, "%05X %02X %d", e.Key.KeyCode, e.Key.ShiftByte, e.Key.Double);
      std::fprintf(log, "%s\n", line);
      std::fflush(log);
      Put(2, 8, std::string("key ") + line + "   ", 0x0B);
      done = e.Key.CharCode() == 'q';
    } else if (e.What == evNothing) {
      os::Clock().Sleep(5);
    }
  }
  DoneMouse();
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  std::fclose(log);
  return 0;
}
