#include "core/progutil.h"

#include <string>

#include "platform/args.h"
#include "platform/sysinfo.h"

namespace qor {
namespace {

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }

int32_t FindSwitch(std::string_view Switch) {
  for (int i = 1; i <= os::ParamCount(); ++i) {
    const std::string p = os::ParamStr(i);
    if (p.size() < Switch.size()) continue;
    bool match = true;
    for (std::size_t k = 0; k < Switch.size() && match; ++k) match = AsciiUpper(p[k]) == Switch[k];
    if (match) return i;
  }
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
