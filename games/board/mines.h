// Minesweeper in four fixed sizes, played with the keyboard (the mouse
// moves the cursor). The mines are placed at the first opening, away from
// the neighbours of the opened cell. The window runs modally.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/dialogs/scrolldialogs.h"
#include "ui/windows/frames.h"

namespace qor {

class TButton;
class TMinesFrame;

class TMinesField : public TView {
 public:
  static constexpr int32_t kMaxWidth = 70;
  static constexpr int32_t kMaxHeight = 20;
  static constexpr int32_t kCellColumns = 72;
  static constexpr int32_t kCellLines = 22;
  static constexpr int32_t kMaxSafe = 64;
  enum : uint8_t { kNoMine = 1, kMine = 3 };                            // Mines
  enum : uint8_t { kFlagged = 0, kOpened = 1, kCovered = 2, kShownMine = 3 };  // Shown
  enum : uint8_t { kWon = 0, kLost = 1, kPlaying = 2, kReported = 3 };  // State

  // [column 1..70][row 1..20].
  uint8_t Mines[kMaxWidth + 1][kMaxHeight + 1] = {};
  uint8_t Shown[kMaxWidth + 1][kMaxHeight + 1] = {};
  uint8_t DrawColor = 0;
  int32_t DrawX = 0, DrawY = 0;
  int32_t CurX = 1, CurY = 1;
  uint8_t State = kPlaying;
  uint8_t Height = 0, Width = 0, MineCount = 0;
  uint8_t SafeList[kMaxSafe][2] = {};
  int32_t SafeCount = 0;
  bool FirstMove = true;
  TMinesFrame* Frame = nullptr;
  // The field's own image: line y, column x - 1 shows cell (x, y).
  TDrawCell Cells[kCellLines][kCellColumns] = {};

  explicit TMinesField(const TRect& Bounds);
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  void NewGame(int32_t AWidth, int32_t AHeight, int32_t AMineCount);
  // The up to eight cells around (X, Y) on the field, in the game's order.
  std::vector<std::pair<int32_t, int32_t>> Neighbours(int32_t X, int32_t Y) const;
  void PlaceMines();
  int32_t CountAround(int32_t X, int32_t Y) const;
  void OpenCell(int32_t X, int32_t Y);
  uint8_t Evaluate() const;
  void AfterMove(TEvent& E);
  void ShowResult();

 private:
  void DrawCell(int32_t X, int32_t Y);
  void WriteCell(int32_t X, int32_t Y, char C, uint8_t Color);
  void ScrollCursorIntoView();
  bool HandleKey(TEvent& E);
};

class TMinesFrame : public TFrame {
 public:
  explicit TMinesFrame(const TRect& Bounds);
  void Draw() override;
  // A frame inside the window: it neither moves nor closes the window.
  void HandleEvent(TEvent& E) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
};

class TMinesWindow : public TScrollDialog {
 public:
  TMinesField* Field = nullptr;
  // The buttons and their columns when no narrow game moves them.
  std::vector<std::pair<TButton*, int32_t>> Buttons;

  TMinesWindow();
  // Inserted into its owner: a 9 x 9 game with 10 mines.
  void AfterInsert(TView* View) override;
  // The field (and its frame) placed for its size, the buttons beside it.
  void PlaceField();
};

// The executor's slot: the window that it runs modally.
TView* NewMinesWindow();

}  // namespace qor
