// The partner of the bracket or keyword at a place of the cursor line:
// ( [ { < with ) ] } >, counting their nesting, and the word pairs of the
// highlighting's bracket-pair text (items two by two, each item's
// alternatives separated by ";", compared case-blind).
#pragma once

#include <cstdint>

#include "ui/screen/events.h"

namespace qor {

class TEditor;

// Pos on the cursor line; on success Pos is the partner's first character
// and MatchLen (when given) its length. MaxLines 0: the whole text, else
// that many lines above and below. On failure Pos stays and MatchLen is 0.
bool FindMatchingBracket(TEditor& E, TPoint& Pos, int32_t* MatchLen, int32_t MaxLines);

// Command 12177: the cursor to the partner.
void RunBracketCommand(TEditor& E, uint32_t Command, TEvent& Event);
// The drawing's partner of the cursor's bracket within Lines lines.
bool MatchAtCursor(TEditor& E, int32_t Lines, TPoint& At, int32_t& Length);

}  // namespace qor
