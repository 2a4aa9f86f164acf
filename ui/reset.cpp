// ResetFramework, at the top of ui/ because it puts back the state of every
// room (declared with the views' state in ui/views/framework.h).
#include "ui/boxes/msgbox.h"
#include "ui/boxes/syserror.h"
#include "ui/colours/palettefiles.h"
#include "ui/completion/completion.h"
#include "ui/dialogs/animated.h"
#include "ui/files/filedialog.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/popups.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/drawing.h"
#include "ui/views/framework.h"

namespace qor {

// Ends or resets each subsystem first, then assigns fresh state, and sets the hooks last. The
// core's own hook for the translation-table menu is not set here but by InstallMenuHooks.
void ResetFramework() {
  ResetCompletion();
  DoneResources();
  // Must follow DoneResources, which would otherwise find only a fresh state and nothing to
  // release.
  ResourceState = TResourceState();
  ResetScreen();
  ResetDrivers();
  DoneSysErrStrings();
  BoxState = TBoxState();
  PaletteSets = TPaletteSets();
  ColourState = TColourState();
  Framework = TFramework();
  UiSettings = TUiSettings();
  FileDialogPreview = 0;
  // Puts every hook back to its default, so the assignments below and InstallCompletionSeams have
  // to come after it.
  UiSeams = TUiSeams();
  UiSeams.Views.ClearShownScreen = ClearShownScreen;
  // Reads Framework at each call, so it reports the current depth, not the one at reset.
  UiSeams.Shell.OperationDepth = [] { return Framework.OperationDepth; };
  UiSeams.Shell.VerifyNewView = DefaultVerifyNewView;
  UiSeams.Keys.MapCtrlCursorKey = MapCtrlCursorKey;
  UiSeams.Menus.ExecMenuBox = ExecFrameMenuBox;
  UiSeams.Resources.LoadMenuBox = LoadMenuBox;
  UiSeams.Dialogs.ZoomsItself = ZoomsItself;
  InstallCompletionSeams();
  UiSeams.Resources.ExecResourceDialog = [](int32_t Index, void* Data, bool InApplication) {
    return InApplication ? ExecResourceDialogApp(Index, Data) : ExecResourceDialog(Index, Data);
  };
}

}  // namespace qor
