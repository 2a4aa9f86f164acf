// The crash report's test program: the program's start-up of the crash
// handling, a screen (the terminal's when there is one, else an 80 x 25
// one in memory) with "crashcheck WHAT" on its first row, then the fault
// its argument names.
//   runerror N   run-time error N
//   segv         a write through a bad pointer
//   fpe          an integer division by zero
//   ill          an illegal instruction
//   throw        an exception nothing catches
//   stack        a recursion without end
//   nested       run-time error 204, and a fault inside its report
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/runerror.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/console_headless.h"
#include "shell/base/seams.h"
#include "shell/host/crash.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"

namespace {

volatile uintptr_t gBadAddress = 16;
volatile int gZero = 0;
volatile bool gForever = true;

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteBadPointer() {
  *reinterpret_cast<volatile int*>(gBadAddress) = 1;
}

__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero() { return 100 / gZero; }

__attribute__((noinline)) int Deep(int N) {
  volatile char pad[512];
  pad[0] = static_cast<char>(N);
  if (gForever) return Deep(N + 1) + pad[0];
  return pad[0];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qor;
  os::SetProgramArgs(argc, argv);
  InstallCrashHandling();
  if (argc < 2) return 2;
  const std::string what = argv[1];

  static os::HeadlessConsole memory(80, 25);
  if (os::ConsoleBackend* term = os::OpenTerminalConsole()) os::SetConsole(term);
  else memory.Install();
  InitScreenUnit();
  InitVideo();
  MoveStr(ScreenBuffer, "crashcheck " + what, 0x07);
  UpdateScreen(true);

  if (what == "runerror") RunError(argc > 2 ? std::atoi(argv[2]) : 204);
  if (what == "segv") WriteBadPointer();
  if (what == "fpe") return DivideByZero();
  if (what == "ill") __builtin_trap();
  if (what == "throw") throw std::runtime_error("crashcheck");
  if (what == "stack") return Deep(0);
  if (what == "nested") {
    ShellSeams.Editor.SecretOnScreen = [] {
      WriteBadPointer();
      return false;
    };
    RunError(204);
  }
  return 2;
}
