// What happens to a typed command before it runs (the run modes and the
// macros), the command line's record in the desktop file, and the prompt
// language of the Appearance template.
#include <string>

#include "core/pathnames.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/keycodes.h"
#include "shell/base/seams.h"
#include "shell/cmdline/cmdline.h"
#include "shell/config/config.h"
#include "shell/host/drivemap.h"

namespace qor {
namespace {

// Command Line Options: the record is kept in the desktop file; macros are
// expanded in typed commands; the run mode stays after a command; the
// prompt is the Appearance template.
constexpr uint16_t kSaveState = 0x08;
constexpr uint16_t kExpandMacros = 0x20;
constexpr uint16_t kKeepRunMode = 0x40;
constexpr uint16_t kPromptFromAppearance = 0x80;
constexpr std::size_t kMaxCommand = 255;

// The drive letter of $N: the directory's first character, the fifth of a
// network name; '?' when that is no letter.
char PromptDriveLetter(std::string_view Dir) {
  // For "\\server" this is index 4, the "r"; for "C:\DOS" it is index 0. An empty directory leaves
  // c at '\0', which ends as '?'. The upper-case copy serves the test alone, so the letter keeps
  // its own case.
  const std::size_t at = Dir.size() >= 2 && Dir[0] == '\\' && Dir[1] == '\\' ? 4 : 0;
  const char c = at < Dir.size() ? Dir[at] : '\0';
  const char up = UpCaseChar(c);
  return up >= 'A' && up <= 'Z' ? c : '?';
}

}  // namespace

std::string ApplyRunMode(int32_t Mode, std::string_view Command) {
  if (Mode != 1 && Mode != 2) return std::string(Command);
  const std::string_view tpl = Mode == 1 ? CommandLineSetup.UserMode1.view() : CommandLineSetup.UserMode2.view();
  // A template "time" with the command "dir" gives "time dir".
  if (tpl.find('~') == std::string_view::npos) return std::string(tpl) + " " + std::string(Command);
  std::string out;
  // "a ~ b ~" with the command "dir" gives "a dir b dir". The inserted command is not scanned
  // again, so a "~" typed in it stays. The result has no length limit here; PrepareTypedCommand
  // checks it.
  for (const char c : tpl) {
    if (c == '~') out.append(Command);
    else out += c;
  }
  return out;
}

int32_t RunMode() {
  const TCmdLine* line = CmdLine();
  return line ? line->PromptStyle : 0;
}

void EndRunMode() {
  if (TCmdLine* line = CmdLine(); line && !(CommandLineSetup.Options & kKeepRunMode)) line->PromptStyle = 0;
}

bool PrepareTypedCommand(String& Cmd) {
  const std::string out = ApplyRunMode(RunMode(), Cmd.view());
  // The length is tested on the std::string, before the short string that holds at most 255
  // characters is made. With the template "time" a command of 250 characters just fits (4 + 1 +
  // 250), one of 251 is refused.
  if (out.size() > kMaxCommand) return false;
  String prepared(out);
  // Macros are expanded after the run mode is applied, so those in the mode's template are
  // expanded too. The work is done on a copy, and a refusal leaves Cmd untouched.
  if ((CommandLineSetup.Options & kExpandMacros) && !ShellSeams.Later.ExpandCommandMacros(prepared)) return false;
  // The mode ends only after both refusals are past, so a refused command can be corrected and run
  // again in the same mode.
  EndRunMode();
  Cmd = prepared;
  return true;
}

void HandOverCommandLine() {
  TCmdLine* line = CmdLine();
  if (!line || !line->CmdLineActive()) {
    CmdLineText.clear();
    return;
  }
  // Marks the text as changed before the key goes in, even when it was recalled and not typed.
  CmdLineChanged = true;
  TEvent e;
  e.What = evKeyDown;
  e.Key.KeyCode = os::kbDown;
  line->HandleEvent(e);
}

void StoreCmdLineState(TStream& S) {
  const bool present = (CommandLineSetup.Options & kSaveState) != 0;
  S.WriteNum<uint8_t>(present ? 1 : 0);
  // The leading byte tells the loader whether anything follows. From here the order and widths of
  // the fields must match LoadCmdLineState; without a line zeros are written, so the layout stays
  // the same.
  if (!present) return;
  const TCmdLine* line = CmdLine();
  S.WriteNum<int32_t>(line ? line->PromptStyle : 0);
  S.WriteString(CmdLineText);
  S.WriteNum<uint16_t>(line ? line->FirstPos : 0);
  S.WriteNum<uint16_t>(line ? line->CurPos : 0);
  S.WriteNum<uint8_t>(line ? line->Overwrite : 0);
}

void LoadCmdLineState(TStream& S) {
  // The byte in the stream decides, not today's option, so a record written under the other
  // setting is still read to its end.
  if (S.ReadNum<uint8_t>() == 0) return;
  const auto style = S.ReadNum<int32_t>();
  const String text = S.ReadString();
  const auto first = S.ReadNum<uint16_t>();
  const auto cur = S.ReadNum<uint16_t>();
  const auto overwrite = S.ReadNum<uint8_t>();
  // Everything is read into locals first, so a failed read changes neither the text nor the line.
  if (S.Status != stOk) return;
  CmdLineText = text;
  CmdLineChanged = !text.empty();
  TCmdLine* line = CmdLine();
  if (!line) return;
  // CurPos must be limited first, because FirstPos is then limited by it: a text of 5 characters
  // with stored values 9 and 7 gives 5 for both.
  line->CurPos = std::min<uint16_t>(cur, static_cast<uint16_t>(text.size()));
  line->FirstPos = std::min(first, line->CurPos);
  line->Overwrite = overwrite != 0;
  line->SetPromptStyle(style);
}

String TCmdLine::PromptText() {
  return (CommandLineSetup.Options & kPromptFromAppearance) ? ExpandPrompt(CommandLineSetup.Appearance) : Prompt;
}

String TCmdLine::ExpandPrompt(std::string_view Template) {
  String dir;
  // When the directory cannot be read, the prompt falls back to the last one known.
  if (!ReadDirQuietly(dir)) dir = CurDirText;
  DelBackslash(dir);
  return ExpandPromptTemplate(Template, dir, Size.X / 2);
}

String ExpandPromptTemplate(std::string_view Template, std::string_view Dir, int32_t Max) {
  std::string r;
  for (std::size_t i = 0; i < Template.size(); ++i) {
    const char c = Template[i];
    if (c == '%') {
      const std::size_t end = Template.find('%', i + 1);
      // Without a closing '%' only the sign is added and the scan goes on, so "%a$G" gives "%a>".
      if (end == std::string_view::npos) {
        r += '%';
      } else {
        // The value is added as it is: a '$' or '%' inside it is not expanded again.
        r.append(GetEnvStr(Template.substr(i + 1, end - i - 1), false).view());
        i = end;
      }
      continue;
    }
    if (c != '$') {
      r += c;
      continue;
    }
    if (++i >= Template.size()) break;
    switch (UpCaseChar(Template[i])) {
      case 'A': r += '&'; break;
      case 'B': r += '|'; break;
      case 'C': r += '('; break;
      case 'F': r += ')'; break;
      case 'G': r += '>'; break;
      case 'L': r += '<'; break;
      case 'Q': r += '='; break;
      case 'S': r += ' '; break;
      case '$': r += '$'; break;
      case 'M':
        if (DriveMap && !Dir.empty()) {
          String kind;
          DriveInfoText(Dir[0], kDriveInfoKind, kind);
          r.append(kind.view());
        }
        break;
      case 'H':
        // Works on the result so far, so it can also take the last character of an expanded
        // directory or date.
        if (!r.empty()) r.pop_back();
        break;
      case 'D': r.append(CurrentDateOrTimeStr(false).view()); break;
      case 'T':
        r.append(CurrentDateOrTimeStr(true).view());
        if (!r.empty() && r.back() == ' ') r.pop_back();
        break;
      case 'N': r += PromptDriveLetter(Dir); break;
      case 'P': r.append(Dir); break;
      case 'W': {
        const std::size_t slash = Dir.rfind('\\');
        // "C:\DOS" gives "DOS"; a name without a backslash is taken whole.
        r.append(slash == std::string_view::npos ? Dir : Dir.substr(slash + 1));
        break;
      }
      // The loop's own step then passes the second skipped character: "$@xyZ" gives "Z".
      case '@': i += 2; break;
      default: break;  // $V, and every other pair, give nothing
    }
  }
  // The limit applies to the expanded text, not to the template, and the cut comes before the
  // conversion to a short string.
  return String(CutMiddleAnsi(r, Max));
}

}  // namespace qor
