// The hot-key letter allocator: gives each item text of a menu a distinct
// highlighted letter. Texts mark their hot key as "~X~" and write a
// literal tilde as "~~". A menu registers the marks its texts already
// have (a mark whose letter is taken is dropped), then gives every text
// without a mark the first free letter of its own.
#pragma once

#include <cstdint>

#include "core/strings.h"
#include "core/strtypes.h"

namespace qor {

class THotKeyAllocator {
 public:
  // Stands for an escaped "~~" while the texts are processed.
  uint8_t Placeholder = 0;
  // Never chosen automatically.
  TCharSet Forbidden{0, ' '};
  // Upper-cased letters already taken.
  TCharSet Used;

  // Escapes become the placeholder; a mark keeps its letter when it is
  // free and is dropped when it is taken.
  void Register(String& Text);
  // A text without a mark gets its first free character marked; then the
  // escapes come back.
  void AutoAssign(String& Text);
};

}  // namespace qor
