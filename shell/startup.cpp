#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "core/progutil.h"
#include "core/regexp.h"
#include "core/registry.h"
#include "platform/console.h"
#include "platform/stdcon.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/clock.h"
#include "shell/config.h"
#include "shell/configfile.h"
#include "shell/registry.h"
#include "shell/seams.h"
#include "ui/boxes/install.h"
#include "ui/files/filedialog.h"
#include "ui/boxes/syserror.h"
#include "ui/menus/popups.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"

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
  std::fflush(stdout);
  os::ConsoleBackend* term = os::OpenTerminalConsole();
  if (!term) {
    os::StdErrLine("QOR runs in a terminal: standard input and output are not one.");
    return 1;
  }
  os::SetConsole(term);
  StartFramework();
  if (ConfigFileExists()) ReadConfig();
  InitSysErrStrings();
  auto* app = new TShellApp;
  app->Lock();
  for (TView* v : {Framework.MenuBar, static_cast<TView*>(Framework.Desktop), static_cast<TView*>(app->Clock)})
    if (v) v->MakeFirst();
  app->Unlock();
  app->Run();
  FreeObject(app);
  StopFramework();
  os::CloseTerminalConsole();
  os::SetConsole(nullptr);
  return 0;
}

void StartFramework() {
  ResetFramework();
  ResetAppState();
  RegisterCoreTypes();
  RegisterUiTypes();
  RegisterShellTypes();
  InstallResourceHooks();
  InstallMenuHooks();
  InstallBoxHooks();
  InstallFileDialogHook();
  InstallBridgeSeams();
  ShellSeams.Panels.InstallUiSeams();
  InitScreenUnit();
}

void StopFramework() {
  ResetAppState();
  ShellSeams.Panels.FreeGlobals();
  DoneConfiguration();
  DoneSysErrStrings();
  DoneResources();
}

}  // namespace qor
