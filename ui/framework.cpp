/*
 * Keeps the interface's global settings and state, resets them to defaults, and carries a changed
 * screen size through to the application view. On a resize the screen mode is read first, and then
 * the application group gets its buffer, bounds, redraw and broadcast in that order.
 */
#include "ui/framework.h"

#include "ui/commands.h"
#include "ui/drawing.h"
#include "ui/drivers.h"
#include "ui/groups.h"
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

bool FollowScreenResize() {
  if (!ScreenResized()) return false;
  // Taken before the mode is read again, because the broadcast passes the old bounds by pointer,
  // valid during this call alone.
  TRect old(0, 0, ScreenWidth, ScreenHeight);
  HideMouse();  // the drawn pointer leaves the old buffer; the mode reading shows it again
  ReadScreenMode();
  ResetCursorCache();
  ClearShownScreenHook();
  TGroup* app = Framework.Application;
  if (!app) return true;
  app->UseScreenBuffer();
  app->ChangeBounds(TRect(0, 0, ScreenWidth, ScreenHeight));
  UpdateScreen(false);
  Message(app, evBroadcast, cmScreenChanged, &old);
  return true;
}

}  // namespace qor
