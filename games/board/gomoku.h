// Gomoku: five in a row on a 19 x 19 board between the user ("X") and the
// computer ("0"). The computer weighs every empty intersection by the
// stones of both players in every window of five that holds it; there is
// no look-ahead. One Gomoku window exists at most.
#pragma once

#include <cstdint>

#include "ui/dialogs/dialogs.h"
#include "ui/views/views.h"

namespace qor {

class TGomokuBoard : public TView {
 public:
  static constexpr int32_t kSize = 19;
  static constexpr int32_t kWindows = 1020;  // windows of five on the board
  // The attack weights of a window by the stones it holds, plus one.
  static constexpr int32_t Weight[7] = {0, 0, 4, 20, 100, 500, 0};
  enum : int8_t { kNone = 0, kUser = 1, kComputer = 2 };
  enum : int32_t { kHorizontal = 1, kDiagonal = 2, kAntiDiagonal = 3, kVertical = 4 };

  // [column 1..19][row 1..19]: 0 empty, else the player's stone.
  int32_t Board[kSize + 1][kSize + 1] = {};
  int8_t Player = kUser;
  // Pairs (window, player) in which that player has no stone yet.
  int32_t TotalLines = 2 * kWindows;
  bool GameWon = false;
  // [direction 1..4][start column][start row][player 1..2]: the stones
  // of each player in each window of five.
  uint8_t Line[5][kSize + 1][kSize + 1][3] = {};
  // [column][row][player]: the attack value of each intersection.
  int32_t Value[kSize + 1][kSize + 1][3] = {};
  bool WinShown = false;
  bool AutoPlay = false;
  int8_t CurX = 10, CurY = 10;
  uint8_t DrawX = 0, DrawY = 0, DrawColor = 0;
  int8_t LastPlayer = kNone;
  int32_t WinDir = 0;

  explicit TGomokuBoard(const TRect& Bounds);
  // Clears the global pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  void NewGame();
  // A stone of Player at (Column, Row), the tables brought up to date,
  // the turn passed.
  void MakeMove(int32_t Column, int32_t Row);
  bool GameOver() const;
  // The best intersection for the player to move (the computer's move and
  // the hint).
  void ChooseMove(int32_t& Column, int32_t& Row);
  // The computer moves for the player to move; with AutoPlay it plays on
  // to the end of the game.
  void ComputerTurn();
  // The user's stone at the cursor, answered by the computer.
  void PlayerMove();

  // The window of five from (Column, Row) in Direction lies on the board.
  static bool ValidStart(int32_t Direction, int32_t Column, int32_t Row);

 private:
  void SetMoveInfo(int32_t Column, int32_t Row, int32_t Who);
  bool HandleKey(TEvent& E);
};

// The board of the open Gomoku window, nil when none is open.
extern TGomokuBoard* GomokuBoard;

class TGomokuWindow : public TDialog {
 public:
  TGomokuBoard* Board = nullptr;
  TGomokuWindow();
};

// The executor's slot: a new Gomoku window, or nil after selecting the
// open one.
TView* OpenGomoku();

}  // namespace qor
