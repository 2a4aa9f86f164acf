// A desktop of the framework on the terminal, driven by the tmux tests: two
// overlapping windows, the front one holding a list viewer. The resource
// files are opened first, as the application does, and a message window
// with a text of the language file shows until the first key. F5 moves and
// sizes the current window with the keys, as the program's move command
// does; "q" ends.
#include <string>

#include "core/registry.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/lists/listviewer.h"
#include "ui/registry.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/tests/testapp.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace {

using namespace qor;

class Items : public TListViewer {
 public:
  using TListViewer::TListViewer;
  String GetText(int32_t Item, int32_t MaxLen) override {
    return String(("item " + std::to_string(Item + 1)).substr(0, static_cast<std::size_t>(MaxLen)));
  }
};

class ListWindow : public TWindow {
 public:
  using TWindow::TWindow;
  TPalette GetPalette() override { return GrayDialogPalette; }
};

}  // namespace

int main(int argc, char** argv) {
  os::SetProgramArgs(argc, argv);
  os::ConsoleBackend* term = os::OpenTerminalConsole();
  if (!term) return 3;
  os::SetConsole(term);
  ResetFramework();
  RegisterCoreTypes();
  RegisterUiTypes();
  InstallResourceHooks();
  InitScreenUnit();
  InitVideo();
  ReinitMouse();
  OpenResource();
  auto* app = new test::TestApp;
  app->AppPalettes = true;
  app->IdleSleepMs = 5;
  app->SetState(sfActive, true);
  auto* desk = new TDesktop(app->GetExtent());
  app->Insert(desk);
  Framework.Desktop = desk;
  desk->Insert(new TWindow(TRect(2, 1, 30, 10), "First", 0));
  auto* w = new ListWindow(TRect(20, 5, 60, 18), "List", 0);
  TScrollBar* bar = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
  auto* list = new Items(TRect(1, 1, 39, 12), 1, nullptr, bar);
  list->SetRange(30);
  w->Insert(list);
  desk->Insert(w);
  TMessageWindow* message = OpenMessageWindow(GetString(198));
  UpdateScreen(true);
  for (bool done = false; !done;) {
    TEvent e;
    app->GetEvent(e);
    if (e.What == evKeyDown && message) FreeAndClear(message);
    if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F5)) {
      e.What = evCommand;
      e.Message.Command = cmResize;
      e.Message.InfoPtr = nullptr;
    } else if (e.What == evKeyDown && e.Key.CharCode() == 'q') {
      done = true;
      continue;
    }
    if (e.What != evNothing) app->HandleEvent(e);
  }
  FreeObject(message);
  FreeObject(app);
  DoneResources();
  DoneMouse();
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  return 0;
}
