// The editor's calls into the calculators and tools that are still to
// come: the expression evaluator, the number formatter and the built-in
// screen font. Nil: not available, and the commands that need them (128,
// and the number conversions 12230 to 12235) stay disabled; a banner
// without a font file then inserts nothing. `EditorSeams = TEditorSeams()`
// puts them back.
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
  // The built-in 8 x 16 screen font's 4096 bytes (16 per glyph, 256
  // glyphs) copied into Dest; Height is the glyph height asked for (16).
  void (*CopyBuiltinFont)(uint8_t Height, uint8_t* Dest) = nullptr;
};
inline TEditorSeams EditorSeams;

}  // namespace qor
