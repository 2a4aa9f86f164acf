// The application's event handling: the menu bar's mouse, the window
// numbers, the commands it carries out itself; every other command goes to
// the executor (ShellSeams.Later.ExecCommand).
#include "core/boxhooks.h"
#include "shell/app.h"
#include "shell/appinit.h"
#include "shell/calendar.h"
#include "shell/clock.h"
#include "shell/commands.h"
#include "shell/config.h"
#include "shell/configfile.h"
#include "shell/environment.h"
#include "shell/grabber.h"
#include "shell/histories.h"
#include "shell/historydialogs.h"
#include "shell/running.h"
#include "shell/seams.h"
#include "shell/startup.h"
#include "shell/usermenu.h"
#include "shell/userscreen.h"
#include "shell/windowlist.h"
#include "ui/colours/colordialog.h"
#include "ui/keys/keyconv.h"
#include "ui/menus/menus.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

constexpr int32_t kQuitQuestionText = 267;
constexpr uint32_t kQuitQuestionBox = 0xA03;
// Miscellaneous ConfirmOptions 0x40: quitting is confirmed.
constexpr uint16_t kConfirmQuit = 0x40;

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
    if (mods & (kbLeftShift | kbRightShift)) mods |= kbLeftShift | kbRightShift;
    const char digit = ScanCodeChar(Event.Key.KeyCode & ~os::kbShiftBits);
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
      if (bar && Event.Message.InfoPtr == bar) {
        BringToFront(Event.Message.Command == cmMenuBarOpened ? bar : Framework.Desktop, Clock);
        ClearEvent(Event);
      }
      break;
    case cmEnvironment:
      ClearEvent(Event);
      EditEnvironment();
      break;
    case cmEditHistory:
      ClearEvent(Event);
      EditHistoryDialog();
      break;
    case cmViewHistory:
      ClearEvent(Event);
      ViewHistoryDialog();
      break;
    case cmHexViewHistory:
      ClearEvent(Event);
      HexViewHistoryDialog();
      break;
    case cmWindowList:
      ClearEvent(Event);
      WindowList();
      break;
    case cmSmallCalendar:
    case cmCalendarTool:
      if (Event.Message.Command != SmallCalendarCommand()) {
        ExecCommand(Event);
        break;
      }
      ClearEvent(Event);
      ToggleCalendar();
      break;
    default:
      ExecCommand(Event);
      break;
  }
}

void TShellApp::ExecCommand(TEvent& Event) {
  if (Event.What != evCommand) return;
  switch (Event.Message.Command) {
    case cmQuit: {
      if (AppState.UserScreenShown) {
        ClearEvent(Event);
        break;
      }
      const int32_t answer = (MiscSetup.ConfirmOptions & kConfirmQuit)
                                 ? ShowMessageBox(GetString(kQuitQuestionText).view(), {}, kQuitQuestionBox)
                                 : kCmYes;
      if (answer != kCmYes || !AllViewsAllowQuit()) ClearEvent(Event);
      break;
    }
    case cmRestart:
      // The run ends when every view allows it; a refused restart is not
      // left armed for a later command.
      RestartRequested = 1;
      Message(Framework.Desktop, evBroadcast, cmPublishCurrentFile, nullptr);
      if (AllViewsAllowQuit()) Message(this, evCommand, cmUnload, nullptr);
      else RestartRequested = 0;
      ClearEvent(Event);
      break;
    case cmBlankScreen:
      BlankUntilInput();
      break;
    case cmScreenGrab:
      GrabScreen(true);
      break;
    case cmUserScreen:
      ShowUserScreen();
      ClearEvent(Event);
      break;
    case cmAbout:
      ClearEvent(Event);
      ShowAbout();
      break;
    case cmColours:
      EditColours();
      ClearEvent(Event);
      break;
    case cmClipboardPut:
      if (Event.Message.InfoPtr) UiSeams.Panels.PutClipboardText(static_cast<const String*>(Event.Message.InfoPtr)->view());
      break;
    case cmClipboardPutLong:
      if (Event.Message.InfoPtr) UiSeams.Panels.PutClipboardText(*static_cast<const std::string*>(Event.Message.InfoPtr));
      break;
    case cmClipboardGet:
      if (auto* target = static_cast<String*>(Event.Message.InfoPtr)) PasteFirstClipboardLine(*target);
      break;
    default:
      if (!ExecRunningCommand(Event) && !ExecUserMenuCommand(Event)) ShellSeams.Later.ExecCommand(Event);
      break;
  }
}

}  // namespace qor
