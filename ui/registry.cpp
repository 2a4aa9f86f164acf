#include "ui/registry.h"

#include "core/streams.h"
#include "ui/desktop.h"
#include "ui/frames.h"
#include "ui/groups.h"
#include "ui/iconlines.h"
#include "ui/listviewer.h"
#include "ui/scrollbars.h"
#include "ui/scrollers.h"
#include "ui/views.h"
#include "ui/windows.h"

namespace qor {

namespace {
TStreamRec RView = StreamRec<TView>(1);
TStreamRec RFrame = StreamRec<TFrame>(2);
TStreamRec RScrollBar = StreamRec<TScrollBar>(3);
TStreamRec RScroller = StreamRec<TScroller>(4);
// Its descendants give the texts; a bare list viewer could not draw.
TStreamRec RListViewer = AbstractStreamRec<TListViewer>(5);
TStreamRec RGroup = StreamRec<TGroup>(6);
TStreamRec RWindow = WindowStreamRec<TWindow>(7);
TStreamRec RBackground = StreamRec<TBackground>(30);
TStreamRec RDesktop = StreamRec<TDesktop>(31);
TStreamRec RIconLine = StreamRec<TIconLine>(56);
TStreamRec RWindowIconLine = StreamRec<TWindowIconLine>(57);
TStreamRec RPanelScrollBar = StreamRec<TPanelScrollBar>(3354);
TStreamRec RLightScrollBar = StreamRec<TLightScrollBar>(7381);
}  // namespace

void RegisterUiTypes() {
  for (TStreamRec* r : {&RView, &RFrame, &RScrollBar, &RScroller, &RListViewer, &RGroup, &RWindow, &RBackground,
                        &RDesktop, &RIconLine, &RWindowIconLine, &RPanelScrollBar, &RLightScrollBar})
    RegisterType(*r);
}

}  // namespace qor
