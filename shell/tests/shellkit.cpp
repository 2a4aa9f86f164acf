// What every test of the shell gets: the shell's seams, the bridge's
// binding, the application's state, the grabber's, the histories, the
// command line's text, the calendar's place, the desktop file's values and
// the start-up's put back first (the directories the
// start-up sets, its flags and private directories, the end asked for by a
// signal, the break flag).
#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/progfiles.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "shell/app/app.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/desktopfile.h"
#include "shell/executor.h"
#include "shell/gadgets/calendar.h"
#include "shell/gadgets/grabber.h"
#include "shell/host/bridge.h"
#include "shell/host/startstate.h"
#include "shell/running/running.h"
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
                       ResetStartupState();
                       os::ResetEndRequest();
                       UserAbort = false;
                       os::RemoveProcessDirs();
                       for (String* dir : {&HomeDir, &StartDir, &ClipDir, &SwapDir, &TempBatName}) dir->clear();
                       static const String xltDir = XltDir();
                       XltDir() = xltDir;
                       FreeHistories();
                       ResetCmdLineState();
                       ResetDesktopFileState();
                       ResetRunState();
                       CalendarPos = TPoint{1, 1};
                     }),
                     true);

}  // namespace
}  // namespace qor
