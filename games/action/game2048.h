// 2048: a square board of 3 x 3 up to 7 x 7 cells whose tiles the player
// pushes up, down, left or right; two equal tiles that meet merge into one
// of twice the value, and every move that changed something adds a tile of
// 2. The game ends when no move is possible. Two moves can be undone. The
// score is the number of merges; qor.tfe keeps a table per board size. The
// window is kept in the desktop file, its board as a plain view: a board
// read back takes the settings and the tables as a new one does. One 2048
// window exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "core/strtypes.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/views.h"

namespace qor {

class T2048ScoreView;

// An entry of a table of qor.tfe.
#pragma pack(push, 1)
struct T2048Entry {
  ShortStr<30> Name;
  int32_t Score = 0;
  uint8_t Mode = 0;
};
// The record of the options dialog 144, built from the settings 2048Mode
// and 2048Border.
struct T2048OptionsRec {
  int32_t Mode = 1;
  int32_t Border = 1;
};
#pragma pack(pop)
static_assert(sizeof(T2048Entry) == 36);
static_assert(sizeof(T2048OptionsRec) == 8);

inline constexpr int32_t k2048OptionsDialog = 144;
inline constexpr int32_t k2048FameDialog = 96;

class T2048Window : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 6377;

  T2048Window();
  explicit T2048Window(LoadTag);
};

class T2048Board : public TView {
 public:
  static constexpr int32_t TypeNumber = 6378;
  static constexpr int32_t kModes = 5;
  static constexpr int32_t kMaxSize = 7;
  static constexpr int32_t kEntries = 20;     // in a table of the file
  static constexpr int32_t kShownEntries = 10;  // of them shown and changed
  using TGrid = std::array<std::array<int32_t, kMaxSize + 1>, kMaxSize + 1>;
  using TTable = std::array<T2048Entry, kEntries>;

  uint8_t Mode = 0;    // the board is Mode + 3 cells square
  uint8_t Border = 0;  // grid lines between the tiles
  // [column 1..N][row 1..N]; 0 an empty cell.
  TGrid Grid{};
  TGrid Undo1{}, Undo2{};
  int32_t Score1 = 0, Score2 = 0;
  int32_t UndoCount = 0;
  int32_t Score = 0;  // merges in this game
  uint8_t MarginX = 0, MarginY = 0;
  uint8_t Entered = 0;  // this game entered the hall of fame
  std::array<TTable, kModes> Tables{};
  T2048ScoreView* Panel = nullptr;  // not stored
  // Renewed by Update, read by nothing.
  int64_t Stamp = 0;
  int64_t Interval = 0;

  explicit T2048Board(const TRect& Bounds);
  explicit T2048Board(LoadTag);
  // Clears the global pointer.
  void Done(bool Free) override;
  // The view's fields; then what a new board does: the settings, the
  // tables from qor.tfe and a new game.
  void Load(TStream& S) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  void Update() override;

  int32_t Side() const { return Mode + 3; }
  void NewGame();
  void AddTile();
  bool CanMove() const;
  // A move: DX, DY one of (-1, 0), (1, 0), (0, -1), (0, 1).
  void MoveTiles(int32_t DX, int32_t DY);
  void Undo();
  void GameOver();
  // The hall of fame of the board's size, entry Highlight (1-10, 0: none)
  // marked.
  void ShowHallOfFame(int32_t Highlight);
  // The options dialog: the board's size and its grid lines.
  void OptionsDialog();

  static T2048Entry DefaultEntry(uint8_t Mode);

 private:
  // What construction and loading share.
  void Start();
  void ReadScoreFile();
  void DrawPanel();
};

class T2048ScoreView : public TView {
 public:
  static constexpr int32_t TypeNumber = 6379;
  T2048Board* Board = nullptr;  // a peer of the window

  explicit T2048ScoreView(const TRect& Bounds);
  explicit T2048ScoreView(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  // Once the window is read back, the board links its panel.
  void Awaken() override;
  TPalette GetPalette() override;
  void Draw() override;
};

// The attribute of a tile of Value (0: an empty cell).
uint8_t TileAttr(int32_t Value);

// The open board, nil when none is open.
extern T2048Board* Board2048;

// The executor's slot: a new window, or nil after selecting the open one.
TView* Open2048();

// The stream registrations of the three types.
void Register2048Types();

}  // namespace qor
