#include "editor/registry.h"

#include "core/streams.h"
#include "editor/editor.h"

namespace qor {

void RegisterEditorTypes() {
  static TStreamRec editor = StreamRec<TEditor>();
  RegisterType(editor);
}

}  // namespace qor
