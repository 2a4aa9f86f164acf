#include "ui/views/framework.h"

#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/drawing.h"
#include "ui/views/groups.h"

namespace qor {

TFramework Framework;
TUiSettings UiSettings;

TFramework::TFramework() { InitCommandSet(CommandSet); }

bool FollowScreenResize() {
  if (!ScreenResized()) return false;
  TRect old(0, 0, ScreenWidth, ScreenHeight);
  HideMouse();  // the drawn pointer leaves the old buffer; the mode reading shows it again
  ReadScreenMode();
  ResetCursorCache();
  ClearShownScreen();
  TGroup* app = Framework.Application;
  if (!app) return true;
  app->UseScreenBuffer();
  app->ChangeBounds(TRect(0, 0, ScreenWidth, ScreenHeight));
  UpdateScreen(false);
  Message(app, evBroadcast, cmScreenChanged, &old);
  return true;
}

}  // namespace qor
