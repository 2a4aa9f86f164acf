// A desktop of the framework on the terminal, driven by the tmux test: two
// overlapping windows, the front one holding a list viewer. F5 moves and
// sizes the current window with the keys, as the program's move command
// does; "q" ends.
#include <string>

#include "platform/args.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/lists/listviewer.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace {

using namespace qor;

class App : public TGroup {
 public:
  App() : TGroup(TRect(0, 0, ScreenWidth, ScreenHeight)) {
    State = sfVisible | sfSelected | sfFocused | sfExposed | sfActive;
    UseScreenBuffer();
  }
  void GetEvent(TEvent& E) override {
    FollowScreenResize();
    if (Posted.What != evNothing) {
      E = Posted;
      Posted.What = evNothing;
      return;
    }
    qor::GetEvent(E);
    if (E.What == evNothing) os::Clock().Sleep(5);
  }
  void PutEvent(TEvent& E) override { Posted = E; }
  TPalette GetPalette() override { return AppPalette(); }

  TEvent Posted;
};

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
  InitScreenUnit();
  InitVideo();
  ReinitMouse();
  auto* app = new App;
  Framework.Application = app;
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
  UpdateScreen(true);
  for (bool done = false; !done;) {
    TEvent e;
    app->GetEvent(e);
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
  FreeObject(app);
  DoneMouse();
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  return 0;
}
