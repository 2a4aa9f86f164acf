/*
 * Supplies the file handling and shell text that the association, quick-run and menu code share.
 * One group of functions finds, reads and writes command files; another turns program paths and a
 * typed parameter into quoted shell lines. The writing and erasing helpers use the global IoError
 * state and clear it before they return, so a failure is known from the result, where there is
 * one. InstallCommandFiles hooks the runners into ShellSeams and has to run before those seams are
 * used.
 */
#include "shell/running/cmdfiles.h"

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/progutil.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "platform/oserror.h"
#include "platform/osfile.h"
#include "platform/runner.h"
#include "shell/base/seams.h"
#include "shell/gadgets/busyindicator.h"
#include "shell/running/assoc.h"
#include "shell/running/cmdmacros.h"
#include "shell/running/quickrun.h"
#include "ui/boxes/msgbox.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

constexpr int32_t kParamTitleText = 542;
constexpr int32_t kParamPromptText = 543;
constexpr int32_t kParamHistory = 132;
constexpr std::size_t kPromptLimit = 30;
constexpr uint8_t kParamLimit = 255;

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\r\nb\n\nc" gives "a", "b", "" and "c": CR LF counts as one line end, and an empty line is
  // kept. A line end at the very end of the text adds no further line.
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] != '\r' && Text[i] != '\n') continue;
    lines.push_back(Text.substr(start, i - start));
    if (Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < Text.size()) lines.push_back(Text.substr(start));
  return lines;
}

const TConfigSet& ActiveSet() { return ConfigSets[Language == 0 ? 0 : 1]; }

}  // namespace

String LocalDataFile(std::string_view Dir, ShortStr<80> TConfigSet::*Member) {
  // Member picks the same field out of whichever set the language selects.
  return MakePath(Dir, GetFileNameOnly((ActiveSet().*Member).view()).view());
}

String HomeDataFile(ShortStr<80> TConfigSet::*Member) {
  return LocateDataFile((ConfigSets[1].*Member).view(), (ConfigSets[0].*Member).view(), "", true);
}

String CurrentDir() {
  String dir;
  LfnGetDir(0, dir);
  return dir;
}

bool ParentDir(String& Dir) {
  String d = StripTrailingSeparators(false, Dir.view());
  const std::size_t sep = d.view().find_last_of("\\/");
  // A root ends here, whether its separator was stripped or not. Dir is left as it was on every
  // false return, so a caller climbing upwards can stop on it.
  if (sep == std::string_view::npos || sep + 1 == d.size()) return false;
  String up = d.view().substr(0, sep + 1);
  DelBackslash(up);
  if (up.size() == d.size()) return false;
  Dir = up;
  return true;
}

bool IsRelativeName(std::string_view Name) {
  // "D:FILE" is not relative here, although it has no root; an empty name is.
  return !(Name.size() >= 2 && Name[1] == ':') && !(!Name.empty() && IsPathSep(Name[0]));
}

bool ReadCommandFile(std::string_view Name, bool Local, std::vector<std::string>& Lines) {
  os::FileHandle h = os::kNoHandle;
  const int32_t e = Local ? os::OpenTrustedFile(Name, h) : os::OpenFile(Name, os::kModeOpenReadShared, h);
  // Other errors, such as a missing file, stay silent.
  if (e == os::ERROR_ACCESS_DENIED && Local)
    LogWrite("Command file ignored (not the user's own, or others may change it): " + std::string(Name));
  if (e != 0) return false;
  std::string text;
  char buf[4096];
  std::size_t got = 0;
  int32_t r = 0;
  while ((r = os::ReadFile(h, buf, sizeof buf, got)) == 0 && got > 0) text.append(buf, got);
  os::CloseFile(h);
  // Lines is replaced after a complete read, so a failure halfway leaves the caller's lines alone.
  // An empty file succeeds with no lines.
  if (r != 0) return false;
  Lines = SplitLines(text);
  return true;
}

bool WriteNewTextFile(std::string_view Name, std::string_view Text) {
  EraseFile(Name);
  // Erasing a name that does not exist may leave an error behind, which would be taken for a
  // failure to create the file.
  ClearIOErrors();
  LfnFile f;
  LfnAssignText(f, Name);
  LfnCreateNew(f);
  if (IoError) {
    ClearIOErrors();
    return false;
  }
  Write(f, Text);
  LfnClose(f);
  // Checked after the close, so that a failure while writing or closing counts too; the incomplete
  // file is then erased.
  const bool ok = IoError == 0;
  ClearIOErrors();
  if (!ok) EraseFile(Name);
  return ok;
}

bool NeedsParameter(std::string_view Line) {
  return Line.find("%3") != std::string_view::npos || Line.find("$3") != std::string_view::npos ||
         Line.find("${3}") != std::string_view::npos;
}

bool AskParameter(std::string_view Prompt, String& Param) {
  String prompt = Prompt.empty() ? GetString(kParamPromptText) : String(Prompt);
  if (prompt.size() > kPromptLimit) prompt.resize(kPromptLimit);
  return InputBoxWide(GetString(kParamTitleText).view(), prompt.view(), Param, kParamLimit, kParamHistory) == kCmOK;
}

std::string QuotedHostPath(std::string_view ProgramPath) {
  std::string host;
  // An empty result means that there is no usable path; ScriptArguments turns it into "-",
  // ScriptCommandLine into an empty line.
  if (ProgramPath.empty() || os::ResolveHostPath(ProgramPath, host) != 0 || host.empty()) return {};
  return QuoteForShell(host);
}

std::string ScriptArguments(const TPanelFiles& Files, std::string_view Parameter) {
  std::string head = "set --";
  // The "-" holds the place of a missing list, so the parameter's first word is $3 whether or not
  // the panels wrote their files.
  for (const String* list : {&Files.ActiveList, &Files.PassiveList}) {
    const std::string host = QuotedHostPath(list->view());
    head += " " + (host.empty() ? std::string("-") : host);
  }
  // For " a  b" from and at go 1 and 2, then 4 and 5, giving two words; trailing blanks end the
  // loop. Each word is converted to host bytes before it is quoted, so the quoting sees what the
  // shell will read.
  for (std::size_t at = 0; at < Parameter.size();) {
    const std::size_t from = Parameter.find_first_not_of(" \t", at);
    if (from == std::string_view::npos) break;
    at = std::min(Parameter.find_first_of(" \t", from), Parameter.size());
    head += " " + QuoteForShell(os::CommandTextToHost(Parameter.substr(from, at - from)), ShellQuoting::kBare, false);
  }
  return head;
}

std::string ScriptCommandLine(std::string_view Script) {
  const std::string script = QuotedHostPath(Script);
  return script.empty() ? std::string() : QuoteForShell(os::CommandProcessor()) + " " + script;
}

void EraseListFiles(const TPanelFiles& Files) {
  for (const String* list : {&Files.ActiveList, &Files.PassiveList})
    if (!list->empty()) EraseFile(list->view());
  // A list that is already gone must not leave an error for the next file operation.
  ClearIOErrors();
}

void InstallCommandFiles() {
  ShellSeams.Later.FindAssociation = FindAssociationScript;
  ShellSeams.Later.QuickRunSection = QuickRun;
  ShellSeams.Later.NewBusyIndicator = CreateBusyIndicator;
}

}  // namespace qor
