// The boxes as the core reaches them: the message, input, status-box and
// system-error hooks of CoreSeams.Ui (core/seams.h) set to the real boxes.
// Wherever the framework starts: the program's main and the framework's
// test kit.
#pragma once

namespace qor {

void InstallBoxHooks();

}  // namespace qor
