/*
 * Plays Minesweeper on a field of up to 70 by 20 cells: Mines holds what lies under a cell, Shown
 * what the player sees of it, and Cells a text image that Draw copies to the screen. A key that
 * moves the cursor or changes the field goes through HandleKey and then AfterMove, which judges
 * the game, reports a result and redraws. NewGame has to run first, since it sets the size by
 * which the other methods find their cells; the mines follow later, at the first opening. The
 * window holds the field, its frame and the buttons, and PlaceField arranges them anew at each
 * NewGame.
 */
#include "games/board/mines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "core/strings.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/boxes/msgbox.h"
#include "ui/controls/buttons.h"
#include "ui/lists/scrollbars.h"
#include "ui/views/commands.h"

namespace qor {

namespace {

constexpr uint16_t hcMines = 8061;
constexpr int32_t kOpenText = 1221;
constexpr int32_t kFlagText = 1222;

// The sizes by the keys "1" to "4": width, height, mines.
struct TMinesSize {
  char Key;
  const char* Title;
  int32_t Width, Height, Mines;
};
// Kept in key order, because HandleKey takes the entry at ch - '1'. The titles give the height
// first: "16x30" is 30 columns wide and 16 rows high. A new size must stay within 70 by 20 cells
// and 255 mines, as NewGame stores these numbers in bytes.
constexpr TMinesSize kSizes[] = {
    {'1', "9x9", 9, 9, 10}, {'2', "16x16", 16, 16, 40}, {'3', "16x30", 30, 16, 99}, {'4', "20x70", 70, 20, 250}};

// The colours of the digits 1-8.
constexpr uint8_t kDigitColor[9] = {0x0F, 0x09, 0x02, 0x0C, 0x0E, 0x04, 0x06, 0x03, 0x01};

const uint32_t kCtrlShiftUp = os::KeyCodeOf(os::PcKey::Up, os::kModCtrl | os::kModShift);
const uint32_t kCtrlShiftDown = os::KeyCodeOf(os::PcKey::Down, os::kModCtrl | os::kModShift);

}  // namespace

// ---------------------------------------------------------------- the field

TMinesField::TMinesField(const TRect& Bounds) : TView(Bounds) {
  // ofPostProcess lets the field see keys that the focused view has left over, so F or 1 to 4 work
  // while a button has the focus.
  Options |= ofSelectable | ofPostProcess;
  // kNoMine is 1, so the zero initialisation of the array does not give it.
  for (auto& column : Mines)
    for (uint8_t& m : column) m = kNoMine;
}

void TMinesField::WriteCell(int32_t X, int32_t Y, char C, uint8_t Color) {
  DrawX = X, DrawY = Y, DrawColor = Color;
  if (X < 1 || X > kMaxWidth || Y < 1 || Y > kMaxHeight) return;
  Cells[Y][X - 1] = static_cast<TDrawCell>(static_cast<uint8_t>(C) | (Color << 8));
}

void TMinesField::DrawCell(int32_t X, int32_t Y) {
  switch (Shown[X][Y]) {
    case kCovered:
      WriteCell(X, Y, '\xB2', 0x08);
      break;
    case kFlagged:
      WriteCell(X, Y, 'F', 0x0F);
      break;
    case kOpened: {
      // The number is counted afresh here instead of being stored, so the mines have to be in
      // place before a cell becomes kOpened.
      const int32_t n = CountAround(X, Y);
      WriteCell(X, Y, n == 0 ? ' ' : static_cast<char>('0' + n), kDigitColor[n]);
      break;
    }
    default:
      WriteCell(X, Y, '*', 0x0F);
      break;
  }
}

void TMinesField::Draw() {
  for (int32_t y = 1; y <= Size.Y && y < kCellLines; ++y) WriteLine(0, y - 1, Size.X, 1, Cells[y]);
  SetCursor(CurX - 1, CurY - 1);
  ShowCursor();
  if (TWindow* w = WindowOf(this)) {
    const std::string info = IntToStr(Height).str() + "x" + IntToStr(Width).str();
    // SetInfo is called just when the text differs, not at each redraw.
    if (PStrView(w->Info) != info) w->SetInfo(info);
  }
}

// Starts a game without touching Mines: covered cells are drawn without looking at them, and
// FirstMove makes the first opening lay new ones. Width and Height must be set before the loop,
// which covers the cells of the new size, and before PlaceField, which reads them.
void TMinesField::NewGame(int32_t AWidth, int32_t AHeight, int32_t AMineCount) {
  for (auto& line : Cells)
    for (TDrawCell& c : line) c = 0;
  Width = static_cast<uint8_t>(AWidth);
  Height = static_cast<uint8_t>(AHeight);
  MineCount = static_cast<uint8_t>(AMineCount);
  FirstMove = true;
  for (int32_t x = 1; x <= Width; ++x)
    for (int32_t y = 1; y <= Height; ++y) {
      Shown[x][y] = kCovered;
      DrawCell(x, y);
    }
  State = kPlaying;
  CurX = CurY = 1;
  if (auto* w = dynamic_cast<TMinesWindow*>(WindowOf(this))) w->PlaceField();
}

// Cells beyond the edge are left out, so a corner gives three neighbours, an edge cell five and an
// inner cell eight. The cell itself is not in the list.
std::vector<std::pair<int32_t, int32_t>> TMinesField::Neighbours(int32_t X, int32_t Y) const {
  static constexpr int32_t kDx[8] = {1, -1, 0, 0, 1, -1, 1, -1};
  static constexpr int32_t kDy[8] = {0, 0, 1, -1, 1, -1, -1, 1};
  std::vector<std::pair<int32_t, int32_t>> list;
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t x = X + kDx[i], y = Y + kDy[i];
    if (x >= 1 && x <= Width && y >= 1 && y <= Height) list.emplace_back(x, y);
  }
  return list;
}

// Reads the cursor as the cell being opened, so it has to run before OpenCell and with CurX and
// CurY still on that cell. The neighbours go into SafeList, eight at most, and a draw that hits
// one of them or an earlier mine is repeated.
void TMinesField::PlaceMines() {
  for (int32_t x = 1; x <= Width; ++x)
    for (int32_t y = 1; y <= Height; ++y) Mines[x][y] = kNoMine;
  SafeCount = 0;
  for (const auto& [x, y] : Neighbours(CurX, CurY)) {
    SafeList[SafeCount][0] = static_cast<uint8_t>(x);
    SafeList[SafeCount][1] = static_cast<uint8_t>(y);
    ++SafeCount;
  }
  const auto safe = [&](int32_t X, int32_t Y) {
    for (int32_t i = 0; i < SafeCount; ++i)
      if (SafeList[i][0] == X && SafeList[i][1] == Y) return true;
    return false;
  };
  // Every size leaves more free cells than it has mines, so each draw ends.
  for (int32_t n = 0; n < MineCount; ++n) {
    int32_t x = 0, y = 0;
    do {
      // With a random number from 0 up to but not including 1, the result lies in 1 to Width: for
      // Width 9, 0.5 gives 5.5 and so column 5.
      x = static_cast<int32_t>(std::trunc(RandomReal() * Width + 1));
      y = static_cast<int32_t>(std::trunc(RandomReal() * Height + 1));
    } while (Mines[x][y] == kMine || safe(x, y));
    Mines[x][y] = kMine;
  }
}

int32_t TMinesField::CountAround(int32_t X, int32_t Y) const {
  int32_t n = 0;
  for (const auto& [x, y] : Neighbours(X, Y))
    if (Mines[x][y] == kMine) ++n;
  return n;
}

// Opens one cell and, when no mine is next to it, the whole empty region around it. A flagged cell
// opens as well; a flag is no lock. A mine becomes kShownMine, which Evaluate takes as a loss.
void TMinesField::OpenCell(int32_t X, int32_t Y) {
  if (Shown[X][Y] == kCovered || Shown[X][Y] == kFlagged) {
    Shown[X][Y] = Mines[X][Y] == kMine ? kShownMine : kOpened;
    DrawCell(X, Y);
  }
  if (Mines[X][Y] == kMine || CountAround(X, Y) != 0) return;
  // List by list: every cell reachable through cells without adjacent
  // mines opens, with the ring of numbered cells around them.
  bool listed[kMaxWidth + 1][kMaxHeight + 1] = {};
  // A cell is marked when it enters a list, not when it is opened, so it is queued once even if
  // several neighbours reach it. Without the marks two empty cells would keep queuing each other
  // and the loop would not end.
  listed[X][Y] = true;
  std::vector<std::pair<int32_t, int32_t>> list = Neighbours(X, Y);
  for (const auto& [x, y] : list) listed[x][y] = true;
  while (!list.empty()) {
    std::vector<std::pair<int32_t, int32_t>> next;
    for (const auto& [x, y] : list) {
      if (Mines[x][y] != kMine) Shown[x][y] = kOpened;
      DrawCell(x, y);
      // A numbered cell is opened but passes nothing on, which stops the spread at the ring.
      if (Mines[x][y] == kMine || CountAround(x, y) != 0) continue;
      for (const auto& [nx, ny] : Neighbours(x, y)) {
        if (listed[nx][ny]) continue;
        listed[nx][ny] = true;
        next.emplace_back(nx, ny);
      }
    }
    list = std::move(next);
  }
}

// The game is won when the cells not yet opened are as many as the mines: on 9 x 9 with 10 mines,
// after 71 openings. Flags play no part, and a single shown mine decides for a loss at once.
uint8_t TMinesField::Evaluate() const {
  int32_t opened = 0;
  for (int32_t x = 1; x <= Width; ++x)
    for (int32_t y = 1; y <= Height; ++y) {
      if (Shown[x][y] == kShownMine) return kLost;
      if (Shown[x][y] == kOpened) ++opened;
    }
  return MineCount == Width * Height - opened ? kWon : kPlaying;
}

// Reports a game once. A game still in kPlaying gets the third text, which happens when HandleKey
// calls this for Esc or Q; after a reported win or loss those keys close the window without
// another box.
void TMinesField::ShowResult() {
  if (State == kReported) return;
  const char* text = State == kWon ? "You won!" : State == kLost ? "You lost!" : "You quitted!";
  ShowMessageBox("\x03" + std::string(text), {}, kInformationOK);
  State = kReported;
}

void TMinesField::AfterMove(TEvent& E) {
  // kReported must survive: evaluating again would find the same win or loss and show the box
  // after each further key or click.
  if (State != kReported) State = Evaluate();
  if (State == kWon || State == kLost) {
    ShowResult();
    // The mines are written over the image alone, and Shown keeps its values. This comes after the
    // box, so they appear with the DrawView below.
    for (int32_t x = 1; x <= Width; ++x)
      for (int32_t y = 1; y <= Height; ++y)
        if (Mines[x][y] == kMine) WriteCell(x, y, '*', 0x0F);
  }
  DrawView();
  ClearEvent(E);
}

// Needed after horizontal moves in a window too narrow for the field. Origin already includes the
// scrolling, so x is the column as now seen in the group.
void TMinesField::ScrollCursorIntoView() {
  auto* w = dynamic_cast<TMinesWindow*>(WindowOf(this));
  if (!w || !w->ScrollGroup || !Owner) return;
  // The cursor's column in the scroll group, brought inside its extent.
  const int32_t x = Origin.X + CurX - 1, width = w->ScrollGroup->Size.X;
  if (w->HScrollBar && (x < 0 || x >= width)) {
    // Scrolls by just the missing columns: with width 60 and x 63 the value grows by 4, which
    // brings the cursor to column 59, the last one visible; with x -2 it shrinks by 2.
    const int32_t value = w->HScrollBar->Value + (x < 0 ? x : x - width + 1);
    w->HScrollBar->SetValue(value);
  }
}

// Returns false with the event untouched when the key means nothing here, so that others can still
// use it. Handled keys end in AfterMove, which clears the event, except Esc and Q, which clear it
// before the window is closed.
bool TMinesField::HandleKey(TEvent& E) {
  const uint32_t code = E.Key.KeyCode;
  const uint32_t plain = code & ~os::kbShiftBits;
  const char ch = UpCaseChar(static_cast<char>(E.Key.CharCode()));
  const auto moveTo = [&](int32_t X, int32_t Y) {
    // Before the first NewGame the size is 0; the inner max keeps the upper bound at 1, as
    // std::clamp requires it not to be below the lower one.
    CurX = std::clamp<int32_t>(X, 1, std::max<int32_t>(Width, 1));
    CurY = std::clamp<int32_t>(Y, 1, std::max<int32_t>(Height, 1));
  };
  if (plain == os::kbHome) {
    moveTo(1, CurY);
  } else if (plain == os::kbEnd) {
    moveTo(Width, CurY);
  } else if (plain == os::kbPgUp) {
    moveTo(CurX, 1);
  } else if (plain == os::kbPgDn) {
    moveTo(CurX, Height);
  } else if (plain == os::kbLeft) {
    moveTo(CurX - 1, CurY);
    ScrollCursorIntoView();
  } else if (plain == os::kbRight) {
    moveTo(CurX + 1, CurY);
    ScrollCursorIntoView();
  } else if (plain == os::kbUp) {
    moveTo(CurX, CurY - 1);
  } else if (plain == os::kbDown) {
    moveTo(CurX, CurY + 1);
  } else if (code == os::kbCtrlUp || code == kCtrlShiftUp) {
    moveTo(CurX, CurY - 2);
  } else if (code == os::kbCtrlDown || code == kCtrlShiftDown) {
    moveTo(CurX, CurY + 2);
  } else if (code == os::kbCtrlLeft || code == os::kbCtrlShiftLeft) {
    moveTo(CurX - 5, CurY);
    ScrollCursorIntoView();
  } else if (code == os::kbCtrlRight || code == os::kbCtrlShiftRight) {
    moveTo(CurX + 5, CurY);
    ScrollCursorIntoView();
  } else if (code == os::kbSpace || ch == ' ') {
    if (State == kPlaying) {
      // The mines are laid before OpenCell, which reads them at once.
      if (FirstMove) {
        PlaceMines();
        FirstMove = false;
      }
      OpenCell(CurX, CurY);
      ScrollCursorIntoView();
    }
  } else if (ch == 'F') {
    // An opened cell takes no flag, and a second F covers a flagged cell again.
    if (State == kPlaying && (Shown[CurX][CurY] == kCovered || Shown[CurX][CurY] == kFlagged)) {
      Shown[CurX][CurY] = Shown[CurX][CurY] == kCovered ? kFlagged : kCovered;
      DrawCell(CurX, CurY);
    }
  } else if (ch >= '1' && ch <= '4') {
    const TMinesSize& s = kSizes[ch - '1'];
    NewGame(s.Width, s.Height, s.Mines);
  } else if (code == os::kbEsc || ch == 'Q') {
    ShowResult();
    ClearEvent(E);
    CloseWindowOf(this);
    return true;
  } else {
    return false;
  }
  AfterMove(E);
  return true;
}

void TMinesField::HandleEvent(TEvent& E) {
  // While another view is selected, the horizontal movement keys are left to it; the other keys
  // still reach the field. The qualified name is needed because the field's own State, the stage
  // of the game, hides that of TView.
  if (E.What == evKeyDown && !(TView::State & sfSelected)) {
    switch (E.Key.KeyCode) {
      case os::kbLeft:
      case os::kbRight:
      case os::kbCtrlLeft:
      case os::kbCtrlRight:
      case os::kbHome:
      case os::kbEnd:
        return;
      default:
        break;
    }
  }
  TView::HandleEvent(E);
  if (AnswerTitle(E, "Minesweeper")) return;
  if (E.What == evMouseDown) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    // A click moves the cursor without opening anything. Local coordinates start at 0 and cells at
    // 1, so the top left corner is cell (1, 1).
    if (p.X >= 0 && p.X < Width && p.Y >= 0 && p.Y < Height) CurX = p.X + 1, CurY = p.Y + 1;
    AfterMove(E);
  } else if (E.What == evKeyDown) {
    HandleKey(E);
  }
}

// ---------------------------------------------------------------- the frame

TMinesFrame::TMinesFrame(const TRect& Bounds) : TFrame(Bounds) { GrowMode = 0; }

void TMinesFrame::Draw() {
  const auto attr = static_cast<uint8_t>(GetColor(0x0503));
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    const bool top = y == 0, bottom = y == Size.Y - 1;
    MoveChar(b.Data(), top || bottom ? '\xC4' : ' ', attr, Size.X);
    if (!top && !bottom) MoveChar(b.Data() + 1, 0, attr, std::max(Size.X - 2, 0));
    b[0] = static_cast<TDrawCell>(static_cast<uint8_t>(top ? '\xDA' : bottom ? '\xC0' : '\xB3') | (attr << 8));
    b[Size.X - 1] = static_cast<TDrawCell>(static_cast<uint8_t>(top ? '\xBF' : bottom ? '\xD9' : '\xB3') | (attr << 8));
    if (top || bottom) WriteLine(0, y, Size.X, 1, b.Data());
    else {
      // Between top and bottom just the two side characters are written, so the field inside the
      // frame is not painted over.
      WriteLine(0, y, 1, 1, b.Data());
      WriteLine(Size.X - 1, y, 1, 1, b.Data() + Size.X - 1);
    }
  }
}

void TMinesFrame::HandleEvent(TEvent& E) { TView::HandleEvent(E); }

void TMinesFrame::SizeLimits(TPoint& Min, TPoint& Max) {
  Min = TPoint{-1, -1};
  // The largest field, 70 by 20, with one cell of border on each side.
  Max = TPoint{72, 22};
}

// ---------------------------------------------------------------- the window

TMinesWindow::TMinesWindow() : TScrollDialog(TRect(0, 0, 72, 22), "Minesweeper", ofHScrollBar, false) {
  HelpCtx = hcMines;
  Options |= ofNotStored;
  Field = new TMinesField(TRect(0, 0, TMinesField::kMaxWidth, TMinesField::kMaxHeight));
  Field->Frame = new TMinesFrame(TRect(-1, -1, TMinesField::kMaxWidth + 1, TMinesField::kMaxHeight + 1));
  InsertControl(Field->Frame);
  InsertControl(Field);
  // The left column is stored with the button, so PlaceField can work from the home position and
  // repeated shifts do not add up.
  const auto add = [&](const TRect& R, std::string_view Text, uint32_t Key) {
    TButton* b = NewKeyButton(R, Text, Key);
    InsertControl(b);
    Buttons.emplace_back(b, R.A.X);
  };
  add(TRect(71, 1, 85, 3), LangText(kOpenText).view(), os::kbSpace);
  add(TRect(71, 3, 85, 5), LangText(kFlagText).view(), 'F');
  for (int32_t i = 0; i < 4; ++i) add(TRect(71, 5 + 2 * i, 85, 7 + 2 * i), kSizes[i].Title, kSizes[i].Key);
  add(TRect(74, 13, 83, 15), KeyButtonTitle('\x1E', 1), os::kbUp);
  add(TRect(71, 15, 78, 17), KeyButtonTitle('\x11', 1), os::kbLeft);
  add(TRect(78, 15, 85, 17), KeyButtonTitle('\x10', 1), os::kbRight);
  add(TRect(74, 17, 83, 19), KeyButtonTitle('\x1F', 1), os::kbDown);
  // Wide enough for the buttons, which end at column 85; a narrower window has to scroll.
  SetVirtualSize(88, 22);
  Field->Select();
}

void TMinesWindow::AfterInsert(TView* View) {
  TScrollDialog::AfterInsert(View);
  // Waits for the window's own insertion, since NewGame places the field by the size of the scroll
  // group.
  if (View == this && Field) Field->NewGame(9, 9, 10);
}

void TMinesWindow::PlaceField() {
  if (!ScrollGroup || !Field) return;
  // Everything back at its unscrolled place first.
  if (HScrollBar) HScrollBar->SetValue(0);
  if (VScrollBar) VScrollBar->SetValue(0);
  const int32_t clientW = ScrollGroup->Size.X, clientH = ScrollGroup->Size.Y;
  const int32_t w = Field->Width, h = Field->Height;
  int32_t x = 0, y = 0, shift = 0;
  if (w < TMinesField::kMaxWidth) {
    // A field narrower than 70 is centred: 9 columns in a client width of 70 start at column 30.
    x = (clientW - w) / 2;
    y = (clientH - h) / 2;
    // The buttons begin at column 71 and would lie outside such a window. Moved 16 to the left
    // they take columns 55 to 68, clear of a centred 30-column field, which ends before column 50.
    if (clientW < TMinesField::kMaxWidth + 1) shift = -16;
  } else {
    // The widest field leaves the buttons at home. 15 columns are set aside for them when the
    // client is wider than 70: a width of 88 gives x = (88 - 70 - 1 - 15) / 2 = 1.
    const int32_t c = clientW > TMinesField::kMaxWidth ? 15 : 0;
    x = std::max((clientW - TMinesField::kMaxWidth - 1 - c) / 2, 0);
    y = std::max((clientH - h) / 2, 0);
  }
  TScrollGroup* g = ScrollGroup;
  // Positions in the group are relative to its scrolled view, so any offset still left is
  // subtracted from them.
  const TPoint d = g->Delta;
  for (const auto& [button, home] : Buttons) button->MoveTo(home + shift - d.X, button->Origin.Y);
  TRect r(x - d.X, y - d.Y, x - d.X + w, y - d.Y + h);
  Field->SetBounds(r);
  if (Field->Frame) {
    r.Grow(1, 1);
    Field->Frame->SetBounds(r);
  }
  // The group's cells are drawn anew round the views at their new places.
  g->Lock();
  g->Redraw();
  g->Unlock();
  DrawView();
  // Gives the field the focus back when the size was chosen with a button.
  Field->Select();
}

TView* NewMinesWindow() { return new TMinesWindow; }

}  // namespace qor
