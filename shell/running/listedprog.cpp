// The lists of external viewers and editors (qor.vwr, qor.edt): text lines
// "extensions: command", where the extensions are items separated by ","
// (or by ";" in a line without ","), each taken as the mask "*." + item;
// empty lines and lines beginning with ";" are comments. In the command
// "!" names the file (forms as for the command macros, shell/running/cmdmacros.h),
// "!%F" its copy in the temporary directory; a command without "!" gets
// the file's full name appended.
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "shell/cmdline/histories.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"
#include "shell/running/running.h"
#include "ui/resources/msgwindow.h"
#include "ui/resources/resources.h"

namespace qor {
namespace {

// The list as given (a relative name in the current directory, where it
// counts only when the user may trust it), else the home directory's.
// Given tells which one was read.
bool ReadListFile(std::string_view Name, std::vector<std::string>& Lines, bool& Given) {
  Given = true;
  if (ReadCommandFile(Name, IsRelativeName(Name), Lines)) return true;
  Given = false;
  return IsRelativeName(Name) && ReadCommandFile(MakePath(HomeDirPath(), Name).view(), false, Lines);
}

// The command of the first line whose extensions match NameExt.
bool FindListedCommand(const std::vector<std::string>& Lines, std::string_view NameExt, std::string& Command) {
  for (const std::string& raw : Lines) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string::npos || raw[first] == ';') continue;
    const std::string line = raw.substr(first);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const char sep = line.find(',') != std::string::npos ? ',' : ';';
    const std::string items = line.substr(0, colon);
    for (std::size_t from = 0; from <= items.size();) {
      std::size_t to = items.find(sep, from);
      if (to == std::string::npos) to = items.size();
      if (NameFitsMask(NameExt, "*." + std::string(TrimView(std::string_view(items).substr(from, to - from))))) {
        Command = line.substr(colon + 1);
        return true;
      }
      from = to + 1;
    }
  }
  return false;
}

}  // namespace

bool RunListedProgram(int32_t TitleId, String& FileName, std::string_view ListFile) {
  std::vector<std::string> lines;
  bool given = false;
  if (!ReadListFile(ListFile, lines, given)) return false;
  const String full = LfnFExpand(FileName.view());
  String dir, name, ext;
  LfnFSplit(full.view(), dir, name, ext);
  const std::string nameExt = name.str() + ext.str();
  std::string command;
  bool found = FindListedCommand(lines, nameExt, command);
  if (!found && given && IsRelativeName(ListFile) &&
      ReadCommandFile(MakePath(HomeDirPath(), ListFile).view(), false, lines))
    found = FindListedCommand(lines, nameExt, command);
  if (!found || !AllViewsAllowQuit()) return false;

  command = std::string(TrimView(command));
  if (!command.empty() && command[0] == '*') command.erase(0, 1);
  TMacroText t(command);
  t.Replace("!!", "!", TMacroText::Kind::kLiteral);
  t.Replace("~~", "~", TMacroText::Kind::kLiteral);
  const TMacroValue v = HostPathParts(full.view());
  bool temporary = false, inFileDir = false;
  if (!t.Contains("!")) {
    t.Append(" ", TMacroText::Kind::kText);
    t.Append(v.Dir + v.Name + v.Ext, TMacroText::Kind::kValue);
  } else {
    // The temporary directory (the private one; before the start-up set it,
    // the swap directory's default).
    const String temp = TempDir.empty() ? SwapDirPath() : TempDir;
    const TMacroValue copy = HostPathParts(MakePath(temp.view(), nameExt).view());
    for (const char* form : {"!%F", "!%f", "~%F", "~%f"}) {
      temporary = temporary || t.Contains(form);
      t.Replace(form, copy.Dir + copy.Name + copy.Ext, TMacroText::Kind::kValue);
    }
    inFileDir = !t.Contains("!\\");
    const std::pair<const char*, const std::string*> forms[] = {
        {"!~\\", &v.Dir}, {"!\\", &v.Dir}, {"!:", &v.Drive}, {".!~", &v.Ext}, {".!", &v.Ext}, {"~!", &v.Name}, {"!", &v.Name},
    };
    for (const auto& [form, value] : forms) t.Replace(form, *value, TMacroText::Kind::kValue);
  }
  if (inFileDir) {
    ReturnDir = CurrentDir();
    LfnChDir(dir.view());
  } else {
    ReturnDir.clear();
  }
  if (UserAbort) return false;
  std::string line;
  if (!t.ForShell(line)) {
    ReportUnsafeLine(command);
    return false;
  }
  FreeAndClear(RunState.PendingMessage);
  RunState.PendingMessage = OpenMessageWindow(" " + GetString(TitleId).str());
  const bool ran = ExecuteShellCommand(7, line);
  if (temporary && ran) {
    FileName.clear();
    return false;
  }
  return ran;
}

}  // namespace qor
