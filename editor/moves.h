// The editor's cursor moves beyond single keys (words, quotes, separators,
// numbers, line and column numbers), the word at the cursor marked or
// read, the mouse on the text, the follow-up of the scroll bars, word
// completion, and the find and replace dialogs that run the search.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/screen/events.h"

namespace qor {

class TEditor;

// The texts of the go-to-line (46) and go-to-column (172) dialogs, kept
// from one use to the next.
struct TEditorGotoRec {
  String Text;
};
inline TEditorGotoRec GotoLineText;
inline TEditorGotoRec GotoColumnText;

enum : int32_t {
  kDlgEditorReplace = 43,
  kDlgEditorFind = 44,
  kDlgGotoLine = 46,
  kDlgGotoColumn = 172,
};

// The characters a number of the text is made of.
bool IsNumberChar(char C);

// The cursor from the scroll bars' values, the Shift selection extended.
void ScrollBarFollow(TEditor& E);
void WordLeft(TEditor& E);
void WordRight(TEditor& E);
void WordEnd(TEditor& E);
// To the start of the next (previous) run of C; where it was when there
// is none.
void QuoteForward(TEditor& E);
void QuoteBackward(TEditor& E);
void SeparatorForward(TEditor& E);
void SeparatorBackward(TEditor& E);
// To the next (previous) number of the text: its value and its notation
// (kNotation..., calc/numread.h); false when there is none.
bool NumberMove(TEditor& E, bool Forward, long double& Value, int32_t& Notation);
// The word at the cursor as the block; BlankSeparated: words run up to
// blanks and tabs only.
void MarkWord(TEditor& E, bool BlankSeparated);
// Line -1 asks for the number (dialog 46); any other negative number is
// the last line; 0 does nothing.
void GotoLine(TEditor& E, int32_t Line);
void GotoColumn(TEditor& E);
// The word around the cursor, empty on a delimiter; nothing for nil.
void WordAtCursor(TEditor& E, String* Result);
// A mouse-down on the text: the cursor, a drag's selection, whole lines,
// double clicks, the rulers.
void EditorMouse(TEditor& E, TEvent& Event);
// The word before the cursor completed from the text and the keywords.
void CompleteAtCursor(TEditor& E);
// The find (Replace false) or replace dialog, then the search.
void FindDialog(TEditor& E, bool Replace);

// The editor's hooks of these moves and of the search filled.
void InstallEditorMoves();

}  // namespace qor
