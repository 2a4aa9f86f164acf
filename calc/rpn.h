// The calculator's second engine: the text compiled into tokens, parsed
// into a tree and folded to one number (docs/calc.md).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/comp64.h"

namespace qor {

// The work buffer of one evaluation, and what stays free at its end.
inline constexpr std::size_t kRpnBufferSize = 262144;
inline constexpr std::size_t kRpnBufferReserve = 256;
// How deep expressions may nest before the text is refused.
inline constexpr int kRpnMaxNesting = 256;

// True when the evaluation failed: then Value is 0, CalcFailed is set and,
// unless it was set before, CalcErrorCode names the first failure.
bool RpnEvaluate(Extended& Value, std::string_view Text);

}  // namespace qor
