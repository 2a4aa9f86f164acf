// The maze chase "PackMan": the player steers the hero through a fixed 40
// x 25 maze eating the cookie of every corridor cell, while four monsters
// chase it and the oxygen runs down one unit a step. A round ends when the
// cookies are eaten, the oxygen is gone or a monster catches the hero; the
// next one starts at once with the score kept. The ten best results are
// kept in qor.man. On a screen of fewer than 27 rows the window runs
// modally in the application.
#pragma once

#include <array>
#include <cstdint>

#include "core/strtypes.h"
#include "games/common/fame.h"
#include "ui/dialogs/dialogs.h"
#include "ui/views/views.h"

namespace qor {

class TPacStatus;

// A record of qor.man; below a score of 1 it shows empty.
#pragma pack(push, 1)
struct TPacFame {
  TFameName Name;
  int32_t Round = 1;
  int32_t Score = 200;
};
// The record of the setup dialog 158, built from the settings: the
// difficulty less 1, the options (bit 0 sound, bit 1 monsters start at
// random places), the cookie, monster and eaten-cell glyphs.
struct TPacSetupRec {
  int32_t Level = 0;
  uint32_t Options = 1;
  ShortStr<1> Cookie = "\x03";
  ShortStr<1> Monster = "\x01";
  ShortStr<1> Eaten = "\xF9";
};
#pragma pack(pop)
static_assert(sizeof(TPacFame) == 39);
static_assert(sizeof(TPacSetupRec) == 14);

inline constexpr int32_t kPacSetupDialog = 158;
inline constexpr int32_t kPacFameDialog = 157;

// A foreground and a background colour.
struct TPacColours {
  uint8_t Fore = 7;
  uint8_t Back = 0;
};

class TPacField : public TView {
 public:
  static constexpr int32_t kWidth = 40;
  static constexpr int32_t kHeight = 25;
  static constexpr int32_t kCorridors = 433;
  static constexpr int32_t kMonsters = 4;
  static constexpr int32_t kFameRecords = 10;
  enum : int32_t { kWall = 0, kCookie = 1, kEaten = 2 };
  // Directions: of the monsters (right, left, down, up) and of the hero
  // (the keypad's digits).
  enum : int32_t { kRight = 1, kLeft = 2, kDown = 3, kUp = 4 };
  enum : int32_t { kHeroLeft = 4, kHeroRight = 6, kHeroUp = 8, kHeroDown = 2 };

  TPacStatus* StatusView = nullptr;
  int8_t DrawX = -1, DrawY = -1;
  // [x 0..39][y 0..24].
  int32_t Maze[kWidth][kHeight] = {};
  // [monster 1..4]; index 0 unused.
  int32_t MonsterDir[kMonsters + 1] = {};
  int32_t MonsterX[kMonsters + 1] = {}, MonsterY[kMonsters + 1] = {};
  int32_t MonsterNewX[kMonsters + 1] = {}, MonsterNewY[kMonsters + 1] = {};
  int32_t PacX = 0, PacY = 0, PacPrevX = 0, PacPrevY = 0, PacNewX = 0, PacNewY = 0;
  TPacColours WallColours, CookieColours, MonsterColours, HeroColours, NormalColours;
  uint8_t CurrentAttr = 0x07;
  uint8_t CookieChar = 0x03, MonsterChar = 0x01, EatenChar = 0xF9, WallChar = 0xB1;
  int32_t Score = 0;
  int32_t Round = 1;
  int32_t StepCount = 0;
  int32_t BlinkPeriod = 4;
  int32_t WallType = 1;
  int32_t Oxygen = 0;
  int32_t WantedDir = kHeroUp, HeroDir = kHeroUp;
  bool Devoured = false, OutOfOxygen = false;
  int32_t BaseOxygen = 0, CarriedOxygen = 0;
  int32_t Difficulty = 1;
  int32_t StepDelay = 0;  // milliseconds
  double Wander = 0.3;
  bool RandomMonsters = false, Sound = true, InCorner = false;
  int64_t LastStep = 0;     // tenths of a millisecond of the step clock
  int32_t TickInterval = 850;
  bool Modal = false;
  bool AddDelay = false;
  bool Paused = false;
  std::array<TPacFame, kFameRecords> Fame;
  // The score file could not be used: it is left as it is until an entry
  // replaces it.
  bool FameDamaged = false;
  // What the view shows: [y][x] of the whole maze, rows 1-23 shown.
  TDrawCell Picture[kHeight][kWidth] = {};

  TPacField(const TRect& Bounds, bool AModal);
  // Leaves the timer list and clears the global pointer.
  void Done(bool Free) override;
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // Losing the selection while the window is active pauses.
  void SetState(uint32_t AState, bool Enable) override;
  // The tick.
  void Update() override;

  void PacNewGame();
  void PacNewRound();
  void PacHeroStep();
  void PacMonsterStep();
  void PacFameEntry();
  // The hall of fame, record Highlight (1-10, 0: none) marked.
  void PacShowFame(int32_t Highlight);
  void PacSetup();
  // The settings of the configuration taken: difficulty, options, glyphs.
  void TakeSettings();
  // The window closes: qor.man written (not over a damaged file that no
  // entry replaced); with ByUser the closing box.
  void Finish(bool ByUser);

  // The maze as every round starts: walls, and a cookie on every corridor
  // cell.
  void BuildMaze();
  // The whole maze into the picture: walls, cookies, the monsters last.
  void DrawMaze();
  // Whether a monster stands at (X, Y).
  bool MonsterAt(int32_t X, int32_t Y) const;
  // The timer is due at the next tick; a paused game has none.
  void Rearm();

  static TPacFame DefaultFame();

 private:
  // The look of a maze cell left behind: its cookie or the eaten glyph.
  void ShowCell(int32_t X, int32_t Y);
  void Put(int32_t X, int32_t Y, uint8_t Glyph, uint8_t Attr);
  void ShowHero();
  // The step's delay, while AddDelay is set: StepDelay milliseconds later.
  void Delay();
  void RoundEnd();
  uint32_t BoxOptions(uint32_t Box) const;
};

class TPacStatus : public TView {
 public:
  TPacField* Field = nullptr;

  explicit TPacStatus(const TRect& Bounds);
  void Draw() override;
};

class TPacWindow : public TDialog {
 public:
  TPacField* Field = nullptr;
  // The user closed the window (Esc, the close command): the closing box
  // shows as it goes.
  bool ClosedByUser = false;

  explicit TPacWindow(bool Modal);
  void Done(bool Free) override;
  void HandleEvent(TEvent& E) override;
};

// The field of the open maze window, nil when none is open.
extern TPacField* PacField;

// The executor's slot: a new maze window; Modal: it runs modally.
TView* OpenPacMan(bool Modal);

}  // namespace qor
