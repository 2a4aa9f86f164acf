/*
 * Keeps and shows a ten-line score table and times the steps of a game. A finished game's result
 * goes through EnterLevelFame, which changes the records in memory only; writing them to a file is
 * left to the caller, as is showing them with ShowLevelFame. The step clock counts tenths of a
 * millisecond and the view timer milliseconds, so TimeSteps converts between them.
 */
#include "games/arcade/arcadekit.h"

#include <algorithm>
#include <string>

#include "core/numfmt.h"
#include "core/strings.h"
#include "core/timers.h"
#include "games/common/gamekit.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/application.h"
#include "ui/views/views.h"

namespace qor {

namespace {

// The columns of a table line after the name: the start level, the level
// reached, the score.
constexpr int32_t kStartWidth = 5, kLevelWidth = 5, kScoreWidth = 10;

}  // namespace

TLevelFame DefaultLevelFame(std::string_view Name) {
  TLevelFame f;
  f.Name = Name.substr(0, kFameNameWidth);
  return f;
}

bool SoundLevelFame(const TLevelFame& F) { return F.StartLevel >= 1 && F.StartLevel <= kLevelFameMaxStart; }

int32_t EnterLevelFame(TLevelFame* Records, std::string_view DefaultName, int32_t StartLevel, int32_t Level,
                       int32_t Score) {
  // With scores 500, 300, 300, 100 a new 300 takes index 3, below its equals.
  const std::size_t place =
      FamePlace(Records, kLevelFameShown, [&](const TLevelFame& F) { return F.Score < Score; });
  if (place >= static_cast<std::size_t>(kLevelFameShown)) return -1;
  FameMakeRoom(Records, kLevelFameShown, place);
  TLevelFame& f = Records[place];
  f.Name = AskFameName(DefaultName);
  f.StartLevel = static_cast<uint8_t>(StartLevel);
  f.Level = static_cast<uint8_t>(Level);
  f.Score = Score;
  return static_cast<int32_t>(place);
}

void ShowLevelFame(int32_t Dialog, const TLevelFame* Records, int32_t Highlight) {
  TDialog* d = NewFameDialog(Dialog);
  if (!d) return;
  for (int32_t i = 0; i < kLevelFameShown; ++i) {
    const TLevelFame& f = Records[i];
    if (f.Score <= 0) continue;
    // i + 1 is at least 1, so a Highlight of 0 marks no line.
    const std::string line = FameNameColumn(f.Name.view(), i + 1 == Highlight).str() + " " +
                             DotsLeft(IntToStr(f.StartLevel).view(), kStartWidth).str() + " " +
                             PadLeft(IntToStr(f.Level).view(), kLevelWidth).str() + " " +
                             PadLeft(IntToStr(f.Score).view(), kScoreWidth).str();
    AddFameLine(d, i, line);
  }
  ExecDialogWithData(d, nullptr);
}

void FillCells(TDrawCell* Buf, char C, uint8_t Attr, int32_t Count) {
  // Without the cast to uint8_t a signed char such as '\xDB' would spread its sign bits over the
  // attribute.
  std::fill(Buf, Buf + std::max(Count, 0), static_cast<TDrawCell>(static_cast<uint8_t>(C) | (Attr << 8)));
}

bool StepDue(int64_t Last, int64_t Interval) { return Last + Interval < StepTime(); }

void TimeSteps(TView& V, int64_t Last, int64_t Interval) {
  // Tenths of a millisecond on the step clock, milliseconds on the timer.
  V.SetTimer(static_cast<uint32_t>(std::max<int64_t>(Interval / 10, 1)));
  // Last 100000, Interval 5000 and a clock at 102000 give 10500 - 10200 = 300 ms; an overdue step
  // gives a negative number, which the clamp turns into 0.
  const int64_t due = (Last + Interval) / 10 - StepTime() / 10;
  NewTimer(V.Timer, static_cast<int32_t>(std::clamp<int64_t>(due, 0, kMsPerDay)));
}

}  // namespace qor
