// Registration of the file panels' persistent types; the shell's table of
// types (shell/streamtable.h) reaches it through ShellSeams.Panels.
#pragma once

namespace qor {

// The panel's scroll bar (3354).
void RegisterPanelTypes();

}  // namespace qor
