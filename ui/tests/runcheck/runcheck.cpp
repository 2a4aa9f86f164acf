// A program of the framework on the terminal that runs commands as the
// application does, driven by the tmux test: its screen shows "QOR
// screen"; for each command after the log file's name it suspends, runs
// the command on the console through /bin/sh, takes the user screen the
// command left and comes back, and writes "code C signal S last TEXT" into
// the log (TEXT: the user screen's row above its cursor); then it waits
// for the key "q".
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/runner.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/tests/termprog.h"

namespace {

using namespace qor;

void Show(const std::string& Text) {
  TDrawCell cells[128];
  MoveStr(cells, Text, 0x1E);
  for (std::size_t i = 0; i < Text.size(); ++i) ScreenBuffer[i] = cells[i];
  UpdateScreen(true);
}

// The saved user screen's row above its cursor, without trailing blanks.
std::string LastLine() {
  if (!SavedScreenWidth || UserCursor.Row == 0) return {};
  std::string s;
  for (int c = 0; c < SavedScreenWidth; ++c)
    s += static_cast<char>(SavedScreen[static_cast<std::size_t>((UserCursor.Row - 1) * SavedScreenWidth + c)] & 0xFF);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace

int main(int argc, char** argv) {
  FILE* log = test::OpenTerminalProgram(argc, argv);
  Show("QOR screen");
  for (int i = 2; i < argc; ++i) {
    DoneVideo(false, false);
    os::SuspendTerminalConsole();
    const os::RunResult r = os::RunOnConsole(os::CommandLineArgv(argv[i]));
    AdoptCapturedUserScreen();
    os::ResumeTerminalConsole();
    InitVideo();
    Show("QOR screen after " + std::to_string(i - 1));
    std::fprintf(log, "code %d signal %d last %s\n", r.Code, r.Signal, LastLine().c_str());
    std::fflush(log);
  }
  for (bool done = false; !done;) {
    TEvent e;
    GetEvent(e);
    if (e.What == evKeyDown) done = e.Key.CharCode() == 'q';
    else if (e.What == evNothing) os::Clock().Sleep(5);
  }
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  std::fclose(log);
  return 0;
}
