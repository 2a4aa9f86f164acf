/*
 * Runs a field on which the player shoves blocks and beasts chase him. Grid holds a pointer per
 * cell to the object on it, and the object holds its own X and Y; Put and MoveTo keep the two in
 * step, and Push and BeastStep build on them. Key events move the players at once, while Update,
 * driven by the view timer, moves the beasts when the step clock says so. SetPaused starts and
 * stops that timer. Drawing goes by the object lists, not by Grid, and ends by refreshing the
 * panel.
 */
#include "games/arcade/beast.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/random.h"
#include "games/arcade/arcadekit.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/views/commands.h"

namespace qor {

TBeastObject BeastPlayers[2] = {{obPlayer, 1, 1}, {obPlayer | obDead, 2, 2}};
TBeastBoard* BeastBoard = nullptr;

namespace {

constexpr uint16_t hcBeast = 8050;
constexpr std::string_view kTitle = "Beast";
constexpr std::string_view kWinText = "\x03" "Congratulations, You win!!!";
constexpr int32_t kHelpText = 84;
constexpr int32_t kStepInterval = 5000;
// 132 - 122 = 10; the border is two rows of 40 and two columns of 21.
constexpr int32_t kInnerWalls = TBeastBoard::kWalls - TBeastBoard::kBorderWalls;
// What the field's cells show.
constexpr char kBlockChar = '\xB2', kPlayerChar = '\xDB', kBeastChar = 'H';
constexpr uint8_t kBlockAttr = 0x8F, kWallAttr = 0x8B, kPlayerAttr = 0x0E, kBeastAttr = 0x0D;

// Outside the field every cell is a wall.
const TBeastObject kOutside{obWall, -1, -1};

int32_t Sign(int32_t V) { return (V > 0) - (V < 0); }

bool Alive(const TBeastObject& O) { return !(O.Flags & obDead); }

}  // namespace

void ResetBeastPlayers() {
  BeastPlayers[0] = {obPlayer, 1, 1};
  BeastPlayers[1] = {obPlayer | obDead, 2, 2};
}

TBeastBoard::TBeastBoard(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  BeastBoard = this;
  NewGame();
  Interval = kStepInterval;
  // The first step comes at once.
  LastStep = StepTime() - Interval;
  SetPaused(false);
}

void TBeastBoard::Done(bool Free) {
  if (BeastBoard == this) BeastBoard = nullptr;
  SetTimer(0);
  TView::Done(Free);
}

TBeastObject* TBeastBoard::ObjectAt(int32_t X, int32_t Y) const {
  // kOutside is const behind the cast and must not be written to; its obFixed and obSolid flags
  // make Push refuse before it would move it.
  if (X < 0 || X >= kColumns || Y < 0 || Y >= kRows) return const_cast<TBeastObject*>(&kOutside);
  return Grid[Y * kColumns + X];
}

void TBeastBoard::Put(TBeastObject& O, int32_t X, int32_t Y) {
  O.X = X;
  O.Y = Y;
  Grid[Y * kColumns + X] = &O;
}

void TBeastBoard::TakeOff(TBeastObject& O) {
  // The cell is cleared only while it still points to O: a beast that has stepped onto the
  // player's cell stays in the grid when the player is taken off.
  if (O.X >= 0 && O.X < kColumns && O.Y >= 0 && O.Y < kRows && Grid[O.Y * kColumns + O.X] == &O)
    Grid[O.Y * kColumns + O.X] = nullptr;
}

void TBeastBoard::MoveTo(TBeastObject& O, int32_t X, int32_t Y) {
  TakeOff(O);
  Put(O, X, Y);
}

// Loops until it hits an empty cell, so one must exist: walls, blocks, beasts and players fill at
// most 415 of the 920 cells.
void TBeastBoard::PlaceAtRandom(TBeastObject& O) {
  int32_t x = 0, y = 0;
  do {
    x = Random(kColumns);
    y = Random(kRows);
  } while (Grid[y * kColumns + x]);
  Put(O, x, y);
}

void TBeastBoard::NewGame() {
  Randomize();
  std::fill(std::begin(Grid), std::end(Grid), nullptr);
  int32_t w = 0;
  for (int32_t x = 0; x < kColumns; ++x) {
    Walls[w].Flags = obWall;
    Put(Walls[w++], x, 0);
    Walls[w].Flags = obWall;
    Put(Walls[w++], x, kRows - 1);
  }
  // The corners are set already, so the sides run from row 1 to 21; w is then 122, where the inner
  // walls begin.
  for (int32_t y = 1; y < kRows - 1; ++y) {
    Walls[w].Flags = obWall;
    Put(Walls[w++], 0, y);
    Walls[w].Flags = obWall;
    Put(Walls[w++], kColumns - 1, y);
  }
  TBeastObject& player = BeastPlayers[0];
  player.Flags = obPlayer;
  PlaceAtRandom(player);
  for (int32_t i = 0; i < kInnerWalls; ++i) {
    Walls[w].Flags = obWall;
    PlaceAtRandom(Walls[w++]);
  }
  for (TBeastObject& b : Blocks) {
    b.Flags = obBlock;
    PlaceAtRandom(b);
  }
  for (TBeastObject& b : Beasts) {
    b.Flags = obBeast;
    int32_t x = 0, y = 0;
    // A cell is refused only when both distances are below 15: with the player at (20, 11), (30,
    // 11) is too near and (35, 11) will do.
    do {
      x = Random(kColumns);
      y = Random(kRows);
    } while (Grid[y * kColumns + x] ||
             (std::abs(x - player.X) < kBeastDistance && std::abs(y - player.Y) < kBeastDistance));
    Put(b, x, y);
  }
  // A player 2 that is switched in takes a free cell of the new field, so
  // the grid and its record agree.
  if (Alive(BeastPlayers[1])) PlaceAtRandom(BeastPlayers[1]);
  Caught = 0;
  Move1X = Move1Y = Move2X = Move2Y = 0;
}

// Works from the far end back, so an object moves into a cell already cleared. With the player on
// column 5, blocks on 6 and 7 and column 8 free, the inner call moves 7 to 8, then this one moves
// 6 to 7. A row that ends at a wall fails in the innermost call and nothing moves.
bool TBeastBoard::Push(int32_t X, int32_t Y, int32_t DX, int32_t DY) {
  TBeastObject* t = ObjectAt(X + DX, Y + DY);
  if (!t) return true;
  if (t->Flags & obFixed) return false;
  TBeastObject* u = ObjectAt(X + 2 * DX, Y + 2 * DY);
  bool ok = false;
  if (!u) {
    ok = true;
  } else if (u->Flags & obSolid) {
    ok = Push(X + DX, Y + DY, DX, DY);
  } else if (u->Flags & obBeast) {
    // A beast with a solid object behind it is squeezed.
    const TBeastObject* v = ObjectAt(X + 3 * DX, Y + 3 * DY);
    // Block on 6, beast on 7, wall on 8: the beast dies and the block takes 7. With a free cell or
    // another beast behind it the push is refused.
    if (v && (v->Flags & obSolid)) {
      u->Flags |= obDead;
      TakeOff(*u);
      ok = true;
    }
  }
  if (ok) MoveTo(*t, X + 2 * DX, Y + 2 * DY);
  return ok;
}

void TBeastBoard::MovePlayer(TBeastObject& P, int32_t DX, int32_t DY) {
  if (Push(P.X, P.Y, DX, DY)) MoveTo(P, P.X + DX, P.Y + DY);
}

int32_t TBeastBoard::LivingBeasts() const {
  int32_t n = 0;
  for (const TBeastObject& b : Beasts) n += Alive(b);
  return n;
}

// Only player 1 is hunted; to the beasts player 2 is just an occupied cell.
void TBeastBoard::BeastStep() {
  const TBeastObject& player = BeastPlayers[0];
  static constexpr int32_t kAround[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
  for (TBeastObject& b : Beasts) {
    if (!Alive(b)) continue;
    // A beast at (10, 10) and the player at (14, 8) give sx 1 and sy -1, so it tries (11, 9), then
    // (11, 10), then (10, 9).
    const int32_t sx = Sign(player.X - b.X), sy = Sign(player.Y - b.Y);
    const auto empty = [&](int32_t DX, int32_t DY) { return !ObjectAt(b.X + DX, b.Y + DY); };
    if (std::abs(player.X - b.X) <= 1 && std::abs(player.Y - b.Y) <= 1) {
      Caught = 1;
      // The beast replaces the player in the grid; the loop goes on and the end of the game is
      // handled after it.
      MoveTo(b, player.X, player.Y);
    } else if (sx && sy && empty(sx, sy)) {
      MoveTo(b, b.X + sx, b.Y + sy);
    } else if (sx && empty(sx, 0)) {
      MoveTo(b, b.X + sx, b.Y);
    } else if (sy && empty(0, sy)) {
      MoveTo(b, b.X, b.Y + sy);
    } else {
      bool moved = false;
      for (const auto& d : kAround)
        if (empty(d[0], d[1])) {
          MoveTo(b, b.X + d[0], b.Y + d[1]);
          moved = true;
          break;
        }
      if (!moved) {
        b.Flags |= obDead;
        TakeOff(b);
      }
    }
  }
  if (Caught) {
    // Pausing comes before the box, so no step runs while it is open. Two dead beasts make (5 - 3)
    // * 1000 = 2000.
    SetPaused(true);
    Score = (kBeasts - LivingBeasts()) * 1000;
    DrawView();
    ShowMessageBox(LangText(kGameOverText).view(), {FmtArg(Score)}, kInformationOK);
  } else if (LivingBeasts() == 0) {
    SetPaused(true);
    DrawView();
    ShowMessageBox(kWinText, {}, kInformationOK);
  }
}

// LastStep is not moved by a pause, so after one longer than Interval the next step is due at
// once.
void TBeastBoard::SetPaused(bool On) {
  Paused = On;
  if (Paused) SetTimer(0);
  else TimeSteps(*this, LastStep, Interval);
}

void TBeastBoard::Update() {
  if (!BoardMayStep() || Paused || !StepDue(LastStep, Interval)) return;
  BeastStep();
  // The time is taken anew after the step, so steps that came late are not made up.
  if (!Paused) LastStep = StepTime();
  DrawView();
}

void TBeastBoard::SwitchPlayer2() {
  TBeastObject& p = BeastPlayers[1];
  if (Alive(p)) TakeOff(p);
  else PlaceAtRandom(p);
  p.Flags ^= obDead;
}

void TBeastBoard::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (AnswerTitle(E, kTitle)) {
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmArcadePause) {
    SetPaused(!Paused);
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmGameNew) {
    NewGame();
    SetPaused(false);
    DrawView();
    ClearEvent(E);
  }
  if (E.What != evKeyDown) return;
  Move1X = Move1Y = Move2X = Move2Y = 0;
  const uint32_t key = E.Key.KeyCode;
  const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(E.Key.CharCode())));
  if (key == os::kbEsc) {
    Caught = 1;
    CloseWindowOf(this);
    ClearEvent(E);
    return;
  }
  bool ours = true;
  if (key == os::kbLeft) Move1X = -1;
  else if (key == os::kbRight) Move1X = 1;
  else if (key == os::kbUp) Move1Y = -1;
  else if (key == os::kbDown) Move1Y = 1;
  else if (ch == 'A') Move2X = -1;
  else if (ch == 'D') Move2X = 1;
  else if (ch == 'W') Move2Y = -1;
  else if (ch == 'S') Move2Y = 1;
  else if (ch == '2') {
    if (!Paused) SwitchPlayer2();
  } else if (key != os::kbSpace) {
    // The blank (a pull, which moves nothing) is used up with the others;
    // any other key goes on.
    ours = false;
    PassToCommandLine(E);
  }
  if (ours) ClearEvent(E);
  // While paused the game's keys are used up but move nobody.
  if (!Paused) {
    if ((Move1X || Move1Y) && Alive(BeastPlayers[0])) MovePlayer(BeastPlayers[0], Move1X, Move1Y);
    if ((Move2X || Move2Y) && Alive(BeastPlayers[1])) MovePlayer(BeastPlayers[1], Move2X, Move2Y);
  }
  DrawView();
}

void TBeastBoard::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (Enable || !(AState & (sfActive | sfFocused)) || Paused) return;
  // The board lost the focus or its active state while its window is still active, as when a
  // button is selected; getting it back does not resume the game.
  TWindow* w = WindowOf(this);
  if (w && (w->State & sfActive)) SetPaused(true);
}

void TBeastBoard::Draw() {
  TDrawBuffer rows[kRows + 1];
  for (TDrawBuffer& r : rows) FillCells(r.Data(), '\0', 0, kColumns);
  const auto show = [&](const TBeastObject& O, char C, uint8_t Attr) {
    if (O.X >= 0 && O.X < kColumns && O.Y >= 0 && O.Y < kRows) FillCells(rows[O.Y].Data() + O.X, C, Attr, 1);
  };
  for (const TBeastObject& b : Blocks) show(b, kBlockChar, kBlockAttr);
  for (const TBeastObject& w : Walls) show(w, kBlockChar, kWallAttr);
  for (const TBeastObject& p : BeastPlayers)
    if (Alive(p)) show(p, kPlayerChar, kPlayerAttr);
  // Beasts come last, so one that caught the player covers him.
  for (const TBeastObject& b : Beasts)
    if (Alive(b)) show(b, kBeastChar, kBeastAttr);
  // The border rows 0 and 22 stay out of sight.
  for (int32_t y = 0; y < Size.Y && y + 1 < kRows; ++y) WriteLine(0, y, std::min(Size.X, kColumns), 1, rows[y + 1].Data());
  if (Panel) Panel->DrawView();
}

// ---------------------------------------------------------------- the panel

TBeastPanel::TBeastPanel(const TRect& Bounds) : TView(Bounds) {}

TPalette TBeastPanel::GetPalette() { return std::string_view("\x07\x08"); }

void TBeastPanel::Draw() {
  const uint16_t colors = GetColor(0x0201);
  const std::string rows[3] = {
      PanelTop(LangText(kGameStatusText).view(), Size.X),
      PanelRow("Beasts: ~" + std::to_string(Board ? Board->LivingBeasts() : 0) + "~", Size.X),
      PanelBottom(Size.X),
  };
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    if (y < 3) MoveCStr(b.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TBeastWindow::TBeastWindow() : TDialog(TRect(1, 1, 66, 24), kTitle) {
  HelpCtx = hcBeast;
  Options |= ofCentered | ofNotStored;
  // 40 columns by 21 lines, the field without its top and bottom border rows.
  auto* board = new TBeastBoard(TRect(2, 1, 42, 22));
  auto* panel = new TBeastPanel(TRect(43, 1, 64, 4));
  // Each view's Draw uses the other, so they are linked before they are inserted.
  board->Panel = panel;
  panel->Board = board;
  Insert(board);
  Insert(panel);
  Insert(NewTextButton(TRect(43, 18, 63, 20), kHelpText, cmHelp));
  Insert(NewTextButton(TRect(43, 20, 53, 22), kGamePauseText, cmArcadePause));
  Insert(NewTextButton(TRect(53, 20, 63, 22), kGameNewText, cmGameNew));
  board->Select();
}

TView* OpenBeast() { return SelectOpenGame(BeastBoard) ? nullptr : new TBeastWindow; }

}  // namespace qor
