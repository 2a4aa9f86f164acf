// Beast: a real-time pushing game on a walled field of 40 x 23 cells full
// of movable blocks. The player moves a cell per arrow key and pushes rows
// of blocks ahead; five beasts hunt him, a step each half second. A beast
// squeezed by a pushed block against a block or a wall dies, and so does
// one with no free cell to go to. All five dead win the game; a beast that
// reaches the player ends it. A second player, on the letter keys, can be
// switched in. One Beast window exists at most.
#pragma once

#include <cstdint>

#include "ui/dialogs/dialogs.h"

namespace qor {

class TBeastPanel;

// An object on the field.
#pragma pack(push, 1)
struct TBeastObject {
  uint8_t Flags = 0;
  int32_t X = 0;  // 0..39
  int32_t Y = 0;  // 0..22
};
#pragma pack(pop)
static_assert(sizeof(TBeastObject) == 9);

// Its flags and kinds: a solid object acts as a block behind a pushed one,
// a fixed one stops a push.
enum : uint8_t {
  obDead = 0x01,  // dead or absent
  obSolid = 0x02,
  obBeast = 0x04,
  obPlayer = 0x08,
  obFixed = 0x10,
  obWall = obFixed | obSolid,
  obBlock = obSolid,
};

// The two players outlive the window: player 2 stays switched in or out
// for the next one.
extern TBeastObject BeastPlayers[2];
// Player 1 at (1, 1), player 2 absent at (2, 2).
void ResetBeastPlayers();

class TBeastBoard : public TView {
 public:
  static constexpr int32_t kColumns = 40, kRows = 23;
  static constexpr int32_t kBorderWalls = 122, kWalls = 132, kBlocks = 276, kBeasts = 5;
  static constexpr int32_t kBeastDistance = 15;

  TBeastObject* Grid[kColumns * kRows] = {};  // row x 40 + column
  TBeastObject Walls[kWalls];                 // the border's, then the inner ones
  TBeastObject Blocks[kBlocks];
  TBeastObject Beasts[kBeasts];
  uint8_t Caught = 0;
  // The steps the key event asks of player 1 and player 2.
  int32_t Move1X = 0, Move1Y = 0, Move2X = 0, Move2Y = 0;
  uint8_t Paused = 0;
  int32_t Interval = 0;  // the beasts' step time, tenths of a millisecond
  int64_t LastStep = 0;  // on the step clock
  int32_t Score = 0;     // shown at a loss
  TBeastPanel* Panel = nullptr;

  explicit TBeastBoard(const TRect& Bounds);
  // Clears the open-board global and leaves the timer list.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  void Update() override;

  void NewGame();
  // Pushes what lies in direction (DX, DY) of the cell (X, Y); whether the
  // cell next to it is free now.
  bool Push(int32_t X, int32_t Y, int32_t DX, int32_t DY);
  // Player P makes the step (DX, DY) when the push allows it.
  void MovePlayer(TBeastObject& P, int32_t DX, int32_t DY);
  void BeastStep();
  void SetPaused(bool On);
  // Switches player 2 in (on a random free cell) or out.
  void SwitchPlayer2();
  int32_t LivingBeasts() const;

  // The object on (X, Y), nil for none; outside the field a wall.
  TBeastObject* ObjectAt(int32_t X, int32_t Y) const;

 private:
  void PlaceAtRandom(TBeastObject& O);
  void Put(TBeastObject& O, int32_t X, int32_t Y);
  void MoveTo(TBeastObject& O, int32_t X, int32_t Y);
  void TakeOff(TBeastObject& O);
};

class TBeastPanel : public TView {
 public:
  TBeastBoard* Board = nullptr;
  explicit TBeastPanel(const TRect& Bounds);
  TPalette GetPalette() override;
  void Draw() override;
};

class TBeastWindow : public TDialog {
 public:
  TBeastWindow();
};

// The board of the open game, nil when none is open.
extern TBeastBoard* BeastBoard;

// The executor's slot: a new window, or nil after selecting the open one.
TView* OpenBeast();

}  // namespace qor
