/*
 * Builds one shell line, the spooler's part first and the file's host path after it, runs it and
 * judges the outcome. Each step runs only when those before it succeeded, so a single failure
 * branch reports them all, and the file is erased only past that branch.
 */
#include "shell/running/print.h"

#include <string>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/ini.h"
#include "core/langtext.h"
#include "core/progfiles.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "platform/runner.h"
#include "shell/config/configfile.h"

namespace qor {
namespace {

constexpr int32_t kTxtCannotPrint = 14;
// How long the spooler may take to take the file.
constexpr int kSpoolerLimitMs = 120000;
constexpr const char* kSpoolers[] = {"lp", "lpr"};

// The spooler's own part of the command line; false when there is none.
bool SpoolerCommand(ShellLine& Line) {
  String command;
  IniGetValue(ConfigFileName().view(), "Printer Defaults", "Command", command, "");
  // A value of blanks alone counts as empty and falls through to the search.
  if (!TrimView(command.view()).empty()) {
    Line.AddText(os::CommandTextToHost(command.view()));
    return true;
  }
  for (const char* name : kSpoolers) {
    std::string found, host;
    FindInPath(name, found);
    // A name found without a host path moves on to the next; a refused value ends the search.
    if (!found.empty() && os::ResolveHostPath(found, host) == 0) return Line.AddValue(host);
  }
  return false;
}

}  // namespace

bool PrintFileOnHost(std::string_view FileName) {
  std::string host;
  ShellLine line;
  bool ok = os::ResolveHostPath(FileName, host) == 0 && SpoolerCommand(line);
  if (ok) {
    line.AddText(" ");
    ok = line.AddValue(host) && !line.Refused();
  }
  if (ok) {
    const os::QuietResult r = os::RunQuiet(os::CommandLineArgv(line.Text()), kSpoolerLimitMs);
    // Exit code 0 alone is not enough: a killed run also keeps the file.
    ok = r.Started && !r.Killed && r.Code == 0;
  }
  if (!ok) {
    ShowMessageBox(LangText(kTxtCannotPrint).view(), {FileName}, 0x401);
    return false;
  }
  EraseFile(FileName);
  return true;
}

}  // namespace qor
