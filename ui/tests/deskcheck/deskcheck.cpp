// A desktop of the framework on the terminal, driven by the tmux tests: two
// overlapping windows, the front one holding a list viewer. The resource
// files are opened first, as the application does, and a message window
// with a text of the language file shows until the first key. F5 moves and
// sizes the current window with the keys, as the program's move command
// does; F7 runs a dialog with a name and a value (0 to 100), whose values
// become the first window's title when it ends with OK; F8 a dialog of
// clusters, a scrolling check list, a drop-down list, a choice line and a
// line with a history (kept while the program runs); F2 asks a question in
// a message box, F3 shows the system-error box of a drive not ready over
// the windows; F9 runs a dialog of a date line, a number line with its spin
// button and a hexadecimal line, whose values (the date's first five
// characters) become the first window's title when it ends with OK; F4
// runs the standard file dialog on the current directory with its preview
// on, and the name chosen becomes the first window's title; "q" ends.
// With --menus a menu bar (File, Window) lies above the desktop and a
// status line (F5 Move, F6 Next, F10 Menu) below it; the application tiles
// and cascades the windows.
#include <string>
#include <string_view>
#include <vector>

#include "core/boxhooks.h"
#include "core/history.h"
#include "core/registry.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "platform/oserror.h"
#include "ui/boxes/install.h"
#include "ui/boxes/msgbox.h"
#include "ui/choices/popupchoice.h"
#include "ui/controls/buttons.h"
#include "ui/controls/clusters.h"
#include "ui/controls/histories.h"
#include "ui/controls/inputline.h"
#include "ui/controls/labels.h"
#include "ui/controls/masklines.h"
#include "ui/controls/scrollclusters.h"
#include "ui/controls/sitems.h"
#include "ui/controls/validators.h"
#include "ui/dialogs/dialogs.h"
#include "ui/files/filedialog.h"
#include "ui/lists/listviewer.h"
#include "ui/lists/scrollbars.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/popups.h"
#include "ui/registry.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/palette.h"
#include "ui/screen/screen.h"
#include "ui/status/statusline.h"
#include "ui/tests/testapp.h"
#include "ui/views/application.h"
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

// The dialog of F7; its values into the title of First.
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

#pragma pack(push, 1)
struct TMasksRec {
  ShortStr<10> Date;
  int32_t Spin = 0;
  int32_t Hex = 255;
};
#pragma pack(pop)

// The dialog of F9; its values into the title of First.
void RunMasksDialog(TWindow* First) {
  auto* d = new TDialog(TRect(0, 0, 40, 10), "Masks");
  d->Options |= ofCentered;
  auto* date = new TMaskInputLine(TRect(12, 2, 24, 3), 10, "99.99.9999");
  date->PadChar = '_';
  d->Insert(date);
  auto* label = new TLabel(TRect(2, 2, 11, 3), "~D~ate", date);
  d->Insert(label);
  date->Link = label;
  auto* number = new TSpinInputLine(TRect(12, 4, 17, 5), 3, "999", 0, 0);
  d->Insert(number);
  auto* spin = new TSpinButton(TRect(17, 4, 18, 6), number);
  spin->SetParams(0, 0, 100, 1, 5);
  d->Insert(spin);
  number->Spin = spin;
  d->Insert(new TLabel(TRect(2, 4, 11, 5), "~N~umber", number));
  auto* hex = new THexInputLine(TRect(12, 6, 18, 7), 4, "&&&&", 0, 0);
  d->Insert(hex);
  d->Insert(new TLabel(TRect(2, 6, 11, 7), "~H~ex", hex));
  d->Insert(new TButton(TRect(26, 7, 36, 9), "O~K~", cmOK, bfDefault));
  d->SelectNext(false);
  TMasksRec rec;
  if (ExecDialogWithData(d, &rec) == cmOK)
    First->SetTitle(rec.Date.str().substr(0, 5) + " " + std::to_string(rec.Spin) + " " + std::to_string(rec.Hex));
}

// The items "Item 1" .. "Item N".
TSItem* NumberedItems(int N, int From = 1) {
  return From > N ? nullptr : NewSItem("Item " + std::to_string(From), NumberedItems(N, From + 1));
}

// The dialog of F8; its record is only shown, never kept.
void RunControlsDialog() {
  auto* d = new TDialog(TRect(0, 0, 60, 19), "Controls");
  d->Options |= ofCentered;
  auto* line = new TInputLine(TRect(12, 13, 40, 14), 30);
  d->Insert(line);
  d->Insert(new TLabel(TRect(3, 13, 11, 14), "~T~ext", line));
  d->Insert(new THistoryButton(TRect(40, 13, 43, 14), line, 1));
  d->Insert(new TCheckBoxes(TRect(3, 2, 20, 5), NewSItem("~B~old", NewSItem("~I~talic", NewSItem("~U~nderline", nullptr)))));
  d->Insert(new TRadioButtons(TRect(22, 2, 38, 5), NewSItem("~L~eft", NewSItem("~C~entre", NewSItem("~R~ight", nullptr)))));
  d->Insert(new TPopupChoice(TRect(40, 2, 56, 3), NewSItem("Small", NewSItem("Medium", NewSItem("Large", nullptr)))));
  auto* bar = new TScrollBar(TRect(20, 7, 21, 11));
  d->Insert(bar);
  d->Insert(new TScrollCheckBoxes(TRect(3, 7, 20, 11), NumberedItems(20), bar));
  auto* dropBar = new TScrollBar(TRect(43, 8, 44, 8));
  d->Insert(dropBar);
  d->Insert(new TDropDownCheckBoxes(TRect(24, 7, 44, 8), NumberedItems(5), dropBar, "Colours", 5));
  d->Insert(new TButton(TRect(12, 15, 22, 17), "O~K~", cmOK, bfDefault));
  d->Insert(new TButton(TRect(26, 15, 36, 17), "Cancel", cmCancel, 0));
  line->Select();
  std::vector<uint8_t> rec(d->DataSize());
  ExecDialogWithData(d, rec.data());
}

// The menu bar and the status line of --menus, on the application's first
// and last rows.
void AddMenus(TGroup* App) {
  TRect r = App->GetExtent();
  r.B.Y = r.A.Y + 1;
  auto* bar = new TMenuBar(
      r, NewMenu(NewSubMenu("~F~ile", 0, NewMenu(NewItem("~M~ove", "F5", os::kbF5, cmResize, 0, nullptr)),
                            NewSubMenu("~W~indow", 0,
                                       NewMenu(NewItem("~C~ascade", "", 0, cmCascade, 0,
                                                       NewItem("~T~ile", "", 0, cmTile, 0,
                                                               NewItem("~N~ext", "F6", os::kbF6, cmNext, 0, nullptr)))),
                                       nullptr))));
  App->Insert(bar);
  Framework.MenuBar = bar;
  r = App->GetExtent();
  r.A.Y = r.B.Y - 1;
  auto* status = new TStatusLine(
      r, NewStatusDef(0, 0xFFFF,
                      NewStatusKey("~F5~ Move ", os::kbF5, kStatusKeyItem,
                                   NewStatusKey("~F6~ Next ", os::kbF6, cmNext,
                                                NewStatusKey("~F10~ Menu", os::kbF10, cmMenu,
                                                             NewStatusKey("", os::kbAltAlone, cmMenu, nullptr)))),
                      nullptr));
  App->Insert(status);
  Framework.StatusLine = status;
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
  InstallMenuHooks();
  InstallBoxHooks();
  InitScreenUnit();
  InitVideo();
  ReinitMouse();
  OpenResource();
  InitHistoryStore();
  auto* app = new test::TestApp;
  app->AppPalettes = true;
  app->IdleSleepMs = 5;
  app->SetState(sfActive, true);
  const bool menus = argc > 1 && std::string_view(argv[1]) == "--menus";
  TRect deskBounds = app->GetExtent();
  if (menus) {
    AddMenus(app);
    deskBounds.Grow(0, -1);
  }
  auto* desk = new TDesktop(deskBounds);
  app->Insert(desk);
  Framework.Desktop = desk;
  auto* first = new TWindow(TRect(2, 1, 30, 10), "First", 0);
  first->Options |= ofTileable;
  desk->Insert(first);
  auto* w = new ListWindow(TRect(20, 5, 60, 18), "List", 0);
  w->Options |= ofTileable;
  TScrollBar* bar = w->StandardScrollBar(sbVertical | sbHandleKeyboard);
  auto* list = new Items(TRect(1, 1, 39, 12), 1, nullptr, bar);
  list->SetRange(30);
  list->GrowMode = gfGrowHiX | gfGrowHiY;
  w->Insert(list);
  desk->Insert(w);
  TMessageWindow* message = OpenMessageWindow(GetString(198));
  UpdateScreen(true);
  for (bool done = false; !done;) {
    TEvent e;
    app->GetEvent(e);
    if (e.What == evKeyDown && message) FreeAndClear(message);
    if (e.What == evKeyDown && e.Key.KeyCode == os::kbF5) {
      e.What = evCommand;
      e.Message.Command = cmResize;
      e.Message.InfoPtr = nullptr;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F7)) {
      RunValuesDialog(first);
      continue;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F8)) {
      RunControlsDialog();
      continue;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F2)) {
      MessageBox(GetString(455).view(), {}, kConfirmYesNo);
      continue;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F3)) {
      SysErrorHook(os::ERROR_NOT_READY, 0);
      UserAbort = false;
      continue;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::KeyCodeOf(os::PcKey::F9)) {
      RunMasksDialog(first);
      continue;
    } else if (e.What == evKeyDown && e.Key.KeyCode == os::kbF4) {
      FileDialogPreview = 1;
      const String name = ExecFileDialog("*.*", "Open", "~N~ame", fdOKButton | fdPreview, 1);
      if (!name.empty()) first->SetTitle(name);
      continue;
    } else if (e.What == evKeyDown && e.Key.CharCode() == 'q') {
      done = true;
      continue;
    }
    if (e.What != evNothing) app->HandleEvent(e);
    if (e.What == evCommand && (e.Message.Command == cmTile || e.Message.Command == cmCascade)) {
      if (e.Message.Command == cmTile) desk->Tile(desk->GetExtent());
      else desk->Cascade(desk->GetExtent());
    }
  }
  FreeObject(message);
  FreeObject(app);
  DoneHistoryStore();
  DoneResources();
  DoneMouse();
  DoneVideo(true, false);
  os::CloseTerminalConsole();
  return 0;
}
