// The editor's key map among the dialogs (resources/keymap.cpp).
#pragma once

#include "core/objects.h"
#include "resources/compiler.h"

namespace qor::res {

bool IsKeyMapLayout(const TLayout& L);
// The key map object of the layout's bind lines (the table it stores is
// the program-wide one, filled here); nil after an error. Languages after
// the first (First false) share the table and report nothing again.
TBaseObject* BuildKeyMap(TLayout& L, bool First, TDiagnostics& Diag);

}  // namespace qor::res
