// What every test of the system information gets: the processor's own
// probe and the identification's variables put back first.
#include "games/sysinfo/cpuinfo.h"
#include "games/sysinfo/cpuprobe.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       SetCpuProbe(nullptr);
                       ResetCpuState();
                     }),
                     true);

}  // namespace
}  // namespace qor
