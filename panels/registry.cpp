#include "panels/registry.h"

#include "core/streams.h"
#include "ui/lists/scrollbars.h"

namespace qor {

void RegisterPanelTypes() {
  static TStreamRec panelScrollBar = StreamRec<TPanelScrollBar>();
  RegisterType(panelScrollBar);
}

}  // namespace qor
