/*
 * Defines the seam table and the input-layer default that loads critical-error texts.
 */
#include "shell/base/seams.h"

#include "ui/boxes/syserror.h"

namespace qor {

TShellSeams ShellSeams;

void TShellSeams::TFromEditor::LoadSysErrorTexts() { InitSysErrStrings(); }

}  // namespace qor
