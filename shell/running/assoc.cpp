/*
 * Finds the association entry for one file and turns it into a script ready to run.
 * FindAssociation reads the local command file, or else the home one, and hands its lines to
 * TAssociationSearch, which picks an entry by mask and bracket and gathers its commands in a
 * TEntry. A menu entry goes on to ExecUserMenu as a temporary menu file, other entries pass
 * through TShellScript into a temporary batch. UserAbort is shared state: it is cleared before the
 * search and set when an entry names the built-in editor or viewer.
 */
#include "shell/running/assoc.h"

#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/fileapi.h"
#include "core/masks.h"
#include "core/pathnames.h"
#include "core/progfiles.h"
#include "core/strings.h"
#include "shell/cmdline/cmdline.h"
#include "shell/host/startstate.h"
#include "shell/running/cmdfiles.h"
#include "shell/running/cmdmacros.h"
#include "shell/running/usermenu.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"
#include "ui/views/views.h"

namespace qor {
namespace {

constexpr int32_t kCannotWriteText = 14;
constexpr int32_t kNoAssociationsText = 194;
constexpr int32_t kShownNameLimit = 40;
// To the desktop: the panels open their current file in the built-in
// editor or viewer.
constexpr uint32_t cmEditCurrentFile = 151;
constexpr uint32_t cmViewCurrentFile = 150;

struct TBrackets {
  char Open, Close;
};

// Alt is tested first, so Alt and Shift together give "[ ]". The call uses up PanelShiftState, so
// a second call for the same run would see just the live keys.
TBrackets BracketsOfShiftState() {
  const uint8_t shift = ShiftState | PanelShiftState;
  PanelShiftState = 0;
  if (shift & kbAltShift) return {'[', ']'};
  if (shift & (kbLeftShift | kbRightShift)) return {'(', ')'};
  return {'{', '}'};
}

// The header's masks fit name.ext: items between "," or ";", "." for no
// extension, every other item the mask "*." + item.
bool MasksFit(std::string_view Masks, std::string_view Name, std::string_view Ext) {
  const std::string masks = UpStrAnsi(Masks);
  const std::string nameExt = std::string(Name) + "." + std::string(Ext);
  // For MAIN.H the header part "c, h;." gives the items C, H and ".", and H fits as "*.H". At the
  // last item to equals masks.size(), so from ends one past it and the loop stops.
  for (std::size_t from = 0; from <= masks.size();) {
    const std::size_t to = std::min(masks.find_first_of(",;", from), masks.size());
    const std::string item(TrimView(std::string_view(masks).substr(from, to - from)));
    from = to + 1;
    if (item.empty()) continue;
    if (item == ".") {
      if (Ext.empty()) return true;
    } else if (NameFitsMask(nameExt, "*." + item)) {
      return true;
    }
  }
  return false;
}

// What a search of one file came to.
enum class TSearch { kNone, kUnclosed, kFound, kBuiltIn };

struct TEntry {
  bool Menu = false;
  std::vector<std::string> Lines;     // a menu's own text
  std::vector<TMacroText> Commands;   // the commands, expanded for the shell
  std::vector<std::string> Shown;
};

class TAssociationSearch {
 public:
  TAssociationSearch(std::string_view Name, std::string_view Ext, const TPanelFiles& Files)
      : Name_(Name), Ext_(Ext), Files_(Files), Br_(BracketsOfShiftState()) {}

  // The first header that fits decides: an unclosed entry ends the search instead of letting a
  // later header be tried. The bracket pair was fixed at construction, so a second search, of the
  // home file, looks for the same set.
  TSearch Search(const std::vector<std::string>& Lines, TEntry& Entry) {
    for (std::size_t i = 0; i < Lines.size(); ++i) {
      const std::string& line = Lines[i];
      // A header has to start in the first column, so an indented command line is not mistaken for
      // one.
      if (line.empty() || line[0] == ' ' || line[0] == ';') continue;
      const std::size_t open = line.find(Br_.Open);
      if (open == std::string::npos || !MasksFit(std::string_view(line).substr(0, open), Name_, Ext_)) continue;
      const std::string upper = UpStrAnsi(line);
      const auto named = [&](const char* Word) {
        return upper.find(Br_.Open + std::string(Word) + Br_.Close) != std::string::npos;
      };
      if (named("EDITOR") || named("VIEWER")) {
        Message(Framework.Desktop, evCommand, named("EDITOR") ? cmEditCurrentFile : cmViewCurrentFile, nullptr);
        // The flag lets the caller tell this false result from a plain miss, where no entry
        // applied.
        UserAbort = true;
        return TSearch::kBuiltIn;
      }
      // The search of the home file is given the same Entry, which may still hold commands from an
      // unclosed local one.
      Entry = TEntry();
      bool first = true;
      std::string command = line.substr(open + 1);
      for (std::size_t j = i;;) {
        if (CommandLine(command, first, Entry)) return TSearch::kFound;
        if (++j >= Lines.size() || UserAbort) return TSearch::kUnclosed;
        command = Lines[j];
      }
    }
    return TSearch::kNone;
  }

 private:
  // One command line of the entry; true when it closed the entry.
  bool CommandLine(std::string_view Raw, bool& First, TEntry& Entry) {
    const std::string_view line = TrimView(Raw);
    // Blank and comment lines leave before First is cleared, so a ">" on the first real command
    // still marks a menu. A close bracket inside a comment does not end the entry.
    if (line.empty() || line[0] == ';') return false;
    // The pieces: the line's text, and the close brackets it escapes.
    struct TPiece {
      std::string S;
      bool Literal;
    };
    std::vector<TPiece> pieces{{"", false}};
    for (std::size_t k = 0; k < line.size(); ++k) {
      // With "{ }", the line "echo {a}}}" gives the pieces "echo {a", a literal "}" and "}". The
      // last piece ends in an unescaped bracket, which closes the entry, and the command left is
      // "echo {a}".
      if ((line[k] == Br_.Close || line[k] == '\\') && k + 1 < line.size() && line[k + 1] == Br_.Close) {
        pieces.push_back({std::string(1, Br_.Close), true});
        pieces.push_back({"", false});
        ++k;
      } else {
        pieces.back().S += line[k];
      }
    }
    if (First) Entry.Menu = line[0] == '>';
    First = false;
    std::string& last = pieces.back().S;
    const bool closes = !last.empty() && last.back() == Br_.Close;
    if (closes) last = TrimRightAnsi(std::string_view(last).substr(0, last.size() - 1));
    std::string own;
    for (const TPiece& p : pieces) own += p.S;
    // A close bracket alone on its line ends the entry without adding an empty command.
    if (TrimView(own).empty()) return closes;
    if (Entry.Menu) {
      Entry.Lines.push_back(own);
      return closes;
    }
    TMacroText t(pieces.front().S);
    for (std::size_t k = 1; k < pieces.size(); ++k)
      t.Append(pieces[k].S, pieces[k].Literal ? TMacroText::Kind::kLiteral : TMacroText::Kind::kText);
    // Copied before the expansion, because ExpandMacrosIn changes its argument in place: t
    // receives host paths, shown receives program paths.
    TMacroText shown = t;
    ExpandMacrosIn(t, Files_, true, false);
    ExpandMacrosIn(shown, Files_, false, false);
    Entry.Commands.push_back(std::move(t));
    Entry.Shown.push_back(shown.Joined());
    return closes;
  }

  std::string Name_, Ext_;
  // A reference to the caller's block, which must outlive the search.
  const TPanelFiles& Files_;
  TBrackets Br_;
};

}  // namespace

bool FindAssociation(std::string_view Name, std::string_view Ext, String& SingleLine, TAssociationRun& Run) {
  // This has to come before CurrentDir() below, which decides where the local file is looked for.
  if (TCmdLine* line = CmdLine()) line->ReadCurrentDir();
  const String local = LocalDataFile(CurrentDir().view(), &TConfigSet::Extensions);
  const String home = HomeDataFile(&TConfigSet::Extensions);
  std::vector<std::string> lines;
  const bool firstIsLocal = ReadCommandFile(local.view(), true, lines);
  if (!firstIsLocal && !ReadCommandFile(home.view(), false, lines)) {
    const std::string shown = CutMiddleAnsi(home.view(), kShownNameLimit);
    ShowMessageBox(GetString(kNoAssociationsText).str() + "%s", {std::string_view(shown)}, kErrorOK);
    return false;
  }
  const TPanelFiles files = QueryPanelsCurrentFiles();
  UserAbort = false;
  TAssociationSearch search(Name, Ext, files);
  TEntry entry;
  TSearch found = search.Search(lines, entry);
  // A miss or an unclosed entry falls back to the home file. A built-in entry must not, since its
  // command has already been sent to the desktop.
  if (found != TSearch::kFound && found != TSearch::kBuiltIn && firstIsLocal &&
      ReadCommandFile(home.view(), false, lines))
    found = search.Search(lines, entry);
  if (found != TSearch::kFound || UserAbort) return false;

  Run.ActiveList = files.ActiveList;
  Run.PassiveList = files.PassiveList;
  if (entry.Menu) {
    std::string text;
    for (const std::string& l : entry.Lines) text += l + "\n";
    const String menu = TempMenuName;
    if (!WriteNewTextFile(menu.view(), text)) {
      ShowMessageBox(GetString(kCannotWriteText).view(), {menu}, kErrorOK);
      return false;
    }
    const bool chosen = ExecUserMenu(cmAssociationMenu, Run.Script);
    // A cancelled menu leaves no temporary file behind; after a choice the file stays.
    if (!chosen) EraseFile(menu.view());
    return chosen;
  }
  TShellScript script;
  // CommandLine fills Commands and Shown in step, so index i is the same line in both. Add reports
  // a refused line itself, and no batch is written then.
  for (std::size_t i = 0; i < entry.Commands.size(); ++i)
    if (!script.Add(entry.Commands[i], entry.Shown[i])) return false;
  if (!WriteTempBatch(script.Text("#!/bin/sh"), Run.Script)) {
    ShowMessageBox(GetString(kCannotWriteText).view(), {TempBatName.empty() ? SwapDirPath() : TempBatName},
                   kErrorOK);
    return false;
  }
  // With several commands SingleLine keeps what the caller had in it.
  if (entry.Shown.size() == 1) SingleLine = entry.Shown.front();
  return true;
}

bool FindAssociationScript(std::string_view FileName, std::string_view Ext, String& Script, String& ActiveList,
                           String& PassiveList) {
  String dir, name, ext;
  LfnFSplit(FileName, dir, name, ext);
  String single;
  TAssociationRun run;
  // The caller's Ext counts, not the extension split off here. The three results are set on
  // success alone.
  if (!FindAssociation(name.view(), Ext, single, run)) return false;
  Script = run.Script;
  ActiveList = run.ActiveList;
  PassiveList = run.PassiveList;
  return true;
}

}  // namespace qor
