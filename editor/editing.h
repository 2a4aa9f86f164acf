// Typing and the editing commands of the cursor's line: characters with
// bracket pairs, blanks after punctuation, overwriting and word wrap;
// Enter, Delete, Backspace, Tab and Shift+Tab (also on a marked block);
// words and line parts deleted; case changes; stamps; lines, words and
// paragraphs swapped. Each records its own undo steps.
#pragma once

#include <cstdint>

#include "ui/screen/events.h"

namespace qor {

class TEditor;

// The largest column the cursor and typing reach.
inline constexpr int32_t kMaxEditColumn = 0x7FFFFFFE;

void TypeChar(TEditor& E, char C);
void WrapLine(TEditor& E);
void NewLine(TEditor& E);
void SplitLine(TEditor& E);
void DeleteChar(TEditor& E, bool MayDeleteBlock);
// Command is 12224 for Shift+Tab's backspacing, else 0.
void Backspace(TEditor& E, uint32_t Command);
void DeleteCurrentLine(TEditor& E);
void TabKey(TEditor& E, uint32_t Command);
void BackTab(TEditor& E, uint32_t Command);
void DeleteWordRight(TEditor& E);
void DeleteWordLeft(TEditor& E);
void ToggleCharCase(TEditor& E, bool Random);
void ChangeCaseAtCursor(TEditor& E, uint32_t Command);
void InsertStamp(TEditor& E, uint32_t Command);
void SwapCommand(TEditor& E, uint32_t Command, bool Backward);

// The width of a smart tab at the cursor: to the next word of the nearest
// line above that reaches past the cursor's column; 0 for none.
int32_t SmartTabWidth(TEditor& E);
// The column to unindent to from the cursor (Line: the current line's
// indentation counts), or -1.
int32_t UnindentTarget(TEditor& E, bool Line);

}  // namespace qor
