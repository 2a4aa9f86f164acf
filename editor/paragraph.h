// The editor's paragraphs: the margins dialog, formatting the block (or
// the cursor line) between the margins, justified, centred, left or right,
// and finding, marking and moving between paragraphs. A paragraph is a
// run of lines that hold more than blanks and tabs.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/screen/events.h"

namespace qor {

class TEditor;

#pragma pack(push, 1)
// The margins dialog (45): left margin, right margin and first-line
// indent as decimal text.
struct TMarginsRec {
  ShortStr<5> Left;
  ShortStr<5> Right;
  ShortStr<5> Indent;
};
#pragma pack(pop)
static_assert(sizeof(TMarginsRec) == 18);

enum : int32_t { kDlgMargins = 45 };

// The margins made sound: 0 <= LMargin <= RMargin, RMargin >= 2 and an
// indent below RMargin (else LMargin).
void RepairMargins(TEditor& E);
void MarginsDialog(TEditor& E);
// Commands 123 to 126 (and 12147 to 12150 once the line is the block):
// justify, centre, left, right. The block stays as it was when the
// formatting cannot be completed.
void FormatBlock(TEditor& E, uint32_t Command);
// Mode 0 the previous paragraph, 1 the next, 2 the one around the cursor:
// its first line and the line after its last.
void FindParagraph(TEditor& E, int32_t Mode, int32_t& StartLine, int32_t& EndLine);
void ParagraphMove(TEditor& E, bool Forward);
void MarkParagraph(TEditor& E);

// The paragraph command family of the dispatcher.
void RunParagraphCommand(TEditor& E, uint32_t Command, TEvent& Event);

}  // namespace qor
