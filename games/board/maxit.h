// Maxit: two players take numbers from a square board of 4 to 15 columns
// in turn, player 1 always from the column of the number taken last,
// player 2 from its row; player 2 is a person or the computer at one of
// three levels. One Maxit window exists at most.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TMaxitStatus;

// The record of dialog 177, kept while the program runs: the board size
// less 4 (0-11), whether the computer plays, its level less 1 (0-2).
#pragma pack(push, 1)
struct TMaxitSetupRec {
  int32_t SizeIndex = 7;
  int32_t Computer = 0;
  int32_t Level = 0;
};
#pragma pack(pop)
static_assert(sizeof(TMaxitSetupRec) == 12);

inline constexpr int32_t kMaxitSetupDialog = 177;
extern TMaxitSetupRec MaxitSetupRec;

class TMaxitBoard : public TView {
 public:
  static constexpr int32_t kMaxSize = 15;
  static constexpr int32_t kCellWidth = 5;

  int32_t CurX = 0, CurY = 0;
  int32_t PlayerColumn = 0, PlayerRow = 0;
  int32_t Player = 1;
  int32_t Chosen = 0, ComputerValue = 0;
  int32_t Size = 4;
  int32_t Empty = -30;
  int32_t PositiveSum = 0;
  int32_t Opponent = 0;  // 0 a person, 1-3 the computer at that level
  bool Over = false;
  ShortStr<16> Name1, Name2;
  int32_t Score1 = 0, Score2 = 0, Result1 = 0, Result2 = 0;
  // [column][row].
  int32_t Values[kMaxSize][kMaxSize] = {};
  bool Available[kMaxSize][kMaxSize] = {};
  ShortStr<4> Texts[kMaxSize][kMaxSize];
  ShortStr<40> Status1, Status2, BoardStatus;
  TMaxitStatus* StatusView = nullptr;

  explicit TMaxitBoard(const TRect& Bounds);
  // Clears the global pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  void Restart();
  // The move of the player to move at the cursor (the computer's choice
  // when it moves); refused with a message when it is not allowed.
  void Take();
  void RandomMove();
  void GreedyMove();
  void LookAheadMove();
  void Setup();
  void SetNames();
  void BuildStatus();
  // Row Row holds a cell that may still be taken.
  bool RowHasMove(int32_t Row) const;
  bool ColumnHasMove(int32_t Column) const;

 private:
  uint8_t CellAttr(int32_t Column, int32_t Row) const;
  bool ComputerMoves() const { return Player == 2 && Opponent > 0; }
};

// The box under the board: the board's line and the players' lines.
class TMaxitStatus : public TView {
 public:
  TMaxitBoard* Board = nullptr;
  explicit TMaxitStatus(const TRect& Bounds);
  void Draw() override;
};

// The board of the open Maxit window, nil when none is open.
extern TMaxitBoard* MaxitBoard;

class TMaxitWindow : public TDialog {
 public:
  TMaxitBoard* Board = nullptr;
  TMaxitWindow();
};

// The executor's slot: a new Maxit window, or nil after selecting the open
// one.
TView* OpenMaxit();

}  // namespace qor
