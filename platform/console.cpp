/*
 * Holds the installed console; while there is none, Console() answers a headless one made on first
 * need.
 */
#include "platform/console.h"

#include "platform/console_headless.h"

namespace qor::os {
namespace {
ConsoleBackend* gConsole = nullptr;
}

ConsoleBackend& Console() {
  if (gConsole) return *gConsole;
  static HeadlessConsole fallback;
  return fallback;
}

void SetConsole(ConsoleBackend* B) { gConsole = B; }

}  // namespace qor::os
