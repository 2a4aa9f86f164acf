#include "core/runerror.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/cp866.h"

namespace qor {
namespace {
RunErrorHandler gHandler = nullptr;
}

String ErrorMessageText;
uintptr_t RunErrorAddress = 0;

RunErrorException::RunErrorException(int ACode)
    : std::runtime_error("run-time error " + std::to_string(ACode)), Code(ACode) {}

RunErrorHandler SetRunErrorHandler(RunErrorHandler H) {
  RunErrorHandler old = gHandler ? gHandler : &ProgramRunErrorHandler;
  gHandler = H;
  return old;
}

void RunError(int Code) {
  RunErrorAddress = reinterpret_cast<uintptr_t>(__builtin_extract_return_addr(__builtin_return_address(0)));
  if (gHandler) gHandler(Code);
  ProgramRunErrorHandler(Code);
}

void ProgramRunErrorHandler(int Code) {
  os::EmergencyConsoleRestore();  // the report must reach a usable terminal
  std::string line = "Runtime error " + std::to_string(Code);
  if (!ErrorMessageText.empty()) {
    // The text may hold bytes of a damaged file: every byte goes out as its
    // screen glyph, so none reaches the terminal as a control character.
    line += ": ";
    for (char c : ErrorMessageText) os::AppendUtf8(line, os::Cp866Glyph(static_cast<uint8_t>(c)));
  }
  line += '\n';
  std::fflush(stdout);
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.data(), line.size());
  _exit(Code);
}

void ThrowingRunErrorHandler(int Code) { throw RunErrorException(Code); }

void Abstract() { RunError(kReAbstractCall); }

}  // namespace qor
