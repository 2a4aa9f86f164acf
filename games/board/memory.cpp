/*
 * Plays a game of finding pairs against the clock and keeps a hall of fame in a file. A mouse
 * press becomes a card position in HandleEvent, and Click turns the card, closes the try and, at
 * the last pair, stops the clock and hands over to FameEntry. Time is never counted up: it is the
 * difference between StartTime and now, or PauseStart once Finished is set, so pauses are taken
 * out by moving StartTime. The status box reads its figures from the board at each redraw.
 */
#include "games/board/memory.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "core/timers.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/statictext.h"
#include "ui/screen/screen.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"

namespace qor {

TMemoryBoard* MemoryBoard = nullptr;

namespace {

constexpr uint16_t hcMemory = 8073;
constexpr uint16_t hcMemoryFame = 8074;
constexpr std::string_view kFameFile = "qor.meg";
constexpr int32_t kFameDialog = 94;
constexpr int32_t kSwaps = 500;
// The running clock is redrawn this often while a game runs.
constexpr uint32_t kClockMs = 200;

enum : int32_t { kTimeText = 276, kCardsText = 1246, kAllFoundText = 1247 };

constexpr char kSymbols[TMemoryBoard::kPairs + 1] = "@#&$ABCDEFGHIJK*+-/\\";
constexpr uint8_t kFaceDown = 0x1B;
// The card picture's columns and lines, and the distance of the cards.
constexpr int32_t kCardSize = 5, kCardStepX = 4, kCardStepY = 5;
// Of the hall of fame's line: the width up to the cards, the heading's
// name column, the width of the cards' heading.
constexpr int32_t kFameCardsColumn = 45, kHeadingNameWidth = 32, kCardsHeadingWidth = 12;

// Symbols 0 to 14 get the attributes 1 to 15; from 15 on they continue at 0x8A, as 15 + 0x7B is
// 138.
uint8_t FaceUpColor(int32_t Symbol) { return static_cast<uint8_t>(Symbol < 15 ? Symbol + 1 : Symbol + 0x7B); }

// A time of 0 counts as unused too, so such an entry is shown without a time.
bool UsedTime(int32_t T) { return T >= 1 && T < TMemoryBoard::kUnused; }

// kUnused marks a free entry, so a real time is held just below it and cannot be mistaken for one.
int32_t ClampTime(int64_t T) { return static_cast<int32_t>(std::clamp<int64_t>(T, 0, TMemoryBoard::kUnused - 1)); }

// A negative difference is shown as zero.
std::string Clock(int64_t Hundredths) { return FormatHundredths(false, std::max<int64_t>(Hundredths, 0)).str(); }

}  // namespace

// ---------------------------------------------------------------- the board

TMemoryFame TMemoryBoard::DefaultFame() {
  TMemoryFame f;
  f.Name = LangText(kFameDefaultName).view().substr(0, kFameNameWidth);
  f.Time = f.Cards = kUnused;
  return f;
}

TMemoryBoard::TMemoryBoard(const TRect& Bounds) : TView(Bounds) {
  Randomize();
  Options |= ofSelectable;
  EventMask = 0xFFFF;
  MemoryBoard = this;
  LoadFame(kFameFile, Fame, DefaultFame(), [](const TMemoryFame& F) { return F.Time >= 0 && F.Cards >= 0; });
  NewGame();
}

void TMemoryBoard::Done(bool Free) {
  if (MemoryBoard == this) MemoryBoard = nullptr;
  TView::Done(Free);
}

// Deals and starts the clock but draws nothing, so the caller has to redraw the board and the
// status box.
void TMemoryBoard::NewGame() {
  Randomize();
  Finished = false;
  Moves = 0;
  Pairs = 0;
  FirstRow = FirstCol = SecondRow = SecondCol = 0;
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t c = 1; c <= kColumns; ++c) {
      FaceUp[r][c] = false;
      // Rows alternate between the values from 0 and those from 10, so rows 1 and 3 hold the same
      // cards: row 2, column 3 gets 10 + 2 = 12.
      Cards[r][c] = static_cast<uint8_t>(10 * ((r - 1) % 2) + (c - 1));
    }
  // Shuffling by swaps moves cards but never changes how many there are of each, so the pairs stay
  // complete. The second card is drawn again until it differs in both row and column.
  for (int32_t i = 0; i < kSwaps; ++i) {
    const int32_t r1 = Random(kRows) + 1, c1 = Random(kColumns) + 1;
    int32_t r2 = 0, c2 = 0;
    do {
      r2 = Random(kRows) + 1;
      c2 = Random(kColumns) + 1;
    } while (r2 == r1 || c2 == c1);
    std::swap(Cards[r1][c1], Cards[r2][c2]);
  }
  StartTime = PauseStart = ElapsedHundredths();
  // The end of a game sets the timer to 0, so each new one has to set it again.
  SetTimer(kClockMs);
}

int64_t TMemoryBoard::Elapsed() const { return (Finished ? PauseStart : ElapsedHundredths()) - StartTime; }

void TMemoryBoard::EndTry() { FirstRow = FirstCol = SecondRow = SecondCol = 0; }

// Positions count from 1, and a FirstRow of 0 means that no try is open. The first card stays up
// until the next click; the second either matches and stays, or both turn back after the look.
// Moves counts cards turned up, not tries, and a click on an open card is not counted.
void TMemoryBoard::Click(int32_t Row, int32_t Col) {
  if (Row < 1 || Row > kRows || Col < 1 || Col > kColumns) return;
  if (FaceUp[Row][Col]) {
    // An open card ends the try: its cards turn back.
    if (FirstRow) FaceUp[FirstRow][FirstCol] = false;
    if (SecondRow) FaceUp[SecondRow][SecondCol] = false;
    EndTry();
    DrawView();
    return;
  }
  ++Moves;
  FaceUp[Row][Col] = true;
  if (!FirstRow) {
    FirstRow = Row, FirstCol = Col;
    DrawView();
    return;
  }
  SecondRow = Row, SecondCol = Col;
  DrawView();
  if (Cards[FirstRow][FirstCol] == Cards[Row][Col]) {
    // Only the try is forgotten; FaceUp keeps its marks, so the found pair stays open.
    EndTry();
    if (++Pairs < kPairs) return;
    // The end time is taken before the message box and the question for a name, so the time spent
    // on them does not count. Elapsed reads it as soon as Finished is set.
    PauseStart = ElapsedHundredths();
    Finished = true;
    SetTimer(0);
    if (StatusView) StatusView->DrawView();
    const std::string text = std::string(LangText(kAllFoundText).view()) + FormatHundredths(true, Elapsed()).str();
    ShowMessageBox(text, {}, kInformationOK);
    FameEntry();
    return;
  }
  // Both cards reach the screen before the look.
  UpdateScreen(false);
  DelayMs(kLookMs);
  FaceUp[FirstRow][FirstCol] = FaceUp[Row][Col] = false;
  EndTry();
  DrawView();
}

void TMemoryBoard::FameEntry() {
  const int64_t t = PauseStart - StartTime;
  // The strict comparison keeps an older entry ahead of a new one with the same time.
  const std::size_t place =
      FamePlace(Fame.data(), kFameShown, [&](const TMemoryFame& F) { return F.Time > t; });
  if (place >= static_cast<std::size_t>(kFameShown)) return;
  FameMakeRoom(Fame.data(), kFameShown, place);
  // The reference is taken after room was made, when this place is free to be overwritten.
  TMemoryFame& f = Fame[place];
  f.Name = AskFameName(LangText(kFameDefaultName).view());
  f.Time = ClampTime(t);
  f.Cards = Moves;
  WriteFameFile(kFameFile, Fame.data(), sizeof Fame);
  ShowFame(static_cast<int32_t>(place) + 1);
}

// Highlight is the place counted from 1 of the entry to mark; 0 marks none.
void TMemoryBoard::ShowFame(int32_t Highlight) {
  TDialog* d = NewFameDialog(kFameDialog);
  if (!d) return;
  d->HelpCtx = hcMemoryFame;
  if (auto* heading = dynamic_cast<TStaticText*>(d->Links[0])) {
    std::string text(PStrView(heading->Text).substr(0, kHeadingNameWidth));
    text += LangText(kTimeText).view();
    text += PadLeft(LangText(kCardsText).view(), kCardsHeadingWidth).view();
    text += "~";
    heading->SetText(text);
  }
  for (int32_t i = 0; i < kFameShown; ++i) {
    const TMemoryFame& f = Fame[static_cast<std::size_t>(i)];
    // Unused entries get no line, but the others keep the line of their place.
    if (!UsedTime(f.Time)) continue;
    std::string line = FameNameColumn(f.Name.view(), i + 1 == Highlight).str() + " " + Clock(f.Time) + " ";
    // Dots fill the line up to a fixed column, so the card counts begin below each other whatever
    // the length of the name.
    line = DotsRight(line, kFameCardsColumn).str() + IntToStr(f.Cards).str();
    AddFameLine(d, i, line);
  }
  // The game's clock stands while the hall of fame shows.
  const int64_t shown = ElapsedHundredths();
  ExecDialogWithData(d, nullptr);
  // The start moves on by the time the dialog was open: after 30 seconds it is 3000 hundredths
  // later and the shown time continues where it stood. A finished game has a fixed end, so its
  // start must not move.
  if (!Finished) StartTime += ElapsedHundredths() - shown;
}

void TMemoryBoard::Update() {
  // After the end the time no longer changes, so there is nothing to redraw.
  if (!Finished && BoardMayStep() && StatusView) StatusView->DrawView();
}

void TMemoryBoard::Draw() {
  // The cards are composed in these lines first and written afterwards, since each card spans five
  // of them.
  TDrawBuffer lines[kRows * kCardStepY];
  for (TDrawBuffer& l : lines) MoveChar(l.Data(), ' ', kFaceDown, Size.X);
  for (int32_t r = 1; r <= kRows; ++r)
    for (int32_t c = 1; c <= kColumns; ++c) {
      const bool up = FaceUp[r][c];
      const uint8_t attr = up ? FaceUpColor(Cards[r][c]) : kFaceDown;
      // Cards are five columns wide but only four apart, so neighbours share a border column and
      // the card on the right, drawn later, gives it its colour.
      const int32_t x = kCardStepX * (c - 1), y = kCardStepY * (r - 1);
      MoveStr(lines[y].Data() + x, "\xDA\xC4\xC4\xC4\xBF", attr);
      for (int32_t i = 1; i <= 3; ++i) MoveStr(lines[y + i].Data() + x, up ? "\xB3   \xB3" : "\xB3\xB1\xB1\xB1\xB3", attr);
      // The symbol goes in the middle of the card, over the blanks written just before.
      if (up) lines[y + 2][x + 2] = static_cast<TDrawCell>(static_cast<uint8_t>(kSymbols[Cards[r][c]]) | (attr << 8));
      MoveStr(lines[y + 4].Data() + x, "\xC0\xC4\xC4\xC4\xD9", attr);
    }
  TDrawBuffer blank(Size.X);
  MoveChar(blank.Data(), ' ', kFaceDown, Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, y < kRows * kCardStepY ? lines[y].Data() : blank.Data());
}

void TMemoryBoard::HandleEvent(TEvent& E) {
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbEsc) {
    CloseWindowOf(this);
    ClearEvent(E);
  } else if (AnswerTitle(E, "Memory Game")) {
  } else if (E.What == evCommand && E.Message.Command == cmGameNew) {
    NewGame();
    DrawView();
    if (StatusView) StatusView->DrawView();
    ClearEvent(E);
  } else if (E.What == evCommand && E.Message.Command == cmGameFame) {
    ClearEvent(E);
    ShowFame(0);
  } else if (E.What == evMouseDown && MouseInView(E.Mouse.Where) && !Finished) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    // A shared border counts for the card on its right: x 4 gives column 2. The last card's right
    // border has no such neighbour, so x is limited first; with ten columns 40 becomes 39, and 39
    // / 4 + 1 = 10.
    Click(p.Y / kCardStepY + 1, std::min(p.X, kColumns * kCardStepX - 1) / kCardStepX + 1);
    DrawView();
    if (StatusView) StatusView->DrawView();
    ClearEvent(E);
  }
  TView::HandleEvent(E);
}

// ---------------------------------------------------------------- the status box

TMemoryStatus::TMemoryStatus(const TRect& Bounds) : TView(Bounds) {}

// Draws two frames of four rows, the running game above the best entry. Without a board only the
// frames appear.
void TMemoryStatus::Draw() {
  const uint16_t colors = GetColor(0x0201);
  std::string rows[8];
  const std::string time(LangText(kTimeText).view());
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  rows[3] = rows[7] = PanelBottom(Size.X);
  rows[4] = PanelTop(LangText(kGameBestText).view(), Size.X);
  if (Board) {
    rows[1] = PanelRow(time + ": ~" + Clock(Board->Elapsed()) + "~", Size.X);
    rows[2] = PanelRow(std::string(LangText(kCardsText).view()) + ":~" + std::to_string(Board->Moves) + "~", Size.X);
    const TMemoryFame& best = Board->Fame[0];
    rows[5] = PanelRow(std::string(LangText(kGameLeaderText).view()) + ShownFameName(best.Name.view()), Size.X);
    // An unused best entry shows the label alone, without the marker value as a time.
    rows[6] = PanelRow(time + ":" + (UsedTime(best.Time) ? " ~" + Clock(best.Time) + "~" : std::string()), Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    if (y < 8) MoveCStr(b.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TMemoryWindow::TMemoryWindow() : TDialog(TRect(1, 1, 66, 23), "Memory Game") {
  HelpCtx = hcMemory;
  Options |= ofCentered | ofNotStored;
  // The width of 41 fits ten cards at a distance of 4 plus the closing border of the last one.
  Board = new TMemoryBoard(TRect(1, 1, 42, 21));
  auto* status = new TMemoryStatus(TRect(43, 1, 64, 9));
  // The board's constructor has already started the game, so the link comes later and the board
  // tests StatusView before each use.
  Board->StatusView = status;
  status->Board = Board;
  Insert(Board);
  Insert(status);
  Insert(NewTextButton(TRect(43, 17, 63, 19), kGameFameText, cmGameFame));
  Insert(NewTextButton(TRect(43, 19, 63, 21), kGameNewText, cmGameNew));
  Board->Select();
}

TView* OpenMemory() {
  return SelectOpenGame(MemoryBoard) ? nullptr : new TMemoryWindow;
}

}  // namespace qor
