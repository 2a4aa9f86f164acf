// Shared libraries the program loads at run time: the substitute of loading
// a module and looking up its entry points by name. A module is loaded for
// the rest of the process; there is no unloading.
#pragma once

#include <cstdint>
#include <string_view>

namespace qor::os {

using ModuleHandle = void*;

// Loads the shared library Name (a program path) with every symbol bound at
// once and none of them visible to other modules. A library that neither
// the user nor the super-user owns, or that its group or others may write,
// is refused (5) before it is loaded, as is anything but a regular file;
// the file that was checked is the file that is loaded. Errors: 2 or 3
// (missing), 5 (refused), 11 (not a library this process can load).
int32_t LoadModule(std::string_view Name, ModuleHandle& Module);

// The address of entry Name of Module; 182 when it has no such entry.
int32_t QueryProcAddr(ModuleHandle Module, std::string_view Name, void*& Proc);

}  // namespace qor::os
