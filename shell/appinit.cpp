#include "shell/appinit.h"

#include <array>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/history.h"
#include "core/memory.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/sysinfo.h"
#include "shell/app/app.h"
#include "shell/appevents.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/desktopfile.h"
#include "shell/gadgets/clock.h"
#include "shell/gadgets/grabber.h"
#include "shell/gadgets/trashcan.h"
#include "shell/handled.h"
#include "shell/host/drivemap.h"
#include "shell/host/startstate.h"
#include "shell/streamtable.h"
#include "shell/windows/openfile.h"
#include "shell/windows/userscreen.h"
#include "ui/boxes/msgbox.h"
#include "ui/colours/colordialog.h"
#include "ui/controls/kbdbutton.h"
#include "ui/keys/keyconv.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// To the desktop: the panel changes to the directory named by the info.
constexpr uint32_t cmChangePanelDir = 10020;
// Queued after the construction with RunAfterStart.
constexpr uint32_t cmRunAfterStart = 3026;
// The application's state: visible, selected, focused, modal, exposed.
constexpr uint32_t kApplicationState = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;

// The about box: text 876 with the product, the version, the date and the
// host, and the web line; below it "FREEWARE" and the notice.
constexpr int32_t kAboutText = 876;
constexpr int32_t kAboutDetailsDialog = 178;
constexpr uint32_t kAboutBox = 0x20405;
constexpr std::size_t kAboutLineWidth = 35;
constexpr int32_t kAboutExtraButtonText = 482;
// The about box's picture (its rows broken by CR) and the lines of its
// list. Its one-line text lies under the notice, unseen: it stays empty.
constexpr int32_t kAboutPictureText = 1121, kAboutListFirstText = 1122;
constexpr int32_t kAboutListTexts = 3;
constexpr std::string_view kAboutNotice = "\x03" "FREEWARE\r\x03" "Free software, given without any warranty.";

// The product's name as the program holds it: each code one below.
constexpr std::size_t kProductLength = 27;
constexpr std::array<char, kProductLength> kLoweredProduct = [] {
  constexpr char name[] = "Qorvanellis's Dos Tessaroth";
  static_assert(sizeof name - 1 == kProductLength);
  std::array<char, kProductLength> a{};
  for (std::size_t i = 0; i < kProductLength; ++i) a[i] = static_cast<char>(name[i] - 1);
  return a;
}();

String AboutLine(std::string_view S) { return String(S.substr(0, kAboutLineWidth)); }

}  // namespace

// ---------------------------------------------------------------- construction

TShellApp::TShellApp() : TGroup(TRect()) {
  if (!DriveMap) DriveMap = new TDriveMap;
  RegisterAllStreamTypes();
  ViewerRect = TRect();
  if (StartupPass) EraseStaleSwapFiles();
  InitFrameworkLayers();
  LocaliseHotKeyLetters();
  ShellSeams.Editor.InitInputLayer();
  // The trash can, hidden, on the desktop; the clock in front of all once
  // the desktop file is read.
  if (Framework.Desktop) {
    TrashCan = new TTrashCan(TrashCanBounds(Framework.Desktop->GetExtent()));
    Framework.Desktop->Insert(TrashCan);
  }
  Clock = NewClock();
  ShellSeams.Tools.LoadScheduler((HomeDirPath() + "qor.dat").view());
  // The editors the desktop brings back put their files on the watch list.
  ShellSeams.Editor.RestartFileWatch(SystemSetup.FileChangeCheckTime);
  ReadDesktop();
  if (Clock) Insert(Clock);
  TRect extent = GetExtent();
  Message(this, evBroadcast, cmScreenChanged, &extent);
  LoadHistoryFile();
  if (StartupPass && (StartupDefaults.Load & 0x04)) ClearHistories(false);
  if (StartupPass) OpenStartupArguments();
  if (RunAfterStart) PutAppCommand(cmRunAfterStart);
  // The keyboard button's one action is the keyboard test: without it no
  // button covers the status line's first cell.
  if (UiSeams.Games.KeyboardTestDialog != &TUiSeams::TFromGames::NoDialog) InsertKeyboardButton(this);
}

void TShellApp::Done(bool Free) {
  if (ConfigChanged) SaveConfiguration();
  WriteDesktop();
  SaveHistoryFile();
  DoneFrameworkLayers();
  SetBlink((StartupDefaults.UnLoad & 0x04) != 0);
  FreeGlobals();
  TGroup::Done(Free);
}

void OpenStartupArguments() {
  for (int i = 1; i <= os::ParamCount(); ++i) {
    const std::string host = os::HostParamStr(i);
    if (host.empty()) continue;
    std::string program;
    const bool named = os::HostToProgramPath(host, program) == 0;
    if (!named) program = os::ParamStr(i);
    // A switch, unless it is a host path that exists: a file or directory
    // named from the root begins with '/' as the switches do.
    if (std::string_view("/?*:-").find(host[0]) != std::string_view::npos &&
        !(host[0] == '/' && named && FileOrDirExists(program)))
      continue;
    String name(program);
    DelBackslash(name);
    if (DirectoryExists(name.view())) {
      Message(Framework.Desktop, evCommand, cmChangePanelDir, &name);
      continue;
    }
    EditFile(true, name.view(), 0);
  }
}

void FreeGlobals() {
  ShellSeams.Panels.FreeGlobals();
  FreeStringCache(kLanguageTexts);
  FreeStringCache(kHintTexts);
  FreeHistories();
  FreeAndClear(DriveMap);
  Framework.TimerViews.clear();
  Framework.TimerViews.shrink_to_fit();
  ShellSeams.Archives.FreeGlobals();
  FreeAndClear(ScreenSaverList);
  ShellSeams.Tools.FreeGlobals();
}

// ---------------------------------------------------------------- the about box

void ShowAbout() {
  String product;
  for (char c : kLoweredProduct) product.push_back(static_cast<char>(c + 1));
  const String version = AboutLine("v3.00.0010v");
  const String host = AboutLine("24.11.2023 / " + os::OsName());
  const String web = AboutLine("www: (no web address)");
  const FmtArg params[] = {FmtArg(product.view()), FmtArg(version.view()), FmtArg(host.view()), FmtArg(web.view())};
  BoxState.AboutBoxFlag = 1;
  BoxState.ExtraButtonTitle = kAboutExtraButtonText;
  BoxState.AboutPicture = GetString(kAboutPictureText).str();
  BoxState.AboutLines.clear();
  for (int32_t i = 0; i < kAboutListTexts; ++i) BoxState.AboutLines.push_back(GetString(kAboutListFirstText + i));
  const String text = GetString(kAboutText);
  if (LogoMessageBox(text.view(), kAboutNotice, params, {}, kAboutBox) != kCmDefault) return;
  static uint8_t scratch[256];
  ExecResourceDialog(kAboutDetailsDialog, scratch);
}

void EditColours() { EditPalette(); }

// ---------------------------------------------------------------- the layers

void TShellApp::InitFrameworkLayers() {
  // The application layer.
  Resume();
  InitHistoryStore();
  ShellSeams.Help.OpenCatalog();
  ShellSeams.Panels.InitTagList();
  // The program layer.
  Framework.Application = this;
  UiSeams.Shell.VerifyNewView = [](TView* View) -> TView* {
    if (!View) return nullptr;
    if (IsLowMemory()) {
      FreeObject(View);
      if (TShellApp* a = Application()) a->OutOfMemory();
      return nullptr;
    }
    return DefaultVerifyNewView(View);
  };
  UiSeams.Shell.Idle = [] {
    if (TShellApp* a = Application()) a->Idle();
  };
  UiSeams.Shell.RunScreenSaver = RunScreenSaver;
  UiSeams.Shell.CurrentSaver = [] { return AppState.CurrentSaver; };
  UiSeams.Shell.TakeQueuedEvent = [](TEvent& E) {
    TShellApp* a = Application();
    return a && a->TakeQueued(E);
  };
  // The system-error box's Shift+Alt+Ins does what that key does
  // everywhere else: the screen text grabber.
  UiSeams.Shell.UserMenu = [](int32_t) { GrabScreen(true); };
  UiSeams.Shell.UserScreenShown = [] { return AppState.UserScreenShown; };
  UiSeams.Shell.UserScreenInUse = UserScreenInUse;
  UiSeams.Shell.IsUserScreenWindow = IsUserScreenWindow;
  UiSeams.Shell.TitleLine = []() -> TView* { return AppState.TitleLine; };
  UiSeams.Shell.CommandLine = [] { return AppState.CmdLine; };
  UiSeams.Shell.SaveConfiguration = [] { SaveConfiguration(); };
  UiSeams.Shell.MarkConfigChanged = [] { ConfigChanged = 1; };
  UiSeams.Shell.PromptDirectory = [] {
    return CurDirText.empty() ? TUiSeams::TFromShell::CurrentDirectory() : CurDirText;
  };
  // The core's key waits (KeyPressed, WaitKey) read the keyboard itself.
  CoreSeams.Ui.KeyPeek = [] {
    os::KeyPacket k;
    return os::Console().PeekKey(k);
  };
  CoreSeams.Ui.KeyDiscard = [] {
    os::KeyPacket k;
    os::Console().ReadKey(k);
  };
  CoreSeams.Ui.AppIdleEventKey = []() -> uint32_t {
    TShellApp* a = Application();
    if (!a) return 0;
    a->Idle();
    // A look, not a wait: without a key at hand the application's event
    // source would sleep until its next timer, and a long read that asks
    // at every tick would crawl.
    os::KeyPacket k;
    if (!os::Console().PeekKey(k)) return 0;
    TEvent e;
    a->GetEvent(e);
    return e.What == evKeyDown ? e.Key.KeyCode : 0;
  };
  InitScreen();
  SetBounds(TRect(0, 0, ScreenWidth, ScreenHeight));
  Clip = GetExtent();
  State = kApplicationState;
  Options = 0;
  UseScreenBuffer();
  InitStatusLine();
  InitMenuBar();
  InitDesktop();
  InitCommandLine();
  if (TView* v = ShellSeams.Later.NewBusyIndicator(GetExtent())) Insert(v);
  InitTitleLine();
  NewTimer(AppState.ScreenSaverTimer, 0);
  NewTimer(InactivityTimer, 0);
  DisableUnhandledCommands(Framework.MenuBar, Framework.StatusLine);
}

void TShellApp::DoneFrameworkLayers() {
  // The views go while the whole group is there, the current one first.
  SetCurrent(nullptr, NormalSelect);
  while (Last) FreeObject(Last);
  Clock = nullptr;
  AppState.CmdLine = nullptr;
  AppState.TitleLine = nullptr;
  Framework.Desktop = nullptr;
  Framework.MenuBar = nullptr;
  Framework.StatusLine = nullptr;
  ShellSeams.Panels.DoneTagList();
  DoneHistoryStore();
  ShellSeams.Help.CloseCatalog();
  Suspend(true);
  ShellSeams.Panels.FreeHighlightGroups();
  // The seams of the application lead nowhere any more.
  const TUiSeams::TFromShell none;
  UiSeams.Shell.VerifyNewView = DefaultVerifyNewView;
  UiSeams.Shell.Idle = none.Idle;
  UiSeams.Shell.RunScreenSaver = none.RunScreenSaver;
  UiSeams.Shell.CurrentSaver = none.CurrentSaver;
  UiSeams.Shell.TakeQueuedEvent = none.TakeQueuedEvent;
  UiSeams.Shell.UserMenu = none.UserMenu;
  UiSeams.Shell.UserScreenShown = none.UserScreenShown;
  UiSeams.Shell.UserScreenInUse = none.UserScreenInUse;
  UiSeams.Shell.IsUserScreenWindow = none.IsUserScreenWindow;
  UiSeams.Shell.TitleLine = none.TitleLine;
  UiSeams.Shell.CommandLine = none.CommandLine;
  UiSeams.Shell.SaveConfiguration = none.SaveConfiguration;
  UiSeams.Shell.MarkConfigChanged = none.MarkConfigChanged;
  UiSeams.Shell.PromptDirectory = none.PromptDirectory;
  CoreSeams.Ui.AppIdleEventKey = nullptr;
  CoreSeams.Ui.KeyPeek = nullptr;
  CoreSeams.Ui.KeyDiscard = nullptr;
  if (Framework.Application == this) Framework.Application = nullptr;
}

void TShellApp::InitCommandLine() {
  TGroup* desk = Framework.Desktop;
  if (AppState.CmdLine || !desk) return;
  const TRect e = desk->GetExtent();
  AppState.CmdLine = new TCmdLine(TRect(0, e.B.Y - 1, e.B.X, e.B.Y));
  desk->Insert(AppState.CmdLine);
}

}  // namespace qor
