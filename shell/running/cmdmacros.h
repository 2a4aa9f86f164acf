// Command macros: in the commands the user writes for the shell (the
// association file, the user menu, the quick-run file, typed commands when
// enabled) a macro letter and a form character name a part of the path of
// a panel's current file or of the program itself. "!" is the active
// panel's current file, "$" the passive panel's, "#" the program's
// executable; a letter written twice stands for itself.
//
//   form     is replaced by                      form   is replaced by
//   .L~      the extension (with its dot)        L:     the drive ("C:")
//   L~\      the directory without the drive,    .L     the extension
//            with its trailing separator         L\     as L~\ .
//   L~/      the same without the separator      L/     as L~/
//   ~L       the name                            L      the name
//
// The forms are tried in this order, so that the longer ones win; a value
// is never expanded again. Two readings of the shell's own syntax stay the
// shell's: a "$" directly followed by a letter, a digit, "_", "{" or "("
// ($HOME, $1, ${x}, $(...)), and a "#" followed by a blank that opens a
// line (a comment).
//
// Texts that are shown (menu items) get program paths. Lines for the shell
// get host paths: each part of the real host path (whatever escapes the
// program shows) is quoted for where it lands in the line (core/
// shellquote.h); there L: is empty and L\ the host directory with its
// trailing "/", so !:!\!.! is the full host path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shellquote.h"
#include "core/strtypes.h"

namespace qor {

// The panel reply block: the current files of the active and the passive
// panel (full program paths) and the list files the panels have just
// written (the active panel's first); an empty name: no such file, no such
// panel.
struct TPanelFiles {
  String ActiveFile, PassiveFile;
  String ActiveList, PassiveList;
};
// The panels asked for it (ShellSeams.Panels.QueryCurrentFiles): empty
// without panels.
TPanelFiles QueryPanelsCurrentFiles();

// The file the archive code has just unpacked for viewing or running; while
// it is not empty "!" stands for it instead of the active panel's file.
inline String ExtractedFileName;

// A command being expanded: pieces of the command's own text, which later
// replacements still read, and pieces already put in (the values, which
// no replacement reads again, and literal text that stays as it is).
class TMacroText {
 public:
  enum class Kind : uint8_t { kText, kLiteral, kValue };
  struct Piece {
    std::string S;
    Kind K = Kind::kText;
  };
  // Whether a match of a form may be replaced: the text piece, the match's
  // position and length in it, and whether the piece opens the command.
  using Accept = std::function<bool(const std::string& Text, std::size_t Pos, std::size_t Len, bool First)>;

  explicit TMacroText(std::string_view Command);

  // Every occurrence of Form in the text pieces, left to right, becomes a
  // piece of kind K holding Value (a value gives nothing when empty).
  void Replace(std::string_view Form, std::string_view Value, Kind K, const Accept& May = {});
  // A piece added at the end.
  void Append(std::string_view S, Kind K) { Pieces_.push_back({std::string(S), K}); }
  bool Contains(std::string_view Form) const;
  // Everything joined: the shown form (values as they are).
  std::string Joined() const;
  // The line for the shell added to Script (the lines before it, read
  // with it as one script): the text as the host's bytes
  // (os::CommandTextToHost), each value (a host path's bytes) quoted for
  // where it lands. With Batch, as a script of commands is written, the
  // text's %1 to %9 are the script's arguments and %% a %. False when a
  // value cannot go where it stands (nothing may run).
  bool AddTo(ShellLine& Script, bool Batch = false) const;
  // The line alone; false, and Out empty, when a value cannot go in.
  bool ForShell(std::string& Out) const;

  const std::vector<Piece>& Pieces() const { return Pieces_; }

 private:
  std::vector<Piece> Pieces_;
};

// The parts of a path the macro forms name.
struct TMacroValue {
  std::string Drive;     // "C:"; empty for the shell
  std::string Dir;       // without the drive, with the trailing separator
  std::string DirNoSep;  // without it ("" for a root)
  std::string Name;
  std::string Ext;  // with its dot
};
// The parts of a program path, and of the host path of one.
TMacroValue ProgramPathParts(std::string_view Path);
TMacroValue HostPathParts(std::string_view ProgramPath);

// The macros of T expanded: for the shell (host paths) or for showing
// (program paths, every "%" of them doubled with DoublePercent).
void ExpandMacrosIn(TMacroText& T, const TPanelFiles& Files, bool ForShell, bool DoublePercent);

// The macros of S expanded for showing: program paths, every "%" of them
// doubled with DoublePercent.
std::string ExpandMacros(std::string_view S, const TPanelFiles& Files, bool DoublePercent);

// The macros of S (program text) expanded into one line for the shell
// (host bytes, host paths quoted by context); empty when a file name
// cannot go into it.
std::string ExpandMacrosForShell(std::string_view S, const TPanelFiles& Files);

// The command lines of a script for the shell, read as one script as they
// are added (a here-document's body, a quote across lines).
class TShellScript {
 public:
  // A command line, its macros expanded for the shell (Shown: as the user
  // sees it); false when a value cannot go into it: the line is reported
  // (text 1197) and the script must not run.
  bool Add(const TMacroText& Line, std::string_view Shown);
  // A command line of program text, its macros expanded here.
  bool Add(std::string_view Line, const TPanelFiles& Files);
  // Head (complete lines of host text), then the command lines, without
  // the last line end (the writer of the file gives it).
  std::string Text(std::string_view Head) const;

 private:
  ShellLine Script_;
};

// Text 1197 with Line (program text): a file name cannot go into it, and
// nothing runs.
void ReportUnsafeLine(std::string_view Line);

// The command line's macros expanded for showing (the panels asked first);
// false, and Command as it was, when the result does not fit.
bool ExpandTypedMacros(String& Command);
// The seams of the command macros and the listed programs
// (ShellSeams.Later.ExpandCommandMacros, RunListedProgram).
void InstallMacroSeams();

// Doubles every "!", "$" and "#" of S, so that a file name put into a
// command line is not expanded (cut at 255 characters).
void EscapeMacroChars(String& S);

}  // namespace qor
