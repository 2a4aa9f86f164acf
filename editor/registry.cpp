#include "editor/registry.h"

#include "core/streams.h"
#include "editor/commands.h"
#include "editor/editor.h"

namespace qor {

void RegisterEditorTypes() {
  static TStreamRec editor = StreamRec<TEditor>();
  static TStreamRec keyMap = StreamRec<TEditorKeyMap>();
  RegisterType(editor);
  RegisterType(keyMap);
}

}  // namespace qor
