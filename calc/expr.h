// The calculator's infix engine: one line of text to one number, and the
// failure state both calculator engines share (docs/calc.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/comp64.h"

namespace qor {

// Set by the step that failed; once set, nothing more is computed.
inline bool CalcFailed = false;
// Index into CalcErrorTexts; an evaluation does not clear it.
inline int32_t CalcErrorCode = 0;

inline constexpr int32_t kCalcErrorCount = 17;
// The engines' own messages, fixed in the program (not language texts).
extern const std::string_view CalcErrorTexts[kCalcErrorCount];

// The characters of the infix operators.
bool IsCalcOperatorChar(char C);

// The value of Expr; on an error CalcFailed is set and CalcErrorCode names
// its message.
Extended CalcEvaluate(std::string_view Expr);

}  // namespace qor
