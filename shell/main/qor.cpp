// The deliverable QOR.
#include <new>

#include "core/crc32c.h"
#include "core/runerror.h"
#include "games/cpuinfo.h"
#include "platform/args.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  qor::os::SetProgramArgs(argc, argv);
  std::set_new_handler([] { qor::RunError(qor::kReHeapOverflow); });
  qor::InitChecksumRoutine();
  qor::CompilerDefinesHook = &qor::CompilerDefines;
  return qor::MainBody();
}
