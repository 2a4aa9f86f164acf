#include "ui/views/framework.h"

#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/drawing.h"

namespace qor {

TFramework Framework;
TUiSettings UiSettings;

TFramework::TFramework() {
  InitCommandSet(CommandSet);
  for (uint8_t k = 0; k < 3; ++k) {
    MainPalettes[k] = DefaultMainPalette(k);
    ExtPalettes[k] = DefaultExtPalette(k);
  }
}

void ResetFramework() {
  Framework = TFramework();
  UiSettings = TUiSettings();
  ResetDrivers();
  ClearShownScreenHook = ClearShownScreen;
}

}  // namespace qor
