#include "panels/registry.h"

#include "core/collect.h"
#include "core/streams.h"
#include "panels/dirstorage.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "ui/lists/scrollbars.h"

namespace qor {

void RegisterPanelTypes() {
  FileCollectionType = &typeid(TFileCollection);
  static TStreamRec panelScrollBar = StreamRec<TPanelScrollBar>();
  static TStreamRec fileCollection = StreamRec<TFileCollection>();
  static TStreamRec dirStorage = StreamRec<TDirStorage>();
  static TStreamRec drive = StreamRec<TDrive>();
  RegisterType(panelScrollBar);
  RegisterType(fileCollection);
  RegisterType(dirStorage);
  RegisterType(drive);
}

}  // namespace qor
