// Putting host paths into text for the host shell (/bin/sh): each value
// is written in the form that yields exactly its bytes at the place in
// the script where it lands, so that nothing in a file name can end a
// word, start a command or expand. Text of the user's own (a template, a
// typed command) passes as it is; only the values are quoted.
//
// The place is found by reading the script as the shell reads it, the
// whole script at once: words outside quotes, '...', "...", $'...', the
// command substitutions $(...) and `...` (nested, a backquote's own
// backslashes taken off first), $((...)), ${...}, comments, and the bodies
// of here-documents across lines (delimiter quoted or not, <<-). Where no
// form yields exactly the value's bytes, or the reading cannot be sure
// how the shell takes the text, the value is refused and nothing of it
// is written:
//
//   place                         value written as
//   a word                        itself when it holds only A-Za-z0-9 and
//                                 _ @ % + = : , . / - (and begins no
//                                 NAME=...), else in '...' with each '
//                                 as '\''; "./" in front of a leading
//                                 '-' that begins a word
//   '...'                         each ' as '\''
//   "..."                         \ before $ ` " and backslash
//   ${x-...} (+ = ?), outside "   in '...'
//   the same inside "...          \ before $ ` " backslash and }; a '
//                                 is refused
//   ${x#...} (## % %%)            in '...'
//   a comment                     itself; a newline is refused
//   a here-document body          \ before $ ` and backslash; "$(:)" (an
//                                 empty substitution) before the value
//                                 where it begins a line and after each of
//                                 its newlines, so no line of it ends the
//                                 document and <<- strips none of its tabs
//   a quoted here-document body   itself; a newline, a tab that <<- would
//                                 strip, are refused
//   $((...)), a ${ name, $'...',  refused
//   a here-document's delimiter
//
// Inside backquotes the form gets a backslash before each \ $ and `
// (and ", in backquotes inside "...") for every level. After a $ of the
// text the value's first byte is escaped (outside quotes), or the "..."
// closed around it. A line that a value helps to make its here-document's
// delimiter line refuses the script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/strtypes.h"

namespace qor {

// Where a single value lands in a simple line.
enum class ShellQuoting : uint8_t {
  kBare,    // outside quotes
  kDouble,  // inside "..."
  kSingle,  // inside '...'
};

// A value quoted for one of the simple places (the table above). A value
// that begins a shell word (WordStart) with '-' gets "./" in front. An
// empty value gives nothing.
std::string QuoteForShell(std::string_view HostValue, ShellQuoting Where = ShellQuoting::kBare, bool WordStart = true);

// A script for the shell built from the user's own text and the values
// put into it, read as the shell reads it.
class ShellLine {
 public:
  // Text of the user's own, as the shell is to read it (host bytes: the
  // command line's text through os::CommandTextToHost).
  void AddText(std::string_view HostText);
  // A value (a host path: its real bytes) in the form for where it lands;
  // false, and nothing written, when no form can be sure to yield it
  // there. An empty value writes nothing.
  bool AddValue(std::string_view HostValue);

  // The script's argument N (1 to 9) as one word of exactly its bytes:
  // "$N" outside quotes, ${N} inside "..." and bodies, '"$N"' inside
  // '...'; false, and nothing written, where nothing expands (a comment,
  // a quoted body) or a character before it would take it apart.
  bool AddParameter(int N);

  const std::string& Text() const { return Text_; }
  // A value was refused, or a line that a value helped to make ended a
  // here-document: the script must not run.
  bool Refused() const;

  // For the command line's completion: the offset of the quote that is
  // open at the end (its text a command's, not a substitution's inner
  // quoting), or npos; and where the word at the end began (the end itself
  // at a word's start).
  std::size_t OpenQuote(char& Quote) const;
  std::size_t WordBegin() const;

 private:
  enum class K : uint8_t { kScript, kSingle, kDouble, kAnsi, kParamName, kParamWord, kArith, kDelim, kHereDoc };
  enum class PMode : uint8_t { kWord, kPattern, kOther };
  struct Doc {
    std::string Delim;
    bool Quoted = false;
    bool StripTabs = false;
  };
  struct Frame {
    K Kind = K::kScript;
    char Closer = 0;        // kScript: 0 the script, ')' $(...), '`' `...`
    bool InDouble = false;  // backquotes, ${...}: inside "..." (or a body)
    bool Escape = false;    // a backslash waits for its character
    bool EscapeBegan = false;  // kScript: that backslash began a word
    bool BqEscape = false;  // `...`: a backslash of the backquotes' own waits
    bool Dollar = false;    // an unquoted $ waits for what follows it
    bool DollarParen = false;  // "$(" waits: a second "(" makes $((
    bool WordStart = true;     // kScript: nothing of the current word yet
    bool WordHasValue = false;
    bool Comment = false;
    uint8_t Lt = 0;     // kScript: "<" (1) or "<<" (2) just read
    int Parens = 0;     // kScript in $(...) and kArith: open "("
    bool Closing = false;   // kArith: the first ")" of "))" read
    PMode Mode = PMode::kWord;
    bool Body = false;      // ${...}: inside a here-document's body
    char PendingOp = 0;     // kParamWord: a second # or % would double the operator
    std::string Word;       // kScript: the word so far while plain; kParamName: the name; kDelim: the delimiter
    std::size_t Begin = 0;  // where the frame (kScript: its current word) began
    std::vector<Doc> Pending;  // kScript: here-documents whose bodies follow the next newline
    // kDelim:
    char Quote = 0;
    bool Started = false, Quoted = false, StripTabs = false;
    // kHereDoc:
    Doc D;
    std::string Line;       // the body's current line
    bool LineHasValue = false;
    bool LineEscape = false;
  };

  void Feed(std::string_view Raw, bool Value);
  void Deliver(char C, std::size_t Level);
  void Handle(char C);
  void HandleScript(char C);
  void HandleDouble(char C);
  void HandleParamName(char C);
  void HandleParamWord(char C);
  void HandleArith(char C);
  void HandleDelim(char C);
  void HandleBody(char C);
  // $ and what follows it, where expansions work; true when C was taken.
  bool AfterDollar(Frame& F, char C, bool InDouble);
  void Push(K Kind, char Closer = 0, bool InDouble = false);
  void Pop();
  void CloseFrom(std::size_t Index);
  void Newline();
  void EndWord(Frame& F);
  bool BodyEndsByValue() const;
  // The form of a value for the innermost place; false when none.
  bool FormFor(std::string_view V, std::string& Out) const;
  bool ParameterForm(int N, std::string& Out) const;
  // Form written with a backslash for each level of backquotes, and read;
  // false (and nothing written) when it would leave the place.
  bool PutForm(std::string Form, bool Value);
  std::string QuotedWord(std::string_view V) const;

  std::string Text_;
  std::vector<Frame> Frames_{Frame()};
  std::size_t At_ = 0;  // the offset of the raw byte being read
  bool InValue_ = false;
  bool Unsure_ = false;
  bool Refused_ = false;
};

// The one routine for file names put into the command line: HostValue (a
// host path) quoted for the place where the command line's text
// CommandBefore ends (ShellLine), in the command line's own text
// (os::HostTextToCommand). False when it cannot be put there, or when the
// quoted form would not fit a line (255 characters).
bool QuoteForCommandLine(std::string_view CommandBefore, std::string_view HostValue, String& Out);

}  // namespace qor
