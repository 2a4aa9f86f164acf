// Registration of the core library's persistent types. The application
// calls one such function per subsystem at start-up.
#pragma once

namespace qor {

void RegisterCoreTypes();

}  // namespace qor
