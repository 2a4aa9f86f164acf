// Run-time errors: numbered internal errors that end the program.
//
// RunError goes through one installable handler. The program's handler
// reports and ends the process at once, without unwinding, so nothing
// half-broken is saved; the test handler throws RunErrorException so that a
// test can check the code.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "core/strtypes.h"

namespace qor {

enum RunErrorCode : int {
  kReDivisionByZero = 200,
  kReHeapOverflow = 203,
  kReAbstractCall = 211,
  kReStreamRegistration = 212,
  kReOverflow = 215,
  kReDialogStream = 219,
  kReFileStorage = 224,
  kReResourceCount = 253,
  kReResourceFormat = 254,
  kReResourceOpen = 255,
};

using RunErrorHandler = void (*)(int Code);

// Ends the program with run-time error Code through the installed handler.
[[noreturn]] void RunError(int Code);
// Where the last run-time error was raised: the return address into the
// caller of RunError, set before the handler runs (the crash report's
// error address).
extern uintptr_t RunErrorAddress;

// Installs H (nullptr: the program's handler); answers the previous one.
RunErrorHandler SetRunErrorHandler(RunErrorHandler H);

// Writes "Runtime error <Code>" and ErrorMessageText to stderr and ends the
// process with exit code Code.
[[noreturn]] void ProgramRunErrorHandler(int Code);

struct RunErrorException : std::runtime_error {
  explicit RunErrorException(int ACode);
  int Code;
};

// Throws RunErrorException(Code).
[[noreturn]] void ThrowingRunErrorHandler(int Code);

// The one text in which collection, array and resource errors leave their
// message, and in which the reason of a fatal error is put before the
// program stops.
extern String ErrorMessageText;

// Body of every operation a type declares and leaves to its descendants:
// run-time error 211.
[[noreturn]] void Abstract();

}  // namespace qor
