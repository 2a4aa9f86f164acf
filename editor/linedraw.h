// Box-line drawing: while an editor's line-drawing mode is on, the cursor
// keys draw single or double frame lines one cell per step (with Shift),
// erase them (with Ctrl) or only move, and every glyph drawn joins the
// frame lines that already stand around it.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

class TEditor;

// The arm masks of a cell: 1 up, 2 right, 4 down, 8 left (1 << direction,
// with the directions 0 up, 1 right, 2 down, 3 left).
enum : uint8_t { kArmUp = 1, kArmRight = 2, kArmDown = 4, kArmLeft = 8 };

// The glyphs (code page 866 = 437 in the box range) of the masks 1 to 15
// (index 0 is unused), one table per style of the vertical and of the
// horizontal arms.
enum : int32_t { kBoxSingle = 0, kBoxVSingleHDouble = 1, kBoxVDoubleHSingle = 2, kBoxDouble = 3 };
using TBoxTable = std::array<uint8_t, 16>;
extern const std::array<TBoxTable, 4> BoxGlyphs;

// Whether Ch holds an arm towards Side (a kArm bit) in the single (false)
// or double (true) style: the joining sets.
bool JoinsTowards(uint8_t Ch, uint8_t Side, bool Double);

// Arm taken off the junction Ch (three or four arms) into Ch; false, and
// Ch unchanged, when Ch is no junction or has no such arm.
bool RemoveArm(uint8_t& Ch, uint8_t Arm);

// One step in Direction: draw, erase or move by the shift state of the
// last event.
void LineDrawStep(TEditor& E, int32_t Direction);

}  // namespace qor
