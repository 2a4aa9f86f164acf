// What every test of the shell gets: the shell's seams, the bridge's
// binding, the application's state and the grabber's put back first.
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/grabber.h"
#include "shell/executor.h"
#include "shell/seams.h"
#include "shell/services.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       ShellSeams = TShellSeams();
                       ShellServices = TShellServices();
                       ResetExecutorState();
                       ResetBridge();
                       ResetAppState();
                       GrabState = TGrabState();
                     }),
                     true);

}  // namespace
}  // namespace qor
