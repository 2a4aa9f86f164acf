// The editor's calls into the calculators that are still to come: the
// expression evaluator and the number formatter. Nil: not available, and
// the commands that need them (128, and the number conversions 12230 to
// 12235) stay disabled. `EditorSeams = TEditorSeams()` puts them back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor {

struct TEditorSeams {
  // Expression's value; false on an error in it.
  bool (*CalcEvaluate)(std::string_view Expression, long double& Value) = nullptr;
  // Value written in Notation (0 decimal, 1 hexadecimal, 2 binary, 3 octal,
  // 4 exponent form).
  std::string (*CalcFormatNumber)(long double Value, int32_t Notation) = nullptr;
};
inline TEditorSeams EditorSeams;

}  // namespace qor
