// Registration of the editor's persistent types; the shell's table of
// types (shell/streamtable.h) reaches it through ShellSeams.Editor.
#pragma once

namespace qor {

// The editor view (6340).
void RegisterEditorTypes();

}  // namespace qor
