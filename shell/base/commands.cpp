#include "shell/base/commands.h"

#include "ui/views/framework.h"

namespace qor {
namespace {

// Interface Setup Options: 17065 is the small calendar's, 27000 the tool's.
constexpr uint32_t kCalendarSwap = 0x20000000;

}  // namespace

uint32_t SmallCalendarCommand() {
  return (UiSettings.InterfaceOptions & kCalendarSwap) ? cmSmallCalendar : cmCalendarTool;
}

}  // namespace qor
