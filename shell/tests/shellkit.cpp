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
#include "shell/app.h"
#include "shell/bridge.h"
#include "shell/calendar.h"
#include "shell/cmdline.h"
#include "shell/desktopfile.h"
#include "shell/executor.h"
#include "shell/grabber.h"
#include "shell/histories.h"
#include "shell/running.h"
#include "shell/seams.h"
#include "shell/services.h"
#include "shell/startstate.h"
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
