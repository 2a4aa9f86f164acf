/*
 * Plays the colour-cell game in one dialog. Grid holds the cells and Shown is the copy that is
 * drawn, in which the lit group is marked; after a change of Grid it is copied to Shown again. A
 * mouse event runs from HandleEvent to CellSelect or CellRemove and then to Draw, which repaints
 * the status view as well, so score and group points follow the field. On the End command, or at
 * the next mouse event over an emptied field, CellEndGame shows the score, offers it to the hall
 * of fame and starts a new game.
 */
#include "games/action/cells.h"

#include <string>
#include <utility>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/random.h"
#include "games/common/gamekit.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {

TCellField* CellField = nullptr;

namespace {

constexpr uint16_t hcCells = 8001;
constexpr std::string_view kScoreFile = "qor.sgt";
constexpr uint32_t cmCellEnd = 19002;

enum : int32_t { kTitleText = 708, kEndText = 709, kGroupText = 710 };

// Each cell is two blocks in the attribute of its value: the three
// colours, an empty cell, a lit one.
constexpr uint8_t kCellAttrs[5] = {0x0F, 0x01, 0x0C, 0x00, 0x0D};
constexpr int32_t kCellWidth = 2;

}  // namespace

// ---------------------------------------------------------------- the field

TCellFame TCellField::DefaultFame() {
  TCellFame f;
  f.Name = LangText(kFameDefaultName).view().substr(0, kFameNameWidth);
  return f;
}

TCellField::TCellField(const TRect& Bounds) : TView(Bounds) {
  Randomize();
  // The buttons' commands reach the field also while a button has the
  // focus.
  Options |= ofSelectable | ofPostProcess;
  // All event classes are let in because HandleEvent also acts on mouse moves, which light the
  // groups.
  EventMask = 0xFFFF;
  CellField = this;
  LoadFame(kScoreFile, Fame, DefaultFame(), [](const TCellFame& F) { return F.Score >= 0; });
  CellNewGame();
}

void TCellField::Done(bool Free) {
  if (CellField == this) CellField = nullptr;
  TView::Done(Free);
}

bool TCellField::Cleared() const {
  for (const auto& column : Grid)
    for (uint8_t c : column)
      if (c != kEmpty) return false;
  return true;
}

void TCellField::CellNewGame() {
  Randomize();
  Score = 0;
  // Column by column, each from the top: an "empty" draw repeats the cell
  // before, so colours tend to come in runs.
  uint8_t last = 0;
  for (auto& column : Grid)
    for (uint8_t& cell : column) {
      // Random gives 0 to 3, and 3 equals kEmpty, so no cell starts empty: the draws 1, 3, 3, 2
      // become 1, 1, 1, 2. last runs on from the foot of one column to the top of the next.
      const auto c = static_cast<uint8_t>(Random(4));
      cell = c == kEmpty ? last : c;
      last = cell;
    }
  std::copy(&Grid[0][0], &Grid[0][0] + sizeof Grid, &Shown[0][0]);
  DrawView();
}

// Flood fill with an explicit stack. Shown must be a fresh copy of Grid, since a cell already lit
// there counts as visited; without that mark neighbours would push each other for ever.
void TCellField::CellSelect(int32_t Column, int32_t Row) {
  GroupSize = 0;
  const uint8_t colour = Grid[Column][Row];
  if (colour == kEmpty) return;
  std::vector<std::pair<int32_t, int32_t>> todo{{Column, Row}};
  while (!todo.empty()) {
    const auto [c, r] = todo.back();
    todo.pop_back();
    // Neighbours are pushed unchecked, so those outside the field are dropped here before they
    // index the arrays.
    if (c < 0 || c >= kColumns || r < 0 || r >= kRows) continue;
    if (Grid[c][r] != colour || Shown[c][r] == kLit) continue;
    Shown[c][r] = kLit;
    ++GroupSize;
    todo.insert(todo.end(), {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}});
  }
}

void TCellField::CellRemove() {
  if (GroupSize <= 1) return;
  // The cells left in each column slide down, keeping their order.
  for (int32_t c = 0; c < kColumns; ++c) {
    // to is the lowest row still to be filled and is never above r, so no cell is overwritten
    // before it has been read. With A, a lit cell and B in rows 12 to 14, B stays in 14, A moves
    // to 13, and row 12 takes the next cell above or becomes empty.
    int32_t to = kRows - 1;
    for (int32_t r = kRows - 1; r >= 0; --r)
      if (Shown[c][r] != kLit && Grid[c][r] != kEmpty) Grid[c][to--] = Grid[c][r];
    for (; to >= 0; --to) Grid[c][to] = kEmpty;
  }
  // Empty columns close up, the ones to their right moving left.
  for (int32_t c = kColumns - 2; c >= 0; --c) {
    // After the slide an empty bottom cell means an empty column. Going from right to left, a
    // column that moves into c has been checked already, so neighbouring empty columns all close.
    if (Grid[c][kRows - 1] != kEmpty) continue;
    for (int32_t from = c + 1; from < kColumns; ++from) std::copy(Grid[from], Grid[from] + kRows, Grid[from - 1]);
    std::fill(Grid[kColumns - 1], Grid[kColumns - 1] + kRows, kEmpty);
  }
  Score += GroupPoints(GroupSize);
}

void TCellField::CellEndGame() {
  if (Ending) return;
  Ending = true;
  if (Cleared()) Score += kClearedBonus;
  ShowMessageBox(LangText(kGameOverText).view(), {Score}, kInformationOK);
  // The entry reads Score, so it comes before CellNewGame, which sets Score to 0.
  CellFameEntry();
  CellNewGame();
  Ending = false;
}

void TCellField::CellFameEntry() {
  // The test is strict, so an equal score does not count as beaten.
  const std::size_t place = FamePlace(Fame.data(), Fame.size(), [&](const TCellFame& F) { return F.Score < Score; });
  if (place >= Fame.size()) return;
  FameMakeRoom(Fame.data(), Fame.size(), place);
  TCellFame& f = Fame[place];
  f.Name = AskFameName(LangText(kFameDefaultName).view());
  f.Score = Score;
  WriteFameFile(kScoreFile, Fame.data(), sizeof Fame);
  CellShowFame(static_cast<int32_t>(place) + 1);
}

void TCellField::CellShowFame(int32_t Highlight) {
  TDialog* d = NewFameDialog(kCellFameDialog);
  if (!d) return;
  for (int32_t i = 0; i < kFameRecords; ++i) {
    const TCellFame& f = Fame[static_cast<std::size_t>(i)];
    if (f.Score < 1) continue;
    const std::string line =
        FameNameColumn(f.Name.view(), i + 1 == Highlight).str() + " " + DotsLeft(IntToStr(f.Score).view(), 10).str();
    AddFameLine(d, i, line);
  }
  ExecDialogWithData(d, nullptr);
}

void TCellField::Draw() {
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', 0x00, Size.X);
    if (y < kRows)
      for (int32_t c = 0; c < kColumns && kCellWidth * (c + 1) <= Size.X; ++c)
        MoveChar(b.Data() + kCellWidth * c, 0xDB, kCellAttrs[Shown[c][y]], kCellWidth);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
  if (StatusView) StatusView->DrawView();
}

void TCellField::HandleEvent(TEvent& E) {
  if ((E.What == evMouseDown || E.What == evMouseMove) && MouseInView(E.Mouse.Where)) {
    if (Cleared()) {
      ClearEvent(E);
      CellEndGame();
      return;
    }
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    // Two screen columns make one cell: X 7 is in column 3.
    const int32_t c = p.X / kCellWidth, r = p.Y;
    if (c < kColumns && r < kRows) {
      // An unlit cell, by move or click, becomes the start of a new group; only a click on a group
      // already lit removes it. Shown is reset first, so the old group goes dark.
      if (Shown[c][r] != kLit) {
        std::copy(&Grid[0][0], &Grid[0][0] + sizeof Grid, &Shown[0][0]);
        CellSelect(c, r);
        DrawView();
      } else if (E.What == evMouseDown) {
        CellRemove();
        std::copy(&Grid[0][0], &Grid[0][0] + sizeof Grid, &Shown[0][0]);
        DrawView();
      }
    }
    ClearEvent(E);
  }
  TView::HandleEvent(E);
  if (E.What == evCommand) {
    if (AnswerTitle(E, LangText(kTitleText).view())) {
      ClearEvent(E);
      return;
    }
    switch (E.Message.Command) {
      case cmCellEnd: CellEndGame(); break;
      case cmGameNew: CellNewGame(); break;
      case cmGameFame: CellShowFame(0); break;
      default: return;
    }
    ClearEvent(E);
  } else if (E.What == evKeyDown) {
    if (E.Key.KeyCode == os::kbEsc) {
      ClearEvent(E);
      CloseWindowOf(this);
    } else if (E.Key.CharCode() != 0 && Framework.StatusLine) {
      Framework.StatusLine->HandleEvent(E);
    }
  }
}

// ---------------------------------------------------------------- the status view

TCellStatus::TCellStatus(const TRect& Bounds) : TView(Bounds) {}

// Builds two framed boxes in rows 0 to 3 and 8 to 11; rows 4 to 7 stay empty strings and are
// painted blank, as are lines from 12 on. The group line shows the points that removing the lit
// group would add.
void TCellStatus::Draw() {
  const uint16_t colors = GetColor(0x0201);
  std::string rows[12];
  const auto text = [](int32_t N) { return std::string(LangText(N).view()); };
  rows[0] = PanelTop(LangText(kGameStatusText).view(), Size.X);
  rows[3] = rows[11] = PanelBottom(Size.X);
  rows[8] = PanelTop(LangText(kGameBestText).view(), Size.X);
  if (Field) {
    rows[1] = PanelRow(text(kGameScoreText) + std::to_string(Field->Score), Size.X);
    rows[2] = PanelRow(text(kGroupText) + std::to_string(TCellField::GroupPoints(Field->GroupSize)), Size.X);
    const TCellFame& best = Field->Fame[0];
    rows[9] = PanelRow(text(kGameLeaderText) + ShownFameName(best.Name.view()), Size.X);
    rows[10] = PanelRow(text(kGameBestScoreText) + std::to_string(best.Score), Size.X);
  }
  TDrawBuffer b(Size.X);
  for (int32_t y = 0; y < Size.Y; ++y) {
    MoveChar(b.Data(), ' ', static_cast<uint8_t>(colors), Size.X);
    if (y < 12 && !rows[y].empty()) MoveCStr(b.Data(), rows[y], colors);
    WriteLine(0, y, Size.X, 1, b.Data());
  }
}

// ---------------------------------------------------------------- the window

TView* OpenSameGame() {
  if (SelectOpenGame(CellField)) return nullptr;
  auto* w = new TDialog(TRect(1, 1, 70, 19), LangText(kTitleText).view());
  w->HelpCtx = hcCells;
  w->Options |= ofCentered | ofNotStored;
  // 40 by 15 screen cells hold exactly the 20 columns of two characters and the 15 rows.
  auto* field = new TCellField(TRect(2, 1, 42, 16));
  auto* status = new TCellStatus(TRect(44, 1, 67, 16));
  field->StatusView = status;
  status->Field = field;
  w->Insert(field);
  w->Insert(status);
  w->Insert(NewTextButton(TRect(44, 13, 66, 15), kEndText, cmCellEnd));
  w->Insert(NewTextButton(TRect(44, 15, 55, 17), kGameNewText, cmGameNew));
  w->Insert(NewTextButton(TRect(55, 15, 66, 17), kGameFameText, cmGameFame));
  field->Select();
  return w;
}

}  // namespace qor
