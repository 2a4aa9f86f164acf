// Registration of the file panels' persistent types; the shell's table of
// types (shell/streamtable.h) reaches it through ShellSeams.Panels.
#pragma once

namespace qor {

// The panel's scroll bar (3354), the file collection (3360), the directory
// storage (20303).
void RegisterPanelTypes();

}  // namespace qor
