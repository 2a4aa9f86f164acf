// The colouring of one drawn line by a highlighting definition: comments,
// strings, numbers, keywords, rules and punctuation get the colours of
// the record's colour table. It keeps nothing between calls; text that
// spans lines comes from the record's multi-line tracker.
#pragma once

#include <cstdint>
#include <string_view>

#include "highlight/definitions.h"

namespace qor {

// A cell of a drawn row: the character in the low byte, the attribute in
// the high byte.
using THighlightCell = uint16_t;

// Colours the Width cells that show the columns First .. First+Width-1 of
// line Line, whose Len characters S holds. Only the attributes of cells
// whose token is not normal text are written: the caller fills the cells
// with the characters in the normal colour first.
void HighlightLine(THighlightCell* Cells, int32_t Line, int32_t First, int32_t Width, int32_t Len, std::string_view S,
                   THighlightRec& Rec);

}  // namespace qor
