#include "shell/running/running.h"

#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/numfmt.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "platform/cp866.h"
#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "platform/runner.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/cmdline/histories.h"
#include "shell/config/config.h"
#include "shell/config/configfile.h"
#include "shell/host/bridge.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/views/framework.h"
#include "ui/views/views.h"

namespace qor {

TRunState RunState;

namespace {

constexpr int32_t kRunTitleText = 833;
constexpr int32_t kRunLabelText = 834;
constexpr uint8_t kRunLineLimit = 255;
constexpr int32_t kRunHistory = 142;
constexpr uint16_t kRunHelpCtx = 21009;
constexpr int32_t kRunBoxWidth = 60;
// Commands of a run: its time reported, the panels read again (it arrives
// as 3038), the panels' hooks after a program.
constexpr uint32_t cmReportRunTime = 3556;
constexpr uint32_t cmRereadPanels = 169;
constexpr uint32_t cmAfterProgram = 61996;
// Interface Setup: no status line (Options), no title line (AdvOptions).
constexpr uint32_t kNoStatusLine = 0x02;
constexpr uint32_t kNoTitleLine = 0x80;
// Command Line Options: typed commands offered to the panels even with a
// leading DontHandleCmd; macros expanded in typed commands.
constexpr uint16_t kAlwaysOfferToPanels = 0x10;
constexpr uint16_t kTypedMacros = 0x20;
constexpr uint32_t cmOfferCommandLine = 10511;
constexpr char kLineEnd[] = "\r\n";
constexpr char kScriptHeader[] = "#!/bin/sh\n";
constexpr char kDocumentOpener[] = "xdg-open";

void DisposePendingMessage() { FreeAndClear(RunState.PendingMessage); }

// The first word of a command: up to the quote that closes a leading
// quote (without the quotes), else up to the first blank; Rest what
// follows it.
std::string FirstWord(std::string_view S, std::string& Rest) {
  std::size_t end = 0;
  std::string word;
  if (!S.empty() && (S[0] == '"' || S[0] == '\'')) {
    end = S.find(S[0], 1);
    word = std::string(S.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
    end = end == std::string_view::npos ? S.size() : end + 1;
  } else {
    end = std::min(S.find_first_of(" \t"), S.size());
    word = std::string(S.substr(0, end));
  }
  Rest = TrimAnsi(S.substr(end));
  return word;
}

// The program that opens documents on the desktop, when there is one.
std::string DocumentOpener() {
  if (os::GetEnv("DISPLAY").empty() && os::GetEnv("WAYLAND_DISPLAY").empty()) return {};
  std::string found, host;
  FindInPath(kDocumentOpener, found);
  if (found.empty() || os::ResolveHostPath(found, host) != 0) return {};
  return host;
}

struct TProgram {
  std::vector<std::string> Argv;
  os::RunOptions Options;
};

// How the trimmed line S runs: a script through the processor; a lone
// document (a file without an execute bit) by the desktop's opener,
// detached, when there is a desktop; anything else through the processor
// as it stands (the word only tells documents: nothing is looked up).
TProgram PrepareProgram(const std::string& S, const std::string& ScriptHost) {
  TProgram p;
  if (!ScriptHost.empty()) {
    p.Argv = os::ScriptArgv(ScriptHost);
    return p;
  }
  std::string rest, document;
  const std::string word = FirstWord(S, rest);
  if (rest.empty() && os::IsHostDocument(word, document)) {
    if (const std::string opener = DocumentOpener(); !opener.empty()) {
      p.Argv = {opener, document};
      p.Options.Detached = true;
      return p;
    }
  }
  p.Argv = os::CommandLineArgv(S);
  return p;
}

std::string LogText(const std::vector<std::string>& Argv) {
  std::string s;
  for (const std::string& a : Argv) s += (s.empty() ? "" : " ") + a;
  return os::Utf8ToCp866(s);
}

void SetTitleAndIcon() {
  const std::string icon(BridgeIconPath.view());
  Bridge.WinSetTitleAndIconSh("QOR", icon.c_str());
}

bool TypedMacros() { return CommandLineSetup.Options & kTypedMacros; }

// A typed command in its run mode with its macros (when typed commands
// have them): the text shown, or (into Line) the line for the shell, false
// when a file name cannot go into it.
std::string TypedText(int32_t Mode, std::string_view Cmd, const TPanelFiles& Files) {
  TMacroText t(ApplyRunMode(Mode, Cmd));
  if (TypedMacros()) ExpandMacrosIn(t, Files, false, false);
  return t.Joined();
}
bool TypedLine(int32_t Mode, std::string_view Cmd, const TPanelFiles& Files, std::string& Line) {
  TMacroText t(ApplyRunMode(Mode, Cmd));
  if (TypedMacros()) ExpandMacrosIn(t, Files, true, false);
  return t.ForShell(Line);
}

// A command of values (file names) in its run mode's template, whose
// macros only are expanded: the line for the shell, false when a file name
// cannot go into it.
bool ValuesLine(int32_t Mode, const TMacroText& Command, const TPanelFiles& Files, std::string& Line) {
  constexpr char kMark = '\x04';
  const std::string tmpl = ApplyRunMode(Mode, std::string(1, kMark));
  TMacroText t("");
  std::size_t from = 0;
  for (std::size_t at; (at = tmpl.find(kMark, from)) != std::string::npos; from = at + 1) {
    t.Append(tmpl.substr(from, at - from), TMacroText::Kind::kText);
    for (const TMacroText::Piece& p : Command.Pieces()) t.Append(p.S, p.K);
  }
  t.Append(tmpl.substr(from), TMacroText::Kind::kText);
  if (TypedMacros()) ExpandMacrosIn(t, Files, true, false);
  return t.ForShell(Line);
}

os::ChildProcess& ArchiverChild() {
  static os::ChildProcess child;
  return child;
}

}  // namespace

void ResetRunState() {
  RunState = TRunState();
  ReturnDir.clear();
}

bool RunCommand(std::string_view Line, std::string_view Title, bool AsBatch, bool SeparatePM) {
  (void)SeparatePM;  // no program here gets a session of its own
  std::string s = TrimAnsi(Line);
  if (s.empty()) return false;
  std::string scriptHost;
  String script;
  if (AsBatch && (!WriteTempBatch(kScriptHeader + s, script) || os::ResolveHostPath(script, scriptHost) != 0)) {
    if (!script.empty()) EraseFile(script);
    return false;
  }
  DisposePendingMessage();
  if (!AllViewsAllowQuit()) {
    // A restart waits for this command: it is off.
    RestartRequested = 0;
    return false;
  }
  if (ConfigChanged) SaveConfiguration();
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
  SetWindowTitle(Title);
  TShellApp* app = Application();
  if (RestartRequested) {
    Message(app, evCommand, cmUnload, nullptr);
    return false;
  }

  if (app) app->Suspend(false);
  const TProgram program = PrepareProgram(s, scriptHost);
  RunStartTime = PromptBraced ? ClockHundredths() : 0;
  if (!Title.empty()) os::WriteUserScreen("\r" + os::Cp866ToUtf8(CurrentDir().str() + ">" + std::string(Title)) + kLineEnd);

  RunState.ChildRunning = true;
  LogWriteClass1(LogText(program.Argv));
  const os::RunResult result = os::RunOnConsole(program.Argv, program.Options);
  RunState.ChildRunning = false;
  if (RunStartTime) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmReportRunTime;
    PutAppEvent(e);
  }
  RunState.LastCode = result.Code;
  ClearIOErrors();
  os::WriteUserScreen(kLineEnd);
  // The fresh line goes onto the user's screen while it is the user's.
  PrepareConsole();
  // The screen comes back at the terminal's size: what changed it during
  // the run was the user's window (a program can do no more here), so the
  // mode is not set back.
  if (app) {
    AdoptCapturedUserScreen();
    app->Resume();
  }
  for (const String* name : {&TempList0Name, &TempList1Name, &SwapFileName, &TempBatName, &script})
    if (!name->empty()) EraseFile(*name);
  if (app) {
    app->UseScreenBuffer();
    app->Redraw();
    AppMessage(evCommand, cmRereadPanels, nullptr);
    AppMessage(evCommand, cmAfterProgram, nullptr);
  }
  SetTitleAndIcon();
  return result.Ok();
}

bool ExecCommandLine() {
  String text = CmdLineText;
  bool offer = true;
  const std::string_view skip = CommandLineSetup.DontHandleCmd.view();
  if (!(CommandLineSetup.Options & kAlwaysOfferToPanels) && !text.empty() && !skip.empty() && text[0] == skip[0]) {
    text = text.view().substr(1);
    offer = false;
  }
  const std::string cmd(TrimView(text.view()));
  if (cmd.empty()) return false;
  const int32_t mode = RunMode();
  const TPanelFiles files = TypedMacros() ? QueryPanelsCurrentFiles() : TPanelFiles{};
  std::string line;
  const bool safe = TypedLine(mode, cmd, files, line);
  String title = TypedText(mode, cmd, files);
  EndRunMode();
  if (TrimView(title.view()).empty()) return false;
  HandOverCommandLine();
  if (offer) {
    if (Message(Framework.Desktop, evCommand, cmOfferCommandLine, &title)) return true;
    if (UpStr(title.view()) == "EXIT") {
      TEvent quit;
      quit.What = evCommand;
      quit.Message.Command = cmQuit;
      PutAppEvent(quit);
      return true;
    }
  }
  if (!safe) {
    ReportUnsafeLine(title.view());
    return false;
  }
  return RunCommand(line, title.view(), false, true);
}

bool ExecFile(std::string_view FileName, bool Direct) {
  if (!Direct && ExecCommandLine()) return true;
  String dir, name, ext;
  LfnFSplit(FileName, dir, name, ext);
  // Shown on the command line as if typed, and handed over.
  auto enter = [Direct](std::string_view Command) {
    if (Direct || Command.empty()) return;
    CmdLineText = Command;
    HandOverCommandLine();
  };
  const int32_t mode = RunMode();
  const TPanelFiles files = TypedMacros() ? QueryPanelsCurrentFiles() : TPanelFiles{};
  TMacroText command("");
  std::string title;
  if (!(ShiftState & (kbRightShift | kbLeftShift | kbAltShift)) && os::MayExecute(FileName)) {
    std::string host;
    if (os::ResolveHostPath(FileName, host) != 0) return false;
    enter(FileName);
    command.Append(host, TMacroText::Kind::kValue);
    // The name is shown as it is: no macro of it is expanded.
    title = ApplyRunMode(mode, QuoteFileName(FileName).view());
  } else {
    String script, lists[2];
    if (!ShellSeams.Later.FindAssociation(FileName, ext.view().substr(ext.empty() ? 0 : 1), script, lists[0],
                                          lists[1]))
      return false;
    std::string shown(script.view()), processor = os::CommandProcessor(), host;
    command.Append(processor, TMacroText::Kind::kValue);
    command.Append(" ", TMacroText::Kind::kText);
    if (os::ResolveHostPath(script, host) == 0) command.Append(host, TMacroText::Kind::kValue);
    for (const String& list : lists) {
      shown += " " + (list.empty() ? std::string("-") : list.str());
      command.Append(" ", TMacroText::Kind::kText);
      if (list.empty() || os::ResolveHostPath(list, host) != 0) command.Append("-", TMacroText::Kind::kText);
      else command.Append(host, TMacroText::Kind::kValue);
    }
    enter(shown);
  }
  std::string line;
  const bool safe = ValuesLine(mode, command, files, line);
  EndRunMode();
  if (!safe) {
    ReportUnsafeLine(title.empty() ? std::string_view(FileName) : std::string_view(title));
    return false;
  }
  return RunCommand(line, title, false, true);
}

bool RunProgramDialog() {
  String line;
  const String active = ShellSeams.Panels.ActiveFileName();
  std::string host;
  if (!active.empty() && os::MayExecute(active) && os::ResolveHostPath(active, host) == 0 &&
      QuoteForCommandLine("", "./" + host.substr(host.rfind('/') + 1), line))
    line += " ";
  if (InputBoxSize(GetString(kRunTitleText).view(), GetString(kRunLabelText).view(), line, kRunLineLimit, kRunHistory,
                   kRunHelpCtx, kRunBoxWidth) != kCmOK)
    return false;
  return RunCommand(os::CommandTextToHost(line.view()), line.view(), false, true);
}

bool ExecuteCommand(int32_t Mode, std::string_view Text) {
  switch (Mode) {
    case 0:
    case 1:
      return ExecFile(Text, Mode == 1);
    case 2:
    case 3:
    case 6:
    case 7:
      return ExecuteShellCommand(Mode, os::CommandTextToHost(Text));
    case 4:
      return ExecCommandLine();
    case 5:
      return RunProgramDialog();
    default:
      return false;
  }
}

bool ExecuteShellCommand(int32_t Mode, std::string_view Line) {
  switch (Mode) {
    case 2:
    case 6:
    case 7:
      return RunCommand(Line, "", false, true);
    case 3:
      return RunCommand(Line, "", false, false);
    default:
      return false;
  }
}

bool ExecRunningCommand(TEvent& Event) {
  if (Event.What != evCommand) return false;
  int32_t mode = -1;
  switch (Event.Message.Command) {
    case cmEnterOnFile: mode = 0; break;
    case cmRunFile: mode = 1; break;
    case cmRunCommandLine: mode = 2; break;
    case cmRunCommand: mode = 3; break;
    case cmRunTypedCommand: mode = 4; break;
    case cmRunBox: mode = 5; break;
    default: return false;
  }
  const auto* text = static_cast<const String*>(Event.Message.InfoPtr);
  const bool ran = ExecuteCommand(mode, mode <= 3 && text ? text->view() : std::string_view());
  if (mode != 4 || ran) {
    if (TShellApp* app = Application()) app->ClearEvent(Event);
    else Event.What = evNothing;
  }
  return true;
}

bool RunArchiverCommand(uint8_t Mode, std::string_view Command) {
  const std::vector<std::string> argv = os::CommandLineArgv(Command);
  LogWriteClass1(os::Utf8ToCp866(argv.front() + " " + std::string(Command)));
  os::RunOptions options;
  options.Detached = true;
  os::ChildProcess& child = ArchiverChild();
  bool ok = child.Start(argv, options);
  if (ok && Mode != 1) ok = child.Wait().Ok();
  SetTitleAndIcon();
  UpdateScreen(true);
  return ok;
}

bool WaitArchiverCommand() { return ArchiverChild().Wait().Ok(); }

void PrepareConsole() {
  os::WriteUserScreen(kLineEnd);
  const os::ScreenCapture screen = os::CapturedScreen();
  int row = screen.CursorRow;
  if (row != 0) {
    os::WriteUserScreen(kLineEnd);
    ++row;
  }
  if (row == screen.Rows) {
    if (!(InterfaceSetup.Options & kNoStatusLine)) os::WriteUserScreen(kLineEnd);
    if (!(InterfaceSetup.AdvOptions & kNoTitleLine)) os::WriteUserScreen(kLineEnd);
  }
  AddExecutableExt(".cmd");
}

}  // namespace qor
