// The application's event handling: the menu bar's mouse, the window
// numbers, the commands it carries out itself; every other command goes to
// the executor (shell/executor.h).
#include "core/boxhooks.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/config/configfile.h"
#include "shell/executor.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/environment.h"
#include "shell/startup.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/menus.h"
#include "ui/screen/drivers.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

// Handles an event in three stages: special presses on the menu bar and the window-number keys
// first, then the group's views, then the commands nobody has cleared. ClearEvent is what stops an
// event from going further. The switch carries out a few commands and hands the others to
// ExecCommand. BringToFront raises its views in the order given, so the second one, the clock,
// ends on top.
void BringToFront(TView* First, TView* Then) {
  if (First) First->MakeFirst();
  if (Then) Then->MakeFirst();
}

}  // namespace

void TShellApp::HandleEvent(TEvent& Event) {
  TView* bar = Framework.MenuBar;
  if (Event.What == evMouseDown && bar && bar->MouseInView(Event.Mouse.Where) &&
      ((Event.Mouse.Buttons & mbRightButton) || (ShiftState & (kbCtrlShift | kbAltShift)))) {
    bar->HandleEvent(Event);
  }
  if (Event.What == evKeyDown) {
    // Ctrl+Shift+digit: the window of that number.
    uint8_t mods = Event.Key.ShiftByte & 0x0F;
    // Either Shift key sets both bits, so one comparison serves left and right; with Alt held as
    // well it fails.
    if (mods & (kbLeftShift | kbRightShift)) mods |= kbLeftShift | kbRightShift;
    const char digit = ScanCodeChar(Event.Key.KeyCode & ~os::kbShiftBits);
    // The key is cleared only if a window answers to the number; otherwise the views still get it.
    if (mods == (kbLeftShift | kbRightShift | kbCtrlShift) && digit >= '1' && digit <= '9' &&
        MessageInt(Framework.Desktop, evBroadcast, cmSelectWindowNum, digit - '0'))
      ClearEvent(Event);
  }
  TGroup::HandleEvent(Event);
  if (Event.What != evCommand) return;
  TRect tile;
  switch (Event.Message.Command) {
    case cmQuit:
      EndModal(cmQuit);
      ClearEvent(Event);
      break;
    case cmTile:
    case cmCascade:
      if (auto* desk = dynamic_cast<TDesktop*>(Framework.Desktop)) {
        GetTileRect(tile);
        if (Event.Message.Command == cmTile) desk->Tile(tile);
        else desk->Cascade(tile);
      }
      ClearEvent(Event);
      break;
    case cmUnload:
      AppState.ForceIdleCommand = true;
      UserAbort = true;
      ClearEvent(Event);
      break;
    case cmApplySystemSetup:
      ApplySystemSetup();
      SaveConfiguration();
      ClearEvent(Event);
      break;
    case cmMenuBarOpened:
    case cmMenuBarClosed:
      // The sender is compared, so another menu bar's message stays uncleared.
      if (bar && Event.Message.InfoPtr == bar) {
        // After closing, the desktop is raised over the bar, which hides the bar when the desktop
        // takes row 0 too.
        BringToFront(Event.Message.Command == cmMenuBarOpened ? bar : Framework.Desktop, Clock);
        ClearEvent(Event);
      }
      break;
    case cmEnvironment:
      ClearEvent(Event);
      EditEnvironment();
      break;
    default:
      ExecCommand(Event);
      break;
  }
}

void TShellApp::ExecCommand(TEvent& Event) { ExecuteAppCommand(Event); }

}  // namespace qor
