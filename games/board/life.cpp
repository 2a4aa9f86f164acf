/*
 * Builds and runs the Life window: its menu, its board view and the rule that advances the cells.
 * The window offers each event to its own menu first and then to the dialog; the commands that
 * reach the board edit Cells or set Running. While the board runs, Update replaces Cells with the
 * next generation and redraws. At counts cells from 1 and checks nothing, so loops and mouse code
 * must keep to the board's range themselves.
 */
#include "games/board/life.h"

#include <algorithm>

#include "core/random.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/menus/menuboxes.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

namespace {

constexpr uint16_t hcLife = 8075;
constexpr uint32_t cmLifeMainMenu = 19011;
constexpr char kAlive = '\x09';
constexpr int32_t kRandomCells = 999;

// Each item takes the one after it as its last argument, so the menu is one nested expression in
// screen order; an added item needs one more closing parenthesis at the end.
TMenuBar* NewLifeMenu(const TRect& Bounds) {
  TMenu* action = NewMenu(
      NewItem("~S~tart", "Alt-S", os::KeyCodeOf(os::PcKey::S, os::kModAlt), cmLifeStart, 0,
      NewItem("Sto~p~", "Alt-P", os::KeyCodeOf(os::PcKey::P, os::kModAlt), cmLifeStop, 0,
      NewItem("~C~lear Board", "Alt-C", os::KeyCodeOf(os::PcKey::C, os::kModAlt), cmLifeClear, 0,
      NewItem("~R~andomize", "Alt-R", os::KeyCodeOf(os::PcKey::R, os::kModAlt), cmLifeRandomize, 0,
      NewMenuLine(
      NewItem("~Z~oom", "Alt-Z", 0, cmZoom, 0,
      NewItem("~M~ain menu", "F10", os::kbF10, cmLifeMainMenu, 0,
      NewMenuLine(
      NewItem("Close ~W~indow", "Alt-F3/Esc", os::KeyCodeOf(os::PcKey::F3, os::kModAlt), cmClose, 0,
      nullptr))))))))));
  return new TMenuBar(Bounds, NewMenu(NewSubMenu("~A~ction", 0, action, nullptr)));
}

}  // namespace

// ---------------------------------------------------------------- the board

TLifeBoard::TLifeBoard(const TRect& Bounds) : TView(Bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask = 0xFFFF;
  Cells.assign(static_cast<std::size_t>(kWidth * kHeight), 0);
  Randomize();
}

void TLifeBoard::SetRunning(bool On) {
  Running = On;
  // A board that does not step has no timer: an idle program stays idle.
  if (On) StartTimer();
  else StopTimer();
}

// Columns fall in 2 to 131 and rows in 2 to 49, so the border ring ends up dead. A cell drawn
// twice is just set again, so at most 999 cells live.
void TLifeBoard::Randomize() {
  std::fill(Cells.begin(), Cells.end(), 0);
  // Without the qualifier this would call the method itself again, without end.
  qor::Randomize();
  for (int32_t i = 0; i < kRandomCells; ++i) {
    const int32_t x = Random(kWidth - 2) + 2;
    const int32_t y = Random(kHeight - 2) + 2;
    At(x, y) = 1;
  }
}

void TLifeBoard::Step() {
  // The copy carries the border over and leaves Cells untouched while neighbours are counted;
  // writing in place would mix two generations.
  std::vector<uint8_t> next = Cells;
  // The ring is left out because its neighbours lie outside Cells: At(0, 1) would be index -50.
  for (int32_t x = 2; x < kWidth; ++x)
    for (int32_t y = 2; y < kHeight; ++y) {
      int32_t n = 0;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
          if (dx || dy) n += At(x + dx, y + dy);
      const uint8_t alive = At(x, y);
      // Three live neighbours give life to a dead cell, two or three keep a live one, and with
      // four it dies.
      next[static_cast<std::size_t>((x - 1) * kHeight + (y - 1))] = (n == 3 || (alive && n == 2)) ? 1 : 0;
    }
  Cells = std::move(next);
}

void TLifeBoard::Draw() {
  const auto attr = static_cast<uint8_t>(GetColor(2));
  TDrawBuffer b(Size.X);
  for (int32_t line = 0; line < Size.Y; ++line) {
    MoveChar(b.Data(), ' ', attr, Size.X);
    // The view's top left corner shows cell (2, 2), so row 1 and column 1 are not drawn. The mouse
    // code adds the same 2 and must change together with this.
    const int32_t y = line + 2;
    if (y <= kHeight)
      for (int32_t col = 0; col < Size.X && col + 2 <= kWidth; ++col)
        if (At(col + 2, y)) b[col] = static_cast<TDrawCell>(static_cast<uint8_t>(kAlive) | (attr << 8));
    WriteLine(0, line, Size.X, 1, b.Data());
  }
}

void TLifeBoard::Update() {
  if (!Running || !BoardMayStep()) return;
  Step();
  DrawView();
}

void TLifeBoard::HandleEvent(TEvent& E) {
  if (E.What == evCommand) {
    switch (E.Message.Command) {
      case cmLifeStart:
        SetRunning(true);
        break;
      case cmLifeStop:
        SetRunning(false);
        break;
      case cmLifeClear:
        std::fill(Cells.begin(), Cells.end(), 0);
        DrawView();
        ClearEvent(E);
        break;
      case cmLifeRandomize:
        Randomize();
        DrawView();
        ClearEvent(E);
        break;
      case cmLifeMainMenu:
        ClearEvent(E);
        Message(Framework.MenuBar, evCommand, cmMenu, nullptr);
        break;
      default:
        break;
    }
  } else if (E.What == evMouseDown || E.What == evMouseAuto) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    const int32_t x = p.X + 2, y = p.Y + 2;
    // Only the board's cells: a drag past its left or top edge reaches
    // nothing below 1.
    if (x >= 1 && x <= kWidth && y >= 1 && y <= kHeight && !(x == LastX && y == LastY)) {
      // Mouse events repeat while the button is held; remembering the last cell keeps it from
      // flipping back at each repeat.
      At(x, y) ^= 1;
      LastX = x, LastY = y;
      DrawView();
    }
  }
  TView::HandleEvent(E);
}

// ---------------------------------------------------------------- the window

TLifeWindow::TLifeWindow(const TRect& Bounds) : TDialog(Bounds, "Life") {
  HelpCtx = hcLife;
  Options |= ofNotStored;
  Flags |= wfMove | wfGrow | wfClose | wfZoom;
  Menu = NewLifeMenu(TRect(1, 1, Size.X - 1, 2));
  Menu->GrowMode = gfGrowHiX;
  Insert(Menu);
  Board = new TLifeBoard(TRect(1, 2, Size.X - 1, Size.Y - 1));
  Insert(Board);
  Board->Select();
}

void TLifeWindow::HandleEvent(TEvent& E) {
  // The menu may use up the event, so the Esc test and the dialog work on what it leaves.
  if (Menu && E.What != evNothing) Menu->HandleEvent(E);
  if (E.What == evKeyDown && E.Key.KeyCode == os::kbEsc) {
    ClearEvent(E);
    PostClose(this);
    return;
  }
  TDialog::HandleEvent(E);
}

void TLifeWindow::SizeLimits(TPoint& Min, TPoint& Max) {
  TDialog::SizeLimits(Min, Max);
  Min = TPoint{28, 11};
  // Without an owner the dialog's own maximum stands.
  if (Owner) Max = Owner->Size;
}

void OpenLife() {
  TRect r(0, 0, 38, 20);
  // On a desktop 80 columns wide the left edge is 0 to 40, so the window of 38 ends at column 78
  // at most.
  if (TGroup* desk = Framework.Desktop) r.Move(Random(desk->Size.X - 39), Random(desk->Size.Y - 21));
  InsertWindow(new TLifeWindow(r));
}

}  // namespace qor
