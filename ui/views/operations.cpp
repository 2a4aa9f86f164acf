/*
 * Keeps count of the long operations under way and of the windows they use, both in Framework. A
 * guard raises the count and adds its marks, BusyAllows consults them when a view is asked to
 * close or quit, and the guard's destructor takes back what it added.
 */
#include "ui/views/operations.h"

#include <algorithm>

#include "platform/console.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// The beep of a refused close.
constexpr int kRefusalHz = 440;
constexpr int kRefusalMs = 100;

}  // namespace

TOperationGuard::TOperationGuard(std::initializer_list<TView*> BusyWindows) {
  ++Framework.OperationDepth;
  for (TView* w : BusyWindows) MarkBusy(w);
}

TOperationGuard::~TOperationGuard() {
  for (TView* w : Marked_) {
    // A window freed meanwhile has taken its marks along.
    auto it = std::find(Framework.BusyViews.begin(), Framework.BusyViews.end(), w);
    // Only one entry goes, since a nested guard may have marked the same window too.
    if (it != Framework.BusyViews.end()) Framework.BusyViews.erase(it);
  }
  --Framework.OperationDepth;
}

void TOperationGuard::MarkBusy(TView* Window) {
  if (!Window) return;
  Marked_.push_back(Window);
  Framework.BusyViews.push_back(Window);
}

bool IsBusyView(const TView* V) {
  return V && std::find(Framework.BusyViews.begin(), Framework.BusyViews.end(), V) != Framework.BusyViews.end();
}

bool BusyAllows(const TView* V, uint32_t Command) {
  if ((Command != cmClose && Command != cmQuit) || !IsBusyView(V)) return true;
  os::Console().Beep(kRefusalHz, kRefusalMs);
  return false;
}

}  // namespace qor
