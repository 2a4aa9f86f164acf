/*
 * Runs the Squares game: the board view holds the game state and changes it on events, the panel
 * beside it reads that state, and the window joins the two with buttons. A mouse press becomes a
 * cell in Click, which tries a swap or a bonus; Cascade then alternates Resolve and Refill until
 * no line is left. FindMatches leaves its result in MatchList, which Resolve and Cascade read
 * afterwards. Between moves the field is full and holds no line, and both Click and MoveLeft count
 * on that.
 */
#include "games/arcade/squares.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/timers.h"
#include "games/arcade/arcadekit.h"
#include "games/common/gamekit.h"
#include "games/sysinfo/cpuinfo.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/screen/screen.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor {

TSquaresBoard* SquaresBoard = nullptr;

namespace {

constexpr uint16_t hcSquares = 8064;
constexpr std::string_view kTitle = "Squares";
constexpr std::string_view kFameFile = "qor.sqr";
constexpr int32_t kFameDialog = 168;
constexpr int32_t kNoMovesText = 1223, kStartLevelText = 1225, kLevelText = 385;
// Bit 31 belongs to the mask, so a lone top bit feeds a 1 back in as it is shifted out, and a
// register that is not 0 never becomes 0.
constexpr uint32_t kMask = 0x80000776;
// A cell's place on the screen.
constexpr int32_t kCellWidth = 5, kCellHeight = 2;
// The waits of a swap, of the removed squares, of a falling step and of a
// new level.
constexpr int32_t kSwapMs = 160, kFallMs = 205, kLevelMs = 500;
// The bars' full lengths.
constexpr int32_t kLevelBarFull = 329, kBonusBarFull = 37;
constexpr char kShade = '\xB1', kFull = '\xDB';

// The percentage of Bar against Full, halves rounded up.
int32_t Percent(int32_t Bar, int32_t Full) { return (Bar * 200 + Full) / (2 * Full); }

}  // namespace

uint32_t TSquaresRandom::Draw() {
  // From state 1 the first round gives 2, as bit 0 is not under the mask, and the second gives 5,
  // as bit 1 is.
  for (int i = 0; i < 32; ++i) State = (State << 1) | (std::popcount(State & kMask) & 1u);
  return State;
}

TSquaresFame TSquaresBoard::DefaultFame() {
  TSquaresFame f;
  f.Name = LangText(kFameDefaultName).view().substr(0, kFameNameWidth);
  return f;
}

TSquaresBoard::TSquaresBoard(const TRect& Bounds) : TView(Bounds) {
  // ofPreProcess offers keys to the board before the focused view, so they work while a button has
  // the focus.
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  SquaresBoard = this;
  NewGame();
  FameDamaged = LoadFame(kFameFile, Table, DefaultFame(), [](const TSquaresFame&) { return true; }) ==
                TFameLoad::Damaged;
}

void TSquaresBoard::Done(bool Dispose) {
  // A damaged file is written over only with a new result.
  if (!FameDamaged || FameAdded) WriteFameFile(kFameFile, Table.data(), sizeof Table);
  MatchList.clear();
  RefillList.clear();
  if (SquaresBoard == this) SquaresBoard = nullptr;
  TView::Done(Dispose);
}

// Level 1 has 6 colours, level 5 and above have 10. The limit keeps colours below kJoker, 11, so a
// random square cannot act as a joker.
int32_t TSquaresBoard::Colours() const { return std::min(Level + 5, 10); }

int32_t TSquaresBoard::RandomColour() {
  // Moved up by one because 0 stands for an empty cell.
  return static_cast<int32_t>(Generator.Draw() % static_cast<uint32_t>(Colours())) + 1;
}

// Progress survives a change of level while the thresholds may shrink, so it is capped before
// scaling. The scales are in 1024ths: 60 of 125 at a scale of 303 gives 18180 / 1024 = 17 of 37.
void TSquaresBoard::SetBars() {
  SomeBar = std::min(SomeProgress, SomeThreshold) * SomeScale / 1024;
  FreeBar = std::min(FreeProgress, FreeThreshold) * FreeScale / 1024;
  DiagBar = std::min(DiagProgress, DiagThreshold) * DiagScale / 1024;
}

void TSquaresBoard::SetLevel() {
  // The target falls from 500 at level 1 to 300 at level 5, then climbs by 50 a level, with 350 at
  // level 6.
  Target = Level <= 5 ? (11 - Level) * 50 : (Level + 1) * 50;
  SomeThreshold = Target / 4;
  FreeThreshold = Target / 3;
  DiagThreshold = Target / 2;
  // 336896 is 329 x 1024 and 37888 is 37 x 1024, the full bars in 1024ths. The bars depend on
  // these scales and on the thresholds, so SetBars has to follow both.
  LevelScale = 336896 / Target;
  SomeScale = 37888 / SomeThreshold;
  FreeScale = 37888 / FreeThreshold;
  DiagScale = 37888 / DiagThreshold;
  SetBars();
  Removed = 0;
  LevelBar = 0;
  Selected = kNone;
}

// These high values tell Draw that a cell is a bonus place; whether the bonus is held is read from
// its own field. NewGame empties the row, so the places stay hidden until the first call after it.
void TSquaresBoard::PutBonusPlaces() {
  Cells[kSomeCell] = kSomePlace;
  Cells[kFreeCell] = kFreePlace;
  Cells[kDiagCell] = kDiagPlace;
}

void TSquaresBoard::NewGame() {
  MatchList.clear();
  RefillList.clear();
  uint64_t tsc = 0;
  const uint32_t seed = ReadTsc(tsc) ? static_cast<uint32_t>(tsc) : static_cast<uint32_t>(Random(0x7FFFFFFF));
  // A register at 0 stays at 0 and would give colour 1 only.
  Generator.State = seed ? seed : 1;
  Level = StartLevel;
  Score = 0;
  SomeColour = 0;
  Free = 0;
  DiagUses = 0;
  SomeProgress = FreeProgress = DiagProgress = 0;
  SomeBar = FreeBar = DiagBar = 0;
  SetLevel();
  GameOver = 0;
  std::fill(std::begin(Cells), std::end(Cells), 0);
  for (int32_t i = 0; i < kFieldCells; ++i) Cells[i] = static_cast<uint8_t>(RandomColour());
  // Lines in the random field are cleared by the normal steps, which count points and removed
  // squares; both are put back so that the game starts with nothing earned. While Filling is set,
  // Resolve gives no bonus and no progress.
  const int32_t score = Score, removed = Removed;
  Filling = 1;
  while (Resolve())
    while (Refill() > 0) {
    }
  Filling = 0;
  Score = score;
  Removed = removed;
}

// Tests windows of three cells to the right and downwards, so a longer line shows up as
// overlapping windows. The set keeps a square once even if it lies in several windows or in both a
// row and a column: a line of five gives three windows but 5 entries.
int32_t TSquaresBoard::FindMatches() {
  MatchList.clear();
  const auto line = [](uint8_t A, uint8_t B, uint8_t C) {
    return (A == B && B == C) || (A == kJoker && B == C) || (A == B && C == kJoker) || (A == C && B == kJoker);
  };
  // The colour in the upper bits sorts the set by colour, and & 0xFFFF gives the index back.
  // Colour 3 at index 10 is 196618.
  const auto add = [&](int32_t I) { MatchList.insert(Cells[I] * 65536 + I); };
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c) {
      const int32_t i = r * kSide + c;
      if (Cells[i] == 0) continue;
      if (c <= kSide - 3 && line(Cells[i], Cells[i + 1], Cells[i + 2])) {
        add(i);
        add(i + 1);
        add(i + 2);
      }
      if (r <= kSide - 3 && line(Cells[i], Cells[i + kSide], Cells[i + 2 * kSide])) {
        add(i);
        add(i + kSide);
        add(i + 2 * kSide);
      }
    }
  return static_cast<int32_t>(MatchList.size());
}

// Three squares give Level + 1, and each further one multiplies the second part by Level + 1. At
// level 2, three squares give 3, four give 5 and five give 11, with a limit of 600. Leaving the
// loop at the limit also keeps v from overflowing.
int32_t TSquaresBoard::MatchPoints(int32_t N) const {
  if (N < 3) return 0;
  const int64_t cap = int64_t{300} * Level;
  int64_t v = 1;
  for (int32_t i = 0; i < N - 3; ++i) {
    v *= Level + 1;
    if (Level + v > cap) return static_cast<int32_t>(cap);
  }
  return static_cast<int32_t>(Level + v);
}

// One step of a cascade: scores the lines, hands out bonuses and empties the cells. MatchList
// stays filled so that Cascade can flash the squares; false means there was nothing to remove.
bool TSquaresBoard::Resolve() {
  const int32_t n = FindMatches();
  Score += MatchPoints(n);
  if (!Filling) {
    // Progress grows only from the level that brings the bonus in, and only while that bonus is
    // not held.
    if (Level >= 2 && SomeColour <= 0) SomeProgress += n;
    if (Level >= 3 && Free == 0) FreeProgress += n;
    if (Level >= 4 && DiagUses <= 0) DiagProgress += n;
    bool awarded = false;
    // A bonus comes from saved progress or at once from a large removal: 4, 5 or 6 squares at
    // levels 2, 3 and 4. Here n counts all squares of this step, not those of a single line.
    if ((SomeProgress >= SomeThreshold || (Level >= 2 && n >= 4)) && SomeColour <= 0) {
      SomeColour = RandomColour();
      awarded = true;
    }
    if (FreeProgress >= FreeThreshold || (Level >= 3 && n >= 5)) {
      Free = 1;
      awarded = true;
    }
    if (DiagProgress >= DiagThreshold || (Level >= 4 && n >= 6)) {
      // Uses that are left do not add up; the count is set back to three.
      DiagUses = 3;
      awarded = true;
    }
    if (SomeProgress >= SomeThreshold) SomeProgress = 0;
    if (FreeProgress >= FreeThreshold) FreeProgress = 0;
    if (DiagProgress >= DiagThreshold) DiagProgress = 0;
    SetBars();
    if (awarded) PutBonusPlaces();
  }
  for (int32_t v : MatchList) Cells[v & 0xFFFF] = 0;
  return n > 0;
}

// One pass moves each column with a gap down by one row and drops one new square in at the top, so
// a column with three gaps needs three passes. It returns 0 once the field is full, and Removed
// has then grown by the number of cells emptied.
int32_t TSquaresBoard::Refill() {
  RefillList.clear();
  int32_t count = 0;
  for (int32_t c = 0; c < kSide; ++c) {
    int32_t r = kSide - 1;
    while (r >= 0 && Cells[r * kSide + c] != 0) --r;
    if (r < 0) continue;
    // Starts at the lowest gap; gaps further up move down with the squares and are closed by later
    // passes.
    for (; r >= 1; --r) {
      Cells[r * kSide + c] = Cells[(r - 1) * kSide + c];
      RefillList.insert(r * kSide + c);
    }
    Cells[c] = static_cast<uint8_t>(RandomColour());
    RefillList.insert(c);
    ++count;
  }
  Removed += count;
  return count;
}

// A single event can show several stages of a move, so each is drawn and put on the screen before
// the wait after it.
void TSquaresBoard::ShowNow() {
  DrawView();
  UpdateScreen(false);
}

void TSquaresBoard::Wait(int32_t Ms) { DelayMs(Ms); }

bool TSquaresBoard::Cascade(bool AfterSwap) {
  while (Resolve()) {
    // Resolve has already emptied these cells; the flash blacks them out for one drawing before
    // the squares fall.
    for (int32_t v : MatchList) Flash[v & 0xFFFF] = 0xFF;
    ShowNow();
    Wait(kSwapMs);
    while (Refill() > 0) {
      ShowNow();
      Wait(kFallMs);
    }
  }
  LevelBar = std::min(Removed, Target) * LevelScale / 1024;
  // It takes more than Target squares, so at level 1 the 501st raises the level. SetLevel puts
  // Removed back to 0, which drops the surplus, and the field stays as it is.
  if (Removed > Target) {
    Wait(kLevelMs);
    ++Level;
    SetLevel();
    return true;
  }
  // A game over after a plain swap ends the game as one after a bonus move
  // does.
  if (AfterSwap) GameOver = CheckMoves();
  return false;
}

// Looks for two equal squares that lack a third, then asks whether the missing place can be filled
// by a swap or a held bonus. It expects a field without lines, as Cascade leaves it.
bool TSquaresBoard::MoveLeft() const {
  const auto at = [&](int32_t R, int32_t C) {
    return R < 0 || R >= kSide || C < 0 || C >= kSide ? -1 : static_cast<int32_t>(Cells[R * kSide + C]);
  };
  // Colour K can come to (R, C) by one swap with a square that is not one
  // of the pair at (R1, C1) and (R2, C2).
  const auto brought = [&](int32_t K, int32_t R, int32_t C, int32_t R1, int32_t C1, int32_t R2, int32_t C2) {
    for (int32_t dr = -1; dr <= 1; ++dr)
      for (int32_t dc = -1; dc <= 1; ++dc) {
        if ((dr == 0 && dc == 0) || (dr != 0 && dc != 0 && DiagUses <= 0)) continue;
        const int32_t nr = R + dr, nc = C + dc;
        // Filling the place with one of the pair would break the pair.
        if ((nr == R1 && nc == C1) || (nr == R2 && nc == C2)) continue;
        if (at(nr, nc) == K) return true;
      }
    return false;
  };
  for (int32_t r = 0; r < kSide; ++r)
    for (int32_t c = 0; c < kSide; ++c) {
      const int32_t k = at(r, c);
      if (k <= 0) continue;
      for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
        // A pair side by side wants a third at either end; a pair with a
        // square between wants it there.
        struct TTarget {
          int32_t R, C, R2, C2;
        };
        // A pair at (3, 2) and (3, 3) wants (3, 1) or (3, 4); squares at (3, 2) and (3, 4) want
        // (3, 3). That makes three places at most.
        TTarget targets[3];
        int32_t n = 0;
        if (at(r + dr, c + dc) == k) {
          targets[n++] = {r - dr, c - dc, r + dr, c + dc};
          targets[n++] = {r + 2 * dr, c + 2 * dc, r + dr, c + dc};
        }
        if (at(r + 2 * dr, c + 2 * dc) == k) targets[n++] = {r + dr, c + dc, r + 2 * dr, c + 2 * dc};
        for (int32_t t = 0; t < n; ++t) {
          const TTarget& g = targets[t];
          if (at(g.R, g.C) < 0) continue;
          // Some helps only a pair of its own colour, while a joker completes any pair.
          if (k == SomeColour || Free == 1 || brought(k, g.R, g.C, r, c, g.R2, g.C2)) return true;
        }
      }
    }
  return false;
}

bool TSquaresBoard::CheckMoves() {
  if (MoveLeft()) return false;
  // Raised only here, so a game left before its end does not open a higher start level.
  MaxLevel = std::max(MaxLevel, Level);
  ShowMessageBox(LangText(kNoMovesText).view(), {}, kInformationOK);
  EnterHallOfFame();
  return true;
}

void TSquaresBoard::Click(int32_t Column, int32_t Row) {
  if (Row >= 0 && Row < kSide && Column >= 0 && Column < kSide) {
    const int32_t i = Row * kSide + Column;
    if (Selected == kNone) {
      Selected = i;
    } else if (Selected >= 0) {
      const int32_t s = Selected;
      const int32_t dr = std::abs(Row - s / kSide), dc = std::abs(Column - s % kSide);
      const bool diagonal = dr == 1 && dc == 1;
      if (i == s) {
        Selected = kNone;
      } else if (dr + dc == 1 || (diagonal && DiagUses > 0)) {
        // The swap is shown before it is tested, so a move that makes no line is seen going there
        // and back.
        std::swap(Cells[i], Cells[s]);
        ShowNow();
        Wait(kSwapMs);
        if (FindMatches() > 0) {
          if (diagonal) {
            // Paid before the cascade, which may award three new uses and whose move check reads
            // DiagUses.
            --DiagUses;
            PutBonusPlaces();
          }
          Selected = kNone;
          Cascade(true);
        } else {
          std::swap(Cells[i], Cells[s]);
          Selected = kNone;
          ShowNow();
        }
      } else {
        Selected = i;
      }
    } else {
      // With Diag selected, or a bonus that is not held, the cell stays unchanged. No line is
      // found then, and the press just selects the square.
      const uint8_t was = Cells[i];
      if (Selected == kSome && SomeColour > 0) Cells[i] = static_cast<uint8_t>(SomeColour);
      else if (Selected == kFree && Free == 1) Cells[i] = kJoker;
      if (FindMatches() > 0) {
        // Spent before the cascade, which counts progress towards a bonus only while it is not
        // held and may award it again.
        if (Selected == kSome) SomeColour = 0;
        else if (Selected == kFree) Free = 0;
        PutBonusPlaces();
        ShowNow();
        Wait(kSwapMs);
        Selected = kNone;
        if (!Cascade(false)) GameOver = CheckMoves();
      } else {
        // The bonus is kept for another try, but the selection passes to the square.
        Cells[i] = was;
        Selected = i;
        PutBonusPlaces();
      }
    }
  } else if (Row == kSide && (Column == 1 || Column == 3 || Column == 5)) {
    const int32_t bonus = Column == 1 ? kSome : Column == 3 ? kFree : kDiag;
    Selected = Selected == bonus ? kNone : bonus;
    PutBonusPlaces();
  }
  ShowNow();
}

void TSquaresBoard::EnterHallOfFame() {
  // An equal score does not count as beaten; a place past the table means the result is not
  // entered.
  const std::size_t place = FamePlace(Table.data(), Table.size(), [&](const TSquaresFame& F) { return F.Score < Score; });
  if (place >= Table.size()) return;
  FameMakeRoom(Table.data(), Table.size(), place);
  TSquaresFame& f = Table[place];
  f.Name = AskFameName(LangText(kFameDefaultName).view());
  f.Level = Level;
  f.Score = Score;
  FameAdded = true;
}

void TSquaresBoard::ShowHallOfFame() {
  TDialog* d = NewFameDialog(kFameDialog);
  if (!d) return;
  for (int32_t i = 0; i < kFameRecords; ++i) {
    const TSquaresFame& f = Table[static_cast<std::size_t>(i)];
    if (f.Score <= 0) continue;
    AddFameLine(d, i,
                FameNameColumn(f.Name.view(), false).str() + " " + DotsLeft(IntToStr(f.Level).view(), 7).str() + " " +
                    PadLeft(IntToStr(f.Score).view(), 7).str());
  }
  ExecDialogWithData(d, nullptr);
}

// A step within 1..MaxLevel starts a new game at once; one past either end is taken back and the
// running game goes on.
void TSquaresBoard::StartLevelBy(int32_t Step) {
  StartLevel += Step;
  if (StartLevel >= 1 && StartLevel <= MaxLevel) NewGame();
  else StartLevel = std::clamp(StartLevel, 1, MaxLevel);
}

void TSquaresBoard::HandleEvent(TEvent& E) {
  if (E.What == evMouseDown && !GameOver) {
    TPoint p;
    // The position is read before the event is cleared, and it is cleared before Click, which may
    // run a long cascade and open boxes.
    MakeLocal(E.Mouse.Where, p);
    ClearEvent(E);
    Click(p.X / kCellWidth, p.Y / kCellHeight);
  } else if (AnswerTitle(E, kTitle)) {
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmGameNew) {
    StartLevel = MaxLevel;
    NewGame();
    ClearEvent(E);
    DrawView();
  } else if (E.What == evCommand && E.Message.Command == cmGameFame) {
    ClearEvent(E);
    ShowHallOfFame();
  } else if (E.What == evKeyDown && E.Key.KeyCode == os::kbEsc) {
    CloseWindowOf(this);
    ClearEvent(E);
  } else if (E.What == evKeyDown && (E.Key.CharCode() == '-' || E.Key.CharCode() == '+')) {
    StartLevelBy(E.Key.CharCode() == '-' ? -1 : 1);
    ClearEvent(E);
    DrawView();
  }
  TView::HandleEvent(E);
}

void TSquaresBoard::Draw() {
  // Two text lines for each of the nine rows of cells, built in memory and written out at the end.
  TDrawBuffer rows[kSide * kCellHeight + kCellHeight];
  for (int32_t y = 0; y < Size.Y && y < kSide * kCellHeight + kCellHeight; ++y) {
    if (y < kSide * kCellHeight) FillCells(rows[y].Data(), kShade, 0x0F, Size.X);
    else FillCells(rows[y].Data(), ' ', 0, Size.X);
  }
  for (int32_t i = 0; i < kCells; ++i) {
    const uint8_t v = Cells[i];
    const int32_t x = kCellWidth * (i % kSide), y = kCellHeight * (i / kSide);
    uint8_t attr = 0;
    char ch = y < kSide * kCellHeight ? kShade : ' ';
    char middle = 0;
    if (v <= 127) {
      // Flipping the low four bits turns the cell's number into its attribute: colour 1 becomes
      // 14, and an empty cell 15, like the field's background.
      attr = v ^ 15;
      if (i == Selected) ch = kFull;
    } else if (v == kSomePlace) {
      attr = SomeColour >= 1 ? static_cast<uint8_t>(SomeColour ^ 15) : 0;
      ch = Selected == kSome ? kFull : kShade;
      middle = 'S';
    } else if (v == kFreePlace) {
      attr = Free == 1 ? 4 : 0;
      ch = Selected == kFree ? kFull : kShade;
      middle = 'F';
    } else if (v == kDiagPlace) {
      // The attribute follows the uses left: 1 for three, 2 for two, 3 for one.
      attr = DiagUses >= 1 ? static_cast<uint8_t>((DiagUses + 11) ^ 15) : 0;
      middle = 'D';
    }
    if (Flash[i]) attr = (Flash[i] & 0x80) ? 0 : static_cast<uint8_t>(Flash[i] ^ 15);
    for (int32_t line = 0; line < kCellHeight; ++line) {
      TDrawCell* at = rows[y + line].Data() + x;
      FillCells(at, ch, attr, kCellWidth);
      if (middle) FillCells(at + kCellWidth / 2, middle, attr, 1);
    }
  }
  for (int32_t y = 0; y < Size.Y && y < kSide * kCellHeight + kCellHeight; ++y) WriteLine(0, y, Size.X, 1, rows[y].Data());
  std::fill(std::begin(Flash), std::end(Flash), 0);
  // The panel keeps up with the game by being redrawn along with the board.
  if (Panel) Panel->DrawView();
}

// ---------------------------------------------------------------- the panel

TSquaresPanel::TSquaresPanel(const TRect& Bounds) : TView(Bounds) {}

TPalette TSquaresPanel::GetPalette() { return std::string_view("\x07\x08"); }

void TSquaresPanel::Draw() {
  constexpr int32_t kRows = 9;
  const uint16_t colors = GetColor(0x0201);
  std::string rows[kRows];
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  // The lower limit of 0 keeps a very narrow panel from asking for a huge string.
  rows[4] = "\xC3" + std::string(static_cast<std::size_t>(std::max(Size.X - 2, 0)), '\xC4') + "\xB4";
  rows[8] = PanelBottom(Size.X);
  if (Board) {
    const TSquaresBoard& b = *Board;
    const auto text = [](int32_t N) { return std::string(LangText(N).view()); };
    rows[1] = PanelRow(text(kGameScoreText) + "~" + std::to_string(b.Score) + "~", Size.X);
    rows[2] = PanelRow(text(kStartLevelText) + ": ~" + std::to_string(b.StartLevel) + "~", Size.X);
    rows[3] = PanelRow(text(kLevelText) + "~" + std::to_string(b.Level) + ", " +
                           std::to_string(Percent(b.LevelBar, kLevelBarFull)) + "%~",
                       Size.X);
    rows[5] = PanelRow("Bonus Some: ~" + std::to_string(Percent(b.SomeBar, kBonusBarFull)) + "%~", Size.X);
    rows[6] = PanelRow("Bonus Free: ~" + std::to_string(Percent(b.FreeBar, kBonusBarFull)) + "%~", Size.X);
    rows[7] = PanelRow("Bonus Diag: ~" + std::to_string(Percent(b.DiagBar, kBonusBarFull)) + "%~", Size.X);
  }
  TDrawBuffer buf(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(buf.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    if (y < kRows) MoveCStr(buf.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, buf.Data());
  }
}

// ---------------------------------------------------------------- the window

TSquaresWindow::TSquaresWindow() : TDialog(TRect(1, 1, 71, 21), kTitle) {
  HelpCtx = hcSquares;
  Options |= ofCentered | ofNotStored;
  // 40 x 18 characters hold 8 x 9 cells of 5 x 2.
  auto* board = new TSquaresBoard(TRect(2, 1, 42, 19));
  auto* panel = new TSquaresPanel(TRect(44, 1, 67, 10));
  board->Panel = panel;
  panel->Board = board;
  Insert(board);
  Insert(panel);
  const std::string level(LangText(kStartLevelText).view());
  Insert(NewKeyButton(TRect(44, 11, 67, 13), level + " ~-~", os::KeyCodeOf(os::PcKey::KpMinus)));
  Insert(NewKeyButton(TRect(44, 13, 67, 15), level + " ~+~", os::KeyCodeOf(os::PcKey::KpPlus)));
  Insert(NewTextButton(TRect(44, 15, 67, 17), kGameNewText, cmGameNew));
  Insert(NewTextButton(TRect(44, 17, 67, 19), kGameFameText, cmGameFame));
  // Comes after the buttons so that the board has the focus.
  board->Select();
}

TView* OpenSquares() {
  if (SelectOpenGame(SquaresBoard)) return nullptr;
  // Needed before the window is made, as the board's first game may take its seed from Random.
  Randomize();
  return new TSquaresWindow;
}

}  // namespace qor
