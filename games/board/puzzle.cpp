/*
 * Runs the sliding-tile puzzle on fields of 3 x 3 to 5 x 5. The tile views stay where they are and
 * a move exchanges their numbers, 0 being the hidden gap. Arrow keys and tile clicks both end in
 * MoveGap, which starts the stopwatch, counts the step and updates the status line; the callers
 * then test for the solved order. NewField builds and mixes a field and keeps its start in
 * Initial, to which Replay returns. PuzzleWindow points to the open window, so that OpenPuzzle
 * selects it instead of making a second one.
 */
#include "games/board/puzzle.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "games/common/gamekit.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "ui/controls/clusters.h"
#include "ui/controls/sitems.h"
#include "ui/controls/statictext.h"
#include "ui/status/statusline.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

TPuzzleWindow* PuzzleWindow = nullptr;

namespace {

constexpr uint16_t hcPuzzle = 8029;
constexpr uint32_t kAskYesNo = kBoxInformation | 0x200 | 0x800;  // 0x0A02
// The stopwatch is read this often while it runs.
constexpr uint32_t kClockMs = 200;
// The window's margins round the field.
constexpr int32_t kMarginX = 14, kMarginY = 2;
constexpr uint32_t kMustEnd = 1, kShowSteps = 2, kShowTime = 4;

int64_t NowSeconds() { return os::Clock().MonotonicMs() / 1000; }

std::string Two(int32_t V) { return IntToStrZero(V, 2).str(); }

}  // namespace

// ---------------------------------------------------------------- the stopwatch

void TStopwatch::Reset() {
  Running = false;
  Elapsed = 0;
}

// Does nothing while running, so MoveGap can call it at each move without losing the time since
// the last reading.
void TStopwatch::Start() {
  if (Running) return;
  Running = true;
  Last = NowSeconds();
}

void TStopwatch::Stop() {
  // Read comes first, as it adds time just while Running is set; the other way round the seconds
  // since the last reading would be lost.
  Read();
  Running = false;
}

// Adds the whole seconds since the last reading and moves Last on. Frequent readings lose no
// fractions, because both ends are cut from the same clock: readings at 10.9 and 11.1 seconds
// count as 10 and 11 and add one. The sum stops at 0x7FFFFFFF instead of overflowing.
int32_t TStopwatch::Read() {
  if (Running) {
    const int64_t now = NowSeconds();
    Elapsed = static_cast<int32_t>(std::min<int64_t>(Elapsed + (now - Last), 0x7FFFFFFF));
    Last = now;
  }
  return Elapsed;
}

// ---------------------------------------------------------------- the tiles

TPuzzleTile::TPuzzleTile(const TRect& Bounds, int32_t ARow, int32_t AColumn, int32_t ANumber)
    : TButton(Bounds, "", cmPuzzleTile + 5 * (ARow - 1) + (AColumn - 1), 0), Row(ARow), Column(AColumn) {
  // The base class got an empty title and a command made with a fixed step of 5 per row, whatever
  // the field size, so HandleEvent can decode it without knowing the size: row 2, column 3 is
  // cmPuzzleTile + 7.
  SetNumber(ANumber);
}

// The tile owns its title string, so the old one is released before the new one is made. Number 0
// hides the button, which turns its place into the gap.
void TPuzzleTile::SetNumber(int32_t ANumber) {
  Number = ANumber;
  DisposeStr(Title);
  Title = NewStr(PadLeft(IntToStr(Number).view(), 2).view());
  if (Number == 0) Hide();
  else {
    Show();
    DrawView();
  }
}

TPuzzleField::TPuzzleField(const TRect& Bounds, int32_t N, int32_t TileWidth, int32_t TileHeight)
    : TGroup(Bounds), Size(N) {
  auto* background = new TView(GetExtent());
  background->Options |= ofFramed;
  background->State |= sfDisabled;
  Insert(background);
  // Tiles are stored row by row, an order on which Tile, SetNumbers and Solved rely. The field
  // starts solved, with the last tile as the gap, and Scramble mixes from there.
  for (int32_t r = 1; r <= N; ++r)
    for (int32_t c = 1; c <= N; ++c) {
      const int32_t x = 1 + TileWidth * (c - 1), y = 1 + TileHeight * (r - 1);
      auto* t = new TPuzzleTile(TRect(x, y, x + TileWidth, y + TileHeight), r, c, (r - 1) * N + c);
      Tiles.push_back(t);
      Insert(t);
    }
  Tiles.back()->SetNumber(0);
}

// Null beyond the edge, which callers use as their edge test. On a 4 x 4 field, row 2, column 3 is
// index 6.
TPuzzleTile* TPuzzleField::Tile(int32_t Row, int32_t Column) const {
  if (Row < 1 || Row > Size || Column < 1 || Column > Size) return nullptr;
  return Tiles[static_cast<std::size_t>((Row - 1) * Size + Column - 1)];
}

TPuzzleTile* TPuzzleField::Gap() const {
  for (TPuzzleTile* t : Tiles)
    if (t->Number == 0) return t;
  return nullptr;
}

void TPuzzleField::SetNumbers(const std::vector<int32_t>& Numbers) {
  for (std::size_t i = 0; i < Tiles.size() && i < Numbers.size(); ++i) Tiles[i]->SetNumber(Numbers[i]);
}

std::vector<int32_t> TPuzzleField::Numbers() const {
  std::vector<int32_t> n;
  for (const TPuzzleTile* t : Tiles) n.push_back(t->Number);
  return n;
}

// The last tile is not compared: with each number present once, it must hold the 0 when the others
// are in order.
bool TPuzzleField::Solved() const {
  for (std::size_t i = 0; i + 1 < Tiles.size(); ++i)
    if (Tiles[i]->Number != static_cast<int32_t>(i + 1)) return false;
  return true;
}

// ---------------------------------------------------------------- the window

TPuzzleWindow::TPuzzleWindow(const TRect& Bounds) : TDialog(Bounds, "Puzzle") {
  Randomize();
  HelpCtx = hcPuzzle;
  Options |= ofNotStored;
  PuzzleWindow = this;
  // The stopwatch must exist before NewField, which resets it.
  Clock = new TStopwatch;
  NewField();
}

void TPuzzleWindow::Done(bool Free) {
  delete Clock;
  Clock = nullptr;
  // The field is a subview of the window and is left to TDialog::Done; only the pointer is dropped
  // here.
  Field = nullptr;
  if (auto* line = dynamic_cast<TStatusLine*>(Framework.StatusLine)) {
    line->SetHintText("");
    line->DrawView();
  }
  if (PuzzleWindow == this) PuzzleWindow = nullptr;
  TDialog::Done(Free);
}

void TPuzzleWindow::StartClock() {
  Clock->Start();
  SetTimer(kClockMs);
}

// Stops the clock and the timer first, so a new game stands at zero until its first move. The
// previous field is freed, and pointers to it or its tiles are invalid afterwards.
void TPuzzleWindow::NewField() {
  Steps = 0;
  Clock->Reset();
  SetTimer(0);
  Paused = false;
  FreeObject(Field);
  const int32_t n = FieldCount;
  TRect r = GetExtent();
  r.Grow(-kMarginX, -kMarginY);
  // cw and ch are half a tile, which makes tile sizes even. A window of 80 by 23 leaves 52 by 19
  // inside the margins; for n = 4 that gives cw 6 and ch 2, so tiles of 12 by 4 on a field of 49
  // by 17.
  const int32_t cw = std::max((r.B.X - r.A.X) / (2 * n), 1), ch = std::max((r.B.Y - r.A.Y) / (2 * n), 1);
  const int32_t w = 2 * n * cw + 1, h = 2 * n * ch + 1;
  const int32_t x = r.A.X + (r.B.X - r.A.X - w) / 2, y = r.A.Y + (r.B.Y - r.A.Y - h) / 2;
  Field = new TPuzzleField(TRect(x, y, x + w, y + h), n, 2 * cw, 2 * ch);
  const int32_t cells = n * n;
  if (MustEnd) {
    Scramble();
  } else {
    // Each number goes Random(n² - 1) + 2 free places on from the place
    // of the one before; such a position may have no solution.
    std::vector<int32_t> numbers;
    do {
      numbers.assign(static_cast<std::size_t>(cells), -1);
      int32_t pos = -1;
      for (int32_t v = 0; v < cells; ++v) {
        // Just free places count towards k, and the walk wraps at the end. On an empty field k = 2
        // takes 0 to index 1, and another 2 then takes 1 to index 3. A free place is left for each
        // number, so the walk ends.
        for (int32_t k = Random(cells - 1) + 2; k > 0;) {
          pos = (pos + 1) % cells;
          if (numbers[static_cast<std::size_t>(pos)] < 0) --k;
        }
        numbers[static_cast<std::size_t>(pos)] = v;
      }
      Field->SetNumbers(numbers);
    } while (Field->Solved());
  }
  Insert(Field);
  // Taken after the mixing, since Replay puts back exactly these numbers.
  Field->Initial = Field->Numbers();
  ShowStatus();
}

// Makes legal moves from the solved order, so the result can be solved by making them backwards.
// Blocked directions do not count: a 3 x 3 field gets 300 real moves. Shuffling keeps them out of
// the steps and the stopwatch, and a field that ends up solved is mixed again.
void TPuzzleWindow::Scramble() {
  Shuffling = true;
  do {
    for (int32_t moves = 0; moves < 100 * FieldCount;) {
      static constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
      const int32_t d = Random(4);
      if (MoveGap(kDx[d], kDy[d])) ++moves;
    }
  } while (Field->Solved());
  Shuffling = false;
}

// DX and DY give the direction in which the tile slides; the gap goes the opposite way. For DX =
// -1 the tile to the right of the gap moves left. Returns false, with nothing changed or counted,
// when no tile lies on that side.
bool TPuzzleWindow::MoveGap(int32_t DX, int32_t DY) {
  TPuzzleTile* gap = Field ? Field->Gap() : nullptr;
  if (!gap) return false;
  TPuzzleTile* tile = Field->Tile(gap->Row - DY, gap->Column - DX);
  if (!tile) return false;
  gap->SetNumber(tile->Number);
  tile->SetNumber(0);
  if (!Shuffling) {
    StartClock();
    Clock->Read();
    ++Steps;
    ShowStatus();
  }
  return true;
}

void TPuzzleWindow::ClickTile(int32_t Row, int32_t Column) {
  TPuzzleTile* t = Field ? Field->Tile(Row, Column) : nullptr;
  if (!t || t->Number == 0) return;
  // The neighbour that is the gap, in the order left, right, above, below.
  static constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
  for (int32_t i = 0; i < 4; ++i) {
    const TPuzzleTile* n = Field->Tile(Row + kDy[i], Column + kDx[i]);
    if (!n || n->Number != 0) continue;
    // The direction from the tile to the gap is the one in which it slides, so MoveGap picks the
    // clicked tile. Solved may replace the field, after which t and n must not be used; hence the
    // return.
    if (MoveGap(kDx[i], kDy[i]) && Field->Solved()) Solved();
    return;
  }
}

void TPuzzleWindow::Solved() {
  if (ShowMessageBox("\x03" "All right!\r\x03\r\x03" "New initial position ?", {}, kAskYesNo) == kCmYes) NewField();
  else Replay();
}

// Unlike NewField it keeps the field and its tiles and changes just their numbers. The status line
// follows through DrawView, as Draw calls ShowStatus.
void TPuzzleWindow::Replay() {
  if (!Field) return;
  Field->SetNumbers(Field->Initial);
  Steps = 0;
  Clock->Reset();
  SetTimer(0);
  Paused = false;
  DrawView();
}

void TPuzzleWindow::Pause() {
  Paused = true;
  Clock->Stop();
  SetTimer(0);
  // The position is hidden while the box is open and the time stands still.
  if (Field) Field->Hide();
  ShowMessageBox("\r\x03Pause", {}, kInformationOK);
  Paused = false;
  // Before the first move the clock has not started, and a pause must not start it.
  if (Steps > 0) StartClock();
  if (Field) Field->Show();
}

void TPuzzleWindow::Setup() {
  auto* d = new TDialog(TRect(15, 4, 65, 18), "Setup");
  auto* count = new TStaticText(TRect(3, 2, 29, 6), "Field count");
  count->Options |= ofFramed;
  d->Insert(count);
  d->Insert(new TRadioButtons(TRect(3, 3, 29, 6), NewSItem("~3~x3", NewSItem("~4~x4", NewSItem("~5~x5", nullptr)))));
  auto* options = new TStaticText(TRect(3, 8, 29, 12), "Options");
  options->Options |= ofFramed;
  d->Insert(options);
  d->Insert(new TCheckBoxes(TRect(3, 9, 29, 12),
                            NewSItem("Game must ~e~nd", NewSItem("Show ~s~teps", NewSItem("Show ~t~ime", nullptr)))));
  d->Insert(new TButton(TRect(34, 4, 46, 6), "O~K~", cmOK, bfDefault));
  d->Insert(new TButton(TRect(34, 9, 46, 11), "~C~ancel", cmCancel, 0));
  d->SelectNext(false);
  TPuzzleSetupRec rec;
  // The radio buttons count from 0, so 0, 1 and 2 stand for fields of 3, 4 and 5. The option bits
  // 1, 2 and 4 follow the order of the check boxes above.
  rec.Count = FieldCount - 3;
  rec.Options = (MustEnd ? kMustEnd : 0) | (ShowSteps ? kShowSteps : 0) | (ShowTime ? kShowTime : 0);
  auto* app = dynamic_cast<TGroup*>(Framework.Application);
  if (ExecDialogOn(app, d, &rec, nullptr) == cmCancel) return;
  const int32_t n = std::clamp(rec.Count, 0, 2) + 3;
  const bool mustEnd = rec.Options & kMustEnd;
  ShowSteps = rec.Options & kShowSteps;
  ShowTime = rec.Options & kShowTime;
  // A new size or a changed "Game must end" discards the current game; the two display options
  // take effect without touching it.
  if (n != FieldCount || mustEnd != MustEnd) {
    FieldCount = n;
    MustEnd = mustEnd;
    NewField();
  }
  DrawView();
}

// Hours appear from 3600 seconds on: 3725 gives "01:02:05", while 65 gives "01:05". The steps
// follow, padded to five places, and the whole text is cut at 15 characters.
std::string TPuzzleWindow::StatusText() {
  std::string s;
  if (ShowTime) {
    const int32_t secs = Clock->Read();
    if (secs >= 3600) s += Two(secs / 3600) + ":";
    s += Two(secs / 60 % 60) + ":" + Two(secs % 60);
  }
  if (ShowSteps) {
    if (!s.empty()) s += ' ';
    s += PadLeft(IntToStr(Steps).view(), 5).view();
  }
  return s.substr(0, 15);
}

void TPuzzleWindow::ShowStatus() {
  auto* line = dynamic_cast<TStatusLine*>(Framework.StatusLine);
  if (!line) return;
  line->SetHintText(StatusText());
  line->DrawView();
}

void TPuzzleWindow::Draw() {
  TDialog::Draw();
  ShowStatus();
}

// Skips the redraw until the second has changed, as the timer interval of 200 ms is shorter than
// that.
void TPuzzleWindow::Update() {
  const int32_t secs = Clock->Read();
  if (secs == ShownSeconds) return;
  ShownSeconds = secs;
  ShowStatus();
}

void TPuzzleWindow::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown) {
    // The arrows slide tiles before the dialog can take them to move the
    // focus.
    int32_t dx = 0, dy = 0;
    switch (E.Key.KeyCode & ~os::kbShiftBits) {
      case os::kbLeft: dx = -1; break;
      case os::kbRight: dx = 1; break;
      case os::kbUp: dy = -1; break;
      case os::kbDown: dy = 1; break;
      default: break;
    }
    // Arrows with Ctrl or Alt go on to the dialog. A plain arrow is consumed even when no tile can
    // slide, so it does not move the focus at the edge.
    if ((dx || dy) && !(E.Key.KeyCode & (os::kbCtrlBit | os::kbAltBit))) {
      ClearEvent(E);
      if (MoveGap(dx, dy) && Field->Solved()) Solved();
      return;
    }
  }
  TDialog::HandleEvent(E);
  if (E.What != evCommand) return;
  const uint32_t c = E.Message.Command;
  switch (c) {
    case cmPuzzleNew:
      ClearEvent(E);
      NewField();
      DrawView();
      return;
    case cmPuzzleReplay:
      ClearEvent(E);
      Replay();
      return;
    case cmPuzzlePause:
      ClearEvent(E);
      Pause();
      return;
    case cmPuzzleSetup:
      ClearEvent(E);
      Setup();
      return;
    default:
      break;
  }
  if (c >= cmPuzzleTile && c < cmPuzzleTile + 25) {
    // Undoes the numbering of the tile commands: an offset of 7 is row 7 / 5 + 1 = 2 and column 7
    // % 5 + 1 = 3. The range covers 25 commands, so places beyond a smaller field are turned away
    // next.
    const int32_t row = static_cast<int32_t>(c - cmPuzzleTile) / 5 + 1, column = static_cast<int32_t>(c - cmPuzzleTile) % 5 + 1;
    if (row > FieldCount || column > FieldCount) return;
    ClearEvent(E);
    ClickTile(row, column);
  }
}

void OpenPuzzle() {
  TGroup* desk = Framework.Desktop;
  // An open puzzle is brought forward with its game as it stands; otherwise the new window fills
  // the desktop.
  if (SelectOpenGame(PuzzleWindow) || !desk) return;
  InsertWindow(new TPuzzleWindow(desk->GetExtent()));
}

}  // namespace qor
