// What every test of the panels gets: the panels' seams and the
// executor's services, the size formats, the width of the name column
// and the sort's panel link put back.
#include "core/numfmt.h"
#include "panels/companions.h"
#include "panels/drive.h"
#include "panels/filerec.h"
#include "panels/panel.h"
#include "panels/seams.h"
#include "panels/sizefmt.h"
#include "shell/base/services.h"
#include "shell/config/config.h"
#include "shell/host/startstate.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

const bool kReset = (test::OnEachTest([] {
                       PanelsSeams = TPanelsSeams();
                       ShellServices = TShellServices();
                       InitSizeFormat();
                       FileSizeFormat = TFileSizeFormat();
                       FileManagerSetup = TFileManagerSetup();
                       LongFileNames = TLongFileNames();
                       CountrySetup = TCountrySetup();
                       ThousandSep = ",";
                       NameColumnWidth = 13;
                       PanelSortContext = nullptr;
                       PanelAccess = TPanelAccess();
                       PanelSettings = TPanelSettings();
                       HideHiddenFiles = 0;
                       FreePanelsCurrentFiles();
                       ResetPanelState();
                       DropTargetDir.clear();
                       DropSkipsDialog = 0;
                     }),
                     true);

}  // namespace
}  // namespace qor
