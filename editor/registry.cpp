/*
 * Passes the stream records of the editor view, its indicator, window and info line to
 * RegisterType; being static, the records outlive the call.
 */
#include "editor/registry.h"

#include "core/streams.h"
#include "editor/editor.h"
#include "editor/window.h"

namespace qor {

void RegisterEditorTypes() {
  static TStreamRec editor = StreamRec<TEditor>();
  RegisterType(editor);
  static TStreamRec indicator = StreamRec<TEditorIndicator>();
  static TStreamRec window = StreamRec<TEditWindow>();
  static TStreamRec infoLine = StreamRec<TEditorInfoLine>();
  RegisterType(indicator);
  RegisterType(window);
  RegisterType(infoLine);
}

}  // namespace qor
