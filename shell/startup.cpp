#include "shell/startup.h"

#include <cstdio>
#include <string>

#include "core/boxhooks.h"
#include "core/codepage.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/random.h"
#include "core/regexp.h"
#include "core/registry.h"
#include "core/seams.h"
#include "core/strings.h"
#include "platform/args.h"
#include "platform/console.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "platform/stdcon.h"
#include "platform/sysinfo.h"
#include "shell/app/app.h"
#include "shell/appevents.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/desktopfile.h"
#include "shell/executor.h"
#include "shell/gadgets/clock.h"
#include "shell/host/bridge.h"
#include "shell/host/crash.h"
#include "shell/host/startstate.h"
#include "shell/registry.h"
#include "shell/running/cmdmacros.h"
#include "shell/setup/setup.h"
#include "ui/boxes/install.h"
#include "ui/boxes/syserror.h"
#include "ui/files/filedialog.h"
#include "ui/menus/popups.h"
#include "ui/registry.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/screen/videomodes.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

// The memory the program needs to start.
constexpr int64_t kStartMemory = 102400;
constexpr int32_t kRestartText = 1061;
// How long the console spacing waits for the terminal's cursor report.
constexpr int kCursorReportMs = 200;

// System Setup Options 0x08: hidden files are shown.
constexpr uint16_t kShowHiddenFiles = 0x08;
// Startup Defaults: Load 0x01 queues command 3026; UnLoad 0x20 goes back
// to the directory of the start.
constexpr uint16_t kLoadRunAfterStart = 0x01;
constexpr uint16_t kUnloadBackToStartDir = 0x20;
// Interface Setup: Options 0x02 no status line, AdvOptions 0x80 no title
// line.
constexpr uint32_t kNoStatusLine = 0x02;
constexpr uint32_t kNoTitleLine = 0x80;
// The video mode 80 x 25.
constexpr uint16_t kMode80x25 = 3;

enum : uint32_t {
  cmFirstStart = 3550,      // broadcast: the first start (a view that answers takes it)
  cmNewPanelWindow = 3551,  // the panel window of a first start nobody answered
  cmReread = 169,           // the panels read their drives again
  cmCloseTemps = 3044,      // offered to the views at the end of a run
  cmStartPass = 17109,      // the first pass has started
  cmShowRunTime = 3556,     // the run time of the last timed command
};

// A directory as the environment, a switch or a setting gives it (host
// bytes): a host path goes through the drive map, anything else is a
// program path; with a trailing '\' unless empty.
String ProgramDir(const std::string& Host) {
  std::string dir(TrimView(Host));
  if (dir.empty()) return String();
  std::string program;
  if (dir[0] == '/') {
    // A setting may go on in the program's own way ("%TEMP%\sub").
    for (char& c : dir)
      if (c == '\\') c = '/';
    if (os::HostToProgramPath(dir, program) == 0) dir = program;
  } else {
    dir = os::Utf8ToCp866(dir);
  }
  AddBackslash(dir);
  return FitPath(dir);
}

String EnvDir(std::string_view Name) { return ProgramDir(os::GetHostEnv(Name)); }

// The private directory of this process in Parent (with a trailing '\');
// where none can be made there, the process's private temporary directory.
String PrivateDirIn(const String& Parent) {
  std::string dir;
  if (Parent.empty() || os::MakeProcessDir(Parent.view(), dir) != 0) {
    if (os::TempDirectory(dir) != 0) return String();
  }
  AddBackslash(dir);
  return FitPath(dir);
}

void PlacePrivateDirs() {
  TempDir = PrivateDirIn(TempParentDir);
  SwapDir = SwapParentDir == TempParentDir ? TempDir : PrivateDirIn(SwapParentDir);
}

// Console spacing: the banner and the start of the full screen begin on a
// fresh line, and the shell's prompt keeps room for the status and title
// lines when the program ends.
void SpaceConsole(bool OnTerminal) {
  os::StdOutLine("");
  int row = 0, rows = 0;
  if (!OnTerminal || !os::QueryTerminalCursor(row, rows, kCursorReportMs) || row == 1) return;
  os::StdOutLine("");
  if (row + 1 < rows) return;
  if (!(InterfaceSetup.Options & kNoStatusLine)) os::StdOutLine("");
  if (!(InterfaceSetup.AdvOptions & kNoTitleLine)) os::StdOutLine("");
}

// The boxes of a run that a signal ends answer their default at once, a
// hard error its quiet abort; a break check stops what runs.
void SilenceBoxes() {
  CoreSeams.Ui.MessageBox = TCoreSeams::TFromUi::SilentMessageBox;
  CoreSeams.Ui.InputBox = TCoreSeams::TFromUi::SilentInputBox;
  CoreSeams.Ui.SysErrorBox = TCoreSeams::TFromUi::QuietAbort;
  UserAbort = true;
}

// "/KILL" on the first pass: the desktop and configuration files go.
void KillFiles() {
  EraseFile(DesktopFileName().view());
  EraseFile((HomeDirPath() + "qor.ini").view());
}

void BringToFront(TShellApp* App) {
  App->Lock();
  for (TView* v : {Framework.MenuBar, static_cast<TView*>(Framework.Desktop), static_cast<TView*>(App->Clock)})
    if (v) v->MakeFirst();
  App->Unlock();
}

void WriteArchiverIniWhenMissing() {
  const String name = LocateDataFile(ConfigSets[1].Archives.view(), ConfigSets[0].Archives.view(), "", true);
  if (!FileExists(name.view())) ShellSeams.Archives.WriteArchiverIni(nullptr);
}

// One pass of the main body on a console already installed, from the
// switches to the end of the application; the pass's exit code, or -1
// when a restart follows.
int RunPass(bool OnTerminal) {
  // The break of the run before (the restart's unload) stops nothing here.
  UserAbort = false;
  // Steps 1-7.
  InitXlatTables();
  SetSysErrorMode();
  KeepStartDir(true);
  InitPaths();
  PrepareCrashReport();
  LoadBridge(true);
  SpaceConsole(OnTerminal);
  AddExecutableExt(".cmd");
  if (SwitchPos("/1STFORCE")) StartupPass = 1;
  if (SwitchPos("/FORCESAVE")) ConfigChanged = 1;
  if (!Restarted && SwitchPos("/KILL")) KillFiles();
  // Steps 8-11.
  StartFramework();
  StartupConfigSwitches();
  if (!Restarted) OpenLog();
  ShellSeams.Panels.LoadPanelFilters();
  CountFloppies();
  Randomize();
  if (StartupPass) ShowBanner(SwitchPos("/QUIET") != 0);
  std::fflush(stdout);
  // Steps 12-22.
  os::ConsoleBackend* term = nullptr;
  if (OnTerminal) {
    term = os::OpenTerminalConsole();
    if (!term) {
      StopFramework();
      os::StdErrLine("QOR runs in a terminal: standard input and output are not one.");
      return 1;
    }
    os::SetConsole(term);
  }
  auto* app = new TShellApp;
  if (StartupPass) {
    if (!Message(app, evBroadcast, cmFirstStart, nullptr)) {
      // The files named on the command line stay in front of the panels.
      TView* named = Framework.Desktop ? Framework.Desktop->Current : nullptr;
      Message(app, evCommand, cmNewPanelWindow, nullptr);
      if (named) named->Select();
    }
    if (const int32_t p = SwitchPos("/P")) ShellSeams.Later.LoadPaletteFile(std::string_view(os::ParamStr(p)).substr(2));
  } else {
    EraseFile(SwapDesktopFileName().view());
  }
  if (ConfigWasMissing) Message(app, evCommand, cmAbout, nullptr);
  if (!Restarted) Message(app, evCommand, cmStartPass, nullptr);
  if (TempDirMissing) {
    String parent = TempParentDir;
    ShellSeams.FileOps.MakeDirPath(parent, false);
    TempDirMissing = 0;
    PlacePrivateDirs();
  }
  if (RunStartTime != 0) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmShowRunTime;
    e.Message.InfoPtr = nullptr;
    app->PutEvent(e);
  }
  if (os::ParamCount() >= 1 && UpStr(os::ParamStr(1)) == "/GRAB") GrabPalette();
  StartupPass = 0;
  BringToFront(app);
  WriteArchiverIniWhenMissing();
  // Steps 23-26.
  app->Run();
  AppMessage(evCommand, cmCloseTemps, nullptr);
  FreeObject(app);
  StopFramework();
  if (term) {
    os::CloseTerminalConsole();
    os::SetConsole(nullptr);
  }
  if (StartupDefaults.UnLoad & kUnloadBackToStartDir) KeepStartDir(false);
  // Step 27.
  if (const int sig = EndSignal()) return 128 + sig;
  if (!RestartRequested) return 0;
  RestartRequested = 0;
  const String text = LangText(kRestartText);
  LogWriteClass(text.view(), 0x80);
  os::StdOutWrite("\r" + text.str());
  std::fflush(stdout);
  Restarted = 1;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- directories

void KeepStartDir(bool Save) {
  ClearIOErrors();
  if (Save) LfnGetDir(0, StartCurDir);
  else LfnChDir(StartCurDir.view());
}

void InitPaths() {
  StartDir = ExecutableDir();
  HomeDir.clear();
  std::string home;
  if (os::HomeDirectory(home) == 0) {
    AddBackslash(home);
    HomeDir = FitPath(home);
  } else {
    HomeDir = StartDir;
  }
  ClipDir = EnvDir("QORCLP");
  if (ClipDir.empty()) ClipDir = HomeDir;
  XltDir() = StartDir + "xlt\\";
  XltMask = StartDir + "xlt\\*.xlt";
}

void SetupTempAndSwap() {
  String& setting = SystemSetup.TempDir;
  if (!setting.empty() && setting[0] == '%' && setting.back() != '%') {
    setting.push_back('%');
    ConfigChanged = 1;
  }
  TempParentDir = ProgramDir(os::Cp866ToUtf8(ExpandEnvVars(setting.view()).view()));
  for (const char* name : {"TEMP", "TMP", "TMPDIR"})
    if (TempParentDir.empty()) TempParentDir = EnvDir(name);
  if (TempParentDir.empty()) TempParentDir = HomeDirPath();
  TempDirMissing = !DirectoryExists(TempParentDir.view());

  SwapParentDir.clear();
  if (const int32_t s = SwitchPos("/S")) SwapParentDir = ProgramDir(os::Cp866ToUtf8(os::ParamStr(s).substr(2)));
  if (SwapParentDir.empty()) SwapParentDir = EnvDir("QORSWP");
  if (SwapParentDir.empty()) SwapParentDir = TempParentDir;
  if (SwapParentDir.empty()) SwapParentDir = HomeDirPath();
  // What processes that ended by a fatal stop left behind goes.
  for (const String& parent : {TempParentDir, SwapParentDir}) os::RemoveStaleProcessDirs(parent.view());
  os::RemoveStaleTempDirs();
  PlacePrivateDirs();

  ClearIOErrors();
  RunAfterStart = (StartupDefaults.Load & kLoadRunAfterStart) ? 1 : 0;
  const String swap = SwapDirPath();
  const std::string n(1, kInstanceDigit);
  TempBatName = swap + "z" + n + ".bat";
  TempCmdName = swap + "z" + n + ".cmd";
  TempMenuName = swap + "z" + n + ".mnu";
  SwapFileName = swap + "z.swp";
  TempList0Name = swap + "z.0";
  TempList1Name = swap + "z.1";
  for (const String* name : {&TempBatName, &TempMenuName, &TempList0Name, &TempList1Name}) EraseFile(name->view());
  ClearIOErrors();
}

void StartupConfigSwitches() {
  ConfigWasMissing = 0;
  if (ConfigFileExists()) {
    // Reading changes nothing in the cache: it is closed, not saved again.
    ReadConfig();
    IniClose();
  } else {
    ConfigWasMissing = 1;
    WriteConfig();
    IniFlush();
  }
  HideHiddenFiles = (SystemSetup.Options & kShowHiddenFiles) ? 0 : 1;
  if (SwitchPos("/C1")) Language = 0;
  else if (SwitchPos("/C2")) Language = 1;
  SetupTempAndSwap();
  SetWindowTitle("QOR");
}

void ApplySystemSetup() {
  SetupTempAndSwap();
  const TVideoModeRec* mode3 = FindVideoMode(kMode80x25);
  for (auto [setting, text] : {std::pair{&SystemSetup.Mode1, &ExecutorState.Mode1Text},
                                 std::pair{&SystemSetup.Mode2, &ExecutorState.Mode2Text}}) {
    *text = *setting;
    if (text->empty() && mode3) text->assign(mode3->Name.view());
    *setting = *text;
  }
  MouseReverse = (MouseSetup.Options & 0x01) != 0;
  const uint8_t hide = (SystemSetup.Options & kShowHiddenFiles) ? 0 : 1;
  if (hide != HideHiddenFiles) {
    HideHiddenFiles = hide;
    if (Application()) AppMessage(evCommand, cmReread, nullptr);
  }
  SetBlink(CurrentBlink);
}

void HelpFileName(int32_t Config, String& Name) {
  const uint16_t language = Language;
  const String home = HomeDir;
  Language = static_cast<uint16_t>(Config);
  HomeDir = StartDirPath();
  const std::string dir = ResourceDir().str();
  Name = LocateDataFile(dir + ConfigSets[1].Help.str(), dir + ConfigSets[0].Help.str(), os::GetEnv("QORLNG"), true);
  Language = language;
  HomeDir = home;
}

void GrabPalette() {
  const String& palette = AppPalette();
  std::string text = "\t";
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
      uint8_t b = static_cast<uint8_t>(palette[i]);
      if (pass == 1 && b > 128) b = static_cast<uint8_t>(b - 128);
      text += "#$" + HexByte(b).str();
      if ((i + 1) % 16 == 0) text += "+\n";
    }
    text += ";\n";
    if (pass == 0) text += "\n";
  }
  os::FileHandle h;
  if (os::CreateFileNoLink("PALLETE.PAS", h) != 0) return;
  std::size_t done = 0;
  os::WriteFile(h, text.data(), text.size(), done);
  os::CloseFile(h);
}

// ---------------------------------------------------------------- the end asked for

int EndSignal() { return os::EndRequest(); }

bool TakeEndRequest() {
  const bool signalled = EndSignal() != 0;
  if (!signalled && !RestartRequested) return false;
  if (signalled) SilenceBoxes();
  AppState.ForceIdleCommand = true;
  RunIdleCommand();
  return true;
}

// ---------------------------------------------------------------- the program

void ShowBanner(bool Quiet) {
  os::StdOutLine(kBannerLine);
  if (Quiet) return;
  if (ShellSeams.Games.CompilerDefines) os::StdOutLine(ShellSeams.Games.CompilerDefines().view());
  os::StdOutLine("* " + os::OsName() + " (v" + OsVersionStr().str() + ")" + " detected...");
  os::StdOutLine("* Process ID = " + std::to_string(os::ProcessId()) + " ...");
  os::StdOutLine("* PCRE Version " + PcreVersionStr().str());
  os::StdOutLine("");
}

void ShowUsage() {
  static const char* const kLines[] = {
      "Usage : QOR <switches>",
      "",
      " The <switches> are :",
      "    /C1           - Use global configuration number 1",
      "    /C2           - Use global configuration number 2",
      "    /GRAB         - Grab palette to palette.pas file",
      "    /KILL         - Delete previous configuaration files",
      "    /QUIET        - Do not write too much at startup",
      "    /1STFORCE     - Force \"first\" startup",
      "    /FORCESAVE    - Force saving of configuration on exit",
      "    /P<filename>  - Load palette from file",
      "    /S<directory> - Set the swap directory",
      "    /NOMOUSE      - Disable mouse",
      "",
  };
  for (const char* l : kLines) os::StdOutLine(l);
}

int MainBody(bool UseTerminal) {
  os::InstallEndRequest();
  for (;;) {
    if (SwitchPos("/?") || SwitchPos("?")) {
      ShowBanner(SwitchPos("/QUIET") != 0);
      ShowUsage();
      std::fflush(stdout);
      return 0;
    }
    if (MemAvail() < kStartMemory) {
      os::StdOutLine("Not enough memory available for Qorvanellis's Dos Tessaroth .");
      os::StdOutLine("Please check if at least 400kb memory is available...");
      std::fflush(stdout);
      return 203;
    }
    if (UseTerminal && !os::StdioIsTerminal()) {
      os::StdErrLine("QOR runs in a terminal: standard input and output are not one.");
      return 1;
    }
    const int code = RunPass(UseTerminal);
    if (code >= 0) {
      os::RemoveProcessDirs();
      return code;
    }
  }
}

void StartFramework() {
  ResetFramework();
  ResetAppState();
  ResetExecutorState();
  RegisterCoreTypes();
  RegisterUiTypes();
  RegisterShellTypes();
  InstallResourceHooks();
  InstallMenuHooks();
  InstallBoxHooks();
  InstallFileDialogHook();
  InstallBridgeSeams();
  InstallSetupSeams();
  InstallMacroSeams();
  ShellSeams.Panels.InstallUiSeams();
  InitScreenUnit();
}

void StopFramework() {
  ResetAppState();
  ResetExecutorState();
  ShellSeams.Panels.FreeGlobals();
  DoneConfiguration();
  DoneSysErrStrings();
  DoneResources();
}

}  // namespace qor
