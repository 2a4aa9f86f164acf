// Registration of the shell's persistent types; the program calls it at
// start-up with the other layers' (core/registry.h, ui/registry.h).
#pragma once

namespace qor {

// The trash can (4090), the keyboard-macro buffer (4091), the file
// histories (17569-17571), the saved-state view (20300), the user screen
// window (6361), its view (6362) and the busy indicator (28017).
void RegisterShellTypes();

}  // namespace qor
