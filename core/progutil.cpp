#include "core/progutil.h"

#include <string>

#include "core/strings.h"
#include "platform/args.h"
#include "platform/sysinfo.h"

namespace qor {
namespace {

int32_t FindSwitch(std::string_view Switch) {
  for (int i = 1; i <= os::ParamCount(); ++i)
    if (UpStr(os::ParamStr(i)).view().starts_with(Switch)) return i;
  return 0;
}

}  // namespace

int32_t SwitchPos(std::string_view Switch) {
  int32_t i = FindSwitch(Switch);
  if (i == 0 && !Switch.empty() && Switch[0] == '/') {
    std::string dash(Switch);
    dash[0] = '-';
    i = FindSwitch(dash);
  }
  return i;
}

String OsVersionStr() {
  const os::OsVersion v = os::QueryOsVersion();
  return String(std::to_string(v.Major) + "." + std::to_string(v.Minor) + " rev. " +
                std::to_string(v.Revision));
}

}  // namespace qor
