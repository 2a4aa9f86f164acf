// The deliverable QOR.
#include <new>

#include "core/crc32c.h"
#include "core/runerror.h"
#include "games/cpuinfo.h"
#include "platform/args.h"
#include "shell/seams.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  qor::os::SetProgramArgs(argc, argv);
  std::set_new_handler([] { qor::RunError(qor::kReHeapOverflow); });
  qor::InitChecksumRoutine();
  qor::ShellSeams.Games.CompilerDefines = &qor::CompilerDefines;
  return qor::MainBody();
}
