/*
 * Runs a snake game as a board view, a score panel and the dialog window that holds both. Each
 * timer call reaches Update, which makes a step when one is due; Step moves the snake in a ring
 * buffer, tests for collisions, draws only the changed cells and ends or speeds up the game.
 * SetStopped is the switch between pause and play, and dialogs are shown with the game stopped.
 * Settings come from GamesData, and the board is found again through the global PitonBoard. SetUp
 * must take the settings before it starts a game, since NewGame reads the start level and the step
 * time from them.
 */
#include "games/arcade/piton.h"

#include <algorithm>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/random.h"
#include "core/streams.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "ui/controls/buttons.h"
#include "ui/resources/resources.h"
#include "ui/views/commands.h"

namespace qor {

TPitonBoard* PitonBoard = nullptr;

namespace {

constexpr uint16_t hcPiton = 50003;
constexpr std::string_view kTitle = "Piton";
constexpr std::string_view kFameFile = "qor.pit";
constexpr std::string_view kDefaultName = "Anonymous";
constexpr int32_t kFameDialog = 93;
constexpr int32_t kLevelText = 385, kLengthText = 1004;
constexpr uint8_t kSnakeAttr = 15, kMouseAttr = 10, kWallAttr = 7;

// Step times by level, first entry for level 1. A tenth of the value goes to SetTimer, so level 1
// asks for 600 and level 9 for 80.
constexpr int32_t kIntervals[TPitonBoard::kMaxLevel] = {6000, 5000, 4000, 3200, 2400, 1800, 1400, 1000, 800};

// Keeps a level within 1..9, so it can index kIntervals after subtracting 1: 0 becomes 1 and 10
// becomes 9.
uint8_t ClampLevel(int32_t Level) { return static_cast<uint8_t>(std::clamp(Level, 1, TPitonBoard::kMaxLevel)); }

// The character of a one-character setting; an empty one keeps Old.
char SettingChar(const ShortStr<1>& S, char Old) { return S.size() ? S[0] : Old; }

ShortStr<1> CharSetting(char C) { return std::string_view(&C, 1); }

}  // namespace

int32_t TPitonBoard::PitonInterval(int32_t Level) { return kIntervals[ClampLevel(Level) - 1]; }

TLevelFame TPitonBoard::DefaultFame() { return DefaultLevelFame(kDefaultName); }

TPitonBoard::TPitonBoard(const TRect& Bounds) : TView(Bounds) {
  // ofPreProcess lets the board see keys before the focused view does, so the arrows steer even
  // when a button has the focus.
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  SetUp();
}

TPitonBoard::TPitonBoard(LoadTag) : TView(kLoadTag) {}

// The flags and the event mask are set again after the base class has read its own from the
// stream. The panel is not linked yet, so the new game started by SetUp draws no panel;
// TPitonPanel::Awaken makes the link later.
void TPitonBoard::Load(TStream& S) {
  TView::Load(S);
  // The stored interval is the saved view's; this one joins the timer list
  // when it runs.
  TimerInterval = 0;
  Options |= ofSelectable | ofFramed | ofPreProcess;
  EventMask = 0xFFFF;
  SetUp();
}

void TPitonBoard::SetUp() {
  Stopped = 1;
  Running = 0;
  Randomize();
  PitonBoard = this;
  TakeSettings();
  LoadFame(kFameFile, Table, DefaultFame(), SoundLevelFame);
  // The first step comes at once.
  LastStep = StepTime() - PitonInterval(StartLevel);
  NewGame();
}

// The stored level counts from 0, the board's from 1. A character is looked for in three places:
// the setting, then the one already in use, then the default of a fresh TGamesData. On the first
// call the members are still 0, so an empty setting falls through to the default.
void TPitonBoard::TakeSettings() {
  StartLevel = ClampLevel(GamesData.PitonLevel + 1);
  const TGamesData defaults;
  HeadChar = SettingChar(GamesData.PitonHead, HeadChar ? HeadChar : defaults.PitonHead[0]);
  BodyChar = SettingChar(GamesData.PitonBody, BodyChar ? BodyChar : defaults.PitonBody[0]);
  MouseChar = SettingChar(GamesData.PitonMouse, MouseChar ? MouseChar : defaults.PitonMouse[0]);
  WallChar = SettingChar(GamesData.PitonWall, WallChar ? WallChar : defaults.PitonWall[0]);
}

void TPitonBoard::Done(bool Free) {
  SetTimer(0);
  // Only the board that the global names may clear it; otherwise the pointer to another open board
  // would be lost.
  if (PitonBoard == this) PitonBoard = nullptr;
  TView::Done(Free);
}

// Walks the ring from From to To, both included, going from entry 100 back to 1. The end is tested
// after the comparison, so From equal to To checks one cell. Both must lie in 1..100, or the loop
// never meets To.
bool TPitonBoard::OnSnake(int32_t X, int32_t Y, int32_t From, int32_t To) const {
  for (int32_t i = From;; i = i % kRing + 1) {
    if (SnakeX[i] == X && SnakeY[i] == Y) return true;
    if (i == To) return false;
  }
}

bool TPitonBoard::OnMouse(int32_t X, int32_t Y, int32_t Count) const {
  for (int32_t i = 1; i <= Count; ++i)
    if (MouseX[i] == X && MouseY[i] == Y) return true;
  return false;
}

bool TPitonBoard::OnWall(int32_t X, int32_t Y, int32_t Count) const {
  for (int32_t i = 1; i <= Count; ++i)
    if (WallX[i] == X && WallY[i] == Y) return true;
  return false;
}

// Draws random cells until one is free. This ends because the snake, the mice and the walls fill
// at most 130 of the 893 cells. In a new game the walls are not consulted: NewGame places them
// afterwards and keeps them off the mice.
void TPitonBoard::PlaceMouse(int32_t I, bool Again) {
  // In a new game only the mice before this one are placed yet.
  const int32_t others = Again ? MouseCount : I - 1;
  const auto taken = [&](int32_t X, int32_t Y) {
    if (OnSnake(X, Y, Tail, Head) || (Again && OnWall(X, Y, WallCount))) return true;
    for (int32_t j = 1; j <= others; ++j)
      if (j != I && MouseX[j] == X && MouseY[j] == Y) return true;
    return false;
  };
  int32_t x = 0, y = 0;
  do {
    x = Random(MaxX - MinX + 1) + MinX;
    y = Random(MaxY - MinY + 1) + MinY;
  } while (taken(x, y));
  MouseX[I] = static_cast<uint8_t>(x);
  MouseY[I] = static_cast<uint8_t>(y);
}

void TPitonBoard::NewGame() {
  MinX = 0, MinY = 0, MaxX = 46, MaxY = 18;
  Length = 3;
  Tail = 1;
  Head = 3;
  // The snake starts upright in column 23, with the tail at row 16, the middle at 15 and the head
  // at 14, heading up.
  for (int32_t i = 1; i <= 3; ++i) {
    SnakeX[i] = (MaxX - MinX) / 2;
    SnakeY[i] = (MaxY - MinY) / 2 + 8 - i;
  }
  DirX = 0;
  DirY = -1;
  Score = 0;
  Growth = 0;
  MouseCount = kMice;
  WallCount = 0;
  Randomize();
  for (int32_t i = 1; i <= MouseCount; ++i) PlaceMouse(i, false);
  for (int32_t i = 1; i <= kWalls; ++i) {
    int32_t x = 0, y = 0;
    do {
      // No wall goes into the snake's starting column, so the way straight up is free of walls at
      // the start.
      do x = Random(MaxX - MinX + 1) + MinX;
      while (x == (MaxX - MinX) / 2);
      y = Random(MaxY - MinY + 1) + MinY;
    } while (OnSnake(x, y, Tail, Head) || OnMouse(x, y, MouseCount) || OnWall(x, y, i - 1));
    WallX[i] = static_cast<uint8_t>(x);
    WallY[i] = static_cast<uint8_t>(y);
  }
  WallCount = kWalls;
  CurLevel = StartLevel;
  Interval = PitonInterval(CurLevel);
  DrawPanel();
  DrawView();
  Running = 1;
  // Comes last because it starts the timer with Interval, which must already belong to the new
  // level.
  SetStopped(false);
}

void TPitonBoard::SetStopped(bool On) {
  Stopped = On;
  if (Stopped) SetTimer(0);
  else TimeSteps(*this, LastStep, Interval);
}

void TPitonBoard::Update() {
  if (!BoardMayStep() || Stopped || !StepDue(LastStep, Interval)) return;
  Step();
  // The next interval counts from the end of this step, so a late call leads to one step and not
  // to a burst. A step that ended the game leaves the time as it was.
  if (!Stopped) LastStep = StepTime();
}

void TPitonBoard::PutCell(int32_t X, int32_t Y, char C, uint8_t Attr) {
  TDrawCell cell = 0;
  FillCells(&cell, C, Attr, 1);
  WriteLine(X, Y, 1, 1, &cell);
}

// The head is drawn last and apart from the loop, so a snake of one cell, where Tail equals Head,
// still shows its head.
void TPitonBoard::DrawSnake() {
  for (int32_t i = Tail; i != Head; i = i % kRing + 1) PutCell(SnakeX[i], SnakeY[i], BodyChar, kSnakeAttr);
  PutCell(SnakeX[Head], SnakeY[Head], HeadChar, kSnakeAttr);
}

void TPitonBoard::DrawPanel() {
  if (Panel) Panel->DrawView();
}

// Writes the new head into the ring first, then tests it. The ring has room: at most 99 cells plus
// the new head make 100 entries, so the tail's entry is not overwritten.
void TPitonBoard::Step() {
  if (Stopped) return;
  const int32_t oldHead = Head;
  Head = static_cast<uint8_t>(Head % kRing + 1);
  const int32_t x = SnakeX[oldHead] + DirX, y = SnakeY[oldHead] + DirY;
  SnakeX[Head] = x;
  SnakeY[Head] = y;
  if (x == MinX - 1 || x == MaxX + 1 || y == MinY - 1 || y == MaxY + 1 || OnWall(x, y, WallCount)) {
    GameOver();
    return;
  }
  // The whole snake is wiped, new head included, and DrawSnake below puts the head back. No test
  // against the body is needed, as the body is gone. Growth 2 brings the length back to 3 over the
  // next two steps. At level 9 the level stays, but the 50 points still count.
  if (Length >= kShrinkLength) {
    for (int32_t i = Tail;; i = i % kRing + 1) {
      PutCell(SnakeX[i], SnakeY[i], ' ', kSnakeAttr);
      if (i == Head) break;
    }
    Length = 1;
    Tail = Head;
    Score += 50;
    CurLevel = ClampLevel(CurLevel + 1);
    Interval = PitonInterval(CurLevel);
    SetTimer(static_cast<uint32_t>(Interval / 10));
    Growth = 2;
    DrawPanel();
  } else {
    // The tail's cell counts, though the tail would leave it in this step.
    if (OnSnake(x, y, Tail, oldHead)) {
      GameOver();
      return;
    }
    // Without growth the tail moves on as the head did, and the length stays. With growth the tail
    // waits and the snake gains a cell.
    if (Growth == 0) {
      PutCell(SnakeX[Tail], SnakeY[Tail], ' ', kSnakeAttr);
      Tail = static_cast<uint8_t>(Tail % kRing + 1);
    } else {
      --Growth;
      ++Length;
      DrawPanel();
    }
  }
  DrawSnake();
  // A mouse is worth the current level and adds two steps of growth: eaten at level 3 by a snake
  // of 5 cells with no growth pending, it gives 3 points and a length of 7 two steps later. The
  // same slot gets a new mouse, so the count stays at ten. The head already covers the eaten
  // mouse's cell.
  for (int32_t i = 1; i <= MouseCount; ++i) {
    if (MouseX[i] != x || MouseY[i] != y) continue;
    Score += CurLevel;
    Growth = static_cast<uint8_t>(Growth + 2);
    DrawPanel();
    PlaceMouse(i, true);
    PutCell(MouseX[i], MouseY[i], MouseChar, kMouseAttr);
  }
}

// Stops the timer before the message box opens, so no step runs behind it. Clearing Running keeps
// the pause command from reviving the finished game.
void TPitonBoard::GameOver() {
  SetStopped(true);
  Running = 0;
  ShowMessageBox(LangText(kGameOverText).view(), {FmtArg(Score)}, kInformationOK);
  EnterHallOfFame();
}

// The place counts from 0 and is negative when the score earns none; the highlight counts from 1,
// hence the added 1. The file takes the whole table of 20 records, not only the ten played for.
void TPitonBoard::EnterHallOfFame() {
  const int32_t place = EnterLevelFame(Table.data(), kDefaultName, StartLevel, CurLevel, Score);
  if (place < 0) return;
  WriteFameFile(kFameFile, Table.data(), sizeof Table);
  ShowHallOfFame(place + 1);
}

void TPitonBoard::ShowHallOfFame(int32_t Highlight) {
  // The earlier state is put back afterwards, so looking at the list neither resumes a paused or
  // finished game nor leaves a running one paused.
  const bool stopped = Stopped;
  SetStopped(true);
  ShowLevelFame(kFameDialog, Table.data(), Highlight);
  SetStopped(stopped);
}

// The dialog opens with the level now played and the characters in use. When it is cancelled the
// game stays paused, and the pause command resumes it if it was still under way.
void TPitonBoard::RunOptions() {
  SetStopped(true);
  GamesData.PitonLevel = static_cast<uint16_t>(CurLevel - 1);
  GamesData.PitonHead = CharSetting(HeadChar);
  GamesData.PitonBody = CharSetting(BodyChar);
  GamesData.PitonMouse = CharSetting(MouseChar);
  GamesData.PitonWall = CharSetting(WallChar);
  TPitonOptionsRec rec;
  rec.Level = GamesData.PitonLevel;
  rec.Head = GamesData.PitonHead;
  rec.Body = GamesData.PitonBody;
  rec.Mouse = GamesData.PitonMouse;
  rec.Wall = GamesData.PitonWall;
  if (ExecResourceDialog(kPitonOptionsDialog, &rec) != cmOK) return;
  const int32_t level = rec.Level;
  // The dialog's level counts from 0, so it is held to 0..8; TakeSettings adds the 1 again.
  GamesData.PitonLevel = static_cast<uint16_t>(std::clamp(level, 0, kMaxLevel - 1));
  // An emptied field keeps the character it had.
  if (rec.Head.size()) GamesData.PitonHead = rec.Head;
  if (rec.Body.size()) GamesData.PitonBody = rec.Body;
  if (rec.Mouse.size()) GamesData.PitonMouse = rec.Mouse;
  if (rec.Wall.size()) GamesData.PitonWall = rec.Wall;
  TakeSettings();
  NewGame();
  if (TWindow* w = WindowOf(this)) w->DrawView();
  ConfigChanged = 1;
}

void TPitonBoard::Draw() {
  TDrawBuffer b(Size.X);
  FillCells(b.Data(), '\0', 0, Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, b.Data());
  for (int32_t i = 1; i <= MouseCount; ++i) PutCell(MouseX[i], MouseY[i], MouseChar, kMouseAttr);
  for (int32_t i = 1; i <= WallCount; ++i) PutCell(WallX[i], WallY[i], WallChar, kWallAttr);
  DrawSnake();
}

void TPitonBoard::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  if (AnswerTitle(E, kTitle)) {
    ClearEvent(E);
    return;
  }
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmPitonNew:
        NewGame();
        DrawView();
        break;
      case cmPitonPause:
        if (Running) SetStopped(!Stopped);
        break;
      case cmPitonOptions:
        RunOptions();
        break;
      case cmPitonFame:
        ShowHallOfFame(0);
        break;
      case cmPitonLevelUp:
        CurLevel = ClampLevel(CurLevel + 1);
        Interval = PitonInterval(CurLevel);
        // A paused game only takes the new interval; its timer starts when SetStopped resumes it.
        if (!Stopped) TimeSteps(*this, LastStep, Interval);
        if (TWindow* w = WindowOf(this)) w->DrawView();
        break;
      default:
        // Leaves without clearing the event, so that other views can still answer a command the
        // board does not know.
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
  // Read once before the direction changes. An arrow counts only when it lies across the present
  // direction: while the snake moves up, Left and Right turn it, Up and Down do nothing. Arrows
  // are used up even when the game is paused.
  const bool across = DirY != 0;  // the snake moves up or down
  if (key == os::kbLeft || key == os::kbRight || key == os::kbUp || key == os::kbDown) {
    if (!Stopped) {
      if (across && key == os::kbLeft) DirX = -1, DirY = 0;
      else if (across && key == os::kbRight) DirX = 1, DirY = 0;
      else if (!across && key == os::kbUp) DirX = 0, DirY = -1;
      else if (!across && key == os::kbDown) DirX = 0, DirY = 1;
    }
    ClearEvent(E);
    return;
  }
  PassToCommandLine(E);
}

// Acts only when the active or focused state is lost during play. The window must still be active,
// which is the case when the focus goes to another view inside it, such as a button.
void TPitonBoard::SetState(uint32_t AState, bool Enable) {
  TView::SetState(AState, Enable);
  if (Enable || !(AState & (sfActive | sfFocused)) || Stopped) return;
  TWindow* w = WindowOf(this);
  if (w && (w->State & sfActive)) SetStopped(true);
}

// ---------------------------------------------------------------- the panel

TPitonPanel::TPitonPanel(const TRect& Bounds) : TView(Bounds) {}

TPitonPanel::TPitonPanel(LoadTag) : TView(kLoadTag) {}

void TPitonPanel::Load(TStream& S) {
  TView::Load(S);
  GetPeerViewPtr(S, Board);
}

void TPitonPanel::Store(TStream& S) {
  TView::Store(S);
  PutPeerViewPtr(S, Board);
}

// Done here and not in Load, because a peer pointer can be relied on only when the whole group has
// been read.
void TPitonPanel::Awaken() {
  if (Board) Board->Panel = this;
}

TPalette TPitonPanel::GetPalette() { return std::string_view("\x07\x08"); }

// Rows 0-4 hold the status box and rows 10-13 the best result, which takes its colours from the
// owner. Without a board only the frames are drawn. The tildes around a number switch MoveCStr to
// the highlight colour.
void TPitonPanel::Draw() {
  constexpr int32_t kRows = 14, kBestTop = 10;
  const uint16_t colors = GetColor(0x0201);
  const uint16_t best = Owner ? Owner->GetColor(0x1211) : colors;
  std::string rows[kRows];
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  rows[4] = PanelBottom(Size.X);
  rows[kBestTop] = PanelTop(LangText(kGameBestText).view(), Size.X);
  rows[kBestTop + 3] = PanelBottom(Size.X);
  if (Board) {
    const auto value = [](int32_t Text, int32_t N) { return std::string(LangText(Text).view()) + "~" + std::to_string(N) + "~"; };
    rows[1] = PanelRow(value(kGameScoreText, Board->Score), Size.X);
    rows[2] = PanelRow(value(kLevelText, Board->CurLevel), Size.X);
    rows[3] = PanelRow(value(kLengthText, Board->Length), Size.X);
    const TLevelFame& first = Board->Table[0];
    rows[kBestTop + 1] =
        PanelRow(std::string(LangText(kGameLeaderText).view()) + ShownFameName(first.Name.view()), Size.X);
    rows[kBestTop + 2] = PanelRow(value(kGameBestScoreText, first.Score), Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    const uint16_t c = y >= kBestTop ? best : colors;
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(c), Size.X);
    // The panel is 15 rows high in the window, one more than there are strings, so the last row
    // stays blank.
    if (y < kRows) MoveCStr(b.Data(), rows[y], c);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TPitonWindow::TPitonWindow() : TDialog(TRect(1, 1, 73, 22), kTitle) {
  Options |= ofCentered;
  HelpCtx = hcPiton;
  // The rectangle is 47 by 19, which must match the field limits 0..46 and 0..18 set in NewGame.
  // The board's constructor has already started a game, with no panel to draw until the links
  // below are made.
  auto* board = new TPitonBoard(TRect(2, 1, 49, 20));
  auto* panel = new TPitonPanel(TRect(50, 1, 71, 16));
  board->Panel = panel;
  panel->Board = board;
  Insert(board);
  Insert(panel);
  Insert(NewTextButton(TRect(50, 16, 60, 18), kGameNewText, cmPitonNew));
  Insert(NewTextButton(TRect(60, 16, 70, 18), kGameSetupText, cmPitonOptions));
  Insert(NewTextButton(TRect(50, 18, 60, 20), kGameFameText, cmPitonFame));
  Insert(NewTextButton(TRect(60, 18, 70, 20), kGamePauseText, cmPitonPause));
  // Selected after all the insertions, so the board and not a button has the focus at the start.
  board->Select();
}

TView* OpenPiton() { return SelectOpenGame(PitonBoard) ? nullptr : new TPitonWindow; }

}  // namespace qor
