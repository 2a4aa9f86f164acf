#include "panels/registry.h"

#include "core/collect.h"
#include "core/streams.h"
#include "panels/dirstorage.h"
#include "panels/filerec.h"
#include "ui/lists/editframe.h"
#include "ui/lists/scrollbars.h"

namespace qor {

void RegisterPanelTypes() {
  FileCollectionType = &typeid(TFileCollection);
  static TStreamRec panelScrollBar = StreamRec<TPanelScrollBar>();
  static TStreamRec fileCollection = StreamRec<TFileCollection>();
  static TStreamRec dirStorage = StreamRec<TDirStorage>();
  RegisterType(panelScrollBar);
  RegisterType(fileCollection);
  RegisterType(dirStorage);
  // The document windows' frame and bars.
  static TStreamRec editFrame = StreamRec<TEditFrame>();
  static TStreamRec editScrollBar = StreamRec<TEditScrollBar>();
  static TStreamRec editLightScrollBar = StreamRec<TEditLightScrollBar>();
  RegisterType(editFrame);
  RegisterType(editScrollBar);
  RegisterType(editLightScrollBar);
}

}  // namespace qor
