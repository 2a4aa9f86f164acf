/*
 * Replaces macro forms in command text by parts of file paths and builds shell lines from the
 * result. A TMacroText starts as one text piece; ExpandMacrosIn splits it by repeated Replace
 * calls, and the values put in are kept apart so that AddTo can quote them while the user's own
 * text passes as written. ProgramPathParts supplies values for showing, HostPathParts those for
 * the shell. TShellScript collects lines in one ShellLine, and a refused value makes the whole
 * line fail.
 */
#include "shell/running/cmdmacros.h"

#include "core/pathnames.h"
#include "core/shellquote.h"
#include "platform/args.h"
#include "platform/cp866.h"
#include "platform/fs.h"
#include "platform/osfile.h"
#include "shell/base/seams.h"
#include "shell/running/running.h"
#include "ui/boxes/msgbox.h"

namespace qor {
namespace {

// The order matches the index that LetterPath switches on.
constexpr char kLetters[] = "!$#";
constexpr int32_t kUnsafeLineText = 1197;
constexpr std::size_t kShownLineLimit = 60;

// What the shell reads after a "$" as its own expansion.
bool ShellExpansionFollows(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '{' ||
         C == '(';
}

// The shell's readings of "$" and "#" stay the shell's.
bool MacroLetterMay(char Letter, const std::string& Text, std::size_t Pos, std::size_t Len, bool First) {
  // This covers the forms that end in the letter, "$", ".$" and "~$". "~$HOME" is refused for "~$"
  // and again for "$", so the shell gets it unchanged.
  if (Letter == '$' && Text[Pos + Len - 1] == '$' && Pos + Len < Text.size())
    return !ShellExpansionFollows(Text[Pos + Len]);
  if (Letter == '#' && Len == 1) {
    // A piece that follows a replaced one does not open the line, even though its match is at
    // position 0.
    const bool opensLine = Pos == 0 ? First : Text[Pos - 1] == '\n';
    const bool blank = Pos + 1 < Text.size() && (Text[Pos + 1] == ' ' || Text[Pos + 1] == '\t');
    return !(opensLine && blank);
  }
  return true;
}

std::string DoublePercents(std::string_view S) {
  std::string out;
  for (char c : S) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

// The program path letter Index stands for.
std::string LetterPath(int Index, const TPanelFiles& Files) {
  switch (Index) {
    case 0:
      return std::string(ExtractedFileName.empty() ? Files.ActiveFile.view() : ExtractedFileName.view());
    case 1:
      return std::string(Files.PassiveFile.view());
    default: {
      std::string program;
      // If the path cannot be converted, the "#" forms expand to nothing.
      if (os::HostToProgramPath(os::ExecutablePath(), program) != 0) program.clear();
      return program;
    }
  }
}

}  // namespace

void ExpandMacrosIn(TMacroText& T, const TPanelFiles& Files, bool ForShell, bool DoublePercent) {
  for (int i = 0; i < 3; ++i) {
    const char l = kLetters[i];
    const std::string L(1, l);
    // Doubled letters go first, as literals; otherwise "!!" would be read as two names.
    T.Replace(L + L, L, TMacroText::Kind::kLiteral);
    const std::string path = LetterPath(i, Files);
    // Without a path the values are empty, and the forms still vanish from the text.
    TMacroValue v = path.empty() ? TMacroValue{} : ForShell ? HostPathParts(path) : ProgramPathParts(path);
    if (DoublePercent && !ForShell)
      for (std::string* s : {&v.Drive, &v.Dir, &v.DirNoSep, &v.Name, &v.Ext}) *s = DoublePercents(*s);
    const TMacroText::Accept may = [l](const std::string& Text, std::size_t Pos, std::size_t Len, bool First) {
      return MacroLetterMay(l, Text, Pos, Len, First);
    };
    const std::pair<std::string, const std::string*> forms[] = {
        {"." + L + "~", &v.Ext}, {L + "~\\", &v.Dir}, {L + "~/", &v.DirNoSep}, {"~" + L, &v.Name}, {L + ":", &v.Drive},
        {"." + L, &v.Ext},       {L + "\\", &v.Dir},  {L + "/", &v.DirNoSep},  {L, &v.Name},
    };
    // With C:\DIR\A.TXT, "!:!\!.!" becomes "C:", "\DIR\", "A" and ".TXT". The bare letter is last,
    // as it would otherwise take the "!" out of "!:" and leave the colon behind. A name such as
    // "A$B" is a value by the time "$" is handled, so its "$" is not expanded.
    for (const auto& [form, value] : forms) T.Replace(form, *value, TMacroText::Kind::kValue, may);
  }
}

TPanelFiles QueryPanelsCurrentFiles() {
  TPanelFiles f;
  // Drops whatever a failed query may have filled in.
  if (!ShellSeams.Panels.QueryCurrentFiles(f)) f = TPanelFiles{};
  return f;
}

// ---------------------------------------------------------------- the pieces

TMacroText::TMacroText(std::string_view Command) { Pieces_.push_back({std::string(Command), Kind::kText}); }

void TMacroText::Replace(std::string_view Form, std::string_view Value, Kind K, const Accept& May) {
  if (Form.empty()) return;
  std::vector<Piece> out;
  for (std::size_t p = 0; p < Pieces_.size(); ++p) {
    Piece& piece = Pieces_[p];
    if (piece.K != Kind::kText) {
      out.push_back(std::move(piece));
      continue;
    }
    const std::string& s = piece.S;
    std::size_t from = 0, at = 0;
    while ((at = s.find(Form, at)) != std::string::npos) {
      // A refused match stays in the text, since from does not move; the search goes on one
      // character later.
      if (May && !May(s, at, Form.size(), p == 0)) {
        ++at;
        continue;
      }
      if (at > from) out.push_back({s.substr(from, at - from), Kind::kText});
      if (!Value.empty()) out.push_back({std::string(Value), K});
      at += Form.size();
      from = at;
    }
    // A from of 0 means that nothing was replaced, so the piece is kept even when empty. After a
    // replacement that reaches the end of the piece no empty remainder is added.
    if (from < s.size() || from == 0) out.push_back({s.substr(from), Kind::kText});
  }
  // The new list replaces the old one at the end, because s still refers into Pieces_ during the
  // loop.
  Pieces_ = std::move(out);
}

bool TMacroText::Contains(std::string_view Form) const {
  for (const Piece& p : Pieces_)
    if (p.K == Kind::kText && p.S.find(Form) != std::string::npos) return true;
  return false;
}

std::string TMacroText::Joined() const {
  std::string s;
  for (const Piece& p : Pieces_) s += p.S;
  return s;
}

bool TMacroText::AddTo(ShellLine& Script, bool Batch) const {
  for (const Piece& p : Pieces_) {
    if (p.K == Kind::kValue) {
      if (!Script.AddValue(p.S)) return false;
      continue;
    }
    // Values skip this conversion: for the shell they are host bytes already.
    const std::string text = os::CommandTextToHost(p.S);
    if (!Batch || p.K == Kind::kLiteral) {
      Script.AddText(text);
      continue;
    }
    // A script of commands keeps the batch forms of its arguments: %N is
    // argument N, %% one %.
    std::size_t from = 0;
    // "cp %1 50%%" is added as "cp ", parameter 1 and " 50%". Other forms, such as "%0" or a "%"
    // at the end, stay ordinary text.
    for (std::size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size(); at = text.find('%', at)) {
      const char next = text[at + 1];
      if (next != '%' && (next < '1' || next > '9')) {
        ++at;
        continue;
      }
      Script.AddText(std::string_view(text).substr(from, at + (next == '%') - from));
      // When the parameter cannot be placed here, its two characters go in as text.
      if (next != '%' && !Script.AddParameter(next - '0')) Script.AddText(std::string_view(text).substr(at, 2));
      from = at += 2;
    }
    Script.AddText(std::string_view(text).substr(from));
  }
  return !Script.Refused();
}

bool TMacroText::ForShell(std::string& Out) const {
  ShellLine line;
  Out.clear();
  if (!AddTo(line)) return false;
  Out = line.Text();
  return true;
}

// ---------------------------------------------------------------- scripts

bool TShellScript::Add(const TMacroText& Line, std::string_view Shown) {
  // After a failure Script_ may already hold the first part of the line, so the script must be
  // given up, not continued.
  if (Line.AddTo(Script_, true)) {
    Script_.AddText("\n");
    if (!Script_.Refused()) return true;
  }
  ReportUnsafeLine(Shown);
  return false;
}

bool TShellScript::Add(std::string_view Line, const TPanelFiles& Files) {
  TMacroText t(Line);
  ExpandMacrosIn(t, Files, true, false);
  // The line is reported as it was written, with its macros unexpanded.
  return Add(t, Line);
}

std::string TShellScript::Text(std::string_view Head) const {
  std::string text(Head);
  // Head "#!/bin/sh" and the command "ls" give "#!/bin/sh", a line end and "ls", without a line
  // end after it.
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += Script_.Text();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void ReportUnsafeLine(std::string_view Line) {
  MessageBoxLng(kUnsafeLineText, {FmtArg(Line.substr(0, kShownLineLimit))}, kErrorOK);
}

// ---------------------------------------------------------------- the values

TMacroValue ProgramPathParts(std::string_view Path) {
  String dir, name, ext;
  LfnFSplit(Path, dir, name, ext);
  TMacroValue v;
  std::string d(dir.view());
  // C:\DIR\A.TXT gives the drive "C:", the directory "\DIR\" or "\DIR", the name "A" and the
  // extension ".TXT".
  if (d.size() >= 2 && d[1] == ':') v.Drive = d.substr(0, 2), d.erase(0, 2);
  v.Dir = d;
  v.DirNoSep = d;
  if (!v.DirNoSep.empty() && (v.DirNoSep.back() == '\\' || v.DirNoSep.back() == '/')) v.DirNoSep.pop_back();
  v.Name = name.str();
  v.Ext = ext.str();
  return v;
}

TMacroValue HostPathParts(std::string_view ProgramPath) {
  TMacroValue v;
  std::string host;
  // An unresolved path gives empty parts, so its macros disappear from the line.
  if (os::ResolveHostPath(ProgramPath, host) != 0 || host.empty()) return v;
  const std::size_t slash = host.rfind('/');
  const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  if (slash != std::string::npos) {
    v.Dir = host.substr(0, slash + 1);
    v.DirNoSep = host.substr(0, slash);
  }
  // The last dot counts: "a.tar.gz" splits into "a.tar" and ".gz", while ".profile" has an empty
  // name and is all extension. Without a dot the whole base is the name.
  const std::size_t dot = base.rfind('.');
  v.Name = base.substr(0, dot);
  if (dot != std::string::npos) v.Ext = base.substr(dot);
  return v;
}

// ---------------------------------------------------------------- expanding

std::string ExpandMacros(std::string_view S, const TPanelFiles& Files, bool DoublePercent) {
  TMacroText t(S);
  ExpandMacrosIn(t, Files, false, DoublePercent);
  return t.Joined();
}

std::string ExpandMacrosForShell(std::string_view S, const TPanelFiles& Files) {
  TMacroText t(S);
  ExpandMacrosIn(t, Files, true, false);
  std::string line;
  // The result need not be checked, since ForShell leaves line empty when it fails.
  t.ForShell(line);
  return line;
}

bool ExpandTypedMacros(String& Command) {
  const std::string s = ExpandMacros(Command.view(), QueryPanelsCurrentFiles(), false);
  // A command that is too long is refused whole, because a cut one could mean something else.
  if (s.size() > String::kMax) return false;
  Command = s;
  return true;
}

void InstallMacroSeams() {
  ShellSeams.Later.ExpandCommandMacros = ExpandTypedMacros;
  ShellSeams.Later.RunListedProgram = RunListedProgram;
}

void EscapeMacroChars(String& S) {
  std::string out;
  for (char c : S.view()) {
    out += c;
    // The reverse of the first step in ExpandMacrosIn: "A$B!" becomes "A$$B!!", which expands back
    // to "A$B!". The letters must stay the same as in kLetters.
    if (c == '!' || c == '$' || c == '#') out += c;
  }
  S = out;
}

}  // namespace qor
