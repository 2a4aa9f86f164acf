/*
 * Plays the falling-blocks game. Game is a plain block holding the well, the falling piece, the
 * score and the tables, and Store writes it whole as Load reads it. Grid holds landed cells and
 * walls only; the falling piece lives in Kind, Shape, X and Y until DropStep copies it into Grid.
 * Keys go to Move, Turn and Drop, and the timer reaches DropStep through Update; CanPlace decides
 * for them whether the piece fits. After NewGame the caller has to set the timer with Steps or
 * SetStopped.
 */
#include "games/arcade/blocks.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/random.h"
#include "core/streams.h"
#include "core/timers.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/running/cmdfiles.h"
#include "ui/controls/buttons.h"
#include "ui/resources/resources.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor {

TBlocksBoard* BlocksBoard = nullptr;

namespace {

constexpr uint16_t hcBlocks = 16543;  // + 1 in the extended style
constexpr int32_t kTitleText = 375;
constexpr int32_t kLinesText = 386, kLevelText = 385, kNextText = 382;
constexpr int32_t kFameDialog = 94;  // + 1 in the extended style
constexpr char kBlock = '\xDB';
// Where a new piece starts.
constexpr int8_t kStartX = 4;

// Shape holds Cells entries, with rows and columns counted from 1 inside a square of side Box, the
// square the piece turns in. The entries after them are zero and must not be read as cells.
struct TPiece {
  int8_t Cells;
  int8_t Box;
  TBlocksCell Shape[TBlocksGame::kCells];
};

// The seven pieces of four cells, then the twenty of the extended style.
constexpr TPiece kPieces[TBlocksBoard::kKinds] = {
    {4, 4, {{1, 3}, {2, 3}, {3, 3}, {3, 2}}},
    {4, 4, {{1, 2}, {2, 2}, {3, 2}, {3, 3}}},
    {4, 4, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
    {4, 4, {{2, 2}, {2, 3}, {3, 2}, {3, 3}}},
    {4, 3, {{1, 2}, {2, 2}, {2, 3}, {3, 2}}},
    {4, 4, {{1, 2}, {2, 2}, {2, 3}, {3, 3}}},
    {4, 4, {{1, 3}, {2, 3}, {2, 2}, {3, 2}}},
    {1, 1, {{1, 1}}},
    {2, 2, {{1, 1}, {2, 1}}},
    {3, 3, {{1, 2}, {2, 2}, {3, 2}}},
    {3, 2, {{1, 1}, {2, 1}, {2, 2}}},
    {5, 5, {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
    {5, 3, {{1, 2}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}},
    {5, 4, {{2, 2}, {2, 3}, {3, 2}, {3, 3}, {3, 4}}},
    {5, 4, {{2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
    {5, 3, {{1, 1}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}},
    {5, 3, {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}}},
    {5, 4, {{1, 2}, {2, 2}, {3, 2}, {3, 3}, {4, 3}}},
    {5, 4, {{1, 3}, {2, 3}, {3, 2}, {3, 3}, {4, 2}}},
    {5, 3, {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {3, 3}}},
    {5, 3, {{1, 2}, {1, 3}, {2, 2}, {3, 1}, {3, 2}}},
    {5, 3, {{1, 1}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}},
    {5, 3, {{1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 2}}},
    {5, 3, {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {3, 2}}},
    {5, 4, {{1, 2}, {2, 2}, {2, 3}, {3, 2}, {4, 2}}},
    {5, 4, {{1, 3}, {2, 2}, {2, 3}, {3, 3}, {4, 3}}},
    {5, 3, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
};

// Tenths of a millisecond: a row per 1.6 s at level 1, one per 80 ms at level 10.
constexpr int32_t kIntervals[10] = {16000, 12000, 10000, 6000, 5000, 4000, 3000, 2000, 1000, 800};

int32_t ClampLevel(int32_t Level) { return std::clamp(Level, 1, 10); }

// The score file as the configuration in force names it.
String ScoreFile() { return HomeDataFile(&TConfigSet::Tetris); }

// Points are fewer by 3 in 10 while the next piece shows.
int32_t Reduced(int32_t Points, bool Preview) { return Points * (10 - 3 * (Preview ? 1 : 0)) / 10; }

// 0 is an empty cell, 1 a wall, and 9 to 15 are the values PieceColour gives.
bool SoundGrid(const TBlocksGame& G) {
  for (const auto& row : G.Grid)
    for (uint8_t v : row)
      if (v != 0 && v != 1 && (v < 9 || v > 15)) return false;
  return true;
}

// Whether the stored block can be played on: every field that indexes or
// counts lies in its range.
bool SoundGame(const TBlocksGame& G) {
  if (G.KindCount != 7 && G.KindCount != TBlocksBoard::kKinds) return false;
  if (G.Kind < 0 || G.Kind >= G.KindCount || G.NextKind >= G.KindCount) return false;
  if (G.CurLevel < 1 || G.CurLevel > 10 || G.StartLevel < 1 || G.StartLevel > 10) return false;
  const int32_t box = TBlocksBoard::PieceBox(G.Kind);
  for (int32_t i = 0; i < TBlocksBoard::PieceCells(G.Kind); ++i) {
    const TBlocksCell c = G.Shape[i];
    if (c.Row < 1 || c.Row > box || c.Column < 1 || c.Column > box) return false;
    // Only the bounds of Grid are checked, not overlap: a game that is over has its last piece on
    // filled cells.
    const int32_t row = G.Y + c.Row, col = G.X + c.Column + 1;
    if (row < TBlocksGame::kTop || row > TBlocksGame::kBottom || col < TBlocksGame::kLeft || col > TBlocksGame::kRight)
      return false;
  }
  return SoundGrid(G);
}

}  // namespace

// ---------------------------------------------------------------- the board

int32_t TBlocksBoard::PieceCells(int32_t Kind) { return kPieces[Kind].Cells; }
int32_t TBlocksBoard::PieceBox(int32_t Kind) { return kPieces[Kind].Box; }
// Kinds 0 to 6 give 15 down to 9 and higher kinds start over, kind 7 with 15. The value is stored
// in Grid, so it must stay clear of 0 and 1.
uint8_t TBlocksBoard::PieceColour(int32_t Kind) { return static_cast<uint8_t>(15 - Kind % 7); }
int32_t TBlocksBoard::LevelInterval(int32_t Level) { return kIntervals[ClampLevel(Level) - 1]; }

TLevelFame TBlocksBoard::DefaultFame() { return DefaultLevelFame(LangText(kFameDefaultName).view()); }

TBlocksBoard::TBlocksBoard(const TRect& Bounds) : TView(Bounds) {
  Randomize();
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  BlocksBoard = this;
  Game.Interval = 30;
  TakeSettings();
  ReadTables(false);
  NewGame();
  // The first step comes at once.
  Stamp = StepTime() - Game.Interval;
  Steps();
}

TBlocksBoard::TBlocksBoard(LoadTag) : TView(kLoadTag) {}

void TBlocksBoard::TakeSettings() {
  // The setting counts from 0, the game from 1: a stored 4 starts at level 5.
  Game.StartLevel = Game.CurLevel = ClampLevel(GamesData.TetrisLevel + 1);
  Game.Style = GamesData.TetrisStyle == 1;
  Game.Preview = GamesData.TetrisOpt & 1;
}

void TBlocksBoard::ReadTables(bool KeepStored) {
  const auto stored = Game.Tables;
  const TFameLoad read = LoadFame(ScoreFile().view(), Game.Tables, DefaultFame(), SoundLevelFame);
  // A window from the desktop file keeps its own tables only when there is
  // no score file: a newer file's records are not written over.
  if (read == TFameLoad::Missing && KeepStored) {
    // Records from the desktop file pass the same test as those of a score file: a start level
    // outside 1-10 brings the default record.
    Game.Tables = stored;
    for (TLevelFame& f : Game.Tables)
      if (!SoundLevelFame(f)) f = DefaultFame();
      else CutFameName(f.Name);
  }
}

void TBlocksBoard::Done(bool Free) {
  if (BlocksBoard == this) BlocksBoard = nullptr;
  SetTimer(0);
  TView::Done(Free);
}

void TBlocksBoard::Load(TStream& S) {
  TView::Load(S);
  // The stored interval is the saved view's; this one joins the timer list
  // when it runs.
  TimerInterval = 0;
  GetPeerViewPtr(S, Panel);
  // The block is read as raw bytes, so the layout of TBlocksGame is the stored format; the peer
  // pointer comes before it, as in Store.
  S.Read(&Game, sizeof Game);
  BlocksBoard = this;
  if (S.Status == stOk && SoundGame(Game)) {
    // Style is added to dialog and help numbers, so the flags are brought to 0 or 1.
    Game.Style = Game.Style != 0;
    Game.Preview = Game.Preview != 0;
    Game.Stopped = Game.Stopped != 0;
    Game.PieceOnly = Game.Erase = 0;
    Game.Interval = static_cast<uint16_t>(LevelInterval(Game.CurLevel));
    ReadTables(true);
  } else {
    Game = TBlocksGame();
    TakeSettings();
    ReadTables(false);
    NewGame();
  }
  HelpCtx = static_cast<uint16_t>(hcBlocks + Game.Style);
  // The clock starts anew, so the loaded piece waits a full interval before it falls.
  Stamp = StepTime();
  Steps();
}

void TBlocksBoard::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Panel);
  // Only the low 32 bits are kept; Load does not use them.
  Game.Stamp = static_cast<uint32_t>(Stamp);
  S.Write(&Game, sizeof Game);
}

// Everything outside Grid reads as a wall, so CanPlace needs no bounds test of its own.
uint8_t TBlocksBoard::Cell(int32_t Row, int32_t Column) const {
  if (Row < TBlocksGame::kTop || Row > TBlocksGame::kBottom || Column < TBlocksGame::kLeft ||
      Column > TBlocksGame::kRight)
    return 1;
  return Game.Grid[Row - TBlocksGame::kTop][Column - TBlocksGame::kLeft];
}

void TBlocksBoard::SetCell(int32_t Row, int32_t Column, uint8_t Value) {
  if (Row < TBlocksGame::kTop || Row > TBlocksGame::kBottom || Column < TBlocksGame::kLeft ||
      Column > TBlocksGame::kRight)
    return;
  Game.Grid[Row - TBlocksGame::kTop][Column - TBlocksGame::kLeft] = Value;
}

void TBlocksBoard::LoadShape(TBlocksCell (&Shape)[TBlocksGame::kCells], int32_t Kind) {
  std::copy(std::begin(kPieces[Kind].Shape), std::end(kPieces[Kind].Shape), Shape);
}

// Leaves Stopped and the timer alone; the callers here go on with Steps or SetStopped(false).
void TBlocksBoard::NewGame() {
  Game.KindCount = Game.Style ? kKinds : 7;
  // The cells around the well are filled with 1, so walls and floor stop a piece just as landed
  // cells do.
  for (int32_t r = 0; r <= TBlocksGame::kBottom; ++r)
    for (int32_t c = TBlocksGame::kLeft; c <= TBlocksGame::kRight; ++c)
      SetCell(r, c, (c < 1 || c > kWellColumns || r >= kWellRows) ? 1 : 0);
  Game.Kind = Random(Game.KindCount);
  LoadShape(Game.Shape, Game.Kind);
  Game.X = kStartX;
  Game.Y = 0;
  Game.NextKind = static_cast<uint8_t>(Random(Game.KindCount));
  Game.Score = 0;
  Game.Lines = 0;
  Game.Interval = static_cast<uint16_t>(LevelInterval(Game.StartLevel));
  Game.CurLevel = Game.StartLevel;
  DrawPanel();
}

// With (0, 0) it asks whether the piece fits where it is; the piece is not in Grid while it falls
// and cannot collide with itself.
bool TBlocksBoard::CanPlace(int32_t dRow, int32_t dCol) const {
  for (int32_t i = 0; i < PieceCells(Game.Kind); ++i) {
    const TBlocksCell c = Game.Shape[i];
    // With X 4 a cell in column 2 stands in well column 4 + 2 + 1 = 7, which Draw shows at 2 * (4
    // + 2) = 12.
    if (Cell(Game.Y + c.Row + dRow, Game.X + c.Column + 1 + dCol) != 0) return false;
  }
  return true;
}

// The two flags tell Draw to paint only the piece, or to black it out; Draw clears them when done,
// so they hold for one call.
void TBlocksBoard::DrawPiece(bool Wipe) {
  Game.PieceOnly = 1;
  Game.Erase = Wipe;
  DrawView();
}

bool TBlocksBoard::Move(int32_t dRow, int32_t dCol) {
  if (!CanPlace(dRow, dCol)) return false;
  DrawPiece(true);
  Game.X = static_cast<int8_t>(Game.X + dCol);
  Game.Y = static_cast<int8_t>(Game.Y + dRow);
  DrawPiece(false);
  return true;
}

void TBlocksBoard::Turn() {
  std::copy(std::begin(Game.Shape), std::end(Game.Shape), Game.SavedShape);
  const int32_t box = PieceBox(Game.Kind);
  TBlocksCell turned[TBlocksGame::kCells] = {};
  // A quarter turn inside the box: with box 4 the cell at row 1, column 2 goes to row 5 - 2 = 3,
  // column 1.
  for (int32_t i = 0; i < PieceCells(Game.Kind); ++i)
    turned[i] = {static_cast<int8_t>(box + 1 - Game.SavedShape[i].Column), Game.SavedShape[i].Row};
  std::copy(std::begin(turned), std::end(turned), Game.Shape);
  const bool fits = CanPlace(0, 0);
  // The old shape goes back in before the wipe, or the wrong cells would be blacked out.
  std::copy(std::begin(Game.SavedShape), std::end(Game.SavedShape), Game.Shape);
  if (!fits) return;
  DrawPiece(true);
  std::copy(std::begin(turned), std::end(turned), Game.Shape);
  // Moving by nothing draws the turned piece; it cannot fail, as the fit was tested above.
  Move(0, 0);
}

void TBlocksBoard::Drop() {
  while (CanPlace(1, 0)) Move(1, 0);
  // The piece has not landed yet: that is left to the next step, and the new Stamp gives a whole
  // interval in which it can still be shifted.
  Stamp = StepTime();
  Steps();
}

void TBlocksBoard::Steps() {
  if (Game.Stopped) SetTimer(0);
  else TimeSteps(*this, Stamp, Game.Interval);
}

void TBlocksBoard::SetStopped(bool On) {
  Game.Stopped = On;
  Steps();
}

void TBlocksBoard::Update() {
  if (!BoardMayStep() || Game.Stopped) return;
  if (!StepDue(Stamp, Game.Interval)) return;
  DropStep();
  Stamp = StepTime();
}

void TBlocksBoard::DropStep() {
  if (Game.Stopped) return;
  if (Move(1, 0)) return;
  // The piece lands.
  const uint8_t colour = PieceColour(Game.Kind);
  for (int32_t i = 0; i < PieceCells(Game.Kind); ++i)
    SetCell(Game.Y + Game.Shape[i].Row, Game.X + Game.Shape[i].Column + 1, colour);
  // A piece that lands higher earns more: Y 14 at level 2 gives 5 * 2 + 12 = 22, or 22 * 7 / 10 =
  // 15 with the preview on.
  Game.Score += Reduced((19 - Game.Y) * 2 + Game.CurLevel * 6, Game.Preview);
  // Full rows go, from the top.
  int32_t removed = 0, empty = 0;
  for (int32_t r = 0; r < kWellRows; ++r) {
    bool full = true;
    for (int32_t c = 1; c <= kWellColumns; ++c) full = full && Cell(r, c) != 0;
    if (full) {
      // The rows above slide down by one. What arrives in row r was found not full a round
      // earlier, so r need not be looked at again.
      for (int32_t above = r; above > 0; --above)
        for (int32_t c = 1; c <= kWellColumns; ++c) SetCell(above, c, Cell(above - 1, c));
      for (int32_t c = 1; c <= kWellColumns; ++c) SetCell(0, c, 0);
      // The count of removed rows makes up for the lower place: full rows 16 and 17 earn (0 + 19 -
      // 16) * 30 = 90 and (1 + 19 - 17) * 30 = 90. These points are not reduced for the preview.
      Game.Score += (removed + 19 - r) * 30;
      ++removed;
      ++Game.Lines;
    }
  }
  for (int32_t r = 0; r < kWellRows; ++r) {
    bool none = true;
    for (int32_t c = 1; c <= kWellColumns; ++c) none = none && Cell(r, c) == 0;
    empty += none;
  }
  // A well left wholly empty earns a bonus: 600 points at level 2, or 420 with the preview on.
  if (empty == kWellRows) Game.Score += Reduced(Game.CurLevel * 300, Game.Preview);
  // The next piece, its first cell in row 0.
  Game.Kind = Game.NextKind;
  LoadShape(Game.Shape, Game.Kind);
  Game.NextKind = static_cast<uint8_t>(Random(Game.KindCount));
  Game.X = kStartX;
  Game.Y = static_cast<int8_t>(-Game.Shape[0].Row);
  if (const int32_t start = Game.StartLevel; Game.Lines > 10 * start) {
    // From start level 1, 11 lines give 1 / 20 + 1 + 1 = 2 and 30 lines give 20 / 20 + 1 + 1 = 3;
    // the division drops the remainder.
    Game.CurLevel = std::clamp((Game.Lines - 10 * start) / 20 + 1 + start, start, 10);
    Game.Interval = static_cast<uint16_t>(LevelInterval(Game.CurLevel));
    if (!Game.Stopped) SetTimer(Game.Interval / 10u);
  }
  DrawPanel();
  // The game is over when the new piece does not fit.
  if (!CanPlace(0, 0)) SetStopped(true);
  DelayMs(removed ? 2 : 1);
  if (Game.Stopped) {
    // Draw leaves out the falling piece of a stopped game, so the last piece is written into Grid
    // to stay visible.
    for (int32_t i = 0; i < PieceCells(Game.Kind); ++i)
      SetCell(Game.Y + Game.Shape[i].Row, Game.X + Game.Shape[i].Column + 1, PieceColour(Game.Kind));
    DrawView();
    ShowMessageBox(LangText(kGameOverText).view(), {FmtArg(Game.Score)}, kInformationOK);
    EnterHallOfFame();
    DrawPanel();
  }
  DrawView();
  Stamp = StepTime();
}

void TBlocksBoard::Draw() {
  TDrawBuffer b(Size.X);
  if (!Game.PieceOnly) {
    // Runs up to and including kWellRows, so the floor below the last row is shown.
    for (int32_t r = 0; r <= kWellRows; ++r) {
      FillCells(b.Data(), ' ', 0, Size.X);
      // A cell is two characters wide, and its value in Grid is its attribute.
      for (int32_t c = 1; c <= kWellColumns; ++c) FillCells(b.Data() + 2 * (c - 1), kBlock, Cell(r, c), 2);
      WriteLine(0, r, Size.X, 1, b.Data());
    }
  }
  if (!Game.Stopped) {
    const uint8_t attr = Game.Erase ? 0 : PieceColour(Game.Kind);
    for (int32_t i = 0; i < PieceCells(Game.Kind); ++i) {
      const int32_t x = 2 * (Game.X + Game.Shape[i].Column), y = Game.Y + Game.Shape[i].Row;
      if (y < 0 || x < 0) continue;
      FillCells(b.Data(), kBlock, attr, 2);
      WriteLine(x, y, 2, 1, b.Data());
    }
  }
  Game.PieceOnly = Game.Erase = 0;
}

void TBlocksBoard::RedrawWindow() {
  if (TWindow* w = WindowOf(this)) w->DrawView();
}

void TBlocksBoard::DrawPanel() {
  if (Panel) Panel->DrawView();
}

void TBlocksBoard::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (AnswerTitle(E, LangText(kTitleText).view())) {
    ClearEvent(E);
    return;
  }
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmArcadePause:
        // After a lost game the piece does not fit, so the pause command cannot set it going
        // again.
        if (CanPlace(0, 0)) SetStopped(!Game.Stopped);
        DrawView();
        break;
      case cmGameNew:
        NewGame();
        SetStopped(false);
        DrawView();
        break;
      case cmGameSetup:
        RunOptions();
        break;
      case cmGameFame:
        ShowHallOfFame(0);
        break;
      case cmBlocksLevelUp:
        Game.CurLevel = std::min(Game.CurLevel + 1, 10);
        Game.Interval = static_cast<uint16_t>(LevelInterval(Game.CurLevel));
        // Sets the timer to the new interval, counted from the last step.
        Steps();
        RedrawWindow();
        break;
      case cmBlocksPreview:
        Game.Preview = !Game.Preview;
        RedrawWindow();
        break;
      default:
        return;
    }
    ClearEvent(E);
    return;
  }
  if (E.What != evKeyDown) return;
  const uint32_t key = E.Key.KeyCode;
  if (key == os::kbEsc) {
    CloseWindowOf(this);
    ClearEvent(E);
    return;
  }
  const bool left = key == os::kbLeft || key == os::kbHome, right = key == os::kbRight || key == os::kbPgUp;
  const bool down = key == os::kbDown || key == os::kbSpace, up = key == os::kbUp;
  if (!left && !right && !down && !up) {
    PassToCommandLine(E);
    return;
  }
  if (!Game.Stopped) {
    if (left) Move(0, -1);
    else if (right) Move(0, 1);
    else if (down) Drop();
    else Turn();
  }
  ClearEvent(E);
}

void TBlocksBoard::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (Enable || !(AState & (sfActive | sfFocused)) || Game.Stopped) return;
  TWindow* w = WindowOf(this);
  // Only the loss of the focus inside a still active window stops the game; getting it back does
  // not start it.
  if (w && (w->State & sfActive) && CanPlace(0, 0)) {
    SetStopped(true);
    DrawView();
  }
}

void TBlocksBoard::EnterHallOfFame() {
  const int32_t place =
      EnterLevelFame(Table(), LangText(kFameDefaultName).view(), Game.StartLevel, Game.CurLevel, Game.Score);
  // No place in the table: no name was asked, and the file stays as it is.
  if (place < 0) return;
  // Tables is written whole, whichever table the result went into.
  WriteFameFile(ScoreFile().view(), Game.Tables.data(), sizeof Game.Tables);
  ShowHallOfFame(place + 1);
}

void TBlocksBoard::ShowHallOfFame(int32_t Highlight) {
  // The old state comes back at the end, so looking at the table in a pause or after a lost game
  // does not start the game.
  const bool stopped = Game.Stopped;
  SetStopped(true);
  ShowLevelFame(kFameDialog + Game.Style, Table(), Highlight);
  SetStopped(stopped);
}

void TBlocksBoard::RunOptions() {
  SetStopped(true);
  DrawView();
  // The dialog opens on the running game's values; level 1-10 is stored as 0-9.
  GamesData.TetrisLevel = static_cast<uint16_t>(Game.CurLevel - 1);
  GamesData.TetrisStyle = Game.Style;
  GamesData.TetrisOpt = Game.Preview;
  TBlocksOptionsRec rec;
  rec.Level = GamesData.TetrisLevel;
  rec.Style = GamesData.TetrisStyle;
  rec.Options = GamesData.TetrisOpt;
  // Any other answer leaves the game stopped and starts no new one.
  if (ExecResourceDialog(kBlocksOptionsDialog, &rec) != cmOK) return;
  const int32_t level = rec.Level;
  GamesData.TetrisLevel = static_cast<uint16_t>(std::clamp(level, 0, 9));
  GamesData.TetrisStyle = static_cast<uint16_t>(rec.Style == 1);
  GamesData.TetrisOpt = static_cast<uint16_t>(rec.Options & 1);
  TakeSettings();
  HelpCtx = static_cast<uint16_t>(hcBlocks + Game.Style);
  if (TWindow* w = WindowOf(this)) w->HelpCtx = HelpCtx;
  NewGame();
  SetStopped(false);
  RedrawWindow();
  ConfigChanged = 1;
}

// ---------------------------------------------------------------- the panel

TBlocksPanel::TBlocksPanel(const TRect& Bounds) : TView(Bounds) {}

TBlocksPanel::TBlocksPanel(LoadTag) : TView(kLoadTag) {}

void TBlocksPanel::Load(TStream& S) {
  TView::Load(S);
  GetPeerViewPtr(S, Board);
}

void TBlocksPanel::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Board);
}

TPalette TBlocksPanel::GetPalette() { return std::string_view("\x07\x08"); }

void TBlocksPanel::Draw() {
  constexpr int32_t kRows = 15, kNextRow = 4;
  const uint16_t colors = GetColor(0x0201);
  const uint16_t best = Owner ? Owner->GetColor(0x1211) : colors;
  std::string rows[kRows];
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  // The corners become side joints, which tie this line to the box above.
  rows[kNextRow] = "\xC3" + PanelTop(LangText(kNextText).view(), Size.X).substr(1);
  rows[kNextRow].back() = '\xB4';
  for (int32_t r = 5; r < 10; ++r) rows[r] = PanelRow("", Size.X);
  rows[10] = PanelBottom(Size.X);
  rows[11] = PanelTop(LangText(kGameBestText).view(), Size.X);
  rows[14] = PanelBottom(Size.X);
  if (Board) {
    const TBlocksGame& g = Board->Game;
    rows[1] = PanelRow(std::string(LangText(kGameScoreText).view()) + "~" + std::to_string(g.Score) + "~", Size.X);
    rows[2] = PanelRow(std::string(LangText(kLinesText).view()) + "~" + std::to_string(g.Lines) + "~", Size.X);
    rows[3] = PanelRow(std::string(LangText(kLevelText).view()) + "~" + std::to_string(g.CurLevel) + "~", Size.X);
    const TLevelFame& first = Board->Table()[0];
    rows[12] = PanelRow(std::string(LangText(kGameLeaderText).view()) + ShownFameName(first.Name.view()), Size.X);
    rows[13] = PanelRow(std::string(LangText(kGameBestScoreText).view()) + "~" + std::to_string(first.Score) + "~",
                        Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    const uint16_t c = y > 10 ? best : colors;
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(c), Size.X);
    if (y < kRows) MoveCStr(b.Data(), rows[y], c);
    if (Board && !Board->Game.Stopped && Board->Game.Preview && y >= 5 && y < 10) {
      const int32_t next = Board->Game.NextKind;
      for (int32_t i = 0; i < TBlocksBoard::PieceCells(next); ++i) {
        const TBlocksCell cell = kPieces[next].Shape[i];
        if (kNextRow + cell.Row != y) continue;
        FillCells(b.Data() + 2 * cell.Column + 3, kBlock, TBlocksBoard::PieceColour(next), 2);
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TBlocksWindow::TBlocksWindow() : TDialog(TRect(1, 1, 54, 23), LangText(kTitleText).view()) {
  Options |= ofCentered;
  auto* board = new TBlocksBoard(TRect(2, 2, 26, 21));
  auto* panel = new TBlocksPanel(TRect(28, 1, 51, 16));
  board->Panel = panel;
  panel->Board = board;
  // The board's constructor has taken the settings, so Style is known by now.
  HelpCtx = static_cast<uint16_t>(hcBlocks + board->Game.Style);
  board->HelpCtx = HelpCtx;
  Insert(board);
  Insert(panel);
  Insert(NewTextButton(TRect(28, 17, 39, 19), kGameNewText, cmGameNew));
  Insert(NewTextButton(TRect(39, 17, 50, 19), kGameSetupText, cmGameSetup));
  Insert(NewTextButton(TRect(28, 19, 39, 21), kGameFameText, cmGameFame));
  Insert(NewTextButton(TRect(39, 19, 50, 21), kGamePauseText, cmArcadePause));
  board->Select();
}

void TBlocksWindow::HandleEvent(TEvent& E) {
  // The blank is turned into Down before the dialog hands the key on, so its views get the drop
  // key.
  if (E.What == evKeyDown && E.Key.CharCode() == ' ') E.Key.KeyCode = os::kbDown;
  TDialog::HandleEvent(E);
}

TView* OpenBlocks() { return SelectOpenGame(BlocksBoard) ? nullptr : new TBlocksWindow; }

}  // namespace qor
