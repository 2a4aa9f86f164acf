// The command executor's table and the operations of its groups; the video
// modes are in executormodes.cpp, the language menu in executorlang.cpp,
// the setup dialogs in shell/setup/setup.cpp.
#include "shell/executor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "core/boxhooks.h"
#include "core/collect.h"
#include "core/fileapi.h"
#include "core/memory.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/appevents.h"
#include "shell/appinit.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/base/services.h"
#include "shell/cmdline/histories.h"
#include "shell/cmdline/historydialogs.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/desktopfile.h"
#include "shell/executorparts.h"
#include "shell/gadgets/calendar.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/grabber.h"
#include "shell/gadgets/trashcan.h"
#include "shell/gadgets/windowlist.h"
#include "shell/host/drivemap.h"
#include "shell/host/startstate.h"
#include "shell/running/print.h"
#include "shell/running/running.h"
#include "shell/running/usermenu.h"
#include "shell/setup/setup.h"
#include "shell/startup.h"
#include "shell/windows/openfile.h"
#include "shell/windows/userscreen.h"
#include "ui/colours/palettefiles.h"
#include "ui/controls/inputline.h"
#include "ui/files/filedialog.h"
#include "ui/menus/filechoice.h"
#include "ui/menus/menuboxes.h"
#include "ui/menus/menus.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"

namespace qor {

// Turns an application command number into work: ExecuteAppCommand looks the number up in a
// constant table, asks the row whether its operation can run, clears the event by the row's rule
// and calls the operation. Many operations reach other subsystems through function pointers in
// ShellServices, ShellSeams and UiSeams, so a row can exist while nothing stands behind it; its
// Ready test then holds the call back. Arguments travel in the event, where the command number
// decides what InfoPtr points to. ExecutorState keeps view pointers between commands, so a
// repeated command can find the view it opened before. ExecutorCarriesOut and ExecutorCommands
// answer from the same table and run nothing.
TExecutorState ExecutorState;

// Assigns a fresh state over the old one. The views that the old pointers named are only
// forgotten, not closed or freed.
void ResetExecutorState() { ExecutorState = TExecutorState(); }

namespace {

using TPanels = TShellServices::TPanels;
using TEditorSlots = TShellServices::TEditor;
using TViewers = TShellServices::TViewers;
using THelp = TShellServices::THelp;
using TTools = TShellServices::TTools;
using TGames = TShellServices::TGames;
using TArchiveSeams = TShellSeams::TFromArchives;

// ---------------------------------------------------------------- slots

template <class G>
G& Group();
// Each specialization ties a group type to its one instance in ShellServices, so a slot can be
// named by a member pointer alone. The primary template has no body: a group used in the table
// without a specialization here does not link.
template <>
TPanels& Group() { return ShellServices.Panels; }
template <>
TEditorSlots& Group() { return ShellServices.Editor; }
template <>
TViewers& Group() { return ShellServices.Viewers; }
template <>
THelp& Group() { return ShellServices.Help; }
template <>
TTools& Group() { return ShellServices.Tools; }
template <>
TGames& Group() { return ShellServices.Games; }

// Declared for decltype only and never called, so it needs no body. Passing a member pointer lets
// the compiler deduce G, the group that the slot belongs to.
template <class T, class G>
G GroupOfSlot(T G::*);

// The slot's value, and whether it is filled.
template <auto Slot>
auto Get() {
  // For &TGames::OpenTetris the deduced group is TGames, so this reads
  // ShellServices.Games.OpenTetris. The slot is read anew at each call, so one that is filled or
  // replaced later is seen by the next command.
  return Group<decltype(GroupOfSlot(Slot))>().*Slot;
}
template <auto Slot>
bool Has() {
  // Usable directly as a row's Ready function, because the slot is a template argument and the
  // function itself takes none.
  return Get<Slot>() != nullptr;
}
template <auto A, auto B>
bool HasBoth() {
  // For operations that call two slots of which either could be empty; one filled slot is not
  // enough to let the row run.
  return Has<A>() && Has<B>();
}

// ---------------------------------------------------------------- helpers

enum class Clear : uint8_t {
  // The event goes back to the caller still holding the command, even though the operation has
  // run.
  Never,  // left as it is
  // For operations that still read the command number or InfoPtr: both are intact while they run.
  After,  // cleared once the operation returns
  // The operation gets an event that is already cleared, so a row may use this rule only when its
  // operation takes nothing from the event.
  First,  // cleared before the operation runs
  // Needed where clearing depends on the outcome, as in Quit, or where InfoPtr carries an answer
  // back, as in NewStringCollection.
  Own,    // the operation decides
};

// One row of the command table. To add a command, add a row: ExecuteAppCommand, ExecutorCarriesOut
// and ExecutorCommands all work from the table, so no second list has to be kept in step.
struct TEntry {
  // Sixteen bits hold the largest number in the table, 65398. A constant above 65535 in a row
  // would be a narrowing conversion inside braces, which the compiler refuses.
  uint16_t Command;
  Clear Rule;
  // Asked again for every command rather than once at start, so it must be cheap and change
  // nothing.
  bool (*Ready)();  // nullptr: always
  void (*Run)(TEvent& Event);
};

// Goes through the application's own ClearEvent when there is one. Without an application only the
// event kind is reset, which is enough for ExecuteAppCommand to turn the event away if it comes
// round again.
void ClearCommand(TEvent& E) {
  if (TShellApp* app = Application()) app->ClearEvent(E);
  else E.What = evNothing;
}

TGroup* Desk() { return Framework.Desktop; }

// Without a desktop the answer is a default rectangle, so callers that need a real area test
// Desk() first.
TRect DeskExtent() {
  TRect r;
  if (Desk()) Desk()->GetExtent(r);
  return r;
}

// The short string an event's info points to; nil without one.
const String* InfoText(const TEvent& E) { return static_cast<const String*>(E.Message.InfoPtr); }

// Adapts a slot without parameters to the table's Run signature. It calls the pointer unchecked,
// so its row must carry Has for the same slot.
template <auto Slot>
void CallSlot(TEvent&) {
  Get<Slot>()();
}

void RedrawApplication() {
  if (TShellApp* app = Application()) app->Redraw();
}

// ---------------------------------------------------------------- running programs

// ExecuteCommand in the mode of the command (shell/running/running.h), which
// clears the event as its rule says.
void RunProgram(TEvent& E) { ExecRunningCommand(E); }

// The user menus (shell/running/usermenu.h): the chosen item's script runs.
void UserMenu(TEvent& E) { ExecUserMenuCommand(E); }

// ---------------------------------------------------------------- opening files

// 189-192: the text viewer in mode 0-3; 150: the extension decides.
void OpenByExtension(TEvent& E) {
  // The third argument is a byte made from the number: 189 to 192 give 0 to 3, 150 gives -39,
  // which becomes 217, and 153 gives -1, which becomes 255. Command 153 is also the one that
  // passes false first. Without a name in the event nothing opens.
  const uint32_t c = E.Message.Command;
  if (const String* name = InfoText(E))
    OpenFileByExtension(c != 153, name->view(), static_cast<uint8_t>(c == 150 ? -39 : c == 153 ? -1 : c - 189), 0);
}

// Serves 151 and 154, which differ only in the first argument of EditFile: true for 151, false for
// 154.
void EditNamedFile(TEvent& E) {
  if (const String* name = InfoText(E)) EditFile(E.Message.Command == 151, name->view(), 0);
}

// 260 and 261: the viewer in mode 71 or 72, 260 for the Enter key.
void ViewNamedFile(TEvent& E) {
  const uint32_t c = E.Message.Command;
  if (const String* name = InfoText(E)) ViewFile(true, name->view(), static_cast<uint8_t>(c - 189), 0, c == 260 ? os::kbEnter : 0);
}

// The table viewer and the spreadsheet come through the seams that the
// openings by name use.
bool TableViewerReady() { return ShellSeams.Viewers.NewTableWindow != &TShellSeams::TFromViewers::NoWindow; }
// This seam is compared with its do-nothing function, not with nullptr: while it still points to
// NoSheet, no spreadsheet stands behind it. The other seams that are tested in this way follow the
// same pattern.
bool SheetReady() { return ShellSeams.Tools.NewSheetWindow != &TShellSeams::TFromTools::NoSheet; }

void HexView(TEvent& E) {
  if (const String* name = InfoText(E)) OpenHexViewer(name->view());
}

// ---------------------------------------------------------------- data files

// The configured data file of both configuration sets, the active one's
// when it exists.
template <ShortStr<80> TConfigSet::*Name, bool Home = true>
void EditDataFile(TEvent&) {
  // The member pointer selects which file name of the set is used, so one template serves a whole
  // run of rows. Home is false only in row 3027, which otherwise opens the same Menu file as row
  // 10603.
  EditFile(true, LocateDataFile((ConfigSets[1].*Name).view(), (ConfigSets[0].*Name).view(), {}, Home).view(), 0);
}

// The quick directory file has a fixed name rather than a configured one, so the same name stands
// in for both sets.
void EditQuickDirFile(TEvent&) { EditFile(true, LocateDataFile("qor.qdr", "qor.qdr", {}, true).view(), 0); }

// Name must be an array with static storage, since a string literal cannot be a template argument.
// That is why the file names below are constants of their own.
template <const char* Name>
void EditHomeFile(TEvent&) {
  String name = HomeDirPath();
  name += Name;
  EditFile(true, name.view(), 0);
}
constexpr char kFiltersFile[] = "qor.flt";
constexpr char kDescriptionsFile[] = "qor.des";

// ---------------------------------------------------------------- panels and directories

// The two-panel window for Drive, on the desktop less its bottom row (3551
// and 3006), behind a visible trash can.
void NewPanelWindowOn(const TRect& Bounds, int32_t Drive, uint32_t FirstCommand) {
  // A nil window ends the operation quietly. Up to InsertWindow the window belongs to this
  // function, which therefore has to free it if it is not inserted.
  TView* w = ShellServices.Panels.NewPanelWindow(Bounds, Drive);
  if (!w) return;
  // The first command reaches the window before it is on the desktop; 0 sends none.
  if (FirstCommand) Message(w, evCommand, FirstCommand, nullptr);
  // If the user broke off while the window was being made or while it handled its first command,
  // it is freed and never appears.
  if (UserAbort) FreeObject(w);
  else InsertWindow(w);
}

// Serves 3551, which passes drive 0, and 3006, which asks for the drive first. The question comes
// before the trash can is touched, so giving no answer leaves the desktop as it was.
void NewPanelWindow(TEvent& E) {
  auto* desk = dynamic_cast<TDesktop*>(Desk());
  if (!desk) return;
  if (!desk->Background) desk->InitBackground();
  TRect r = desk->GetExtent();
  // The bottom edge moves up by one: a desktop of 80 by 23 gives a window of 80 by 22.
  --r.B.Y;
  int32_t drive = 0;
  if (E.Message.Command == 3006) {
    // The drive menu is placed at the middle column of the top row: on a desktop from 0 to 80 that
    // is column 40.
    const String answer = ShellServices.Panels.ExecDriveMenu((r.A.X + r.B.X) / 2, r.A.Y);
    if (answer.empty()) return;
    // Turns a drive letter into a number counted from 1: C is 67, less 64 is 3. Upper-casing first
    // makes c and C the same drive.
    drive = UpCaseChar(answer[0]) - 64;
  }
  // The trash can leaves the desktop while the window goes in, and is inserted and brought forward
  // afterwards, so the window ends up behind it. The result is kept in a variable because after
  // Delete the same question would be answered differently. A hidden trash can is left where it
  // is.
  const bool trash = TrashCan && (TrashCan->State & sfVisible) && desk->ContainsView(TrashCan);
  if (trash) desk->Delete(TrashCan);
  NewPanelWindowOn(r, drive, 0);
  if (trash) {
    desk->Insert(TrashCan);
    BringTrashToFront();
  }
}

constexpr int32_t kTreeTitleText = 409;
constexpr int32_t kTreeDataTitleText = 96;
constexpr uint32_t cmPanelFromTree = 200;

// Changes to the chosen directory first and then opens the window on that directory's drive, over
// the full desktop extent. The window gets cmPanelFromTree before it is inserted.
void PanelFromTree(TEvent&) {
  const String dir = ShellServices.Panels.SelectDirFromTree(GetString(kTreeTitleText).view());
  if (dir.empty() || !Desk()) return;
  // The answers of IOResult are dropped on purpose, here and after the change of directory: a
  // directory that cannot be entered does not keep the window from opening.
  IOResult();
  LfnChDir(dir.view());
  IOResult();
  NewPanelWindowOn(DeskExtent(), UpCaseChar(dir[0]) - 64, cmPanelFromTree);
}

// The current view's record is read in a buffer of its own size, so a view
// of any size fits.
void TreeIntoCurrentView(TEvent&) {
  TView* v = Desk() ? Desk()->Current : nullptr;
  if (!v) return;
  // At least one byte is allocated, so a view without data still leaves data[0] to write to.
  std::vector<uint8_t> data(std::max<uint32_t>(v->DataSize(), 1));
  // The present record is fetched before the path is copied over its start, so bytes beyond the
  // path go back to the view unchanged.
  v->GetData(data.data());
  const String dir = ShellServices.Panels.SelectDirFromTree(GetString(kTreeDataTitleText).view());
  if (dir.empty()) return;
  // The path is copied as a short string, a length byte followed by the characters, and cut to the
  // record. With a record of 10 bytes and a path of 20 characters, n is 10.
  const std::size_t n = std::min<std::size_t>(dir.size() + 1, data.size());
  std::memcpy(data.data(), &dir, n);
  // A cut path still carries its full length in the first byte, so the length is corrected to what
  // fitted: with n at 10 it becomes 9. Otherwise the view would read past its own record.
  if (n < dir.size() + 1) data[0] = static_cast<uint8_t>(n - 1);
  v->SetData(data.data());
}

constexpr int32_t kNoQuickDirsText = 23;
constexpr int32_t kQuickDirsTitleText = 1067;
constexpr uint16_t kQuickDirsHelp = 48019;
constexpr uint32_t kFirstQuickDir = 11300, kLastQuickDir = 11399;

// Shows the quick directories as a modal menu and passes the choice on to the desktop as a
// command; it changes no directory itself.
void QuickDirMenu(TEvent&) {
  if (ShellServices.Panels.CountQuickDirs() <= 0) {
    ShowMessageBox(GetString(kNoQuickDirsText).view(), {}, 0x10000);
    return;
  }
  TGroup* desk = Desk();
  if (!desk) return;
  const TRect r = DeskExtent();
  // The items are made for the desktop's width less 16 columns, so on 80 columns they get 64.
  TMenu* menu = NewMenu(ShellServices.Panels.QuickDirMenuItems(r.B.X - r.A.X - 16));
  auto* box = new TScrollMenuBox(r, menu, nullptr, GetString(kQuickDirsTitleText).view());
  box->Options |= ofCentered;
  box->HelpCtx = kQuickDirsHelp;
  const uint32_t chosen = desk->ExecView(box);
  // The box goes before the menu, because the box was built on that menu and must not outlive it.
  FreeObject(box);
  DisposeMenu(menu);
  // Only the hundred numbers 11300 to 11399 name a quick directory. Whatever else ExecView
  // returns, such as the result of leaving the menu without a choice, sends nothing.
  if (chosen >= kFirstQuickDir && chosen <= kLastQuickDir) Message(desk, evCommand, chosen, nullptr);
}

void ResetTagList(TEvent&) {
  // The list is taken down and set up again as a pair, in that order, and only when it holds tags;
  // an empty list is left as it is.
  if (ShellServices.Panels.TagCount() > 0) {
    ShellSeams.Panels.DoneTagList();
    ShellSeams.Panels.InitTagList();
  }
}

constexpr int32_t kFindOptionsDialog = 74;

// All three pointers are followed without a further test in FindFileOptions, so one that is
// missing keeps the command from running.
bool FindFileReady() {
  const TPanels& p = ShellServices.Panels;
  return p.FindFileOptions && p.FindFileSearch && p.FindFileSearchFlags;
}

// Edits the options in a dialog, then merges the search record with what the current view holds
// and gives the result back to that view. Any answer but OK leaves options, record and view alone.
void FindFileOptions(TEvent&) {
  TPanels& p = ShellServices.Panels;
  if (ExecResourceDialog(kFindOptionsDialog, p.FindFileOptions) != cmOK) return;
  if (TView* v = Desk() ? Desk()->Current : nullptr) {
    // GetData fills as much as the view holds, while the copies below use the size of the search
    // record. The buffer takes the larger of the two, so neither runs over its end.
    std::vector<uint8_t> data(std::max(v->DataSize(), p.FindFileSearchSize));
    // The buffer starts with the stored record, so when the view holds less than the record, the
    // remaining bytes keep their stored values on the way back.
    std::memcpy(data.data(), p.FindFileSearch, p.FindFileSearchSize);
    v->GetData(data.data());
    std::memcpy(p.FindFileSearch, data.data(), p.FindFileSearchSize);
    *p.FindFileSearchFlags |= 0x01;
    // Copied a second time because the flag has just been set in the record; the view must receive
    // that version, not the one it handed over.
    std::memcpy(data.data(), p.FindFileSearch, p.FindFileSearchSize);
    v->SetData(data.data());
  }
  // Set even when there is no current view, since the options themselves were confirmed.
  ConfigChanged = 1;
}

// ---------------------------------------------------------------- screen

bool ScreenBmpReady() { return UiSeams.Games.SaveScreenBmp != &TUiSeams::TFromGames::Nothing; }

// With bit 0x100 of Advanced clear the command still counts as carried out, but nothing is saved.
// 3084 passes true and 3085 false.
void ScreenToBitmap(TEvent& E) {
  if (SystemSetup.Advanced & 0x100) UiSeams.Games.SaveScreenBmp(E.Message.Command == 3084);
}

void SaverNow(TEvent&) { RunScreenSaver(ScreenSaverList, 0, false, false, true, true); }

constexpr int32_t kSavePaletteText = 268, kLoadPaletteText = 269, kPaletteLabelText = 270;
constexpr uint8_t kPaletteHistory = 125;

// Both the name and the result are joined without adding a separator, so StartDirPath has to end
// in one, and the trailing backslash here has to stay for the mask that PaletteFileDialog appends.
String PaletteDir() {
  String dir = StartDirPath();
  dir += "colors\\";
  return dir;
}

String PaletteFileDialog(int32_t Title) {
  String mask = PaletteDir();
  mask += "*.pal";
  return ExecFileDialog(mask.view(), GetString(Title).view(), GetString(kPaletteLabelText).view(), 0x11, kPaletteHistory);
}

void SavePalette(TEvent&) {
  // An empty name means that the dialog gave no file, and nothing is written.
  if (const String name = PaletteFileDialog(kSavePaletteText); !name.empty()) SavePaletteFile(name.view());
}

// The palette files with their hot keys, and an item that asks the file
// dialog for another one.
void LoadPalette(TEvent&) {
  // Goes in as true and is read again after the call. When it is still set, the name from the file
  // dialog replaces the menu's answer; the value of back is not used.
  bool another = true, back = false;
  String name = FileChoiceMenu(PaletteDir().view(), "*.pal", {}, true, another, back);
  if (another) name = PaletteFileDialog(kLoadPaletteText);
  if (!name.empty()) LoadPaletteFile(name.view());
}

// ---------------------------------------------------------------- desktop and windows

void LoadDesktop(TEvent&) {
  // ReadDesktop tries the swap desktop file first and the desktop file after it. The histories are
  // in a file of their own and are loaded whether or not a desktop was found.
  ReadDesktop();
  LoadHistoryFile();
}

void SaveDesktop(TEvent&) {
  // SaveDesktopNow sets UnLoad bit 0x02 for the length of the write, so this saves the desktop
  // file itself even when the setting would choose the swap file.
  SaveDesktopNow();
  SaveHistoryFile();
}

void CloseAllWindows(TEvent&) {
  if (auto* desk = dynamic_cast<TDesktop*>(Desk())) desk->CloseAll();
}

void ToggleTrashCan(TEvent&) {
  if (!TrashCan) return;
  // The visible state decides the direction. Only showing is followed by a move to the front, so
  // that the trash can does not come up behind other windows.
  if (TrashCan->State & sfVisible) {
    TrashCan->Hide();
  } else {
    TrashCan->Show();
    BringTrashToFront();
  }
}

void ClockHome(TEvent&) {
  TShellApp* app = Application();
  if (!app || !app->Clock) return;
  // A variable of its own is passed, as ReadDesktop and WriteDesktop also do before the same call.
  TRect r = DeskExtent();
  app->Clock->PlaceClock(true, true, r);
}

// ---------------------------------------------------------------- application

constexpr int32_t kQuitQuestionText = 267;
constexpr uint16_t kConfirmQuit = 0x40;

// Clearing the event is how quitting is refused; an event left as it is goes back to the caller
// still as cmQuit. While the user screen is shown, the refusal comes without a question.
void Quit(TEvent& E) {
  if (AppState.UserScreenShown) {
    ClearCommand(E);
    return;
  }
  // With the confirmation bit clear the answer counts as yes, so the question is skipped but the
  // views are still asked below.
  const int32_t answer = (MiscSetup.ConfirmOptions & kConfirmQuit)
                             ? ShowMessageBox(GetString(kQuitQuestionText).view(), {}, kConfirmYesNo)
                             : kCmYes;
  // The views are asked only after a yes, because a view may put questions of its own and a user
  // who has said no should not see them.
  if (answer != kCmYes || !AllViewsAllowQuit()) ClearCommand(E);
}

// The run ends when every view allows it; a refused restart is not left
// armed for a later command.
void Restart(TEvent&) {
  TShellApp* app = Application();
  if (!app) return;
  // Set before cmUnload is sent, because Message runs the handlers before it returns; a flag set
  // afterwards would come too late for them.
  RestartRequested = 1;
  Message(Framework.Desktop, evBroadcast, cmPublishCurrentFile, nullptr);
  if (AllViewsAllowQuit()) Message(app, evCommand, cmUnload, nullptr);
  else RestartRequested = 0;
}

void RereadConfiguration(TEvent&) {
  // The redraw comes last, so that the screen is drawn with the settings just read and not from
  // anything cached under the old ones.
  StartupConfigSwitches();
  ReleaseCachedMemory();
  RedrawApplication();
}

// The stopwatch counts in hundredths of the monotonic clock, whole.
void StopwatchStart(TEvent&) { RunStartTime = ClockHundredths(); }

// Never shows a negative time. With a start at 5000 and the clock at 6234 it shows 1234
// hundredths, which is 12.34 seconds.
void StopwatchShow(TEvent&) { ShowElapsedTime(std::max<int64_t>(ClockHundredths() - RunStartTime, 0)); }

constexpr uint16_t kAboutHelp = 16553, kAboutTextHelp = 48083;

void AboutText(TEvent&) {
  TExecutorState& st = ExecutorState;
  auto* top = dynamic_cast<TGroup*>(Framework.TopView);
  // Works only while the about box is the top view, recognised by its help context. After the text
  // is inserted the context changes to kAboutTextHelp, so a repeated command already stops here.
  if (!top || top->HelpCtx != kAboutHelp) return;
  if (st.AboutTextView && top->ContainsView(st.AboutTextView)) return;
  TRect r = top->GetExtent();
  // Leaves one column at each side, two rows at the top and four at the bottom. A box of 40 by 20
  // gives columns 1 to 39 and rows 2 to 16.
  r.Grow(-1, -2);
  r.B.Y -= 2;
  TView* v = ShellServices.Panels.NewScrollingTextView(r);
  if (!v) return;
  // From here on the box owns the text view; the pointer kept in the state only serves to
  // recognise it.
  top->Insert(v);
  st.AboutTextView = v;
  top->HelpCtx = kAboutTextHelp;
}

void ResetMouse(TEvent&) {
  DoneMouse();
  ReinitMouse();
}

// The drive index counts from 0, so 0 gives A and 2 gives C.
void VolumeLabel(TEvent&) { EditVolumeLabel(static_cast<char>('A' + CurrentDriveIndex())); }

void ClipboardPut(TEvent& E) {
  if (const String* s = InfoText(E)) UiSeams.Panels.PutClipboardText(s->view());
}

// Differs from ClipboardPut in the type behind InfoPtr: a std::string here, a String there.
// Nothing checks this at run time, so the sender must pair the command with the right type.
void ClipboardPutLong(TEvent& E) {
  if (E.Message.InfoPtr) UiSeams.Panels.PutClipboardText(*static_cast<const std::string*>(E.Message.InfoPtr));
}

void ClipboardGet(TEvent& E) {
  // Writes the line into the sender's own string, which has to stay alive until the command
  // returns. Without a target nothing is pasted.
  if (auto* target = static_cast<String*>(E.Message.InfoPtr)) PasteFirstClipboardLine(*target);
}

void NewStringCollection(TEvent& E) {
  // The event is cleared before the answer is stored, so the clearing cannot overwrite InfoPtr.
  // With the rule After it would run last, which is why this row and that of NewMessageWindow use
  // Own.
  ClearCommand(E);
  // Nothing here keeps the collection, so whoever sent the command takes it over and has to free
  // it.
  E.Message.InfoPtr = new TStringCollection(128, 64);
}

constexpr int32_t kPleaseWaitText = 198;

void NewMessageWindow(TEvent& E) {
  ClearCommand(E);
  E.Message.InfoPtr = ShowMessageWindow(GetString(kPleaseWaitText).view());
}

// An all-zero record as large as the group's own.
void ClearDialogControls(TEvent& E) {
  auto* v = static_cast<TView*>(E.Message.InfoPtr);
  // InfoPtr may name one view inside the dialog; its owner is what gets cleared. A nil view, or
  // one without an owner, does nothing.
  if (TGroup* owner = v ? v->Owner : nullptr) {
    const std::vector<uint8_t> zero(std::max<uint32_t>(owner->DataSize(), 1), 0);
    owner->SetData(zero.data());
  }
}

// ---------------------------------------------------------------- tools

void Calculator(TEvent& E) { ShellServices.Tools.OpenCalculator(E.Message.Command == 17100); }

// 17065 and 27000: the small calendar and the calendar tool, which swap
// by the interface option (SmallCalendarCommand).
template <uint32_t Command>
bool CalendarReady() {
  // The row passes its own number as the template argument, because Ready gets no event. Whichever
  // number currently stands for the small calendar needs no service, while the other needs
  // OpenCalendar; the option is read each time, so a change takes effect at once.
  return Command == SmallCalendarCommand() || ShellServices.Tools.OpenCalendar != nullptr;
}

void Calendar(TEvent& E) {
  // Makes the same choice as CalendarReady. The two have to agree, or the second branch could call
  // an empty slot.
  if (E.Message.Command == SmallCalendarCommand()) ToggleCalendar();
  else ShellServices.Tools.OpenCalendar();
}

bool CharTableReady() { return UiSeams.Tools.CharTableDialog != &TUiSeams::TFromTools::NoDialog; }
void CharTable(TEvent&) { UiSeams.Tools.CharTableDialog(); }

// A pointer kept for a single window counts while the desktop holds it.
bool StillOnDesktop(TView* V) { return V && Desk() && Desk()->ContainsView(V); }

void WordDictionary(TEvent&) {
  // A reference, so the assignment below updates the shared state and not a copy. If InsertWindow
  // answers nil, the next command simply tries again.
  TView*& w = ExecutorState.WordDictWindow;
  if (StillOnDesktop(w)) {
    w->Select();
    return;
  }
  w = InsertWindow(ShellServices.Tools.NewWordDictWindow());
}

void NewSheet(TEvent&) {
  if (Desk()) InsertWindow(ShellSeams.Tools.NewSheetWindow(DeskExtent(), {}));
}

constexpr int32_t kSheetTitleText = 38, kSheetLabelText = 39;
constexpr uint8_t kSheetHistory = 114;

void OpenSheet(TEvent&) {
  if (!Desk()) return;
  // Cancelling the dialog gives an empty name. It has to stop here, since NewSheet passes an empty
  // name to open a sheet without a file.
  const String name =
      ExecFileDialog("*.wkz", GetString(kSheetTitleText).view(), GetString(kSheetLabelText).view(), 0x12, kSheetHistory);
  if (!name.empty()) InsertWindow(ShellSeams.Tools.NewSheetWindow(DeskExtent(), name.view()));
}

constexpr int32_t kConverterDialog = 176;
constexpr int32_t kConverterLines = 8;

// Loads the converter dialog, stretches it to the desktop's width and refits its controls before
// running it. The controls are found by kind and order alone, so reordering them in the resource
// changes which ones are resized.
void NumberConverter(TEvent&) {
  TGroup* desk = Desk();
  if (!desk) return;
  auto* d = dynamic_cast<TGroup*>(UiSeams.Shell.VerifyNewView(ShellServices.Viewers.LoadConverterDialog(kConverterDialog)));
  if (!d) return;
  TRect r = d->GetBounds();
  // The left edge stays and the width becomes the desktop's less 3: 77 on a desktop of 80 columns.
  r.B.X = r.A.X + desk->Size.X - 3;
  d->ChangeBounds(r);
  // Its input lines, then the two views after them, in the order of the
  // dialog's controls: the order they were inserted in, the reverse of the
  // ring from the first view.
  std::vector<TView*> controls;
  // Each view is put at the front of the list, which turns the ring's order round into the order
  // of insertion.
  for (TView* v = d->First(); v; v = v->NextView()) controls.insert(controls.begin(), v);
  std::vector<TView*> lines;
  TView* after[2] = {};
  int32_t n = 0;
  for (TView* v : controls) {
    // Takes the first eight input lines and passes over other views between them. Only once all
    // eight are found do the next two views, of whatever kind, count as those after them; with
    // fewer lines both stay nil and their steps are skipped.
    if (static_cast<int32_t>(lines.size()) < kConverterLines && dynamic_cast<TInputLine*>(v)) {
      lines.push_back(v);
    } else if (lines.size() == kConverterLines && n < 2) {
      after[n++] = v;
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The fifth line keeps its own width, which the placing of the first view after the lines
    // relies on.
    if (i == 4) continue;
    TRect b = lines[i]->GetBounds();
    // The width becomes the dialog's less 4: in a dialog of 77 columns each of these lines is 73
    // wide.
    b.B.X = b.A.X + d->Size.X - 4;
    lines[i]->ChangeBounds(b);
  }
  if (after[0] && lines.size() > 4) {
    TRect b = after[0]->GetBounds();
    // Leaves room for the fifth line and 6 columns more. With a dialog of 77 columns and a fifth
    // line of 20, the view is 51 wide.
    b.B.X = b.A.X + d->Size.X - lines[4]->Size.X - 6;
    after[0]->ChangeBounds(b);
  }
  if (after[1]) {
    TRect b = after[1]->GetBounds();
    const int32_t w = b.B.X - b.A.X;
    // Centred at its own width: a view of 10 in a dialog of 77 starts at column 33 and ends at 43.
    b.A.X = (d->Size.X - w) / 2;
    b.B.X = b.A.X + w;
    after[1]->ChangeBounds(b);
  }
  desk->ExecView(d);
  FreeObject(d);
}

// ---------------------------------------------------------------- editor and help

constexpr int32_t kNoHelpText = 17;

// Help calls both slots, the second only after the window exists, so both are checked before it
// starts.
bool HelpReady() { return ShellServices.Help.NewHelpWindow && ShellServices.Help.HelpCanBeWindow; }

// A view that shows its own help answers the broadcast; otherwise the help
// window on the active set's help file, at the info's context.
void Help(TEvent& E) {
  if (Message(Framework.Desktop, evBroadcast, cmHelp, nullptr)) return;
  // InfoPtr is used as a number here, not as an address, and must be read before ClearCommand,
  // which may change it.
  const auto info = reinterpret_cast<uintptr_t>(E.Message.InfoPtr);
  ClearCommand(E);
  TShellApp* app = Application();
  if (!app) return;
  String name;
  HelpFileName(Language != 0 ? 1 : 0, name);
  auto* stream = new TBufFileStream(name.view(), stOpenReadShared, 1024);
  TView* window = nullptr;
  if (stream->Status != stOk) {
    FreeObject(stream);
  } else {
    // A number from 1 to 65535 is the help context itself, so 16553 opens that topic. Zero or
    // anything larger, such as a real pointer, falls back to the context of the moment.
    const uint16_t context = info >= 1 && info <= 0xFFFF ? static_cast<uint16_t>(info) : app->GetHelpCtx();
    // The stream goes to the new window and is not freed here afterwards, unlike the one that
    // failed to open.
    window = ShellServices.Help.NewHelpWindow(stream, name.view(), Language, context);
  }
  if (!window) {
    // One message covers both a help file that did not open and a service that made no window.
    ShowMessageBox(GetString(kNoHelpText).view(), {}, kErrorOK);
    return;
  }
  // As a window it passes to the desktop and stays open after the command. Otherwise it runs
  // modally under the application and is freed here as soon as it closes.
  if (ShellServices.Help.HelpCanBeWindow()) {
    InsertWindow(window);
  } else if ((window = UiSeams.Shell.VerifyNewView(window))) {
    app->ExecView(window);
    FreeObject(window);
  }
}

bool NotepadReady() { return ShellSeams.Editor.OpenNotepad != &TShellSeams::TFromEditor::Nothing; }
void Notepad(TEvent&) { ShellSeams.Editor.OpenNotepad(); }
// The print file an editor wrote, to the host's spooler.
void PrintFile(TEvent& E) {
  if (const String* name = InfoText(E)) PrintFileOnHost(name->view());
}

// Five rows share this function; the service receives the number and tells them apart.
void HelpCommand(TEvent& E) { ShellServices.Help.HelpCommand(E.Message.Command); }

constexpr int32_t kNoHypertextText = 194;

void Hypertext(TEvent&) {
  TView*& w = ExecutorState.HypertextWindow;
  if (StillOnDesktop(w)) {
    w->Select();
    return;
  }
  String name = HomeDirPath();
  name += "qor.tzr";
  // The result is stored without a call of InsertWindow, unlike in WordDictionary. A nil result
  // leaves the pointer empty, so the next command tries to open the file again.
  w = ShellServices.Help.OpenHypertextFile(name.view());
  if (!w) {
    String text = GetString(kNoHypertextText);
    text += name.view();
    ShowMessageBox(text.view(), {}, kErrorOK);
  }
}

// ---------------------------------------------------------------- games

bool GamesAllowed() { return (SystemSetup.Advanced & 0x10) != 0; }

bool KeyboardTestReady() { return UiSeams.Games.KeyboardTestDialog != &TUiSeams::TFromGames::NoDialog; }
void KeyboardTest(TEvent&) { UiSeams.Games.KeyboardTestDialog(); }

// The games but Life open only under the games bit; a game that exists
// once selects its window and answers nil, which InsertWindow passes over.
template <auto Slot>
void OpenGame(TEvent&) {
  // The row's Ready test looks only at the slot, while the games bit is tested here. With the bit
  // clear the command is still accepted and simply opens nothing.
  if (GamesAllowed()) InsertWindow(Get<Slot>()());
}
template <auto Slot>
void CallGame(TEvent&) {
  // For a slot whose call is the whole operation, with no window handed back to insert.
  if (GamesAllowed()) Get<Slot>()();
}

void Minesweeper(TEvent& E) {
  // The event is cleared only after this test, which is why the row uses Own: with games switched
  // off it goes back untouched. The clearing then comes before the modal run, so the command is
  // already spent while the game is open.
  if (!GamesAllowed()) return;
  ClearCommand(E);
  if (TGroup* desk = Desk()) {
    if (TView* w = UiSeams.Shell.VerifyNewView(ShellServices.Games.NewMinesWindow())) {
      desk->ExecView(w);
      FreeObject(w);
    }
  }
}

constexpr int32_t kMazeWindowRows = 27;

void Maze(TEvent& E) {
  if (!GamesAllowed()) return;
  ClearCommand(E);
  TView*& w = ExecutorState.MazeWindow;
  if (StillOnDesktop(w)) {
    w->Select();
    return;
  }
  // With fewer than 27 screen rows the game runs modally, so a screen of 25 rows gives a modal
  // game and one of 27 a window. The service is told which, since it builds the game for that use.
  const bool modal = ScreenHeight < kMazeWindowRows;
  TView* game = ShellServices.Games.OpenPacMan(modal);
  if (!game) return;
  if (!modal) {
    // Only the windowed game is remembered. A modal one is freed before the command returns, so a
    // pointer to it would be of no use later.
    w = InsertWindow(game);
  } else if (TShellApp* app = Application(); app && (game = UiSeams.Shell.VerifyNewView(game))) {
    app->ExecView(game);
    FreeObject(game);
  }
}

// ---------------------------------------------------------------- the table

constexpr TEntry kTable[] = {
    // Running programs.
    {cmEnterOnFile, Clear::Own, nullptr, RunProgram},
    {cmRunFile, Clear::Own, nullptr, RunProgram},
    {cmRunCommandLine, Clear::Own, nullptr, RunProgram},
    {cmRunCommand, Clear::Own, nullptr, RunProgram},
    {10500, Clear::Own, nullptr, RunProgram},
    {cmRunBox, Clear::Own, nullptr, RunProgram},
    {3220, Clear::Own, nullptr, UserMenu},
    {3026, Clear::Own, nullptr, UserMenu},
    // Opening files named by the info.
    {189, Clear::Never, nullptr, OpenByExtension},
    {190, Clear::Never, nullptr, OpenByExtension},
    {191, Clear::Never, nullptr, OpenByExtension},
    {192, Clear::Never, nullptr, OpenByExtension},
    {150, Clear::Never, nullptr, OpenByExtension},
    {153, Clear::Never, nullptr, OpenByExtension},
    {151, Clear::Never, nullptr, EditNamedFile},
    {154, Clear::Never, nullptr, EditNamedFile},
    {260, Clear::Never, nullptr, ViewNamedFile},
    {261, Clear::Never, nullptr, ViewNamedFile},
    {254, Clear::After, nullptr, HexView},
    {119, Clear::After, Has<&TViewers::OpenHtmlViewer>,
     [](TEvent& E) {
       if (const String* s = InfoText(E)) ShellServices.Viewers.OpenHtmlViewer(s->view());
     }},
    {236, Clear::Never, TableViewerReady,
     [](TEvent& E) {
       if (const String* s = InfoText(E)) InsertWindow(ShellSeams.Viewers.NewTableWindow(s->view()));
     }},
    {237, Clear::Never, SheetReady,
     [](TEvent& E) {
       if (const String* s = InfoText(E); s && Desk()) InsertWindow(ShellSeams.Tools.NewSheetWindow(DeskExtent(), s->view()));
     }},
    // The program's data files in the editor.
    {3060, Clear::Never, nullptr, EditDataFile<&TConfigSet::QuickRun>},
    {10602, Clear::Never, nullptr, EditDataFile<&TConfigSet::Extensions>},
    {10603, Clear::Never, nullptr, EditDataFile<&TConfigSet::Menu>},
    {3027, Clear::Never, nullptr, EditDataFile<&TConfigSet::Menu, false>},
    {3241, Clear::Never, nullptr, EditDataFile<&TConfigSet::HighLight>},
    {12187, Clear::Never, nullptr, EditDataFile<&TConfigSet::SearchPath>},
    {10604, Clear::Never, nullptr, EditDataFile<&TConfigSet::Viewers>},
    {10605, Clear::Never, nullptr, EditDataFile<&TConfigSet::Editors>},
    {11400, Clear::Never, nullptr, EditQuickDirFile},
    {17048, Clear::Never, nullptr, EditHomeFile<kFiltersFile>},
    {3250, Clear::Never, nullptr, EditHomeFile<kDescriptionsFile>},
    {3254, Clear::Never, nullptr, [](TEvent&) { EditFile(true, ConfigFileName().view(), 0); }},
    // Panels and directories.
    {3551, Clear::Never, Has<&TPanels::NewPanelWindow>, NewPanelWindow},
    {3006, Clear::Never, HasBoth<&TPanels::NewPanelWindow, &TPanels::ExecDriveMenu>, NewPanelWindow},
    {3007, Clear::Never, HasBoth<&TPanels::NewPanelWindow, &TPanels::SelectDirFromTree>, PanelFromTree},
    {177, Clear::Never, HasBoth<&TPanels::CountQuickDirs, &TPanels::QuickDirMenuItems>, QuickDirMenu},
    {10009, Clear::Never, Has<&TPanels::SelectDirFromTree>, TreeIntoCurrentView},
    {3050, Clear::Never, Has<&TPanels::HighlightGroupsDialog>, CallSlot<&TPanels::HighlightGroupsDialog>},
    {17063, Clear::After, Has<&TPanels::TagCount>, ResetTagList},
    {3559, Clear::Never, Has<&TPanels::NoOperation>, CallSlot<&TPanels::NoOperation>},
    {62007, Clear::Never, Has<&TPanels::FileSizeFormatDialog>, CallSlot<&TPanels::FileSizeFormatDialog>},
    {3223, Clear::After, FindFileReady, FindFileOptions},
    {24123, Clear::After, FindFileReady, FindFileOptions},
    // Setup dialogs.
    {230, Clear::Never, nullptr, RunSetupCommand},
    {231, Clear::Never, nullptr, RunSetupCommand},
    {232, Clear::Never, nullptr, RunSetupCommand},
    {233, Clear::Never, nullptr, RunSetupCommand},
    {234, Clear::Never, nullptr, RunSetupCommand},
    {3045, Clear::Never, nullptr, RunSetupCommand},
    {3046, Clear::Never, nullptr, RunSetupCommand},
    {3054, Clear::Never, nullptr, RunSetupCommand},
    {3058, Clear::Never, nullptr, RunSetupCommand},
    {3061, Clear::Never, nullptr, RunSetupCommand},
    {3065, Clear::Never, nullptr, RunSetupCommand},
    {3067, Clear::Never, nullptr, RunSetupCommand},
    {3074, Clear::Never, nullptr, RunSetupCommand},
    {3080, Clear::Never, nullptr, RunSetupCommand},
    {3087, Clear::Never, nullptr, RunSetupCommand},
    {3088, Clear::Never, nullptr, RunSetupCommand},
    {3224, Clear::Never, nullptr, RunSetupCommand},
    {3225, Clear::Never, nullptr, RunSetupCommand},
    {3246, Clear::Never, nullptr, RunSetupCommand},
    {3247, Clear::Never, nullptr, RunSetupCommand},
    {3251, Clear::Never, nullptr, RunSetupCommand},
    {3252, Clear::Never, nullptr, RunSetupCommand},
    {3253, Clear::Never, nullptr, RunSetupCommand},
    {3256, Clear::Never, nullptr, RunSetupCommand},
    {10600, Clear::Never, nullptr, RunSetupCommand},
    {10610, Clear::Never, nullptr, RunSetupCommand},
    {10611, Clear::Never, nullptr, RunSetupCommand},
    {cmSaverSetup, Clear::Never, nullptr, RunSetupCommand},
    {cmColours, Clear::Never, nullptr, [](TEvent&) { EditColours(); }},
    {12188, Clear::Never, nullptr, [](TEvent&) { SaveConfiguration(); }},
    {12228, Clear::Never, nullptr, RereadConfiguration},
    // Screen.
    {3003, Clear::Never, nullptr, NextVideoModeCommand},
    {3024, Clear::Never, nullptr, PreferredModeCommand},
    {3025, Clear::Never, nullptr, PreferredModeCommand},
    {10613, Clear::Never, nullptr, VideoModeListCommand},
    {3031, Clear::Never, nullptr, SavePalette},
    {3032, Clear::Never, nullptr, LoadPalette},
    {3009, Clear::Never, nullptr, [](TEvent&) { RedrawApplication(); }},
    {cmBlankScreen, Clear::Never, nullptr, [](TEvent&) { BlankUntilInput(); }},
    {10606, Clear::Never, nullptr, [](TEvent&) { StartScreenSaver(); }},
    {17118, Clear::After, nullptr, SaverNow},
    {3084, Clear::Never, ScreenBmpReady, ScreenToBitmap},
    {3085, Clear::Never, ScreenBmpReady, ScreenToBitmap},
    {235, Clear::Never, Has<&TGames::ScreenshotDialog>, CallSlot<&TGames::ScreenshotDialog>},
    {cmUserScreen, Clear::Never, nullptr, [](TEvent&) { ShowUserScreen(); }},
    {cmScreenGrab, Clear::Never, nullptr, [](TEvent&) { GrabScreen(true); }},
    // Desktop, windows, histories.
    {cmWindowList, Clear::Never, nullptr, [](TEvent&) { WindowList(); }},
    {196, Clear::Never, nullptr, CloseAllWindows},
    {3023, Clear::Never, nullptr, ToggleTrashCan},
    {3076, Clear::Never, nullptr, ClockHome},
    {5434, Clear::Never, nullptr, LoadDesktop},
    {5435, Clear::Never, nullptr, SaveDesktop},
    {3561, Clear::Never, nullptr, [](TEvent&) { LoadHistoryFile(); }},
    {3562, Clear::Never, nullptr, [](TEvent&) { SaveHistoryFile(); }},
    {3558, Clear::Never, nullptr, [](TEvent&) { ClearHistories(true); }},
    {cmEditHistory, Clear::Never, nullptr, [](TEvent&) { EditHistoryDialog(); }},
    {cmViewHistory, Clear::Never, nullptr, [](TEvent&) { ViewHistoryDialog(); }},
    {cmHexViewHistory, Clear::Never, nullptr, [](TEvent&) { HexViewHistoryDialog(); }},
    {3560, Clear::Never, nullptr, StopwatchStart},
    {3556, Clear::Never, nullptr, StopwatchShow},
    // Application.
    {cmQuit, Clear::Own, nullptr, Quit},
    {cmHelp, Clear::Own, HelpReady, Help},
    {cmRestart, Clear::Never, nullptr, Restart},
    {cmLanguage, Clear::First, nullptr, LanguageMenuCommand},
    {cmAbout, Clear::First, nullptr, [](TEvent&) { ShowAbout(); }},
    {3227, Clear::Never, Has<&TPanels::NewScrollingTextView>, AboutText},
    {65398, Clear::Never, Has<&TPanels::AskGenerateException>, CallSlot<&TPanels::AskGenerateException>},
    {3073, Clear::After, nullptr, ResetMouse},
    {3021, Clear::Never, nullptr, VolumeLabel},
    {cmClipboardPut, Clear::Never, nullptr, ClipboardPut},
    {cmClipboardGet, Clear::Never, nullptr, ClipboardGet},
    {cmClipboardPutLong, Clear::Never, nullptr, ClipboardPutLong},
    {24001, Clear::Own, nullptr, NewStringCollection},
    {24418, Clear::Own, nullptr, NewMessageWindow},
    {3222, Clear::After, nullptr, ClearDialogControls},
    // Tools and organisers.
    {3022, Clear::Never, Has<&TTools::OpenCalculator>, Calculator},
    {17100, Clear::Never, Has<&TTools::OpenCalculator>, Calculator},
    {3030, Clear::Never, Has<&TTools::OpenPhoneBook>, CallSlot<&TTools::OpenPhoneBook>},
    {3042, Clear::Never, CharTableReady, CharTable},
    {3557, Clear::Never, Has<&TTools::OpenScheduler>, CallSlot<&TTools::OpenScheduler>},
    {17006, Clear::Never, Has<&TTools::NewWordDictWindow>, WordDictionary},
    {cmSmallCalendar, Clear::Never, CalendarReady<cmSmallCalendar>, Calendar},
    {cmCalendarTool, Clear::Never, CalendarReady<cmCalendarTool>, Calendar},
    {10901, Clear::Never, SheetReady, NewSheet},
    {10905, Clear::Never, SheetReady, OpenSheet},
    {17142, Clear::First, Has<&TViewers::LoadConverterDialog>, NumberConverter},
    // Editor and help.
    {3015, Clear::Never, Has<&TEditorSlots::OpenEditorWindow>, CallSlot<&TEditorSlots::OpenEditorWindow>},
    {3236, Clear::Never, NotepadReady, Notepad},
    {3555, Clear::Never, Has<&TEditorSlots::OpenClipboardWindow>, CallSlot<&TEditorSlots::OpenClipboardWindow>},
    {3056, Clear::After, nullptr, PrintFile},
    {11421, Clear::Never, Has<&THelp::HelpCommand>, HelpCommand},
    {11422, Clear::Never, Has<&THelp::HelpCommand>, HelpCommand},
    {11423, Clear::Never, Has<&THelp::HelpCommand>, HelpCommand},
    {11424, Clear::Never, Has<&THelp::HelpCommand>, HelpCommand},
    {11425, Clear::Never, Has<&THelp::HelpCommand>, HelpCommand},
    {11498, Clear::Never, Has<&THelp::OpenHypertextFile>, Hypertext},
    // Archives.
    {3047, Clear::Never, [] { return ShellSeams.Archives.ArchiverMenu != &TArchiveSeams::NothingFor; },
     [](TEvent&) { ShellSeams.Archives.ArchiverMenu(0); }},
    {3200, Clear::Never, [] { return ShellSeams.Archives.WriteArchiverIni != &TArchiveSeams::NoIni; },
     [](TEvent&) { ShellSeams.Archives.WriteArchiverIni(nullptr); }},
    {3201, Clear::Never, [] { return ShellSeams.Archives.ArchiverSetup != &TArchiveSeams::Nothing; },
     [](TEvent&) { ShellSeams.Archives.ArchiverSetup(); }},
    {11033, Clear::Never, [] { return ShellSeams.Archives.RunPendingArcCommand != &TArchiveSeams::NothingFor; },
     [](TEvent&) { ShellSeams.Archives.RunPendingArcCommand(0); }},
    // System information and games.
    {3039, Clear::Never, Has<&TGames::CpuInfoDialog>, CallSlot<&TGames::CpuInfoDialog>},
    {11493, Clear::After, Has<&TGames::ProcessListDialog>, CallSlot<&TGames::ProcessListDialog>},
    {17060, Clear::After, Has<&TGames::OpenClock>, CallSlot<&TGames::OpenClock>},
    {17066, Clear::After, KeyboardTestReady, KeyboardTest},
    {3043, Clear::Never, Has<&TGames::OpenTetris>, OpenGame<&TGames::OpenTetris>},
    {3063, Clear::Never, Has<&TGames::OpenPiton>, OpenGame<&TGames::OpenPiton>},
    {3077, Clear::Never, Has<&TGames::OpenSameGame>, OpenGame<&TGames::OpenSameGame>},
    {3081, Clear::Never, Has<&TGames::Open2048>, OpenGame<&TGames::Open2048>},
    {11499, Clear::Never, Has<&TGames::OpenCrux>, OpenGame<&TGames::OpenCrux>},
    {11601, Clear::Never, Has<&TGames::OpenPuzzle>, CallGame<&TGames::OpenPuzzle>},
    {17056, Clear::Never, Has<&TGames::OpenBeast>, OpenGame<&TGames::OpenBeast>},
    {17071, Clear::Never, Has<&TGames::OpenSquares>, OpenGame<&TGames::OpenSquares>},
    {17116, Clear::Never, Has<&TGames::OpenMemoryGame>, OpenGame<&TGames::OpenMemoryGame>},
    {17147, Clear::Never, Has<&TGames::OpenMaxit>, OpenGame<&TGames::OpenMaxit>},
    {19031, Clear::After, Has<&TGames::OpenGomoku>, OpenGame<&TGames::OpenGomoku>},
    {17119, Clear::First, Has<&TGames::OpenLife>, CallSlot<&TGames::OpenLife>},
    {17069, Clear::Own, Has<&TGames::NewMinesWindow>, Minesweeper},
    {62008, Clear::Own, Has<&TGames::OpenPacMan>, Maze},
};

// The first matching row wins, so a second row with the same number would never be reached. The
// argument keeps all 32 bits: 65725, which is 65536 plus 189, does not match row 189.
const TEntry* Find(uint32_t Command) {
  for (const TEntry& e : kTable)
    if (e.Command == Command) return &e;
  return nullptr;
}

// An empty Ready means that the operation needs nothing from outside; it does not mean that the
// row is unfinished. That would be an empty Run.
bool IsReady(const TEntry& E) { return E.Run && (!E.Ready || E.Ready()); }

}  // namespace

// Answers whether the command belongs to the table, not whether anything happened: false for
// another kind of event or an unknown number, true for a known one, even when its operation is not
// ready.
bool ExecuteAppCommand(TEvent& Event) {
  if (Event.What != evCommand) return false;
  const TEntry* e = Find(Event.Message.Command);
  if (!e || !IsReady(*e)) {
    // Reached both for unknown commands and for rows that are not ready; the event stays uncleared
    // in either case.
    if (ShellSeams.Tests.CommandLeft) ShellSeams.Tests.CommandLeft(Event.Message.Command);
    return e != nullptr;
  }
  if (e->Rule == Clear::First) ClearCommand(Event);
  // The row is held through a pointer into the constant table, so an operation that sends further
  // commands through here cannot disturb it.
  e->Run(Event);
  if (e->Rule == Clear::After) ClearCommand(Event);
  return true;
}

// Applies the same test as ExecuteAppCommand without running anything. Conditions tested inside an
// operation are not seen: a game row answers true even while the games bit is clear.
bool ExecutorCarriesOut(uint32_t Command) {
  const TEntry* e = Find(Command);
  return e && IsReady(*e);
}

std::span<const uint16_t> ExecutorCommands() {
  static const auto numbers = [] {
    // The size comes from the table, so the list grows with it and keeps its order. Rows that are
    // not ready are listed too.
    std::array<uint16_t, std::size(kTable)> n{};
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = kTable[i].Command;
    return n;
  }();
  // The array is static and is filled on the first call, so the span stays valid after the return.
  return numbers;
}

}  // namespace qor
