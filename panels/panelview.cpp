/*
 * Runs the base view's teardown and streaming together with those of ArcTemp; Load and Store must
 * keep the same order, base view first.
 */
#include "panels/panelview.h"

#include "ui/windows/framemenu.h"

namespace qor {

void TPanelView::Done(bool Free) {
  ArcTempViewDone(ArcTemp, [&] { TView::Done(Free); });
}

void TPanelView::Load(TStream& S) {
  TView::Load(S);
  ArcTempViewLoad(ArcTemp, S);
}

void TPanelView::Store(TStream& S) {
  TView::Store(S);
  ArcTempViewStore(ArcTemp, S);
}

void TPanelView::Collapse() { CollapseView(*this, SavedWidth); }

void TPanelView::Expand() { ExpandView(*this); }

}  // namespace qor
