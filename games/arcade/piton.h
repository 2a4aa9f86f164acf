// Piton, the snake: it crawls over a field of 47 x 19 cells, steered by
// the arrows, eats mice, which make it longer and score, and dies on the
// border, on a wall or on itself. At 99 cells it shrinks to its head and
// the game goes up a level. The ten best results lie in qor.pit. One
// Piton window exists at most.
#pragma once

#include <array>
#include <cstdint>

#include "games/arcade/arcadekit.h"
#include "ui/dialogs/dialogs.h"

namespace qor {

class TPitonPanel;

// The commands of its buttons and the level raised.
enum : uint32_t {
  cmPitonNew = 11043,
  cmPitonOptions = 11044,
  cmPitonFame = 11046,
  cmPitonPause = 11047,
  cmPitonLevelUp = 11048,
};

// The record of the options dialog: the start level less 1, the
// characters of the head, the body, a mouse and a wall.
#pragma pack(push, 1)
struct TPitonOptionsRec {
  int32_t Level = 0;
  ShortStr<1> Head, Body, Mouse, Wall;
};
#pragma pack(pop)
static_assert(sizeof(TPitonOptionsRec) == 12);

inline constexpr int32_t kPitonOptionsDialog = 113;

class TPitonBoard : public TView {
 public:
  static constexpr int32_t TypeNumber = 6375;
  static constexpr int32_t kRing = 100;
  static constexpr int32_t kMice = 10, kWalls = 20, kMaxThings = 20;
  static constexpr int32_t kFameRecords = 20;  // in the file; ten are played for
  static constexpr int32_t kMaxLevel = 9;
  static constexpr int32_t kShrinkLength = 99;

  TPitonPanel* Panel = nullptr;
  int32_t Score = 0;
  int64_t LastStep = 0;  // on the step clock
  int32_t Interval = 0;
  uint8_t CurLevel = 1, StartLevel = 1;
  uint8_t Length = 0;
  uint8_t Stopped = 0;  // paused or over
  uint8_t Running = 0;  // a game is under way
  uint8_t Growth = 0;   // steps in which the tail stays
  std::array<TLevelFame, kFameRecords> Table{};
  char HeadChar = 0, BodyChar = 0, MouseChar = 0, WallChar = 0;
  int32_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
  // Entries 1..20.
  uint8_t MouseX[kMaxThings + 1] = {}, MouseY[kMaxThings + 1] = {};
  uint8_t WallX[kMaxThings + 1] = {}, WallY[kMaxThings + 1] = {};
  uint8_t MouseCount = 0, WallCount = 0;
  // The ring of the snake's cells, entries 1..100, from Tail to Head.
  int32_t SnakeX[kRing + 1] = {}, SnakeY[kRing + 1] = {};
  uint8_t Head = 0, Tail = 0;
  int8_t DirX = 0, DirY = 0;

  explicit TPitonBoard(const TRect& Bounds);
  explicit TPitonBoard(LoadTag);
  // Leaves the timer list and clears the open-board global.
  void Done(bool Free) override;
  // Stored as a plain view: loading sets the board up as its construction
  // does, with the settings, the score file and a new game.
  void Load(TStream& S) override;

  void Draw() override;
  void HandleEvent(TEvent& E) override;
  void SetState(uint32_t AState, bool Enable) override;
  void Update() override;

  void NewGame();
  void Step();
  void GameOver();
  void EnterHallOfFame();
  void ShowHallOfFame(int32_t Highlight);
  // The options dialog; confirmed, its settings start a new game.
  void RunOptions();
  void SetStopped(bool On);

  // (X, Y) is one of the snake's cells from ring entry From to To.
  bool OnSnake(int32_t X, int32_t Y, int32_t From, int32_t To) const;
  bool OnMouse(int32_t X, int32_t Y, int32_t Count) const;
  bool OnWall(int32_t X, int32_t Y, int32_t Count) const;

  static int32_t PitonInterval(int32_t Level);
  static TLevelFame DefaultFame();

 private:
  void SetUp();
  void TakeSettings();
  // Mouse I on a free cell; Again: placed anew during a game.
  void PlaceMouse(int32_t I, bool Again);
  void PutCell(int32_t X, int32_t Y, char C, uint8_t Attr);
  void DrawSnake();
  void DrawPanel();
};

class TPitonPanel : public TView {
 public:
  static constexpr int32_t TypeNumber = 6376;
  TPitonBoard* Board = nullptr;

  explicit TPitonPanel(const TRect& Bounds);
  explicit TPitonPanel(LoadTag);
  void Load(TStream& S) override;
  void Store(TStream& S) override;
  // The board of a loaded window finds its panel again.
  void Awaken() override;
  TPalette GetPalette() override;
  void Draw() override;
};

class TPitonWindow : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 6374;
  TPitonWindow();
  explicit TPitonWindow(LoadTag Tag) : TDialog(Tag) {}
};

// The board of the open game, nil when none is open.
extern TPitonBoard* PitonBoard;

// The executor's slot: a new window, or nil after selecting the open one.
TView* OpenPiton();

}  // namespace qor
