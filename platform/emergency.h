// What the program may still do after a fatal fault: the substitute of the
// system's exception handling, and calls that are safe inside a signal
// handler (they allocate nothing and touch no lock). Everything they need
// from the file layer, the clock or the process is prepared beforehand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace qor::os {

// ---- Faults ------------------------------------------------------------------

enum class FatalFault : uint8_t {
  AccessViolation,  // SIGSEGV, SIGBUS
  StackOverflow,    // SIGSEGV at the end of the stack
  IntegerDivide,    // SIGFPE by its code
  IntegerOverflow,
  FloatDivide,
  FloatOverflow,
  FloatUnderflow,
  FloatInexact,
  FloatInvalid,
  IllegalInstruction,  // SIGILL
};

// Called on the alternate signal stack with the fault and the address of
// the instruction that caused it; it must not return. A fault inside it
// calls it again.
using FatalFaultHandler = void (*)(FatalFault Fault, uintptr_t Address);

// Installs H for the faults above, on an alternate signal stack of its own,
// so that a stack overflow reaches it too. The terminal console leaves these
// signals to it (the handler restores the terminal itself).
void InstallFatalFaultHandler(FatalFaultHandler H);

// ---- Prepared beforehand -------------------------------------------------------

// A file to append to in an emergency: its host path, resolved now.
struct EmergencyFile {
  char Host[4096] = {};
  bool Ready = false;
};
// F := the host path of Name (a program path); false when it has none.
bool PrepareEmergencyFile(std::string_view Name, EmergencyFile& F);

// The rest that the calls below read: the local time's offset from UTC, the
// bounds of the stack, the frame walker. Runs once at start-up (again after
// the local time zone changed).
void PrepareEmergency();

// ---- Safe in a signal handler --------------------------------------------------

// Opens F for appending, creating it (mode 0600, which an existing file of
// the user's also gets), never through a symbolic link and only as a
// regular file: the descriptor, -1 when that cannot be.
int EmergencyOpenAppend(const EmergencyFile& F);
// A new file beside F, for when F itself cannot be opened (a link planted
// there): F's name with "-<process id>-<n>" before its extension, n from 1
// to 9, made exclusively (never through a link, mode 0600). The
// descriptor, -1 when none can be made; F then names the new file and
// Suffix (room for 32 bytes) holds what went before the extension.
int EmergencyCreateBeside(EmergencyFile& F, char* Suffix);
void EmergencyWrite(int Fd, const void* Data, std::size_t Length);
// Writes code page 866 text as UTF-8, every byte as its screen glyph (so
// no byte reaches a terminal as a control character).
void EmergencyWriteGlyphs(int Fd, std::string_view Text);
void EmergencyClose(int Fd);

// The local date and time, from the offset PrepareEmergency took.
LocalDateTime EmergencyLocalTime();
uint32_t EmergencyThreadId();
// The stack's lowest and highest address.
void EmergencyStackBounds(uintptr_t& Low, uintptr_t& High);
// The return addresses of the calls under way, the innermost first (and
// through a signal handler into the code it interrupted); their number.
int EmergencyCallFrames(uintptr_t* Frames, int Max);
// Ends the process at once with Code: nothing unwinds, nothing is saved.
[[noreturn]] void EmergencyExit(int Code);

}  // namespace qor::os
