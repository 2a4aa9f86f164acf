// The x86 disassembler: one instruction of 16-, 32- or 64-bit code as one
// line of text (docs/x86.md). No screen code; the viewers, the number
// converter and the framework call it directly.
#pragma once

#include <cstdint>

#include "core/strtypes.h"

namespace qor {

// The engine's settings. A caller fills what it needs before a call; the
// rest keeps what the previous call left.
struct TDisasmOptions {
  // Where the operands start, counted from the start of the instruction text.
  uint8_t OperandColumn = 8;
  // A negative displacement as a subtraction; clear: the unsigned value added.
  bool SignedDisplacements = true;
  // RIP-relative operands of 64-bit code as the absolute address they reach.
  bool AbsoluteRipTargets = false;
  // Bit 1: the Cyrix opcodes in place of the standard ones; bit 2: the old
  // names of four opcodes.
  uint8_t NameSets = 0;
};
inline TDisasmOptions DisasmOptions;

// The configured displacement style (bit 4 of the disassembler's options),
// which the shell copies in at start-up and whenever the setup changes.
inline bool DisasmSignedSetting = true;

// The result of the last call. Line: address (columns 0-7), ": ", the bytes
// in 33 columns (10-42), the instruction text from column 43.
inline String DisasmLine;
struct TDisasmBranch {
  bool Relative = false;  // a relative jump, call, loop or jcxz
  uint64_t Target = 0;    // meaningful only when Relative
};
inline TDisasmBranch DisasmBranch;
// 1 when the line is the data form ("db 0xNN"), else 0.
inline uint32_t DisasmDataBytes = 0;

// The engine's own copy of where it stands: advanced by the length after
// every call, so a caller that does not reload them goes on with the next
// instruction.
struct TDisasmCursor {
  uint64_t Address = 0;
  const uint8_t* Bytes = nullptr;
};
inline TDisasmCursor DisasmCursor;

// The column of the instruction text in DisasmLine.
inline constexpr int kDisasmTextColumn = 43;

// The instruction at Bytes, which lies at Address, with at most Count bytes
// there; Mode 16, 32 or 64 (every other value is 64). Takes the
// displacement style from the configuration and the two options from its
// arguments; answers the length (0 for Count 0, with no line).
uint32_t DisassembleOne(uint32_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes,
                        uint8_t AbsoluteRipTargets, uint8_t NameSets);

// The file viewer's call: operand column 17 and the configured displacement
// style; the RIP and name-set options stay as the last call left them.
uint32_t DisassembleForViewer(uint64_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes);

// The engine itself with the settings as they stand.
uint32_t Disassemble(uint64_t Address, uint32_t Count, uint8_t Mode, const uint8_t* Bytes);

}  // namespace qor
