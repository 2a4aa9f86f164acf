// The deliverable QOR.
#include <new>

#include "core/crc32c.h"
#include "core/runerror.h"
#include "games/cpuinfo.h"
#include "panels/clipboard.h"
#include "platform/args.h"
#include "shell/bridge.h"
#include "shell/crash.h"
#include "shell/seams.h"
#include "shell/startup.h"
#include "ui/boxes/install.h"

int main(int argc, char** argv) {
  qor::os::SetProgramArgs(argc, argv);
  qor::InstallCrashHandling();
  std::set_new_handler([] { qor::RunError(qor::kReHeapOverflow); });
  qor::InitChecksumRoutine();
  qor::ShellSeams.Games.CompilerDefines = &qor::CompilerDefines;
  // The framework's seams; the start-up sets them again after each reset of
  // the framework.
  qor::InstallBridgeSeams();
  qor::InstallClipboardSeams();
  // The core's boxes are the framework's from now on.
  qor::InstallBoxHooks();
  return qor::MainBody();
}
