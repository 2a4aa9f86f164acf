#include "shell/appinit.h"

#include <array>
#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "platform/args.h"
#include "platform/fs.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/clock.h"
#include "shell/config.h"
#include "shell/configfile.h"
#include "shell/desktopfile.h"
#include "shell/drivemap.h"
#include "shell/histories.h"
#include "shell/openfile.h"
#include "shell/seams.h"
#include "shell/startup.h"
#include "shell/streamtable.h"
#include "shell/trashcan.h"
#include "ui/boxes/msgbox.h"
#include "ui/boxes/syserror.h"
#include "ui/colours/colordialog.h"
#include "ui/controls/kbdbutton.h"
#include "ui/keys/keyconv.h"
#include "ui/resources/resources.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// To the desktop: the panel changes to the directory named by the info.
constexpr uint32_t cmChangePanelDir = 10020;
// Queued after the construction with RunAfterStart.
constexpr uint32_t cmRunAfterStart = 3026;

// The about box: text 876 with the product, the version, the date and the
// host, and the web line; below it "FREEWARE" and the notice.
constexpr int32_t kAboutText = 876;
constexpr int32_t kAboutDetailsDialog = 178;
constexpr uint32_t kAboutBox = 0x20405;
constexpr std::size_t kAboutLineWidth = 35;
constexpr int32_t kAboutExtraButtonText = 482;
// The about box's picture (its rows broken by CR) and the lines of its
// list. Its one-line text lies under the notice, unseen: it stays empty.
constexpr int32_t kAboutPictureText = 1142, kAboutListFirstText = 1143;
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
  InitSysErrStrings();
  // The trash can, hidden, on the desktop; the clock in front of all once
  // the desktop file is read.
  if (Framework.Desktop) {
    TrashCan = new TTrashCan(TrashCanBounds(Framework.Desktop->GetExtent()));
    Framework.Desktop->Insert(TrashCan);
  }
  Clock = NewClock();
  ShellSeams.Tools.LoadScheduler((HomeDirPath() + "qor.dat").view());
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

}  // namespace qor
