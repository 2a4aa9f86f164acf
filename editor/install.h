// What the editor's file layer gives the rest of the program once it is
// there: the editor's hooks of saving and of the watch list, and the
// shell's seams of the changed-file notice, the watch list's timer and
// the secret on the screen.
#pragma once

namespace qor {

void InstallEditorFileLayer();

}  // namespace qor
