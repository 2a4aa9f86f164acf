// A desktop of the framework on the terminal, driven by the tmux tests: two
// overlapping windows, the front one holding a list viewer. The resource
// files are opened first, as the application does, and a message window
// with a text of the language file shows until the first key. F5 moves and
// sizes the current window with the keys, as the program's move command
// does; F6 runs a dialog with a name and a value (0 to 100), whose values
// become the first window's title when it ends with OK; "q" ends.
#include <string>

#include "core/registry.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "ui/controls/buttons.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/dialogs.h"
#include "ui/lists/listviewer.h"
#include "ui/views/application.h"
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

#pragma pack(push, 1)
struct TValuesRec {
  ShortStr<20> Name;
  int32_t Value = 0;
};
#pragma pack(pop)

// The dialog of F6; its values into the title of First.
void RunValuesDialog(TWindow* First) {
  auto* d = new TDialog(TRect(0, 0, 44, 10), "Values");
  d->Options |= ofCentered;
  auto* name = new TInputLine(TRect(12, 2, 34, 3), 20);
  d->Insert(name);
  d->Insert(new TLabel(TRect(2, 2, 11, 3), "~N~ame", name));
  auto* value = new TInputLine(TRect(12, 4, 20, 5), 3);
  value->SetValidator(new TRangeValidator(0, 100));
  d->Insert(value);
  d->Insert(new TLabel(TRect(2, 4, 11, 5), "~V~alue", value));
  d->Insert(new TButton(TRect(8, 7, 18, 9), "O~K~", cmOK, bfDefault));
  d->Insert(new TButton(TRect(24, 7, 34, 9), "Cancel", cmCancel, 0));
  d->SelectNext(false);
  TValuesRec rec;
  if (ExecDialogWithData(d, &rec) == cmOK) First->SetTitle(rec.Name.str() + " = " + std::to_string(rec.Value));
}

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
  auto* first = new TWindow(TRect(2, 1, 30, 10), "First", 0);
  desk->Insert(first);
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
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F6)) {
      RunValuesDialog(first);
      continue;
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
