// What every test of the shell gets: the shell's seams, the bridge's
// binding, the application's state, the grabber's, the histories, the
// command line's text and the calendar's place put back first.
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/calendar.h"
#include "shell/cmdline.h"
#include "shell/grabber.h"
#include "shell/histories.h"
#include "shell/seams.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       ShellSeams = TShellSeams();
                       ResetBridge();
                       ResetAppState();
                       GrabState = TGrabState();
                       FreeHistories();
                       ResetCmdLineState();
                       CalendarPos = TPoint{1, 1};
                     }),
                     true);

}  // namespace
}  // namespace qor
