// What every test of the shell gets: the shell's seams and the bridge's
// binding put back first.
#include "shell/bridge.h"
#include "shell/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       ShellSeams = TShellSeams();
                       ResetBridge();
                     }),
                     true);

}  // namespace
}  // namespace qor
