// The falling-blocks game: pieces of four cells (in the extended style of
// one to five) fall into a well 12 cells wide and 19 rows deep; the player
// moves and turns them, full rows disappear, and the game ends when a new
// piece does not fit. The window keeps its game in the desktop file; the
// ten best results of each piece style lie in the score file the
// configuration names (key "Tetris"). One such window exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "games/arcade/arcadekit.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TBlocksPanel;

// The commands of the board besides the shared ones: the next level, the
// preview switched.
enum : uint32_t { cmBlocksLevelUp = 3238, cmBlocksPreview = 3237 };

#pragma pack(push, 1)
// A cell of a piece inside its box, 1-based.
struct TBlocksCell {
  int8_t Row = 0;
  int8_t Column = 0;
};

// The game as the desktop file keeps it, in one block. The grid holds rows
// -2..21 and columns -1..14: 0 empty, 1 a wall, 9-15 a fixed block of that
// colour; the well is rows 0..18, columns 1..12.
struct TBlocksGame {
  static constexpr int32_t kTop = -2, kBottom = 21, kLeft = -1, kRight = 14;
  static constexpr int32_t kRows = kBottom - kTop + 1, kColumns = kRight - kLeft + 1;
  static constexpr int32_t kCells = 5;

  uint8_t Grid[kRows][kColumns] = {};
  uint16_t Interval = 0;  // the step time of the level, tenths of a millisecond
  int32_t Kind = 0;       // the falling piece (0-26)
  TBlocksCell Shape[kCells] = {};
  TBlocksCell SavedShape[kCells] = {};  // kept while turning
  uint8_t Reserved1[8] = {};
  uint32_t Stamp = 0;  // the last step, as stored; the board keeps it in 64 bits
  uint8_t PieceOnly = 0;  // the next Draw draws only the piece
  uint8_t Erase = 0;      // the next Draw wipes the piece
  uint8_t Stopped = 0;    // paused or over
  int32_t Score = 0;
  int32_t Lines = 0;  // rows cleared in this game
  uint8_t NextKind = 0;
  uint8_t Reserved2[2] = {};
  int8_t X = 0;  // the piece's offset: column
  int8_t Y = 0;  // and row
  uint8_t KindCount = 7;  // 7, or 27 in the extended style
  int32_t CurLevel = 1;
  int32_t StartLevel = 1;
  uint8_t Preview = 0;  // the next piece shows, points are fewer
  uint8_t Style = 0;    // the extended piece set
  // The hall of fame: ten records of the 7-piece style, then ten of the
  // extended one, as in the score file.
  std::array<TLevelFame, 2 * kLevelFameShown> Tables{};
};
#pragma pack(pop)
static_assert(sizeof(TBlocksGame) == 1189);

class TBlocksBoard : public TView {
 public:
  static constexpr int32_t TypeNumber = 6372;
  static constexpr int32_t kKinds = 27;
  static constexpr int32_t kWellRows = 19, kWellColumns = 12;

  TBlocksGame Game;
  // The last step on the step clock.
  int64_t Stamp = 0;
  TBlocksPanel* Panel = nullptr;

  explicit TBlocksBoard(const TRect& Bounds);
  explicit TBlocksBoard(LoadTag);
  // Clears the open-board global and leaves the timer list.
  void Done(bool Free) override;
  // A stored block whose fields are out of range gives a new game; the
  // halls of fame come from the score file when it is sound.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // Losing the focus while the window stays active pauses the game.
  void SetState(uint32_t AState, bool Enable) override;
  void Update() override;

  void NewGame();
  // Every cell of the piece moved by (dRow, dCol) lies on an empty cell.
  bool CanPlace(int32_t dRow, int32_t dCol) const;
  // Moves the piece when it fits there; whether it moved.
  bool Move(int32_t dRow, int32_t dCol);
  // Turns the piece a quarter within its box when it fits turned.
  void Turn();
  // The Down key: the piece goes down as far as it fits.
  void Drop();
  void DropStep();
  void SetStopped(bool On);
  void EnterHallOfFame();
  // Highlight: 1-10, 0 for none.
  void ShowHallOfFame(int32_t Highlight);
  // The options dialog; confirmed, its settings start a new game.
  void RunOptions();

  // The grid's value at (Row, Column); a cell outside the grid is a wall.
  uint8_t Cell(int32_t Row, int32_t Column) const;
  void SetCell(int32_t Row, int32_t Column, uint8_t Value);
  // The table of the current style.
  TLevelFame* Table() { return Game.Tables.data() + (Game.Style ? kLevelFameShown : 0); }

  // The cells of a kind, its box, its colour.
  static int32_t PieceCells(int32_t Kind);
  static int32_t PieceBox(int32_t Kind);
  static uint8_t PieceColour(int32_t Kind);
  // The step time of Level 1-10.
  static int32_t LevelInterval(int32_t Level);
  // The record of a new table.
  static TLevelFame DefaultFame();

 private:
  void TakeSettings();
  void LoadShape(TBlocksCell (&Shape)[TBlocksGame::kCells], int32_t Kind);
  void DrawPiece(bool Wipe);
  void ReadTables(bool KeepStored);
  void Steps();
  void RedrawWindow();
  void DrawPanel();
};

class TBlocksPanel : public TView {
 public:
  static constexpr int32_t TypeNumber = 6373;
  TBlocksBoard* Board = nullptr;

  explicit TBlocksPanel(const TRect& Bounds);
  explicit TBlocksPanel(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  TPalette GetPalette() override;
  void Draw() override;
};

class TBlocksWindow : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 6371;
  TBlocksWindow();
  explicit TBlocksWindow(LoadTag Tag) : TDialog(Tag) {}
  // A key whose character is a blank is the Down key.
  void HandleEvent(TEvent& E) override;
};

// The record of the options dialog: the start level less 1, the style (1
// the extended pieces), the options (bit 0: the next piece shows).
#pragma pack(push, 1)
struct TBlocksOptionsRec {
  int32_t Level = 0;
  int32_t Style = 0;
  int32_t Options = 0;
};
#pragma pack(pop)
static_assert(sizeof(TBlocksOptionsRec) == 12);

inline constexpr int32_t kBlocksOptionsDialog = 55;

// The board of the open game, nil when none is open.
extern TBlocksBoard* BlocksBoard;

// The executor's slot: a new window, or nil after selecting the open one.
TView* OpenBlocks();

}  // namespace qor
