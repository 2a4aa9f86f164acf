// The sliding-tile puzzle: n x n tiles (n = 3, 4 or 5) numbered 1 to
// n² - 1 and one gap; the player slides tiles into the gap until they
// stand in order. Steps and time show in the application's status line.
// One Puzzle window exists at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/buttons.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

// The commands the status line's keys send while the puzzle has the focus.
enum : uint32_t { cmPuzzleNew = 11602, cmPuzzleReplay = 11603, cmPuzzlePause = 11604, cmPuzzleSetup = 11605 };
// A tile's command: cmPuzzleTile + 5 (row - 1) + (column - 1).
inline constexpr uint32_t cmPuzzleTile = 11620;

// The record of the setup dialog: the field count less 3, and the options
// (1 the game must end, 2 the steps shown, 4 the time shown).
#pragma pack(push, 1)
struct TPuzzleSetupRec {
  int32_t Count = 1;
  uint32_t Options = 7;
};
#pragma pack(pop)
static_assert(sizeof(TPuzzleSetupRec) == 8);

// Seconds of a game. The seconds come from the monotonic clock, so a run
// over midnight or across a change of the clock counts on.
class TStopwatch {
 public:
  bool Running = false;
  int32_t Elapsed = 0;
  int64_t Last = 0;  // the clock, in seconds, when last read

  void Reset();
  void Start();
  void Stop();
  // The seconds so far; a running watch takes in the time since Last.
  int32_t Read();
};

class TPuzzleTile : public TButton {
 public:
  int32_t Row = 0, Column = 0, Number = 0;  // 0 the gap, which is hidden
  TPuzzleTile(const TRect& Bounds, int32_t ARow, int32_t AColumn, int32_t ANumber);
  void SetNumber(int32_t ANumber);
};

class TPuzzleField : public TGroup {
 public:
  int32_t Size = 4;
  // [row 1..n][column 1..n], row order at index (row - 1) * n + column - 1.
  std::vector<TPuzzleTile*> Tiles;
  std::vector<int32_t> Initial;

  TPuzzleField(const TRect& Bounds, int32_t N, int32_t TileWidth, int32_t TileHeight);
  TPuzzleTile* Tile(int32_t Row, int32_t Column) const;
  TPuzzleTile* Gap() const;
  // The tiles take Numbers in row order.
  void SetNumbers(const std::vector<int32_t>& Numbers);
  std::vector<int32_t> Numbers() const;
  bool Solved() const;
};

class TPuzzleWindow : public TDialog {
 public:
  int32_t FieldCount = 4;
  bool MustEnd = true;
  bool ShowSteps = true;
  bool ShowTime = true;
  int32_t Steps = 0;
  TPuzzleField* Field = nullptr;
  TStopwatch* Clock = nullptr;
  bool Shuffling = false;
  bool Paused = false;

  explicit TPuzzleWindow(const TRect& Bounds);
  // Frees the stopwatch, clears the status line's text and the global
  // pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // The stopwatch is read; a new second shows.
  void Update() override;

  void NewField();
  void Scramble();
  // The tile at (gap row - DY, gap column - DX) slides into the gap;
  // whether one did.
  bool MoveGap(int32_t DX, int32_t DY);
  void ClickTile(int32_t Row, int32_t Column);
  void Solved();
  void Replay();
  void Pause();
  void Setup();
  // Steps and time as the status line shows them.
  std::string StatusText();
  void ShowStatus();

 private:
  void StartClock();
  int32_t ShownSeconds = -1;
};

// The open Puzzle window, nil when none is open.
extern TPuzzleWindow* PuzzleWindow;

// The executor's slot: a new Puzzle window over the desktop, or the open
// one selected.
void OpenPuzzle();

}  // namespace qor
