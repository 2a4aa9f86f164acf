// The binding of the assembler: one line of Intel-syntax source assembled
// by the flat assembler (fasm), run as a helper program (docs/x86.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The code of the last successful call (at most 256 bytes) and its count
// (0 after a failure).
inline uint8_t AsmCode[256];
inline uint32_t AsmCount = 0;
// The message of the last failure: lower case, no full stop.
inline String AsmMessage;

// How long one run of the assembler may take.
inline constexpr int kAssemblerLimitMs = 5000;

// Assembles Text as one source line for Mode (16, 32, anything else 64)
// with "$" at Origin: true with the code in AsmCode, false with the
// message in AsmMessage ("assembler not available" when fasm cannot be
// run or gives no output).
bool AssembleLine(uint8_t Mode, uint32_t Origin, std::string_view Text);

}  // namespace qor
