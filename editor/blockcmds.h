// The editor's block commands: copying and moving the block, the
// clipboard, shifting, commenting, the line filters, reversing, sorting
// and shuffling lines, case changes and the other transformations of the
// block's text, and encrypting the whole text. Each records its undo
// steps; the dispatcher wraps the changing ones into one group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"
#include "ui/screen/events.h"

namespace qor {

class TEditor;

enum : int32_t {
  kTxtSorting = 403,
  kDlgLineFilter = 166,
};

// The line filter's dialog (166): the text, kept from one use to the next.
using TLineFilterRec = String;
extern TLineFilterRec LineFilterText;

void CopyBlock(TEditor& E);
// Command 130 moves to the cursor; the line-block moves pass 0.
void MoveBlock(TEditor& E, uint32_t Command);
// False when the block could not be fetched (memory ran short).
bool CopyToClipboard(TEditor& E, bool ToSystem, bool Append);
void PasteClipboard(TEditor& E, bool ForceSystem);
void ShiftBlockRight(TEditor& E);
void ShiftBlockLeft(TEditor& E);
void LineBlockCommand(TEditor& E, uint32_t Command);
void ReverseLines(TEditor& E);
void SortLines(TEditor& E, bool IgnoreCase, bool Descending, bool Shuffle);
void TransformBlock(TEditor& E, uint32_t Command);
void CryptText(TEditor& E, bool Encrypt);
// The block's expression (a column block: the sum of its numbers) into
// the clipboard, through the calculators' evaluator.
void CalcBlock(TEditor& E);
// A new window on ";new;Untitled.TXT" holding the block's lines.
void BlockToWindow(TEditor& E);
// The character and word count box of the block, else of the whole text.
void CountWords(TEditor& E);
// The number at the cursor in another notation (12230 the next one,
// 12231 to 12235 decimal, hexadecimal, binary, octal, exponent form),
// through the calculators' formatter.
void ConvertNumber(TEditor& E, uint32_t Command);
// Value with 20 decimals, its trailing zeros and point dropped.
std::string CalcResultText(long double Value);

// Sorts Keys' order (indexes into Keys) ascending or descending; IgnoreCase
// compares through the upper-case table. Recurses into the smaller side
// only, so no order of keys exhausts the stack. Poll runs every so often.
void SortKeys(std::vector<std::string_view>& Keys, std::vector<int32_t>& Order, bool IgnoreCase, bool Descending,
              void (*Poll)(void*), void* PollData);

// The block command family of the dispatcher.
void RunBlockCommand(TEditor& E, uint32_t Command, TEvent& Event);

}  // namespace qor
