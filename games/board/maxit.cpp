/*
 * Plays Maxit in a dialog with a board, a status box and two buttons. HandleEvent moves the cursor
 * or starts a take; Take lets the computer choose when it is to move, checks the rules, books the
 * number, passes the turn and asks for another game when the next player is stuck. PlayerColumn
 * and PlayerRow carry the last taken cell from turn to turn and so decide what may be taken next.
 * The status box prints strings kept in the board, so BuildStatus has to run after a change of
 * score, turn or size.
 */
#include "games/board/maxit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"

namespace qor {

// Setup writes this record and the board's constructor reads the opponent from it, so that choice
// lasts into the next window. The constructor does not read the size, which it draws at random.
TMaxitSetupRec MaxitSetupRec;
TMaxitBoard* MaxitBoard = nullptr;

namespace {

constexpr uint16_t hcMaxit = 8081;
constexpr uint32_t kMaxitQuestion = kBoxInformation | 0x200 | 0x800;  // 0x0A02: yes and no
constexpr int32_t kNoReply = -61;  // below every difference of two values

enum : uint8_t {
  kNormalAttr = 0x81,
  kNegativeAttr = 0x84,
  kTakenAttr = 0x80,
  kColumnAttr = 0xE8,
  kRowAttr = 0xF8,
  kLastAttr = 0x8B,
  kGroundAttr = 0x80,
};

// Halves go away from zero: 2.5 gives 3 and -0.5 gives -1. The random positions below depend on
// the negative case.
int32_t RoundHalfAway(double X) { return static_cast<int32_t>(std::round(X)); }

bool Ask(std::string_view Line1, std::string_view Line2) {
  return ShowMessageBox("\x03" + std::string(Line1) + "\r\x03" + std::string(Line2), {}, kMaxitQuestion) == kCmYes;
}

void Refuse(std::string_view Text) { ShowMessageBox(Text, {}, kErrorOK); }

// A result in tenths of a percent as "12.34".
std::string Percent(int32_t Result) {
  char b[32];
  // The value counts tenths, so the second decimal is 0: 123 becomes 12.30.
  std::snprintf(b, sizeof b, "%3.2f", Result / 10.0);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- the board

TMaxitBoard::TMaxitBoard(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable;
  EventMask = 0xFFFF;
  MaxitBoard = this;
  Empty = -30;
  Opponent = MaxitSetupRec.Computer ? std::clamp(MaxitSetupRec.Level, 0, 2) + 1 : 0;
  SetNames();
  // The product rounds to 0 to 11, so the edge is 4 to 15 and fits kMaxSize. This Size hides the
  // view's own, which the drawing code therefore names TView::Size.
  Size = RoundHalfAway(RandomReal() * 11) + 4;
  NormalCursor();
  Restart();
}

void TMaxitBoard::Done(bool Free) {
  // The test keeps a board from clearing a pointer that belongs to another one.
  if (MaxitBoard == this) MaxitBoard = nullptr;
  TView::Done(Free);
}

void TMaxitBoard::SetNames() {
  Name1 = "Player1";
  Name2 = Opponent == 0 ? std::string("Player2") : "Computer L" + std::to_string(Opponent);
}

bool TMaxitBoard::RowHasMove(int32_t Row) const {
  for (int32_t c = 0; c < Size; ++c)
    if (Available[c][Row]) return true;
  return false;
}

bool TMaxitBoard::ColumnHasMove(int32_t Column) const {
  for (int32_t r = 0; r < Size; ++r)
    if (Available[Column][r]) return true;
  return false;
}

// The constructor runs this before the status box is linked, so whatever is called from here must
// cope with a null StatusView.
void TMaxitBoard::Restart() {
  Over = false;
  Randomize();
  PositiveSum = 0;
  // The whole array is cleared, not just the part within Size, so a smaller board keeps no marks
  // of a larger one.
  for (int32_t c = 0; c < kMaxSize; ++c)
    for (int32_t r = 0; r < kMaxSize; ++r) {
      Available[c][r] = false;
      Texts[c][r].clear();
    }
  for (int32_t c = 0; c < Size; ++c)
    for (int32_t r = 0; r < Size; ++r) {
      // Numbers run from -9 to 15. Only the positive ones enter PositiveSum, the whole against
      // which results are measured.
      const int32_t v = Random(25) - 9;
      Values[c][r] = v;
      Texts[c][r] = IntToStr(v);
      Available[c][r] = true;
      if (v > 0) PositiveSum += v;
    }
  Score1 = Score2 = Result1 = Result2 = 0;
  Chosen = 0;
  Randomize();
  Player = RoundHalfAway(RandomReal() + 1);
  // The rounded value is -1 to Size - 1 and abs folds -1 to 1, so the index stays on the board.
  // With Size 4, a random 0.1 gives -0.6, then -1, then 1.
  CurX = std::abs(RoundHalfAway(RandomReal() * Size - 1));
  CurY = std::abs(RoundHalfAway(RandomReal() * Size - 1));
  PlayerColumn = CurX;
  PlayerRow = CurY;
  BuildStatus();
  DrawView();
  // When player 2 begins, the first number is taken at once: the computer picks a column, while
  // for a person it is the number under the random cursor.
  if (Player == 2) Take();
}

// Draws columns until one still holds a number in PlayerRow, so it needs a row with at least one.
// Restart has just filled the board, Take ends the game on an empty row, and userTake asks
// RowHasMove.
void TMaxitBoard::RandomMove() {
  Randomize();
  const int32_t row = PlayerRow;
  int32_t c = 0;
  do c = std::abs(RoundHalfAway(RandomReal() * Size - 1));
  while (!Available[c][row]);
  CurX = c;
}

// The strict comparison keeps the leftmost of equal numbers. An empty row leaves CurX as it was.
void TMaxitBoard::GreedyMove() {
  const int32_t row = PlayerRow;
  int32_t best = -1;
  for (int32_t c = 0; c < Size; ++c)
    if (Available[c][row] && (best < 0 || Values[c][row] > Values[best][row])) best = c;
  if (best >= 0) CurX = best;
}

void TMaxitBoard::LookAheadMove() {
  const int32_t row = PlayerRow;
  int32_t best = kNoReply;
  for (int32_t c = 0; c < Size; ++c) {
    if (!Available[c][row]) continue;
    // This stays at kNoReply when the column has no other number for player 1. Since best starts
    // at the same value, such a column never wins the comparison below.
    int32_t m = kNoReply;
    // The cell in the computer's own row is skipped because the take would remove it.
    for (int32_t r = 0; r < Size; ++r)
      if (r != row && Available[c][r]) m = std::max(m, Values[c][row] - Values[c][r]);
    if (m > best) {
      best = m;
      CurX = c;
    }
  }
  // If no column left a reply, CurX is still the old cursor, whose cell in this row may be gone.
  // The greedy choice then finds one that Take can accept.
  if (!Available[CurX][row]) GreedyMove();
}

void TMaxitBoard::Take() {
  if (ComputerMoves()) {
    // The cursor goes to the required row first, so the computer's choice passes the same checks
    // as a person's.
    CurY = PlayerRow;
    switch (Opponent) {
      case 1: RandomMove(); break;
      case 2: GreedyMove(); break;
      default: LookAheadMove(); break;
    }
    ComputerValue = Values[CurX][CurY];
  }
  // Each refusal returns before anything changes, so the same player stays to move and the
  // computer does not answer.
  if (!Available[CurX][CurY]) {
    Refuse("Empty cell! Select a different one, please!");
    return;
  }
  if (Player == 1 && CurX != PlayerColumn) {
    Refuse("Stay in the current column, please!");
    return;
  }
  if (Player == 2 && CurY != PlayerRow) {
    Refuse("Stay in the current row, please!");
    return;
  }
  const int32_t v = Values[CurX][CurY];
  // Both references are bound before Player changes below, so the points go to the player who took
  // the number.
  int32_t& score = Player == 1 ? Score1 : Score2;
  int32_t& result = Player == 1 ? Result1 : Result2;
  score += v;
  // A board without positive numbers has no share to give.
  result = PositiveSum > 0 ? RoundHalfAway(static_cast<double>(score) / PositiveSum * 1000) : 0;
  Values[CurX][CurY] = Empty;
  Texts[CurX][CurY] = "--";
  Available[CurX][CurY] = false;
  // Player 1 moved within the column, so only the row is new; for player 2 it is the column.
  // Together they name the cell just taken.
  if (Player == 1) PlayerRow = CurY;
  else PlayerColumn = CurX;
  Chosen = v;
  Player = 3 - Player;
  BuildStatus();
  DrawView();
  // Player is already the next one here, so this asks whether the opponent can move at all.
  const bool stuck = Player == 1 ? !ColumnHasMove(PlayerColumn) : !RowHasMove(PlayerRow);
  if (!stuck) return;
  // Restart may call Take again for the first move of the new game, so nothing after this may rely
  // on the old one.
  if (Ask("Game ended!", "Play again?")) Restart();
  else Over = true;
}

void TMaxitBoard::Setup() {
  TMaxitSetupRec rec;
  rec.SizeIndex = Size - 4;
  rec.Computer = Opponent > 0 ? 1 : 0;
  rec.Level = Opponent > 0 ? Opponent - 1 : 0;
  // The kept record is set to the running game first, so after a cancel it describes what is being
  // played.
  MaxitSetupRec = rec;
  if (ExecResourceDialog(kMaxitSetupDialog, &rec) == cmCancel) {
    DrawView();
    return;
  }
  // The clamp keeps Size within the arrays and the level within the three the computer knows.
  rec.SizeIndex = std::clamp(rec.SizeIndex, 0, kMaxSize - 4);
  rec.Level = std::clamp(rec.Level, 0, 2);
  MaxitSetupRec = rec;
  Opponent = rec.Computer ? rec.Level + 1 : 0;
  SetNames();
  // With the size unchanged the game goes on and only the opponent is exchanged. If the computer
  // takes over while player 2 is to move, it moves at the user's next space or click.
  if (rec.SizeIndex + 4 != Size) {
    Size = rec.SizeIndex + 4;
    Restart();
  } else {
    BuildStatus();
    DrawView();
  }
}

void TMaxitBoard::BuildStatus() {
  const auto line = [&](int32_t Who, std::string_view Name, int32_t Score, int32_t Result) {
    const std::string tail = std::to_string(Score) + " / Result: " + Percent(Result) + " %";
    if (Who == Player) return "> ~" + std::string(Name) + "~ score: " + tail;
    return "  " + std::string(Name) + " score: " + tail;
  };
  Status1 = line(1, Name1.view(), Score1, Result1);
  Status2 = line(2, Name2.view(), Score2, Result2);
  BoardStatus = "* Board: " + std::to_string(Size) + "x" + std::to_string(Size) + ", Choosen: " + std::to_string(Chosen);
  if (StatusView) StatusView->DrawView();
}

uint8_t TMaxitBoard::CellAttr(int32_t Column, int32_t Row) const {
  // This test comes first because the last taken cell is no longer available and would otherwise
  // be drawn like the other taken ones.
  if (Column == PlayerColumn && Row == PlayerRow) return kLastAttr;
  if (!Available[Column][Row]) return kTakenAttr;
  if (Player == 1 && Column == PlayerColumn) return kColumnAttr;
  if (Player == 2 && Row == PlayerRow) return kRowAttr;
  return Values[Column][Row] < 0 ? kNegativeAttr : kNormalAttr;
}

void TMaxitBoard::Draw() {
  TDrawBuffer b(TView::Size.X);
  for (int32_t y = 0; y < TView::Size.Y; ++y) {
    MoveChar(b.Data(), '\xB1', kGroundAttr, TView::Size.X);
    if (y < Size)
      for (int32_t c = 0; c < Size && (c + 1) * kCellWidth <= TView::Size.X; ++c) {
        // Number and blank fill four columns and the line is the fifth: 7 becomes two blanks, 7,
        // blank. The last digit is thus in column 2 of the cell, where the cursor is set.
        const std::string text = std::string(Texts[c][y].view()) + " ";
        MoveStr(b.Data() + c * kCellWidth, PadLeft(text, 4).view(), CellAttr(c, y));
        b[c * kCellWidth + 4] = static_cast<TDrawCell>(0xB3 | (kGroundAttr << 8));
      }
    WriteLine(0, y, TView::Size.X, 1, b.Data());
  }
  SetCursor(kCellWidth * CurX + 2, CurY);
  ShowCursor();
}

void TMaxitBoard::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (AnswerTitle(E, "Maxit")) return;
  // A take of the user, followed by the computer's when it is to move, the
  // game goes on and its row still holds a number.
  const auto userTake = [&] {
    Take();
    if (ComputerMoves() && !Over && RowHasMove(PlayerRow)) Take();
  };
  bool handled = true;
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmGameSetup:
        Setup();
        break;
      case cmGameNew:
        if (Ask("New game.", "Are you sure?")) Restart();
        break;
      default:
        handled = false;
    }
  } else if (E.What == evMouseDown) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    // The dividing line belongs to the cell on its left: x 9 gives column 1.
    const int32_t column = p.X / kCellWidth, row = p.Y;
    if (Over || !MouseInView(E.Mouse.Where)) handled = false;
    else if (column < Size && row < Size) {
      CurX = column, CurY = row;
      userTake();
    }
  } else if (E.What == evKeyDown) {
    // The keys move the cursor freely over the board; the column and row rules are checked only in
    // Take.
    const uint32_t code = E.Key.KeyCode, plain = code & ~os::kbShiftBits;
    if (plain == os::kbSpace) {
      if (!Over) userTake();
    } else if (code == os::kbEsc) {
      CloseWindowOf(this);
    } else if (plain == os::kbHome) {
      CurX = 0;
    } else if (plain == os::kbEnd) {
      CurX = Size - 1;
    } else if (plain == os::kbPgUp || code == os::kbCtrlPgUp || code == (os::kbCtrlPgUp | os::kbShiftBits)) {
      CurY = 0;
    } else if (plain == os::kbPgDn || code == os::kbCtrlPgDn || code == (os::kbCtrlPgDn | os::kbShiftBits)) {
      CurY = Size - 1;
    } else if (plain == os::kbLeft) {
      CurX = std::max(CurX - 1, 0);
    } else if (plain == os::kbRight) {
      CurX = std::min(CurX + 1, Size - 1);
    } else if (plain == os::kbUp) {
      CurY = std::max(CurY - 1, 0);
    } else if (plain == os::kbDown) {
      CurY = std::min(CurY + 1, Size - 1);
    } else {
      handled = false;
    }
  } else {
    handled = false;
  }
  if (!handled) return;
  // Plain cursor moves need this too, since the status box shows the cursor's row and column and
  // BuildStatus redraws it.
  BuildStatus();
  DrawView();
  ClearEvent(E);
}

// ---------------------------------------------------------------- the status box

TMaxitStatus::TMaxitStatus(const TRect& Bounds) : TView(Bounds) {}

void TMaxitStatus::Draw() {
  const uint16_t colors = GetColor(0x0201);
  std::string rows[5];
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  // Without a board the three inner rows stay empty and only the frame is drawn.
  if (Board) {
    rows[1] = PanelRow(std::string(Board->BoardStatus.view()) + ", Row=" + std::to_string(Board->CurY + 1) +
                           ", Col=" + std::to_string(Board->CurX + 1),
                       Size.X);
    rows[2] = PanelRow(Board->Status1.view(), Size.X);
    rows[3] = PanelRow(Board->Status2.view(), Size.X);
  }
  rows[4] = PanelBottom(Size.X);
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    if (y < 5) MoveCStr(b.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TMaxitWindow::TMaxitWindow() : TDialog(TRect(1, 1, 80, 23), "Maxit") {
  Randomize();
  HelpCtx = hcMaxit;
  Options |= ofCentered | ofNotStored;
  auto* status = new TMaxitStatus(TRect(1, 16, 61, 21));
  // The 75 columns and 15 lines just hold the largest board, 15 cells of 5 columns each way across
  // and 15 rows.
  Board = new TMaxitBoard(TRect(2, 1, 77, 16));
  Board->StatusView = status;
  status->Board = Board;
  Insert(Board);
  Insert(status);
  Insert(NewTextButton(TRect(62, 17, 76, 19), kGameSetupText, cmGameSetup));
  Insert(NewTextButton(TRect(62, 19, 76, 21), kGameNewText, cmGameNew));
  Board->Select();
}

TView* OpenMaxit() {
  return SelectOpenGame(MaxitBoard) ? nullptr : new TMaxitWindow;
}

}  // namespace qor
