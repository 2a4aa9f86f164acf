// Long operations and the windows they use. An operation that lets the
// application handle events while it works (the visible break check,
// ui/boxes/statusbox.h) must not lose the objects it works on: it raises
// Framework.OperationDepth through a guard that also marks the windows it
// uses as busy. A busy window refuses its close check (Valid(cmClose)) and
// the quit check (Valid(cmQuit)) with a beep, so closing it, the desktop's
// close-all, the loading of a desktop and the application's quit, which all
// ask those checks first, leave it alone. Depth and marks drop when the
// guard ends, also on an early return.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qor {

class TView;

class TOperationGuard {
 public:
  explicit TOperationGuard(std::initializer_list<TView*> BusyWindows = {});
  ~TOperationGuard();
  TOperationGuard(const TOperationGuard&) = delete;
  TOperationGuard& operator=(const TOperationGuard&) = delete;

  // One more window whose objects the operation uses (nil: none).
  void MarkBusy(TView* Window);

 private:
  std::vector<TView*> Marked_;
};

// V is marked by an operation under way.
bool IsBusyView(const TView* V);
// What a busy view answers its close and quit checks: false, with a beep;
// true for every other view and command.
bool BusyAllows(const TView* V, uint32_t Command);

}  // namespace qor
