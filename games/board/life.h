// Life: Conway's game on a fixed board of 132 x 50 cells in a window that
// may be resized; the user starts and stops the evolution, clears or
// randomizes the board and toggles cells with the mouse. Any number of
// Life windows may be open.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialogs/dialogs.h"

namespace qor {

class TMenuBar;

// The commands of the Action menu.
enum : uint32_t { cmLifeStart = 11621, cmLifeStop = 11622, cmLifeClear = 11623, cmLifeRandomize = 11624 };

class TLifeBoard : public TView {
 public:
  static constexpr int32_t kWidth = 132;
  static constexpr int32_t kHeight = 50;

  // Cell (x, y), x 1..132 and y 1..50, is Cells[(x - 1) * 50 + (y - 1)]:
  // 1 alive, 0 dead.
  std::vector<uint8_t> Cells;
  int32_t LastX = 0, LastY = 0;
  bool Running = false;

  explicit TLifeBoard(const TRect& Bounds);
  void Draw() override;
  void HandleEvent(TEvent& E) override;
  // One generation while running and the user screen is not shown.
  void Update() override;

  uint8_t& At(int32_t X, int32_t Y) { return Cells[static_cast<std::size_t>((X - 1) * kHeight + (Y - 1))]; }
  // The next generation of the inner cells; the border keeps what it holds.
  void Step();
  void Randomize();
  // Generations advance on every idle pass while it runs.
  void SetRunning(bool On);
};

class TLifeWindow : public TDialog {
 public:
  TMenuBar* Menu = nullptr;
  TLifeBoard* Board = nullptr;

  explicit TLifeWindow(const TRect& Bounds);
  void HandleEvent(TEvent& E) override;
  void SizeLimits(TPoint& Min, TPoint& Max) override;
};

// The executor's slot: a new Life window at a random place of the desktop.
void OpenLife();

}  // namespace qor
