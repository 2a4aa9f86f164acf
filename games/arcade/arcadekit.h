// What the arcade games share: the hall-of-fame record of the games that
// count levels (the falling-blocks game and Piton) with its table, and the
// view timer of a game that steps on the step clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "games/common/fame.h"
#include "ui/screen/drivers.h"

namespace qor {

class TView;

// The pause button's command (the falling-blocks game, Beast).
enum : uint32_t { cmArcadePause = 19002 };

// A record of the falling-blocks game's and Piton's score files: the name,
// the level the game started at and the one it reached, the score.
#pragma pack(push, 1)
struct TLevelFame {
  TFameName Name;
  uint8_t StartLevel = 1;
  uint8_t Level = 1;
  int32_t Score = 0;
};
#pragma pack(pop)
static_assert(sizeof(TLevelFame) == 37);

// The records a table shows, and the highest start level a record may
// hold.
inline constexpr int32_t kLevelFameShown = 10;
inline constexpr int32_t kLevelFameMaxStart = 10;

// Name with levels 1 and 1 and no score.
TLevelFame DefaultLevelFame(std::string_view Name);
// A record a score file may hold: its start level is 1-10.
bool SoundLevelFame(const TLevelFame& F);

// A game's result among the first ten Records: the place is the first
// record with a lower score (an equal one stays above); the records from
// there move one down, the name is asked for (preset with DefaultName) and
// the place takes the result. The place (0-9), or -1 when the score beats
// none and nothing was asked.
int32_t EnterLevelFame(TLevelFame* Records, std::string_view DefaultName, int32_t StartLevel, int32_t Level,
                       int32_t Score);
// Dialog Dialog of the dialogs file with the first ten Records as its
// table, record Highlight (1-10, 0: none) marked, run modally and freed.
// A record without a positive score shows an empty line.
void ShowLevelFame(int32_t Dialog, const TLevelFame* Records, int32_t Highlight);

// Count cells of character C in attribute Attr, black on black (0)
// included.
void FillCells(TDrawCell* Buf, char C, uint8_t Attr, int32_t Count);

// A step is due: Last + Interval (tenths of a millisecond of the step
// clock) lies before now.
bool StepDue(int64_t Last, int64_t Interval);
// V's view timer for a game that steps every Interval: its next Update
// comes once the step after Last is due, the later ones Interval apart.
void TimeSteps(TView& V, int64_t Last, int64_t Interval);

}  // namespace qor
