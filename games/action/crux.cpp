/*
 * Plays a falling-jewel game: a piece of three stacked jewels drops into a well, where lines of
 * three equal colours are removed. TCruxWindow keeps the clock: Rearm sets the timer, Update
 * broadcasts a step when the interval has passed, and HandleEvent turns steps and keys into calls
 * of the field. In TCruxField, CruxMove shifts the piece or lands it; landing runs CruxResolve and
 * then CruxNewPiece or CruxGameOver. The window connects the side views to the field before it
 * loads qor.crx. Rows and columns of the well count from 1, with row 1 at the top.
 */
#include "games/action/crux.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "games/common/fame.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/sitems.h"
#include "ui/controls/statictext.h"
#include "ui/keys/keyconv.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

TCruxWindow* CruxWindow = nullptr;

namespace {

constexpr uint16_t hcCrux = 8022;
constexpr uint16_t hcCruxFame = 8023;
constexpr uint16_t hcCruxSetup = 8025;
constexpr std::string_view kScoreFile = "qor.crx";
constexpr std::string_view kAnonymous = "Anonymous";

enum : uint32_t {
  cmCruxStep = 11500,  // the broadcast of the tick
  cmCruxNew = 11501,
  cmCruxSetup = 11502,
  cmCruxFame = 11503,
  cmCruxPause = 11504,
};

enum : int32_t { kNextText = 382, kFameHeadingText = 1100, kOKText = 77, kCancelText = 83 };

constexpr uint32_t kbKpPlus = os::KeyCodeOf(os::PcKey::KpPlus);

constexpr int32_t kMinLevel = 1, kMaxLevel = 10;
constexpr int32_t kColours = 6;
// Points for each jewel removed, times the level.
constexpr int32_t kJewelPoints = 30;
constexpr int32_t kDropPoints = 10;

struct TCellLook {
  uint8_t Attr;
  char Glyph;
};
// By colour 0 (empty) to 6: the colour screen's and the monochrome one's.
constexpr TCellLook kColourLooks[7] = {{0x0F, ' '},    {0x09, '\xDB'}, {0x0A, '\xDB'}, {0x0B, '\xDB'},
                                       {0x0C, '\xDB'}, {0x0E, '\xDB'}, {0x0F, '\xDB'}};
constexpr TCellLook kMonoLooks[7] = {{0x0F, ' '},    {0x0F, '#'},    {0x0F, 'O'},   {0x0F, '\xB0'},
                                     {0x0F, '\xB1'}, {0x0F, '\xB2'}, {0x0F, '\xDB'}};

// The unsigned cast and the remainder keep the index within the seven looks, whatever value a cell
// holds.
TCellLook Look(int32_t Colour) {
  const TCellLook* looks = SystemColors.CurPalType == 0 ? kColourLooks : kMonoLooks;
  return looks[static_cast<std::size_t>(Colour) % 7];
}

// In StepTime units, ten to a timer millisecond: level 1 gives 10000, about a second, and level 10
// gives 1000, a tenth of that.
int32_t IntervalOf(int32_t Level) { return (11 - Level) * 1000; }

// The labels over the side views: centred over the view on the line above
// it (the line of its frame), a blank on either side of the text.
void InsertHeading(TDialog* D, const TView* Over, int32_t Text) {
  const String text = StripHotKeyMarks(LangText(Text).view());
  const int32_t width = std::min(static_cast<int32_t>(text.size()) + 2, Over->Size.X);
  const int32_t x = Over->Origin.X + (Over->Size.X - width) / 2;
  D->Insert(new TLabel(TRect(x, Over->Origin.Y - 1, x + width, Over->Origin.Y), text.view(), nullptr));
}

TButton* Button(const TRect& R, int32_t Text, uint32_t Command, uint8_t Flags) {
  return new TButton(R, LangText(Text).view(), Command, Flags);
}

bool LevelValid(int32_t L) { return L >= kMinLevel && L <= kMaxLevel; }

// qor.crx is outside input: a start level or a level outside 1..10, a
// negative score or a name longer than its 31 characters make it unusable.
bool FileValid(const TCruxFile& F) {
  if (!LevelValid(F.StartLevel)) return false;
  return std::all_of(std::begin(F.Fame), std::end(F.Fame), [](const TCruxFame& R) {
    if (R.Name.Len > TCruxName::kMax || R.Score < 0) return false;
    return R.Score == 0 || (LevelValid(R.StartLevel) && LevelValid(R.Level));
  });
}

}  // namespace

// ---------------------------------------------------------------- the piece

TCruxPiece::TCruxPiece(TCruxField* AField) : Field(AField) {
  Randomize();
  DrawNext();
}

void TCruxPiece::DrawNext() {
  for (uint8_t& j : NextJewels) j = static_cast<uint8_t>(Random(kColours) + 1);
}

// Index 0 is the lowest jewel: from the bottom up, 1, 2, 3 becomes 2, 3, 1, so the lowest goes to
// the top.
void TCruxPiece::Rotate() {
  const uint8_t lowest = Jewels[0];
  Jewels[0] = Jewels[1];
  Jewels[1] = Jewels[2];
  Jewels[2] = lowest;
}

// ---------------------------------------------------------------- the field

TCruxFame TCruxField::DefaultFame() {
  TCruxFame f;
  f.Name = kAnonymous;
  return f;
}

TCruxField::TCruxField(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable;
  Fame.fill(DefaultFame());
  Piece = new TCruxPiece(this);
  // The piece's constructor draws only NextJewels; this call moves them into Jewels and draws the
  // next three. The side views are not connected yet, hence the null tests on them in the methods.
  CruxNewPiece();
}

void TCruxField::Done(bool Free) {
  FreeAndClear(Piece);
  TView::Done(Free);
}

// Outside the well it answers 0, the same as for an empty cell, and the mark bit is stripped so
// that a marked jewel still compares by colour.
uint8_t TCruxField::Cell(int32_t Column, int32_t Row) const {
  if (Column < 1 || Column > kColumns || Row < 1 || Row > kRows) return 0;
  return Well[Column - 1][Row - 1] & static_cast<uint8_t>(~kMark);
}

void TCruxField::SetCell(int32_t Column, int32_t Row, uint8_t Colour) {
  if (Column < 1 || Column > kColumns || Row < 1 || Row > kRows) return;
  uint8_t& c = Well[Column - 1][Row - 1];
  c = static_cast<uint8_t>((c & kMark) | (Colour & ~kMark));
}

// Level and Interval change together here, which keeps the step time in line with the level; a
// level outside 1 to 10 is pulled to the nearer end.
void TCruxField::CruxSetLevel(int32_t N) {
  if (!Stats) return;
  Stats->Level = std::clamp(N, kMinLevel, kMaxLevel);
  Stats->Interval = IntervalOf(Stats->Level);
  Stats->DrawView();
}

// Points are multiplied by the level held before the call, and one call raises the level by one at
// most. Level 1 ends above 5000 points and level 2 above 15000; at level 10 the raise is undone by
// the clamp in CruxSetLevel.
void TCruxField::CruxAddScore(int32_t N) {
  if (!Stats) return;
  Stats->Score += Stats->Level * N;
  // The thresholds: 2500 L (L + 1) for level L, compared as reals.
  if ((Stats->Level + 1) * Stats->Level / 2.0 * 5000.0 < Stats->Score) CruxSetLevel(Stats->Level + 1);
  Stats->DrawView();
}

// Puts the previewed jewels in play at the top of column 5 and draws the next three. Only the
// lowest jewel is inside the well at row 1, and the game ends at once when row 1 or 2 of column 5
// is filled, since CruxFreeRow(5) is then 0 or 1.
void TCruxField::CruxNewPiece() {
  Piece->Column = 5;
  Piece->Row = 1;
  std::copy(std::begin(Piece->NextJewels), std::end(Piece->NextJewels), Piece->Jewels);
  Piece->DrawNext();
  DrawView();
  if (NextView) NextView->DrawView();
  if (CruxFreeRow(5) <= 1) CruxGameOver();
}

// Returns the row above the topmost jewel: 0 when row 1 is filled, kRows for an empty column. Gaps
// below that jewel are not seen.
int32_t TCruxField::CruxFreeRow(int32_t Column) const {
  for (int32_t r = 1; r <= kRows; ++r)
    if (Cell(Column, r) != 0) return r - 1;
  return kRows;
}

// Changes the column first and then the row, so the free row is that of the new column. Only kRows
// limits NewRow, so a caller passes at most one row further or the free row, as the callers here
// do; more could carry the piece into filled cells.
void TCruxField::CruxMove(int32_t NewRow, int32_t NewColumn) {
  TCruxPiece& p = *Piece;
  if (NewColumn >= 1 && NewColumn <= kColumns && p.Row <= CruxFreeRow(NewColumn))
    p.Column = static_cast<uint8_t>(NewColumn);
  // The piece lands only when it rests on the free row and is asked to go lower. With free row 9,
  // a move from 8 to 9 just shifts it and the next one to 10 lands it; sideways moves keep the row
  // and so never land it.
  if (p.Row < CruxFreeRow(p.Column) || NewRow <= p.Row) {
    const int32_t from = p.Row;
    p.Row = static_cast<uint8_t>(std::clamp(NewRow, 1, kRows));
    // A fall of more than two rows in one move scores its length: from row 1 to 9 gives 8 points
    // times the level.
    if (p.Row - from > 2) CruxAddScore(p.Row - from);
    DrawView();
    return;
  }
  // Landed. A jewel above row 1 has no cell: it is dropped, and the game
  // ends once the rest is resolved.
  bool overflow = false;
  for (int32_t i = 0; i < 3; ++i) {
    if (p.Row - i >= 1) SetCell(p.Column, p.Row - i, p.Jewels[i]);
    else overflow = true;
  }
  CruxResolve();
  if (overflow) CruxGameOver();
  else CruxNewPiece();
}

// Moves the piece to the free row but does not fix it there: CruxMove lands it at the next step
// down, so it can still be shifted or rotated until then.
void TCruxField::CruxDrop() {
  CruxMove(CruxFreeRow(Piece->Column), Piece->Column);
  CruxAddScore(kDropPoints);
}

// Removes lines of three or more in passes until one finds none. Each pass marks first and clears
// afterwards, so a jewel can belong to several lines. n sums the jewels of all passes, so chains
// pay more: 3 jewels at level 1 score 90, and 3 more that line up after the fall score 180.
void TCruxField::CruxResolve() {
  int32_t n = 0;
  const auto markLine = [&](int32_t C1, int32_t R1, int32_t C2, int32_t R2, int32_t C3, int32_t R3) {
    const uint8_t c = Cell(C1, R1);
    if (c == 0 || Cell(C2, R2) != c || Cell(C3, R3) != c) return;
    // The three cells are known to be inside the well here: Cell gives 0 outside it, which never
    // equals c.
    for (const auto& [col, row] : {std::pair{C1, R1}, std::pair{C2, R2}, std::pair{C3, R3}})
      Well[col - 1][row - 1] |= kMark;
  };
  for (;;) {
    for (int32_t r = 1; r <= kRows - 2; ++r)
      for (int32_t c = 1; c <= kColumns - 2; ++c) {
        markLine(c, r, c + 1, r + 1, c + 2, r + 2);
        markLine(c + 2, r, c + 1, r + 1, c, r + 2);
      }
    for (int32_t r = 1; r <= kRows - 2; ++r)
      for (int32_t c = 1; c <= kColumns; ++c) markLine(c, r, c, r + 1, c, r + 2);
    for (int32_t r = 1; r <= kRows; ++r)
      for (int32_t c = 1; c <= kColumns - 2; ++c) markLine(c, r, c + 1, r, c + 2, r);
    int32_t removed = 0;
    for (auto& column : Well)
      for (uint8_t& cell : column)
        if (cell & kMark) {
          cell = 0;
          ++removed;
        }
    if (removed == 0) return;
    n += removed;
    DrawView();
    // From the bottom row up, an empty cell with a jewel above it pulls the column above down by
    // one, again until it is filled. CruxFreeRow below r - 1 means that a jewel lies above r;
    // without that test an empty column would shift for ever.
    for (int32_t c = 1; c <= kColumns; ++c)
      for (int32_t r = kRows; r >= 1; --r)
        while (Cell(c, r) == 0 && CruxFreeRow(c) < r - 1) {
          for (int32_t above = r; above >= 2; --above) Well[c - 1][above - 1] = Well[c - 1][above - 2];
          Well[c - 1][0] = 0;
        }
    CruxAddScore(kJewelPoints * n);
    if (Stats) {
      Stats->CellCount += n;
      Stats->DrawView();
    }
  }
}

void TCruxField::CruxNewGame() {
  for (auto& column : Well) std::fill(std::begin(column), std::end(column), 0);
  if (Stats) CruxSetLevel(Stats->StartLevel);
  Piece->GameOver = Piece->Paused = false;
  CruxNewPiece();
  DrawView();
  if (Stats) {
    Stats->Score = 0;
    Stats->DrawView();
  }
}

void TCruxField::CruxGameOver() {
  // Set before the dialogs run, so that Draw leaves the piece out of the field behind them.
  Piece->GameOver = true;
  DrawView();
  const int32_t score = Stats ? Stats->Score : 0;
  ShowMessageBox(LangText(kGameOverText).view(), {score}, kInformationOK);
  const std::size_t place =
      FamePlace(Fame.data(), Fame.size(), [&](const TCruxFame& F) { return F.Score < score; });
  if (place >= Fame.size()) return;
  FameMakeRoom(Fame.data(), Fame.size(), place);
  // The name is taken whichever button ends the dialog.
  auto* d = new TDialog(TRect(1, 1, 50, 8), "You have entered Top Ten!");
  d->Options |= ofCentered;
  d->Insert(new TStaticText(TRect(3, 2, 20, 3), "Your name, please"));
  auto* line = new TInputLine(TRect(21, 2, 46, 3), TCruxName::kMax);
  d->Insert(line);
  d->Insert(Button(TRect(26, 4, 36, 6), kOKText, cmOK, bfDefault));
  d->Insert(Button(TRect(36, 4, 46, 6), kCancelText, cmCancel, 0));
  line->Select();
  TCruxName name;
  // The input line belongs to the dialog, so its text is copied before FreeObject. If
  // VerifyNewView returns null, name stays empty and becomes Anonymous.
  if (TView* v = UiSeams.Shell.VerifyNewView(d)) {
    if (TGroup* desk = Framework.Desktop) desk->ExecView(v);
    name = TrimView(line->Data.view());
    FreeObject(v);
  }
  if (name.empty()) name = kAnonymous;
  TCruxFame& f = Fame[place];
  f.Name = name;
  f.StartLevel = Stats ? Stats->StartLevel : kMinLevel;
  f.Level = Stats ? Stats->Level : kMinLevel;
  f.Score = score;
  if (place == 0 && BestView) BestView->DrawView();
  // SaveScoreFile does nothing while FameDamaged is set. Clearing it here lets the first new
  // record replace a damaged file.
  FameDamaged = false;
  SaveScoreFile();
  CruxShowFame();
}

void TCruxField::CruxShowFame() {
  // The former state is kept, so a game that was paused before stays paused after the dialog.
  const bool paused = Piece->Paused;
  Piece->Paused = true;
  auto* d = new TDialog(TRect(1, 1, 61, 19), "Crux Hall of Fame");
  d->Options |= ofCentered;
  d->HelpCtx = hcCruxFame;
  auto* frame = new TView(TRect(1, 4, 55, 14));
  frame->Options |= ofFramed;
  d->Insert(frame);
  d->Insert(new TStaticText(TRect(1, 2, 55, 3), LangText(kFameHeadingText).view()));
  // The first score of 0 ends the list, since new entries are placed by rank above the unused
  // records.
  for (int32_t i = 0; i < kFameRecords && Fame[static_cast<std::size_t>(i)].Score != 0; ++i) {
    const TCruxFame& f = Fame[static_cast<std::size_t>(i)];
    const std::string line = PadRightCh(f.Name.view(), '.', TCruxName::kMax).str() + " " +
                             IntToStrPad(f.StartLevel, 5, '.').str() + " " + IntToStrPad(f.Level, 5, '.').str() +
                             " " + IntToStrPad(f.Score, 10, '.').str() + " ";
    d->Insert(new TStaticText(TRect(1, 4 + i, 55, 5 + i), line));
  }
  auto* ok = Button(TRect(1, 15, 11, 17), kOKText, cmOK, bfDefault);
  ok->Options |= ofCenterX;
  d->Insert(ok);
  ok->Select();
  ExecDialogWithData(d, nullptr);
  Piece->Paused = paused;
}

void TCruxField::CruxSetup() {
  const bool paused = Piece->Paused;
  Piece->Paused = true;
  auto* d = new TDialog(TRect(1, 1, 61, 15), "Crux setup");
  d->Options |= ofCentered;
  d->HelpCtx = hcCruxSetup;
  auto* levels = new TRadioButtons(
      TRect(3, 3, 57, 8),
      NewSItem(" ~1~ - Zzzzz... Hurrr..",
               NewSItem(" ~2~ - Boy, oh boy!",
                        NewSItem(" ~3~ - Reality strikes",
                                 NewSItem(" ~4~ - Let them go on me!",
                                          NewSItem(" ~5~ - Temporal disaster",
                                                   NewSItem(" ~6~ - Der polizai",
                                                            NewSItem(" ~7~ - Big Mucho",
                                                                     NewSItem(" ~8~ - Weeeee!",
                                                                              NewSItem(" ~9~ - Lightspeed",
                                                                                       NewSItem("1~0~ - Beyond reality",
                                                                                                nullptr)))))))))));
  d->Insert(levels);
  d->Insert(new TLabel(TRect(3, 2, 57, 3), "~L~evel", levels));
  auto* options = new TCheckBoxes(TRect(3, 10, 26, 11), NewSItem("~S~how next piece", nullptr));
  d->Insert(options);
  d->Insert(new TLabel(TRect(3, 9, 26, 10), "~O~ptions", options));
  d->Insert(Button(TRect(31, 10, 43, 12), kOKText, cmOK, bfDefault));
  d->Insert(Button(TRect(43, 10, 55, 12), kCancelText, cmCancel, 0));
  levels->Select();
  TCruxSetupRec rec;
  // The radio buttons count from 0 and levels from 1: start level 5 selects button 4, and 4 read
  // back gives 5.
  rec.Level = Stats ? Stats->StartLevel - 1 : 0;
  rec.Options = NextView && NextView->ShowNext ? 1 : 0;
  const uint32_t result = ExecDialogWithData(d, &rec);
  Piece->Paused = paused;
  if (result != cmOK || !Stats) return;
  Stats->StartLevel = std::clamp(rec.Level + 1, kMinLevel, kMaxLevel);
  CruxSetLevel(Stats->StartLevel);
  if (NextView) NextView->ShowNext = rec.Options & 1;
  SaveScoreFile();
  CruxNewGame();
}

// Any result other than Loaded, and a loaded file that fails FileValid, gives the defaults, but
// only a damaged file is reported. FameDamaged then stays set, so SaveScoreFile leaves that file
// alone until a new record is entered.
void TCruxField::LoadScoreFile() {
  TCruxFile file;
  const TFameLoad read = ReadFameFile(kScoreFile, &file, sizeof file);
  FameDamaged = read == TFameLoad::Damaged || (read == TFameLoad::Loaded && !FileValid(file));
  if (FameDamaged) ReportDamagedFame(kScoreFile);
  if (read != TFameLoad::Loaded || FameDamaged) {
    file = TCruxFile();
    std::fill(std::begin(file.Fame), std::end(file.Fame), DefaultFame());
  }
  if (Stats) Stats->StartLevel = file.StartLevel;
  if (NextView) NextView->ShowNext = file.ShowNext != 0;
  std::copy(std::begin(file.Fame), std::end(file.Fame), Fame.begin());
}

void TCruxField::SaveScoreFile() {
  if (FameDamaged) return;
  TCruxFile file;
  file.StartLevel = Stats ? Stats->StartLevel : 5;
  file.ShowNext = NextView && !NextView->ShowNext ? 0 : 1;
  std::copy(Fame.begin(), Fame.end(), file.Fame);
  WriteFameFile(kScoreFile, &file, sizeof file);
}

void TCruxField::Draw() {
  TDrawBuffer b(Size.X);
  const bool piece = Piece && !Piece->GameOver;
  for (int32_t y = 0; y < Size.Y; ++y) {
    const int32_t row = y + 1;
    MoveChar(b.Data(), ' ', Look(0).Attr, Size.X);
    for (int32_t c = 1; c <= kColumns; ++c) {
      uint8_t colour = Cell(c, row);
      // jewel is the distance above the piece's lowest jewel: with Piece->Row 3, rows 3, 2 and 1
      // take jewels 0, 1 and 2, while row 4 gives -1 and keeps the cell's colour.
      const int32_t jewel = piece && c == Piece->Column ? Piece->Row - row : -1;
      if (jewel >= 0 && jewel < 3) colour = Piece->Jewels[jewel];
      const TCellLook l = Look(colour);
      if (kCellWidth * c <= Size.X) MoveChar(b.Data() + kCellWidth * (c - 1), static_cast<uint8_t>(l.Glyph), l.Attr, kCellWidth);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the side views

TCruxStats::TCruxStats(const TRect& Bounds) : TView(Bounds) {}

void TCruxStats::Draw() {
  const uint8_t value = static_cast<uint8_t>(GetColor(1)), label = static_cast<uint8_t>(GetColor(2));
  const std::pair<const char*, int32_t> rows[] = {{"Score:", Score}, {"Cells:", CellCount}, {"Level:", Level}};
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', value, Size.X);
    if (y < 3 && Size.X > 8) {
      MoveStr(b.Data() + 1, rows[y].first, label);
      MoveStr(b.Data() + 8, IntToStr(rows[y].second).view().substr(0, static_cast<std::size_t>(Size.X - 8)), value);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

TCruxNext::TCruxNext(const TRect& Bounds) : TView(Bounds) {}

void TCruxNext::Draw() {
  const int32_t x = (Size.X - TCruxField::kCellWidth) / 2;
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', Look(0).Attr, Size.X);
    // The last line stays blank, so a view needs five lines to show all three jewels.
    if (ShowNext && Field && Field->Piece && y >= 1 && y <= 3 && y < Size.Y - 1 && x >= 0) {
      // Top first: the top jewel on line 1, the lowest on line 3.
      const TCellLook l = Look(Field->Piece->NextJewels[3 - y]);
      MoveChar(b.Data() + x, static_cast<uint8_t>(l.Glyph), l.Attr, TCruxField::kCellWidth);
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

TCruxBest::TCruxBest(const TRect& Bounds) : TView(Bounds) {}

void TCruxBest::Draw() {
  const uint8_t value = static_cast<uint8_t>(GetColor(1)), label = static_cast<uint8_t>(GetColor(2));
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', value, Size.X);
    if (Field && y < 2 && Size.X > 8) {
      const TCruxFame& best = Field->Fame[0];
      const std::size_t room = static_cast<std::size_t>(Size.X - 8);
      if (y == 0) {
        MoveStr(b.Data() + 2, "Name:", label);
        MoveStr(b.Data() + 8, best.Name.view().substr(0, room), value);
      } else {
        MoveStr(b.Data() + 1, "Score:", label);
        MoveStr(b.Data() + 8, IntToStr(best.Score).view().substr(0, room), value);
      }
    }
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TCruxWindow::TCruxWindow() : TDialog(TRect(0, 0, 56, 22), "Crux") {
  HelpCtx = hcCrux;
  Options |= ofCentered | ofNotStored;
  CruxWindow = this;
  Field = new TCruxField(TRect(2, 2, 29, 21));
  Insert(Field);
  auto* stats = new TCruxStats(TRect(32, 2, 53, 5));
  stats->Options |= ofFramed;
  Insert(stats);
  InsertHeading(this, stats, kGameStatusText);
  auto* next = new TCruxNext(TRect(32, 6, 53, 11));
  next->Options |= ofFramed;
  next->Field = Field;
  Insert(next);
  InsertHeading(this, next, kNextText);
  auto* best = new TCruxBest(TRect(32, 13, 53, 15));
  best->Options |= ofFramed;
  best->Field = Field;
  Insert(best);
  InsertHeading(this, best, kGameBestText);
  // These links come before LoadScoreFile, which stores the start level and the preview setting
  // through them, and before Rearm, which stops the timer when Stats is null.
  Field->Stats = stats;
  Field->NextView = next;
  Field->BestView = best;
  Insert(NewTextButton(TRect(31, 17, 42, 19), kGameNewText, cmCruxNew));
  Insert(NewTextButton(TRect(42, 17, 53, 19), kGameSetupText, cmCruxSetup));
  Insert(NewTextButton(TRect(31, 19, 42, 21), kGameFameText, cmCruxFame));
  Insert(NewTextButton(TRect(42, 19, 53, 21), kGamePauseText, cmCruxPause));
  Field->Select();
  Field->LoadScoreFile();
  LastStep = StepTime();
  Rearm();
}

void TCruxWindow::Done(bool Free) {
  if (CruxWindow == this) CruxWindow = nullptr;
  // Cleared before the base class tears down the views, so that HandleEvent and Update see that no
  // field is left.
  Field = nullptr;
  TDialog::Done(Free);
}

// Sets the timer for the next step, or stops it while no game is in play. It has to run after a
// change to the interval, the pause or the state of the game, so HandleEvent calls it once it has
// handled a key, step or command.
void TCruxWindow::Rearm() {
  if (!Field || !Field->Piece->Playing() || !Field->Stats) {
    SetTimer(0);
    return;
  }
  // An interval just begun at level 1 gives 10000 / 10 + 1 = 1001. After a long pause due is
  // negative, and the clamp to 1 makes the step come almost at once; 0 would stop the timer.
  const int64_t due = LastStep + Field->Stats->Interval - StepTime();
  // The step comes once the interval has passed, not when it just ends.
  SetTimer(static_cast<uint32_t>(std::clamp<int64_t>(due / 10 + 1, 1, kMsPerDay)));
}

void TCruxWindow::Update() {
  if (Field && Field->Stats && BoardMayStep()) {
    const int64_t now = StepTime();
    if (LastStep + Field->Stats->Interval < now) {
      // LastStep is set before the broadcast because HandleEvent follows the step with Rearm,
      // which counts from it; for that reason this path returns without a Rearm of its own.
      LastStep = now;
      Message(this, evBroadcast, cmCruxStep, nullptr);
      return;
    }
  }
  Rearm();
}

void TCruxWindow::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    const uint32_t key = E.Key.KeyCode;
    if (key == os::kbEsc) {
      PostClose(this);
      ClearEvent(E);
      return;
    }
    // The arrows are the game's; the dialog would move the focus with them.
    if (key != os::kbLeft && key != os::kbRight && key != os::kbUp && key != os::kbDown) {
      // Other keys go to the dialog first, so that its buttons can take them; what it leaves
      // unhandled may be a key of the game.
      TDialog::HandleEvent(E);
      if (E.What != evKeyDown) return;
    }
    if (!Field || !Field->Piece->Playing()) return;
    TCruxPiece& p = *Field->Piece;
    const char ch = static_cast<char>(E.Key.CharCode());
    if (key == os::kbUp || ch == '8') {
      p.Rotate();
      Field->DrawView();
    } else if (key == os::kbDown || ch == '2') {
      Field->CruxMove(p.Row + 1, p.Column);
    } else if (key == os::kbLeft || key == os::kbHome || ch == '4' || ch == '7') {
      Field->CruxMove(p.Row, p.Column - 1);
    } else if (key == os::kbRight || key == os::kbPgUp || ch == '6' || ch == '9') {
      Field->CruxMove(p.Row, p.Column + 1);
    } else if (key == kbKpPlus) {
      Field->CruxSetLevel(Field->Stats->Level + 1);
    } else if (ch == ' ') {
      Field->CruxDrop();
    } else if (ch == '*') {
      Field->NextView->ShowNext = !Field->NextView->ShowNext;
      Field->NextView->DrawView();
    } else {
      return;
    }
    ClearEvent(E);
    Rearm();
    return;
  }
  TDialog::HandleEvent(E);
  // A handled event may have closed the window.
  if (E.What == evNothing || !Field) return;
  if (E.What == evBroadcast && E.Message.Command == cmCruxStep) {
    if (Field->Piece->Playing()) Field->CruxMove(Field->Piece->Row + 1, Field->Piece->Column);
    ClearEvent(E);
  } else if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmCruxNew: Field->CruxNewGame(); break;
      case cmCruxSetup: Field->CruxSetup(); break;
      case cmCruxFame: Field->CruxShowFame(); break;
      case cmCruxPause: Field->Piece->Paused = !Field->Piece->Paused; break;
      default: return;
    }
    ClearEvent(E);
  } else {
    return;
  }
  Rearm();
}

// Returns null after selecting a window that is already open, so there is one at most.
TView* OpenCrux() { return SelectOpenGame(CruxWindow) ? nullptr : new TCruxWindow; }

}  // namespace qor
