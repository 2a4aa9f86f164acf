// The help system's program-wide state put back before every test of
// help_tests: the help file's flag, the topic view's settings, the
// bookmarks, the installed help files (their list, the catalogue and the
// kinds), the shell's seams and services and the application's state.
#include "core/progfiles.h"
#include "help/format/helpfile.h"
#include "help/kinds/catalog.h"
#include "help/tests/testkind.h"
#include "help/topicview.h"
#include "shell/app/app.h"
#include "shell/config/config.h"
#include "shell/desktopfile.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       BadHelpFile = false;
                       HelpViewState = THelpViewState();
                       HelpBookmarks = {};
                       ShellSeams = TShellSeams();
                       ShellServices = TShellServices();
                       ResetAppState();
                       InterfaceSetup = TInterfaceSetup();
                       Language = 1;
                       ReleaseHelpCatalog();
                       FreeAndClear(HelpFileList);
                       ResetHelpKinds();
                       HomeDir.clear();
                       StartDir.clear();
                       test::TTestHelpFile::Renders = 0;
                     }),
                     true);

}  // namespace
}  // namespace qor
