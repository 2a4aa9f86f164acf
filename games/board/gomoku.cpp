/*
 * Plays five in a row on a 19 x 19 board against the computer, or lets the computer play both
 * sides. MakeMove alone sets stones: it updates the counts of the windows of five through the cell
 * and, from them, what cells are worth to both players. ChooseMove just compares those worths and
 * does not look ahead. Keys and button commands pass through HandleEvent to PlayerMove or
 * ComputerTurn, and Draw marks a won line. Rows and columns count from 1, with row 19 at the top.
 */
#include "games/board/gomoku.h"

#include <string>
#include <utility>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/views/commands.h"

namespace qor {

TGomokuBoard* GomokuBoard = nullptr;

namespace {

constexpr uint16_t hcGomoku = 8058;
enum : int32_t { kPlaceText = 1221, kAutoPlayText = 1219, kHintText = 1220 };

// Indexed by the owner of a cell, 0 for none. The players are 1 and 2, so 3 - Player is the other
// one.
constexpr char kStone[3] = {' ', 'X', '0'};
constexpr uint8_t kStoneColor[3] = {0, 0x0F, 0x0A};
constexpr uint8_t kHighlight = 0x40;
constexpr uint8_t kGridColor = 0x03;
constexpr uint8_t kLabelColor = 0x0E;

// The steps of the four directions (column, row).
constexpr int32_t kStepX[5] = {0, 1, 1, -1, 0};
constexpr int32_t kStepY[5] = {0, 0, 1, 1, 1};

// The grid glyphs of a line: left end, rule, crossing, right end.
struct TGridGlyphs {
  char Left, Rule, Cross, Right;
};
constexpr TGridGlyphs kTopGrid = {'\xDA', '\xC4', '\xC2', '\xBF'};
constexpr TGridGlyphs kMiddleGrid = {'\xC3', '\xC4', '\xC5', '\xB4'};
constexpr TGridGlyphs kBottomGrid = {'\xC0', '\xC4', '\xC1', '\xD9'};

bool OnBoard(int32_t Column, int32_t Row) {
  return Column >= 1 && Column <= TGomokuBoard::kSize && Row >= 1 && Row <= TGomokuBoard::kSize;
}

void Tell(std::string_view Text) { ShowMessageBox("\x03" + std::string(Text), {}, kInformationOK); }

// Going through uint8_t keeps glyphs above 127 from spreading their sign into the attribute byte.
TDrawCell Cell(char C, uint8_t Attr) { return static_cast<TDrawCell>(static_cast<uint8_t>(C) | (Attr << 8)); }

}  // namespace

// ---------------------------------------------------------------- the board

TGomokuBoard::TGomokuBoard(const TRect& Bounds) : TView(Bounds) {
  Randomize();
  Options |= ofSelectable;
  GomokuBoard = this;
  NewGame();
  CurX = CurY = 10;
  BlockCursor();
}

void TGomokuBoard::Done(bool Free) {
  if (GomokuBoard == this) GomokuBoard = nullptr;
  TView::Done(Free);
}

// Whether a window of five that starts here lies on the board. The last start is 15, for 15 to 19;
// the anti-diagonal runs to the left, so it starts at column 5 or later.
bool TGomokuBoard::ValidStart(int32_t Direction, int32_t Column, int32_t Row) {
  const int32_t last = kSize - 4;
  switch (Direction) {
    case kHorizontal: return Column >= 1 && Column <= last && Row >= 1 && Row <= kSize;
    case kDiagonal: return Column >= 1 && Column <= last && Row >= 1 && Row <= last;
    case kAntiDiagonal: return Column >= 5 && Column <= kSize && Row >= 1 && Row <= last;
    case kVertical: return Column >= 1 && Column <= kSize && Row >= 1 && Row <= last;
    default: return false;
  }
}

void TGomokuBoard::NewGame() {
  for (auto& column : Board)
    for (int32_t& c : column) c = kNone;
  for (auto& column : Value)
    for (auto& cell : column) cell[0] = cell[1] = cell[2] = 0;
  for (auto& dir : Line)
    for (auto& column : dir)
      for (auto& cell : column) cell[0] = cell[1] = cell[2] = 0;
  Player = kUser;
  // A window counts twice, once as a chance for each player.
  TotalLines = 2 * kWindows;
  GameWon = false;
  WinShown = false;
  // The constructor calls this before the board is in a window, so there may be none to tell.
  if (TWindow* w = WindowOf(this)) w->SetInfo("");
}

void TGomokuBoard::SetMoveInfo(int32_t Column, int32_t Row, int32_t Who) {
  TWindow* w = WindowOf(this);
  if (!w) return;
  std::string info(1, kStone[Who]);
  info += PadLeft(std::string(1, static_cast<char>('A' + Column - 1)), 2).view();
  info += IntToStr(Row).view();
  w->SetInfo(info);
}

// Sets a stone for Player and passes the turn on. The cell has to be free and on the board:
// PlayerMove tests it, and ChooseMove picks among free cells.
void TGomokuBoard::MakeMove(int32_t Column, int32_t Row) {
  WinDir = 0;
  const int32_t opp = 3 - Player;
  GameWon = false;
  for (int32_t d = kHorizontal; d <= kVertical; ++d) {
    for (int32_t k = 0; k <= 4; ++k) {
      // Up to five windows in a direction contain the cell, starting 0 to 4 steps back from it;
      // those that stick out of the board are skipped.
      const int32_t sx = Column - k * kStepX[d], sy = Row - k * kStepY[d];
      if (!ValidStart(d, sx, sy)) continue;
      uint8_t* counts = Line[d][sx][sy];
      // A player's first stone in a window ends the other's chance there. With no chances left,
      // GameOver reports the end without a winner.
      if (++counts[Player] == 1) --TotalLines;
      if (counts[Player] == 5) GameWon = true;
      if (GameWon && WinDir == 0) WinDir = d;
      const int32_t nP = counts[Player], nO = counts[opp];
      for (int32_t j = 0; j <= 4; ++j) {
        int32_t* value = Value[sx + j * kStepX[d]][sy + j * kStepY[d]];
        // In a window free of opposing stones the worth rises with the count: a third stone adds
        // Weight[4] - Weight[3], and a fifth reads up to Weight[6]. A first stone in a window the
        // opponent holds takes away that player's Weight[nO + 1]; a window that already had stones
        // of both stays as it is.
        if (nO == 0) value[Player] += Weight[nP + 1] - Weight[nP];
        else if (nP == 1) value[opp] -= Weight[nO + 1];
      }
    }
  }
  Board[Column][Row] = Player;
  if (GameWon) {
    WinShown = true;
    // Draw starts marking from the cursor, so it must stand on the winning stone. LastPlayer keeps
    // the winner, since Player changes below.
    CurX = static_cast<int8_t>(Column);
    CurY = static_cast<int8_t>(Row);
    LastPlayer = Player;
    DrawView();
  } else {
    SetMoveInfo(Column, Row, Player);
  }
  Player = static_cast<int8_t>(opp);
}

bool TGomokuBoard::GameOver() const { return GameWon || TotalLines <= 0; }

void TGomokuBoard::ChooseMove(int32_t& Column, int32_t& Row) {
  const int32_t p = Player, opp = 3 - Player;
  // While the centre is free, another cell must score above 4 to be preferred, so an empty board
  // is opened at (10, 10). Once it is taken, the first free cell beats the start value.
  int32_t best = Board[10][10] == kNone ? 4 : -2147483647;
  Column = Row = 10;
  for (int32_t c = 1; c <= kSize; ++c) {
    for (int32_t r = 1; r <= kSize; ++r) {
      if (Board[c][r] != kNone) continue;
      // Own worth counts 20 / 16, so of two equal chances the computer extends its own line rather
      // than blocking: 160 becomes 200. Random(4) varies the choice among near equals.
      const int32_t score = Value[c][r][p] * 20 / 16 + Value[c][r][opp] + Random(4);
      if (score > best) {
        Column = c, Row = r;
        best = score;
      }
    }
  }
}

// Plays one move for whichever side has the turn. MakeMove passes the turn on, so with AutoPlay
// set the loop plays both sides until the game is over, where AutoPlay is cleared and the loop
// ends.
void TGomokuBoard::ComputerTurn() {
  do {
    if (!GameOver()) {
      int32_t c = 0, r = 0;
      ChooseMove(c, r);
      CurX = static_cast<int8_t>(c);
      CurY = static_cast<int8_t>(r);
      MakeMove(c, r);
      DrawView();
      if (GameWon) Tell("I won!");
    } else {
      AutoPlay = false;
      if (!GameWon) Tell("Tie game!");
    }
  } while (AutoPlay);
}

void TGomokuBoard::PlayerMove() {
  if (Board[CurX][CurY] != kNone) return;
  MakeMove(CurX, CurY);
  DrawView();
  if (GameWon) Tell("Congratulations, You won!");
  else ComputerTurn();
}

void TGomokuBoard::Draw() {
  const int32_t lines = kSize + 2;
  TDrawBuffer b[kSize + 2];
  for (TDrawBuffer& line : b) MoveChar(line.Data(), ' ', kGridColor, Size.X);
  // The column letters above and below.
  for (int32_t y : {0, lines - 1})
    for (int32_t c = 1; c <= kSize; ++c) b[y][2 * c + 2] = Cell(static_cast<char>('A' + c - 1), kLabelColor);
  // The rows from 19 down, each between its numbers.
  for (int32_t r = kSize; r >= 1; --r) {
    TDrawCell* line = b[kSize + 1 - r].Data();
    const String number = PadLeft(IntToStr(r).view(), 2);
    MoveStr(line + 1, number.view(), kLabelColor);
    MoveStr(line + 42, number.view(), kLabelColor);
    const TGridGlyphs& g = r == kSize ? kTopGrid : r == 1 ? kBottomGrid : kMiddleGrid;
    line[4] = Cell(g.Left, kGridColor);
    for (int32_t c = 2; c <= kSize; ++c) {
      line[2 * c + 1] = Cell(g.Rule, kGridColor);
      line[2 * c + 2] = Cell(c == kSize ? g.Right : g.Cross, kGridColor);
    }
  }
  for (int32_t c = 1; c <= kSize; ++c)
    for (int32_t r = 1; r <= kSize; ++r)
      if (const int32_t who = Board[c][r]) b[kSize + 1 - r][2 * c + 2] = Cell(kStone[who], kStoneColor[who]);
  if (WinShown && WinDir >= kHorizontal && WinDir <= kVertical) {
    // From the winning move to the far end of its line, then five stones
    // back from there.
    int32_t x = CurX, y = CurY;
    while (OnBoard(x + kStepX[WinDir], y + kStepY[WinDir]) &&
           Board[x + kStepX[WinDir]][y + kStepY[WinDir]] == LastPlayer)
      x += kStepX[WinDir], y += kStepY[WinDir];
    // Before the winning move there were at most four stones on either side of it, so these five
    // include it even when the line is longer.
    for (int32_t i = 0; i < 5 && OnBoard(x, y); ++i, x -= kStepX[WinDir], y -= kStepY[WinDir]) {
      DrawX = static_cast<uint8_t>(2 * x + 2);
      DrawY = static_cast<uint8_t>(kSize + 1 - y);
      DrawColor = static_cast<uint8_t>(kStoneColor[LastPlayer] + kHighlight);
      b[DrawY][DrawX] = Cell(kStone[LastPlayer], DrawColor);
    }
    SetMoveInfo(CurX, CurY, LastPlayer);
  }
  for (int32_t y = 0; y < lines && y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, b[y].Data());
  SetCursor(2 * CurX + 2, kSize + 1 - CurY);
  ShowCursor();
}

bool TGomokuBoard::HandleKey(TEvent& E) {
  const uint32_t code = E.Key.KeyCode & ~os::kbShiftBits;
  const char ch = UpCaseChar(static_cast<char>(E.Key.CharCode()));
  // The marking starts from the cursor, so it is dropped before a key can move that; a winning
  // move below sets it again.
  WinShown = false;
  const auto is = [&](uint32_t Key, const char* Chars) {
    return (Key && code == Key) || (ch && std::string_view(Chars).find(ch) != std::string_view::npos);
  };
  if (E.Key.KeyCode == os::kbSpace || E.Key.KeyCode == os::kbEnter || ch == ' ') {
    if (!GameWon) PlayerMove();
  } else if (is(0, "H")) {
    if (!GameWon) {
      int32_t c = 0, r = 0;
      ChooseMove(c, r);
      CurX = static_cast<int8_t>(c), CurY = static_cast<int8_t>(r);
    }
  } else if (is(0, "A")) {
    AutoPlay = true;
    ComputerTurn();
  } else if (is(0, "N")) {
    NewGame();
    CurX = CurY = 10;
  } else if (is(0, "P")) {
    if (!GameWon) ComputerTurn();
  } else if (E.Key.KeyCode == os::kbEsc) {
    CloseWindowOf(this);
  } else if (is(os::kbLeft, "")) {
    // Stays within 1..19: column 1 wraps to 19, and 10 becomes 9.
    CurX = static_cast<int8_t>((CurX + 17) % kSize + 1);
  } else if (is(os::kbRight, "")) {
    CurX = static_cast<int8_t>(CurX % kSize + 1);
  } else if (is(os::kbUp, "")) {
    // Up raises the row number, as the rows are drawn from 19 down.
    CurY = static_cast<int8_t>(CurY % kSize + 1);
  } else if (is(os::kbDown, "")) {
    CurY = static_cast<int8_t>((CurY + 17) % kSize + 1);
  } else if (is(os::kbHome, "7G")) {
    // At an edge the cursor jumps to the other end of its diagonal: here (1, 7) goes to (7, 1),
    // and with PgUp (19, 7) goes to (13, 1).
    if (CurX == 1 || CurY == kSize) std::swap(CurX, CurY);
    else --CurX, ++CurY;
  } else if (is(os::kbPgUp, "9I")) {
    if (CurX == kSize) CurX = static_cast<int8_t>(20 - CurY), CurY = 1;
    else if (CurY == kSize) CurY = static_cast<int8_t>(20 - CurX), CurX = 1;
    else ++CurX, ++CurY;
  } else if (is(os::kbEnd, "1O")) {
    if (CurY == 1) CurY = static_cast<int8_t>(20 - CurX), CurX = kSize;
    else if (CurX == 1) CurX = static_cast<int8_t>(20 - CurY), CurY = kSize;
    else --CurX, --CurY;
  } else if (is(os::kbPgDn, "3Q")) {
    if (CurX == kSize || CurY == 1) std::swap(CurX, CurY);
    else ++CurX, --CurY;
  } else {
    return false;
  }
  return true;
}

void TGomokuBoard::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (AnswerTitle(E, "Gomoku")) return;
  bool handled = true;
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmGamePlace:
        if (!GameWon) PlayerMove();
        break;
      case cmGameSetup:  // the hint
        if (!GameWon) {
          int32_t c = 0, r = 0;
          ChooseMove(c, r);
          CurX = static_cast<int8_t>(c), CurY = static_cast<int8_t>(r);
        }
        break;
      case cmGameFame:  // auto play
        AutoPlay = true;
        ComputerTurn();
        break;
      case cmGameNew:
        NewGame();
        CurX = CurY = 10;
        break;
      default:
        handled = false;
    }
  } else if (E.What == evKeyDown) {
    handled = HandleKey(E);
  } else {
    handled = false;
  }
  // An event that was not handled is left uncleared for other views.
  if (!handled || E.What == evNothing) return;
  DrawView();
  ClearEvent(E);
}

// ---------------------------------------------------------------- the window

TGomokuWindow::TGomokuWindow() : TDialog(TRect(1, 1, 73, 24), "Gomoku") {
  HelpCtx = hcGomoku;
  Options |= ofCentered | ofNotStored;
  // 45 x 21 characters: the 19 rows with a line of letters above and below.
  Board = new TGomokuBoard(TRect(2, 1, 47, 22));
  Insert(Board);
  Insert(NewKeyButton(TRect(52, 8, 65, 10), KeyButtonTitle('\x1E', 2), os::kbUp));
  Insert(NewKeyButton(TRect(48, 10, 59, 12), KeyButtonTitle('\x11', 2), os::kbLeft));
  Insert(NewKeyButton(TRect(59, 10, 70, 12), KeyButtonTitle('\x10', 2), os::kbRight));
  Insert(NewKeyButton(TRect(52, 12, 65, 14), KeyButtonTitle('\x1F', 2), os::kbDown));
  Insert(NewTextButton(TRect(48, 14, 70, 16), kPlaceText, cmGamePlace));
  Insert(NewTextButton(TRect(48, 16, 70, 18), kAutoPlayText, cmGameFame));
  Insert(NewTextButton(TRect(48, 18, 70, 20), kGameNewText, cmGameNew));
  Insert(NewTextButton(TRect(48, 20, 70, 22), kHintText, cmGameSetup));
  Board->Select();
}

TView* OpenGomoku() {
  return SelectOpenGame(GomokuBoard) ? nullptr : new TGomokuWindow;
}

}  // namespace qor
