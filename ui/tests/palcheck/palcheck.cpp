// A small program of the framework on its terminal, for the test of the
// terminal's colours: it changes colour 1 to bright red, hands the terminal
// over and takes it back, as around a command, and ends, naming each step
// in the terminal's title ("changed", "handed over", "back") so that the
// test can tell where each sequence came. The log file named by its
// argument gets whether the colour registers can be set ("can 1" or
// "can 0").
#include <cstdio>

#include "platform/console.h"
#include "ui/screen/screen.h"
#include "ui/tests/termprog.h"

int main(int argc, char** argv) {
  using namespace qor;
  std::FILE* log = test::OpenTerminalProgram(argc, argv);
  std::fprintf(log, "can %d\n", CanChangePalette() ? 1 : 0);
  std::fclose(log);
  os::Console().SetTitle("changed");
  SetColorReg(ColorRegisterMap[1], 0x3F, 0x00, 0x00);
  os::Console().Flush();
  DoneVideo(false, false);
  os::Console().SetTitle("handed over");
  os::Console().Flush();
  os::SuspendTerminalConsole();
  os::ResumeTerminalConsole();
  InitVideo();
  os::Console().SetTitle("back");
  os::Console().Flush();
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  return 0;
}
