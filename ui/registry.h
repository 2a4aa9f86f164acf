// Registration of the framework's persistent types. The application calls
// one such function per subsystem at start-up.
#pragma once

namespace qor {

void RegisterUiTypes();

}  // namespace qor
