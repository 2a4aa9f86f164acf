#include "ui/framework.h"

#include "ui/commands.h"
#include "ui/drawing.h"
#include "ui/drivers.h"
#include "ui/views/hostseams.h"
#include "ui/palette.h"
#include "ui/screen.h"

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
  if (Framework.Resources.Release) Framework.Resources.Release();
  Framework = TFramework();
  ResetHostSeams();
  UiSettings = TUiSettings();
  ResetDrivers();
  ClearShownScreenHook = ClearShownScreen;
}

}  // namespace qor
