// The character and word count box: the word count and the character
// total of a text, and a table of how often each character occurs, one
// half of the character set at a time.
#pragma once

#include <cstdint>

#include "core/strings.h"

namespace qor {

class TDialog;

enum : int32_t {
  kTxtWordCountTitle = 1134,  // "Character / Word Count"
  kTxtWordsSuffix = 1135,     // " Word(s)"
  kTxtCharsSuffix = 1136,     // " Character(s)"
  kTxtWordCountNext = 1137,   // "Ne~x~t"
};

// The box with characters First to First + 127 in its table.
TDialog* NewWordCountBox(const TTextStats& Stats, int32_t First);
// Shows the box; "Next" turns to the other half of the table, any other
// way of closing it ends it.
void CharWordCountDialog(const TTextStats& Stats);

}  // namespace qor
