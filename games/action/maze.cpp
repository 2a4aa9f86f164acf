/*
 * Plays a maze chase as a timer-driven view inside its own dialog window. A due tick that finds
 * the game unpaused goes through Update: the hero steps first, then the monsters, and both change
 * Maze or their own positions and paint glyphs into Picture, which reaches the screen only when
 * the view is drawn. If the tick decides the round, RoundEnd reports it, may enter the score in
 * the fame table and sets up the next round. Keys only note the wanted direction for the next
 * tick, while commands may change Paused and then call Rearm, so that the timer agrees with it.
 */
#include "games/action/maze.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/timers.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/controls/buttons.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

TPacField* PacField = nullptr;

namespace {

constexpr uint16_t hcMaze = 8040;
constexpr std::string_view kScoreFile = "qor.man";

enum : int32_t { kRoundText = 1161, kOxygenText = 1162, kCookiesText = 1163, kLevelText = 385 };
constexpr uint32_t cmPacPause = 19002;

// The maze every round starts from: "#" a wall, "." a corridor; rows 4 and
// 20 run out at both sides (the tunnels).
constexpr const char* kLayout[TPacField::kHeight] = {
    "########################################", "#.....#..........................#.....#",
    "#.###.#.###########..###########.#.....#", "#.###.#.###########..###########.#.###.#",
    "......#.##....................##.#.###..", "#.###.#.##.########..########.##.#.###.#",
    "#.###.#.##....................##.#.###.#", "#.###.#.##.##################.##.#.###.#",
    "#.###...##.##################.##...###.#", "#.......##....................##.#######",
    "#.#####.##.########..########.##.......#", "#.#####.##....................##.#######",
    "#.#####.###########..###########.#######", "#.......###########..###########.#######",
    "#.###..................................#", "#.###.################..##############.#",
    "#.###.....#....#.......................#", "#.###.#.#.#....#.#.#......#.#.######.#.#",
    "#.###.#.#.#.##.#.#.#.####.#.#.######.#.#", "#.....#.#.#.##.#.#.#.####.#.#.######.#.#",
    "......#.#...##...#.#.####.#.#.######.#..", "#.###.#.#...##...#.#......#.#........#.#",
    "#.###.#.##########.########.##########.#", "#.....#................................#",
    "########################################",
};

// Both ends of these rows are open in kLayout, so a mover passes from column 39 to column 0 and
// back. The monsters aim at these numbers, so they have to change together with the layout.
constexpr int32_t kTunnelRows[] = {4, 20};
// The start cell must be a corridor of kLayout. Its cookie is not eaten at the start but is
// counted in kCorridors, so the hero has to come back for it.
constexpr int32_t kHeroStartX = 20, kHeroStartY = 14;
constexpr int32_t kMonsterStart[TPacField::kMonsters][2] = {{7, 5}, {32, 4}, {5, 19}, {37, 16}};

// By difficulty 1-4.
constexpr int32_t kBaseOxygen[4] = {2100, 2000, 1900, 2200};
constexpr int32_t kMaxOxygen[4] = {2600, 2500, 2400, 2500};
constexpr double kWander[4] = {0.3, 0.25, 0.2, 0.15};
constexpr int32_t kStepDelay[4] = {35, 22, 16, 10};

// The score returns to 0 above these: after a step the way the player
// wanted, and after one that kept the old way.
constexpr int32_t kScoreWrap = 32759, kScoreWrapOldWay = 31999;
constexpr int32_t kStepCountWrap = 32000;
constexpr int32_t kDeathPauseMs = 1000;

// Packs the background into the high four bits and the foreground into the low four: {3, 6} gives
// 0x63. A foreground above 15 keeps its low four bits and also sets bit 7, which is the top bit of
// the background field.
uint8_t Attr(TPacColours C) {
  return static_cast<uint8_t>(((C.Back & 0x0F) << 4) | (C.Fore & 0x0F) | (C.Fore > 15 ? 0x80 : 0));
}

bool IsTunnelRow(int32_t Y) { return Y == kTunnelRows[0] || Y == kTunnelRows[1]; }

// Handles a single step past an edge: 40 becomes 0 and -1 becomes 39.
int32_t WrapX(int32_t X) { return X >= TPacField::kWidth ? 0 : X < 0 ? TPacField::kWidth - 1 : X; }

// Every line gets a leading \x03, so the text is no longer empty after the first one and a
// separator is added even when that line was "".
std::string Lines(std::initializer_list<std::string_view> L) {
  std::string s;
  for (std::string_view line : L) {
    if (!s.empty()) s += '\r';
    s += '\x03';
    s += line;
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- the field

TPacFame TPacField::DefaultFame() {
  TPacFame f;
  f.Name = LangText(kFameDefaultName).view().substr(0, kFameNameWidth);
  return f;
}

// The settings must be taken before PacNewGame, which derives the round from Difficulty and
// RandomMonsters. Rearm comes last because it needs LastStep and TickInterval, and the new round
// has cleared Paused by then. With a CurPalType other than 0 every colour pair stays at its
// default of 7 on 0.
TPacField::TPacField(const TRect& Bounds, bool AModal) : TView(Bounds), Modal(AModal) {
  Randomize();
  // The buttons' commands reach the field also while a button has the
  // focus.
  Options |= ofSelectable | ofPostProcess;
  EventMask = 0xFFFF;
  TakeSettings();
  PacField = this;
  if (SystemColors.CurPalType == 0) {
    WallColours = {3, 6};
    CookieColours = {7, 1};
    MonsterColours = {0, 4};
    HeroColours = {2, 5};
    NormalColours = {7, 1};
  }
  FameDamaged = LoadFame(kScoreFile, Fame, DefaultFame(), [](const TPacFame& F) {
                  return F.Round >= 0 && F.Score >= 0;
                }) == TFameLoad::Damaged;
  PacNewGame();
  TickInterval = 850;
  LastStep = StepTime();
  Rearm();
}

void TPacField::Done(bool Free) {
  SetTimer(0);
  // The pointer is cleared only if it still names this field, since a field constructed later
  // would have replaced it.
  if (PacField == this) PacField = nullptr;
  TView::Done(Free);
}

// Maps the stored level 0-3 to difficulty 1-4, clamping a value outside that range. The speed,
// oxygen and wall look of the running round do not follow until PacNewRound computes them, so both
// callers start a new game afterwards.
void TPacField::TakeSettings() {
  Difficulty = std::clamp<int32_t>(GamesData.PacManLevel, 0, 3) + 1;
  Sound = GamesData.PacManOptions & 1;
  RandomMonsters = GamesData.PacManOptions & 2;
  // A glyph left empty keeps the one the game had.
  if (!GamesData.PacManCookie.empty()) CookieChar = static_cast<uint8_t>(GamesData.PacManCookie[0]);
  if (!GamesData.PacManMonster.empty()) MonsterChar = static_cast<uint8_t>(GamesData.PacManMonster[0]);
  if (!GamesData.PacManEaten.empty()) EatenChar = static_cast<uint8_t>(GamesData.PacManEaten[0]);
}

// Timer and Paused come first, so that no step can run while the closing box is open. The table is
// written as its raw packed records, 10 of 39 bytes, which ties the file format to the layout of
// TPacFame.
void TPacField::Finish(bool ByUser) {
  SetTimer(0);
  Paused = true;
  if (!FameDamaged) {
    // While the program ends or loads a desktop nothing is asked: a failed
    // write passes in silence then.
    if (ByUser) WriteFameFile(kScoreFile, Fame.data(), sizeof Fame);
    else ReplaceFileContents(FamePath(kScoreFile).view(),
                             std::string_view(reinterpret_cast<const char*>(Fame.data()), sizeof Fame));
  }
  if (ByUser) ShowMessageBox(Lines({"Thanks for the game."}), {}, BoxOptions(kInformationOK));
}

uint32_t TPacField::BoxOptions(uint32_t Box) const { return Modal ? Box | kBoxInApplication : Box; }

// kLayout is indexed by row and then column, Maze by column and then row.
void TPacField::BuildMaze() {
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) Maze[x][y] = kLayout[y][x] == '#' ? kWall : kCookie;
}

bool TPacField::MonsterAt(int32_t X, int32_t Y) const {
  for (int32_t m = 1; m <= kMonsters; ++m)
    if (MonsterX[m] == X && MonsterY[m] == Y) return true;
  return false;
}

// Changes only Picture, with the glyph in the low byte and the attribute in the high byte; the
// caller has to draw the view. A position outside the maze writes nothing and resets DrawX and
// DrawY to -1.
void TPacField::Put(int32_t X, int32_t Y, uint8_t Glyph, uint8_t A) {
  if (X < 0 || X >= kWidth || Y < 0 || Y >= kHeight) {
    DrawX = DrawY = -1;
    return;
  }
  DrawX = static_cast<int8_t>(X);
  DrawY = static_cast<int8_t>(Y);
  CurrentAttr = A;
  Picture[Y][X] = static_cast<TDrawCell>(Glyph | (A << 8));
}

void TPacField::ShowCell(int32_t X, int32_t Y) {
  if (X < 0 || X >= kWidth || Y < 0 || Y >= kHeight) return;
  switch (Maze[X][Y]) {
    case kCookie: Put(X, Y, CookieChar, Attr(CookieColours)); break;
    case kEaten: Put(X, Y, EatenChar, Attr(NormalColours)); break;
    default: Put(X, Y, WallChar, Attr(WallColours)); break;
  }
}

// With a BlinkPeriod of 4, the remainders 0, 1 and 2 of StepCount select the arrow for HeroDir and
// 3 selects the solid block.
void TPacField::ShowHero() {
  uint8_t glyph = 0xDB;
  if (StepCount % BlinkPeriod <= BlinkPeriod / 2) {
    switch (HeroDir) {
      case kHeroLeft: glyph = 0x11; break;
      case kHeroRight: glyph = 0x10; break;
      case kHeroUp: glyph = 0x1E; break;
      default: glyph = 0x1F; break;
    }
  }
  Put(PacX, PacY, glyph, Attr(HeroColours));
}

// Draws every cell that is not a wall as a cookie, eaten ones too, so it fits only directly after
// BuildMaze. The hero is not painted here; his first step does that.
void TPacField::DrawMaze() {
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x)
      if (Maze[x][y] == kWall) Put(x, y, WallChar, Attr(WallColours));
      else Put(x, y, CookieChar, Attr(CookieColours));
  for (int32_t m = 1; m <= kMonsters; ++m) Put(MonsterX[m], MonsterY[m], MonsterChar, Attr(MonsterColours));
}

// Pushes LastStep ahead instead of waiting, so the program stays responsive. A full tick calls
// this five times, once for the hero and once per monster: at difficulty 1 in round 1, 5 x 33 ms
// and the 85 ms of TickInterval make 250 ms from tick to tick.
void TPacField::Delay() {
  if (AddDelay) LastStep += int64_t{StepDelay} * 10;
}

// BuildMaze must run before PacNewRound, which looks for corridor cells when it places random
// monsters: an unbuilt Maze is all kWall, and that search would never end. DrawMaze must follow,
// because PacNewRound sets the wall glyph and the monster positions it paints.
void TPacField::PacNewGame() {
  Score = 0;
  CarriedOxygen = 0;
  Round = 1;
  BuildMaze();
  PacNewRound();
  DrawMaze();
  DrawView();
}

void TPacField::PacNewRound() {
  const std::size_t d = static_cast<std::size_t>(std::clamp(Difficulty, 1, 4) - 1);
  Devoured = OutOfOxygen = false;
  BaseOxygen = kBaseOxygen[d];
  // Oxygen left over from a completed round is added only up to the cap: at difficulty 1, 2100 +
  // 900 = 3000 is cut to 2600.
  Oxygen = std::min(BaseOxygen + CarriedOxygen, kMaxOxygen[d]);
  // The least chance that a monster takes the shorter axis falls by 0.04 a round down to 0.1:
  // difficulty 1 starts at 0.26 and reaches 0.1 in round 5.
  Wander = std::max(kWander[d] - 0.04 * Round, 0.1);
  // Each round takes off 2 ms. Difficulty 4 runs through 8, 6, 4, 2 and 0 ms in rounds 1-5; from
  // round 6 the result is negative and 10 is used.
  StepDelay = kStepDelay[d] - 2 * Round;
  if (StepDelay < 0) StepDelay = 10;
  static constexpr int32_t kWallTypes[3] = {3, 1, 2};
  // The type cycles through 1, 2, 3 with the round, shifted by 1 at difficulty 2 and by 2 at
  // difficulty 3, then folded back into 1-3. Round 3 at difficulty 3 gives 3 + 2 = 5, hence 2:
  // glyph 0xB1 with colours {2, 4}.
  WallType = kWallTypes[Round % 3] + (Difficulty == 2 ? 1 : Difficulty == 3 ? 2 : 0);
  if (WallType > 3) WallType -= 3;
  static constexpr uint8_t kWallGlyphs[3] = {0xB0, 0xB1, 0xB2};
  static constexpr TPacColours kWallLooks[3] = {{5, 0}, {2, 4}, {3, 6}};
  WallChar = kWallGlyphs[WallType - 1];
  if (SystemColors.CurPalType == 0) WallColours = kWallLooks[WallType - 1];
  StepCount = 0;
  BlinkPeriod = 4;
  WantedDir = HeroDir = kHeroUp;
  PacX = PacPrevX = PacNewX = kHeroStartX;
  PacY = PacPrevY = PacNewY = kHeroStartY;
  for (int32_t m = 1; m <= kMonsters; ++m) {
    MonsterDir[m] = kRight;
    MonsterX[m] = MonsterNewX[m] = kMonsterStart[m - 1][0];
    MonsterY[m] = MonsterNewY[m] = kMonsterStart[m - 1][1];
  }
  if (RandomMonsters)
    for (int32_t m = 1; m <= kMonsters; ++m) {
      int32_t x = 0, y = 0;
      const auto taken = [&] {
        for (int32_t e = 1; e < m; ++e)
          if (MonsterX[e] == x && MonsterY[e] == y) return true;
        return false;
      };
      // Draws again until the cell is a corridor that no monster with a lower number occupies;
      // those with a higher number still hold their fixed starts and do not count.
      do {
        x = Random(kWidth);
        y = Random(kHeight);
      } while (Maze[x][y] == kWall || taken());
      MonsterX[m] = MonsterNewX[m] = x;
      MonsterY[m] = MonsterNewY[m] = y;
    }
  Paused = false;
}

// Moves the hero by at most one cell. He moves before the monsters, so he and a monster facing him
// cannot swap places: he steps onto it and is caught.
void TPacField::PacHeroStep() {
  ++StepCount;
  PacPrevX = PacX;
  PacPrevY = PacY;
  int32_t dir = WantedDir;
  // The first attempt is the wanted direction, the second the one he is already going. A turn
  // blocked by a wall therefore stays in WantedDir and is taken at the first opening, while he
  // keeps moving. If both are blocked he stays where he is.
  for (int32_t attempt = 0; attempt < 2; ++attempt, dir = HeroDir) {
    PacNewX = WrapX(PacX + (dir == kHeroRight) - (dir == kHeroLeft));
    PacNewY = PacY + (dir == kHeroDown) - (dir == kHeroUp);
    // Being caught ends the step at once, without eating and without the delay.
    if (MonsterAt(PacNewX, PacNewY)) {
      Devoured = true;
      ShowCell(PacX, PacY);
      PacX = PacNewX;
      PacY = PacNewY;
      ShowHero();
      return;
    }
    // The row is checked before Maze is read, because unlike the column it is not wrapped.
    const int32_t cell = PacNewY >= 0 && PacNewY < kHeight ? Maze[PacNewX][PacNewY] : kWall;
    if (cell == kWall) continue;
    HeroDir = dir;
    if (cell == kCookie) {
      if (++Score > (attempt == 0 ? kScoreWrap : kScoreWrapOldWay)) Score = 0;
      Maze[PacNewX][PacNewY] = kEaten;
    }
    PacX = PacNewX;
    PacY = PacNewY;
    break;
  }
  Delay();
  if (PacX != PacPrevX || PacY != PacPrevY) Put(PacPrevX, PacPrevY, EatenChar, Attr(NormalColours));
  ShowHero();
}

// Uses up one unit of oxygen and gives each monster one try at a step towards its target. A
// monster whose chosen cell is a wall stays put for this tick, with no second direction tried.
// Other monsters are not looked at, so two may share a cell.
void TPacField::PacMonsterStep() {
  if (--Oxygen <= 0) OutOfOxygen = true;
  if (++StepCount > kStepCountWrap) StepCount = 0;
  ShowHero();
  for (int32_t m = 1; m <= kMonsters; ++m) {
    const int32_t x = MonsterX[m], y = MonsterY[m];
    // Far from the hero in the other half the monster heads for a tunnel.
    int32_t tx = PacX, ty = PacY;
    InCorner = false;
    // The target lies just outside the maze, so the monster is drawn through the tunnel and wraps
    // around. With the hero at column 3, a monster at (35, 6) aims for (40, 4). In rows 9-15 it
    // goes for the hero directly.
    if ((PacX < 9 && x > 31) || (PacX > 31 && x < 9)) {
      const int32_t side = PacX < 9 ? kWidth : -1;
      if (y < 9) tx = side, ty = kTunnelRows[0], InCorner = true;
      else if (y > 15) tx = side, ty = kTunnelRows[1], InCorner = true;
    }
    double dx = tx - x, dy = ty - y;
    // A distance of 0 becomes 0.1 to keep the division below defined; its sign then means right or
    // down.
    if (dx == 0) dx = 0.1;
    if (dy == 0) dy = 0.1;
    double r = std::fabs(dx / dy);
    if (r < 1) r = 1 / r;
    // r is the longer distance over the shorter, so the chance p of taking the shorter axis is at
    // most one half. For dx = 6 and dy = 2, r is 3 and p is 0.25: a vertical step one time in
    // four, unless Wander is higher. For dx = 0 and dy = 5, p would be about 0.02, and Wander
    // raises it so that a monster in line with the hero can still sidestep.
    const double p = std::max(1 / (1 + r), Wander);
    const bool vertical = RandomReal() <= p ? std::fabs(dy) <= std::fabs(dx) : std::fabs(dx) < std::fabs(dy);
    MonsterDir[m] = vertical ? (dy >= 0 ? kDown : kUp) : (dx >= 0 ? kRight : kLeft);
    int32_t nx = x, ny = y;
    // Outside the tunnel rows the limits keep a monster in columns 1-38, and everywhere in rows
    // 1-23, so the Maze lookup below stays in range.
    switch (MonsterDir[m]) {
      case kRight:
        if (x < 38 || IsTunnelRow(y)) nx = WrapX(x + 1);
        break;
      case kLeft:
        if (x > 1 || IsTunnelRow(y)) nx = WrapX(x - 1);
        break;
      case kDown:
        if (y < 23) ny = y + 1;
        break;
      default:
        if (y > 1) ny = y - 1;
        break;
    }
    MonsterNewX[m] = nx;
    MonsterNewY[m] = ny;
    if (Maze[nx][ny] == kWall) {
      MonsterNewX[m] = x;
      MonsterNewY[m] = y;
    } else {
      // The old cell is restored before the monster is painted, since both are the same cell when
      // a limit above held it back.
      ShowCell(x, y);
      Put(nx, ny, MonsterChar, Attr(MonsterColours));
      MonsterX[m] = nx;
      MonsterY[m] = ny;
      // The loop goes on after a catch, so the remaining monsters still make their move.
      if (nx == PacX && ny == PacY) Devoured = true;
    }
    Delay();
  }
}

void TPacField::Rearm() {
  if (Paused) {
    SetTimer(0);
    return;
  }
  // Converts tenths of a millisecond to milliseconds, rounding up so the timer does not fire
  // before the step is due: 2501 gives 251. The lower bound of 1 matters because 0 would switch
  // the timer off; an overdue step comes after 1 ms.
  const int64_t due = LastStep + TickInterval - StepTime();
  SetTimer(static_cast<uint32_t>(std::clamp<int64_t>((due + 9) / 10, 1, kMsPerDay)));
}

// The timer is set anew on each call, also when no step was due or allowed, which keeps the game
// ticking.
void TPacField::Update() {
  if (BoardMayStep()) {
    const int64_t now = StepTime();
    if (LastStep + TickInterval <= now) {
      // Must be set before the steps, because Delay adds their pauses on top of it.
      LastStep = now;
      if (!Paused) {
        AddDelay = true;
        if (!Devoured) PacHeroStep();
        if (!Devoured) PacMonsterStep();
        AddDelay = false;
        DrawView();
        if (StatusView) StatusView->DrawView();
        // Score runs on over the rounds, one point a cookie: with round 1 completed at 433, round
        // 2 is complete at 866.
        if (Score == kCorridors * Round || Devoured || OutOfOxygen) RoundEnd();
      }
    }
  }
  Rearm();
}

// Being caught is tested first, then the oxygen, so eating the last cookie in the same tick as
// either still counts as a loss. Paused is set before any box opens, so that a tick arriving
// meanwhile cannot step; PacNewRound clears it again.
void TPacField::RoundEnd() {
  Paused = true;
  const bool lost = Devoured || OutOfOxygen;
  if (Devoured) {
    const TPacColours n = NormalColours;
    // The cross takes the normal colours swapped, with bit 7 set: {7, 1} gives 0x71 and then 0xF1.
    // It has to be drawn and sent to the screen before the pause, or it would not be seen during
    // it.
    Put(PacX, PacY, '+', static_cast<uint8_t>(Attr({n.Back, n.Fore}) | 0x80));
    DrawView();
    UpdateScreen(false);
    DelayMs(kDeathPauseMs);
    ShowMessageBox(Lines({"You have been devoured by a greedy monster!", "",
                          "You got %d points and had oxygen reserves %d before you expired.", "",
                          "Better luck next time!"}),
                   {Score, Oxygen}, BoxOptions(kInformationOK));
  } else if (OutOfOxygen) {
    ShowMessageBox(Lines({"You didn't manage the round.", "", "Oxygen exhausted - sorry!", "You got %d points."}),
                   {Score}, BoxOptions(kInformationOK));
  } else {
    CarriedOxygen = Oxygen;
    ShowMessageBox(Lines({"You managed %d round.", "", "Congratulations!", "",
                          "Oxygen reserves at the end were: %d which are transferred to the next round."}),
                   {Round, CarriedOxygen}, BoxOptions(kInformationOK));
  }
  // Comes before the round is advanced, so that the entry records the round that was lost.
  if (lost) PacFameEntry();
  ++Round;
  BuildMaze();
  PacNewRound();
  DrawMaze();
  DrawView();
  if (StatusView) StatusView->DrawView();
}

// Only a score above an existing one earns a place, so a tie stays below the older entry. Against
// default records of 200 points, 201 is the least that enters.
void TPacField::PacFameEntry() {
  const std::size_t place = FamePlace(Fame.data(), Fame.size(), [&](const TPacFame& F) { return F.Score < Score; });
  if (place >= Fame.size()) return;
  FameMakeRoom(Fame.data(), Fame.size(), place);
  TPacFame& f = Fame[place];
  f.Name = AskFameName(LangText(kFameDefaultName).view(), true);
  f.Score = Score;
  f.Round = Round;
  // The table now holds a result worth keeping, so Finish may write it over a file that could not
  // be used.
  FameDamaged = false;
  if (StatusView) StatusView->DrawView();
  PacShowFame(static_cast<int32_t>(place) + 1);
}

// Leaves the game paused when the dialog closes; opened from the command, it needs the pause
// command or a new game to go on.
void TPacField::PacShowFame(int32_t Highlight) {
  Paused = true;
  TDialog* d = NewFameDialog(kPacFameDialog);
  if (!d) return;
  for (int32_t i = 0; i < kFameRecords; ++i) {
    const TPacFame& f = Fame[static_cast<std::size_t>(i)];
    if (f.Score < 1) continue;
    const String line = FameNameColumn(f.Name.view(), i + 1 == Highlight).str() + " " +
                        DotsLeft(IntToStr(f.Round).view(), 8).str() + " " + DotsLeft(IntToStr(f.Score).view(), 6).str();
    AddFameLine(d, i, line.view());
  }
  ExecDialogOn(Modal || !Framework.Desktop ? Framework.Application : Framework.Desktop, d, nullptr, nullptr);
}

// Cancelling leaves the settings alone but the game paused. Accepting drops the running game
// without a fame entry and starts a new one, because the new difficulty takes effect only with a
// new round.
void TPacField::PacSetup() {
  Paused = true;
  TPacSetupRec rec;
  rec.Level = std::clamp<int32_t>(GamesData.PacManLevel, 0, 3);
  rec.Options = GamesData.PacManOptions;
  rec.Cookie = GamesData.PacManCookie;
  rec.Monster = GamesData.PacManMonster;
  rec.Eaten = GamesData.PacManEaten;
  if (ExecResourceDialogApp(kPacSetupDialog, &rec) != cmOK) return;
  // The record is packed: its numbers are read by value.
  const int32_t level = rec.Level;
  GamesData.PacManLevel = static_cast<uint16_t>(std::clamp(level, 0, 3));
  GamesData.PacManOptions = static_cast<uint16_t>(rec.Options);
  // An emptied glyph keeps the one it had.
  if (!rec.Cookie.empty()) GamesData.PacManCookie = rec.Cookie;
  if (!rec.Monster.empty()) GamesData.PacManMonster = rec.Monster;
  if (!rec.Eaten.empty()) GamesData.PacManEaten = rec.Eaten;
  TakeSettings();
  if (TWindow* w = WindowOf(this)) w->HelpCtx = hcMaze;
  PacNewGame();
  if (Owner) Owner->DrawView();
  ConfigChanged = 1;
}

void TPacField::Draw() {
  for (int32_t y = 0; y < Size.Y; ++y) {
    const int32_t row = y + 1;
    if (row < kHeight && Size.X <= kWidth) {
      WriteBuf(0, y, Size.X, 1, Picture[row]);
    } else {
      TDrawBuffer b(Size.X);
      MoveChar(b.Data(), ' ', Attr(NormalColours), Size.X);
      // Reached only when the view is wider than the maze, so the buffer has room for all 40
      // cells.
      if (row < kHeight) std::copy(Picture[row], Picture[row] + kWidth, b.Data());
      WriteLine(0, y, Size.X, 1, b.Data());
    }
  }
}

void TPacField::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  // An owner that is still active means the focus went to another view of the same window. Rearm
  // then stops the timer that is already running.
  if ((AState & sfSelected) && !Enable && Owner && (Owner->State & sfActive)) {
    Paused = true;
    Rearm();
  }
}

// A command not handled here returns uncleared and stays available to other views. The handled
// ones end in Rearm, because each of them may have changed Paused.
void TPacField::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (E.What == evCommand) {
    if (AnswerTitle(E, "PacMan")) {
      ClearEvent(E);
      return;
    }
    switch (E.Message.Command) {
      case cmPacPause: Paused = !Paused; break;
      case cmGameNew:
        PacNewGame();
        DrawView();
        break;
      case cmGameSetup: PacSetup(); break;
      case cmGameFame: PacShowFame(0); break;
      default: return;
    }
    ClearEvent(E);
    if (StatusView) StatusView->DrawView();
    Rearm();
    return;
  }
  if (E.What != evKeyDown) return;
  const uint32_t key = E.Key.KeyCode;
  if (key == os::kbEsc) {
    ClearEvent(E);
    CloseWindowOf(this);
    return;
  }
  // Folding the case lets "a" and "z" steer like "A" and "Z". The key only sets the wish;
  // PacHeroStep decides at the next tick whether the way is open.
  const char ch = UpCaseChar(static_cast<char>(E.Key.CharCode()));
  if (key == os::kbLeft || ch == ',') WantedDir = kHeroLeft;
  else if (key == os::kbRight || ch == '.') WantedDir = kHeroRight;
  else if (key == os::kbUp || ch == 'A') WantedDir = kHeroUp;
  else if (key == os::kbDown || ch == 'Z') WantedDir = kHeroDown;
  else return;
  ClearEvent(E);
}

// ---------------------------------------------------------------- the status view

TPacStatus::TPacStatus(const TRect& Bounds) : TView(Bounds) {}

// Builds ten text rows, the round in rows 0-5 and the leader in rows 6-9, then writes them line by
// line. Without a Field only the frames appear.
void TPacStatus::Draw() {
  const uint16_t colors = GetColor(0x0201);
  std::string rows[10];
  const auto text = [](int32_t N) { return std::string(LangText(N).view()); };
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  rows[5] = rows[9] = PanelBottom(Size.X);
  rows[6] = PanelTop(LangText(kGameBestText).view(), Size.X);
  if (Field) {
    const std::pair<int32_t, int32_t> values[] = {
        {kRoundText, Field->Round}, {kLevelText, Field->Difficulty}, {kCookiesText, Field->Score}, {kOxygenText, Field->Oxygen}};
    // The numbers highlighted, in one column after the longest label.
    std::size_t column = 0;
    // Measured at each draw, since the label lengths depend on the language texts.
    for (const auto& v : values) column = std::max(column, LangText(v.first).view().size());
    for (int32_t i = 0; i < 4; ++i) {
      std::string label = text(values[i].first);
      label.resize(column, ' ');
      rows[1 + i] = PanelRow(label + "~" + std::to_string(values[i].second) + "~", Size.X);
    }
    const TPacFame& best = Field->Fame[0];
    rows[7] = PanelRow(text(kGameLeaderText) + ShownFameName(best.Name.view()), Size.X);
    rows[8] = PanelRow(text(kGameBestScoreText) + std::to_string(best.Score), Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    // MoveCStr switches between the two colours at each "~", which is what highlights the numbers;
    // view lines past the tenth stay blank.
    if (y < 10) MoveCStr(b.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TPacWindow::TPacWindow(bool Modal) : TDialog(TRect(1, 1, 70, 26), "PackMan") {
  HelpCtx = hcMaze;
  Options |= ofCentered | ofNotStored;
  Field = new TPacField(TRect(2, 1, 42, 24), Modal);
  auto* status = new TPacStatus(TRect(43, 1, 68, 11));
  // Field and status point at each other: the field redraws the status after a tick or a command,
  // and the status reads its numbers from the field.
  Field->StatusView = status;
  status->Field = Field;
  Insert(Field);
  Insert(status);
  Insert(NewTextButton(TRect(44, 19, 55, 21), kGameNewText, cmGameNew));
  Insert(NewTextButton(TRect(55, 19, 66, 21), kGameSetupText, cmGameSetup));
  Insert(NewTextButton(TRect(44, 21, 55, 23), kGameFameText, cmGameFame));
  Insert(NewTextButton(TRect(55, 21, 66, 23), kGamePauseText, cmPacPause));
  Field->Select();
}

void TPacWindow::Done(bool Free) {
  // Finish needs the field alive, so it runs before TDialog::Done disposes of the window's views.
  if (Field) Field->Finish(ClosedByUser);
  Field = nullptr;
  TDialog::Done(Free);
}

// The flag must be set before the event is passed on, because the base class may close the window
// while handling it, and Done reads the flag then.
void TPacWindow::HandleEvent(TEvent& E) {
  // The closing box comes only when the user closes the window: Esc, the
  // close command, the close icon.
  if (E.What == evCommand && E.Message.Command == cmClose && (Flags & wfClose) &&
      (E.Message.InfoPtr == nullptr || E.Message.InfoPtr == this))
    ClosedByUser = true;
  // Covers a window that runs modally, where Esc can end it without a close command passing
  // through here.
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbEsc && (State & sfModal)) ClosedByUser = true;
  TDialog::HandleEvent(E);
}

TView* OpenPacMan(bool Modal) { return new TPacWindow(Modal); }

}  // namespace qor
