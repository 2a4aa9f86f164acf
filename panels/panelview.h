// The views of a panel side: the file panel and its companions are views
// that may show a temporary copy of an archive member (the archive-temp
// fields, stored behind the view as the "FpmT" trailer) and that a
// two-panel window collapses to nothing and expands again.
#pragma once

#include <cstdint>

#include "shell/windows/savedstate.h"
#include "ui/views/views.h"

namespace qor {

class TPanelView : public TView {
 public:
  TArcTempFields ArcTemp;
  // The width before the last Collapse.
  int32_t SavedWidth = 0;

  explicit TPanelView(const TRect& Bounds) : TView(Bounds) {}
  explicit TPanelView(LoadTag) : TView(kLoadTag) {}

  // A temporary copy is put back into its archive when due and erased.
  void Done(bool Free) override;
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // Width 0, no events, hidden (the width kept in SavedWidth).
  virtual void Collapse();
  // Events and visibility back; the owner lays the width out again.
  virtual void Expand();
};

}  // namespace qor
