// Squares: a colour-matching game played with the mouse on 8 x 8 squares.
// Two neighbouring squares swap; three or more equal colours in a row or
// column go, the squares above fall and new ones drop in, which may make
// further lines. Enough squares removed raise the level, which brings more
// colours; large combinations and steady play earn the bonuses Some (paint
// a square), Free (a joker square) and Diag (three diagonal swaps). The
// game ends when no move is left. Its colours come from a shift register
// of its own. The ten best results lie in qor.sqr. One Squares window
// exists at most.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "games/common/fame.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TSquaresPanel;

// A record of qor.sqr: the level at the end of the game and the score.
#pragma pack(push, 1)
struct TSquaresFame {
  TFameName Name;
  int32_t Level = 1;
  int32_t Score = 200;
};
#pragma pack(pop)
static_assert(sizeof(TSquaresFame) == 39);

// The 32-bit shift register of Squares' colours.
class TSquaresRandom {
 public:
  uint32_t State = 0;
  // One draw: 32 rounds of the state shifted left, the parity of its bits
  // under the mask 0x80000776 coming in on the right; the new state.
  uint32_t Draw();
};

class TSquaresBoard : public TView {
 public:
  static constexpr int32_t kSide = 8, kFieldCells = kSide * kSide, kCells = kFieldCells + kSide;
  static constexpr uint8_t kJoker = 11;
  // The bonus places in row 8, at columns 1, 3 and 5.
  static constexpr uint8_t kSomePlace = 254, kFreePlace = 253, kDiagPlace = 252;
  static constexpr int32_t kSomeCell = kFieldCells + 1, kFreeCell = kFieldCells + 3, kDiagCell = kFieldCells + 5;
  // What Selected holds besides a square.
  static constexpr int32_t kNone = -1, kSome = -2, kFree = -3, kDiag = -4;
  static constexpr int32_t kFameRecords = 10;

  uint8_t Cells[kCells] = {};  // rows 0-7 the field (row x 8 + column), row 8 the bonus places
  uint8_t Flash[kCells] = {};  // a colour for the next drawing only
  int32_t Level = 1;
  int32_t MaxLevel = 1;    // the highest level a game of this window ended at
  int32_t StartLevel = 1;  // 1..MaxLevel
  int32_t Score = 0;
  int32_t Removed = 0;  // squares removed since the level began
  int32_t Target = 0;   // squares to remove for the next level
  int32_t Selected = kNone;
  int32_t LevelScale = 0, LevelBar = 0;  // the bar: 0..329
  uint8_t Filling = 0;  // a new field is being filled
  uint8_t GameOver = 0;
  int32_t SomeScale = 0, SomeBar = 0;  // the bars: 0..37
  int32_t FreeScale = 0, FreeBar = 0;
  int32_t DiagScale = 0, DiagBar = 0;
  int32_t SomeColour = 0;  // 0: no Some bonus
  int32_t SomeProgress = 0, SomeThreshold = 0;
  uint8_t Free = 0;
  int32_t FreeProgress = 0, FreeThreshold = 0;
  int32_t DiagUses = 0;  // diagonal swaps left
  int32_t DiagProgress = 0, DiagThreshold = 0;
  // The squares of the lines found (colour x 65536 + index) and the
  // indices the last refill pass changed.
  std::set<int32_t> MatchList;
  std::set<int32_t> RefillList;
  TSquaresPanel* Panel = nullptr;
  std::array<TSquaresFame, kFameRecords> Table{};
  TSquaresRandom Generator;
  // The score file was found damaged; a new entry was added since.
  bool FameDamaged = false, FameAdded = false;

  explicit TSquaresBoard(const TRect& Bounds);
  // Writes the score file; clears the open-board global.
  void Done(bool Dispose) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  void SetLevel();
  void NewGame();
  // The number of colours in play.
  int32_t Colours() const;
  int32_t RandomColour();
  int32_t FindMatches();
  int32_t MatchPoints(int32_t N) const;
  bool Resolve();
  int32_t Refill();
  // A press on the cell at (Column, Row) of the board's cells.
  void Click(int32_t Column, int32_t Row);
  // Whether no move is left (the game over told and entered then).
  bool CheckMoves();
  void EnterHallOfFame();
  void ShowHallOfFame();

  static TSquaresFame DefaultFame();

 private:
  // The lines go and the squares fall until none is left; after a swap the
  // moves are checked. Whether the level went up.
  bool Cascade(bool AfterSwap);
  void ShowNow();
  void Wait(int32_t Ms);
  void PutBonusPlaces();
  void SetBars();
  bool MoveLeft() const;
  void StartLevelBy(int32_t Step);
};

class TSquaresPanel : public TView {
 public:
  TSquaresBoard* Board = nullptr;
  explicit TSquaresPanel(const TRect& Bounds);
  TPalette GetPalette() override;
  void Draw() override;
};

class TSquaresWindow : public TDialog {
 public:
  TSquaresWindow();
};

// The board of the open game, nil when none is open.
extern TSquaresBoard* SquaresBoard;

// The executor's slot: a new window, or nil after selecting the open one.
TView* OpenSquares();

}  // namespace qor
