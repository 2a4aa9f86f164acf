#include "ui/framework.h"

#include "ui/commands.h"
#include "ui/drawing.h"
#include "ui/drivers.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace qor {

TFramework Framework;
TUiSettings UiSettings;
TEditorSeams EditorSeams;

TFramework::TFramework() {
  InitCommandSet(CommandSet);
  for (uint8_t k = 0; k < 3; ++k) {
    MainPalettes[k] = DefaultMainPalette(k);
    ExtPalettes[k] = DefaultExtPalette(k);
  }
}

void ResetEditorSeams() { EditorSeams = TEditorSeams(); }

void ResetFramework() {
  Framework = TFramework();
  UiSettings = TUiSettings();
  ResetDrivers();
  ClearShownScreenHook = ClearShownScreen;
}

}  // namespace qor
