#include "shell/running/quickrun.h"

#include <limits>
#include <string>
#include <vector>

#include "core/fileapi.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/shellquote.h"
#include "core/strings.h"
#include "platform/fs.h"
#include "shell/config/config.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"

namespace qor {
namespace {

constexpr std::string_view kModes = "[]><";
constexpr int kLastOwnScript = 99;
constexpr std::size_t kPresetLimit = 125;
constexpr std::size_t kCommandLimit = 255;

// A section header: its number and mode character (0 for none).
bool HeaderOf(std::string_view Line, int64_t& Number, char& Mode) {
  std::string_view t = TrimView(Line.substr(0, Line.find(';')));
  if (t.empty() || t[0] != '>') return false;
  t.remove_prefix(1);
  Mode = 0;
  if (!t.empty() && kModes.find(t[0]) != std::string_view::npos) {
    Mode = t[0];
    t.remove_prefix(1);
  }
  bool digits = false;
  Number = 0;
  for (char c : t) {
    if (c == ' ' || c == '\t') continue;
    if (c < '0' || c > '9') return false;
    digits = true;
    Number = std::min<int64_t>(Number * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
  }
  return digits;
}

// The line after section Number's header, and its mode.
bool FindSection(const std::vector<std::string>& Lines, int32_t Number, std::size_t& Body, char& Mode) {
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    int64_t n = 0;
    if (HeaderOf(Lines[i], n, Mode) && n == Number) {
      Body = i + 1;
      return true;
    }
  }
  return false;
}

// The first free z<k>.sh of the swap directory; the last one at any rate.
String OwnScriptName() {
  String name;
  for (int k = 1; k <= kLastOwnScript; ++k) {
    name = MakePath(SwapDirPath().view(), "z" + std::to_string(k) + ".sh");
    if (!FileExists(name.view())) break;
  }
  return name;
}

}  // namespace

bool QuickRun(int32_t Number, String& Command) {
  std::vector<std::string> lines;
  std::size_t body = 0;
  char mode = 0;
  const bool found =
      (ReadCommandFile(LocalDataFile(CurrentDir().view(), &TConfigSet::QuickRun).view(), true, lines) &&
       FindSection(lines, Number, body, mode)) ||
      (ReadCommandFile(HomeDataFile(&TConfigSet::QuickRun).view(), false, lines) &&
       FindSection(lines, Number, body, mode));
  if (!found) return false;

  const TPanelFiles files = QueryPanelsCurrentFiles();
  TShellScript commands;
  String preset, prompt;
  bool ask = false;
  for (std::size_t i = body; i < lines.size(); ++i) {
    const std::string_view t = TrimView(lines[i]);
    if (!t.empty() && t[0] == '>') break;
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '<') {
      ask = true;
      if (t.size() > 1 && t[1] == '=') preset = t.substr(2, kPresetLimit);
      else prompt = TrimLeftView(t.substr(1));
      continue;
    }
    ask = ask || NeedsParameter(t);
    if (!commands.Add(t, files)) return false;
  }
  String param = preset;
  if (ask && !AskParameter(prompt.view(), param)) return false;

  // The script goes when it ends, and the list files with it; the exit
  // trap keeps the status of the commands.
  std::string removal = "rm -f -- \"$0\"";
  for (const String* list : {&files.ActiveList, &files.PassiveList})
    if (const std::string host = QuotedHostPath(list->view()); !host.empty()) removal += " " + host;
  std::string text = "#!/bin/sh\ntrap " + QuoteForShell(removal, ShellQuoting::kBare, false) + " EXIT\n" +
                     ScriptArguments(files, param.view());
  if (mode) {
    const std::string dir = QuotedHostPath(CurrentDir().view());
    if (dir.empty()) return false;
    text += "\ncd -- " + dir + " || exit 1";
  }
  text = commands.Text(text);

  String script;
  if (mode) {
    script = OwnScriptName();
    if (!WriteNewTextFile(script.view(), text + "\n")) return false;
  } else if (!WriteTempBatch(text, script)) {
    return false;
  }
  // The command line's text of the host's bytes, which the runner turns
  // back into exactly them.
  const std::string command = os::HostTextToCommand(ScriptCommandLine(script.view()));
  if (command.empty() || command.size() > kCommandLimit) {
    // A command cut to fit would be another one.
    EraseFile(script.view());
    return false;
  }
  Command = command;
  return true;
}

}  // namespace qor
