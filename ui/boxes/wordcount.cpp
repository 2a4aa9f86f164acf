/*
 * Builds the count box for one half of the 256 characters and runs it in a loop. Turning the page
 * frees the box and builds a new one for the other half, so a box is never updated in place.
 */
#include "ui/boxes/wordcount.h"

#include <string>

#include "core/langtext.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/controls/statictext.h"
#include "ui/dialogs/dialogs.h"

namespace qor {
namespace {

constexpr int32_t kWidth = 75, kHeight = 22;
constexpr int32_t kTableLeft = 2, kTableTop = 4, kCellWidth = 9, kTableRows = 16, kTableCells = 128;
constexpr uint32_t kNextCommand = 10;

TStaticText* Text(int32_t X, int32_t Y, const std::string& S) {
  return new TStaticText(TRect(X, Y, X + static_cast<int32_t>(S.size()), Y + 1), S);
}

}  // namespace

TDialog* NewWordCountBox(const TTextStats& Stats, int32_t First) {
  auto* box = new TDialog(TRect(0, 0, kWidth, kHeight), LangText(kTxtWordCountTitle).view());
  box->Options |= ofCentered;
  box->Insert(Text(2, 2, std::to_string(Stats.Words) + LangText(kTxtWordsSuffix).str()));
  const std::string chars = std::to_string(Stats.Chars) + LangText(kTxtCharsSuffix).str();
  box->Insert(Text(kWidth - 2 - static_cast<int32_t>(chars.size()), 2, chars));
  box->Insert(new TButton(TRect(32, 2, 42, 4), LangText(kTxtWordCountNext).view(), kNextCommand, bfDefault));
  // The cells run down the columns, 16 to each of 8 columns: i = 17 gives column 1, row 1, so x =
  // 11 and y = 5. The last column ends at x = 74, still inside the width of 75.
  for (int32_t i = 0; i < kTableCells; ++i) {
    const int32_t c = (First + i) & 0xFF;
    // Shown raw: a NUL stands for CR's glyph, two NULs for a NUL.
    std::string cell = c == '\r' ? std::string(1, '\0') : c == 0 ? std::string(2, '\0') : std::string(1, static_cast<char>(c));
    cell += ' ' + std::to_string(Stats.Counts[static_cast<std::size_t>(c)]);
    const int32_t x = kTableLeft + (i / kTableRows) * kCellWidth, y = kTableTop + i % kTableRows;
    auto* t = new TStaticText(TRect(x, y, x + kCellWidth, y + 1), cell);
    t->RawMode = 1;
    box->Insert(t);
  }
  box->SelectNext(false);
  return box;
}

void CharWordCountDialog(const TTextStats& Stats) {
  // The exclusive-or with 128 swaps first between 0 and 128, so Next goes back and forth without
  // an end.
  for (int32_t first = 0;; first ^= kTableCells) {
    TDialog* box = NewWordCountBox(Stats, first);
    const uint32_t answer = ExecModalView(box);
    FreeObject(box);
    if (answer != kNextCommand) return;
  }
}

}  // namespace qor
