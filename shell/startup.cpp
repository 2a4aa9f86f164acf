#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "core/progutil.h"
#include "core/regexp.h"
#include "platform/stdcon.h"
#include "platform/sysinfo.h"
#include "shell/seams.h"
#include "ui/boxes/syserror.h"

namespace qor {

void ShowBanner(bool Quiet) {
  os::StdOutLine(kBannerLine);
  if (Quiet) return;
  if (ShellSeams.Games.CompilerDefines) os::StdOutLine(ShellSeams.Games.CompilerDefines().view());
  os::StdOutLine("* " + os::OsName() + " (v" + OsVersionStr().str() + ")" + " detected...");
  os::StdOutLine("* Process ID = " + std::to_string(os::ProcessId()) + " ...");
  os::StdOutLine("* PCRE Version " + PcreVersionStr().str());
  os::StdOutLine("");
}

void ShowUsage() {
  static const char* const kLines[] = {
      "Usage : QOR <switches>",
      "",
      " The <switches> are :",
      "    /C1           - Use global configuration number 1",
      "    /C2           - Use global configuration number 2",
      "    /GRAB         - Grab palette to palette.pas file",
      "    /KILL         - Delete previous configuaration files",
      "    /QUIET        - Do not write too much at startup",
      "    /1STFORCE     - Force \"first\" startup",
      "    /FORCESAVE    - Force saving of configuration on exit",
      "    /P<filename>  - Load palette from file",
      "    /S<directory> - Set the swap directory",
      "    /NOMOUSE      - Disable mouse",
      "",
  };
  for (const char* l : kLines) os::StdOutLine(l);
}

int MainBody() {
  SetSysErrorMode();
  if (SwitchPos("/?") || SwitchPos("?")) {
    ShowBanner(SwitchPos("/QUIET") != 0);
    ShowUsage();
    std::fflush(stdout);
    return 0;
  }
  ShowBanner(SwitchPos("/QUIET") != 0);
  os::StdOutLine("QOR: the interactive program is not built yet.");
  std::fflush(stdout);
  return 1;
}

}  // namespace qor
