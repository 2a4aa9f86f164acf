// Registration of the shell's persistent types; the program calls it at
// start-up with the other layers' (core/registry.h, ui/registry.h).
#pragma once

namespace qor {

// The trash can (4090), the keyboard-macro buffer (4091) and the busy
// indicator (28017).
void RegisterShellTypes();

}  // namespace qor
