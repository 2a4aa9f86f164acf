/*
 * Writes a value, such as a file name, into a shell command so that the shell reads it back as the
 * same text. QuoteForShell serves a caller that already knows the quoting around the value;
 * ShellLine works it out by reading the script byte by byte. Its state is a stack of frames, one
 * for each open quote, substitution, expansion or here-document, with the innermost last. Feed
 * passes bytes through Deliver to the innermost frame's handler; AddValue picks a form for that
 * frame in FormFor, and PutForm feeds it through the same reader to check it. Text must be added
 * in script order. Once Unsure_ or Refused_ is set, no further value is accepted.
 */
#include "core/shellquote.h"

#include <cstring>

#include "platform/fs.h"

namespace qor {
namespace {

bool IsAlnum(unsigned char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9'); }
bool IsNameStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsNameChar(char C) { return IsNameStart(C) || (C >= '0' && C <= '9'); }
// strchr also finds the terminating zero of its string, so a zero byte has to be ruled out first.
bool IsSpecialParam(char C) { return C != 0 && std::strchr("@*#?-$!0123456789", C) != nullptr; }

// Bytes that need no quotes. What is not listed, bytes from 0x80 up included, makes BareForm quote
// the whole word.
bool StaysBare(unsigned char C) {
  switch (C) {
    case '_': case '@': case '%': case '+': case '=': case ':': case ',': case '.': case '/': case '-':
      return true;
    default:
      return IsAlnum(C);
  }
}

// A word "NAME=..." that begins a command assigns instead of running.
bool IsAssignment(std::string_view V) {
  // The text before the first '=' must be a name: "A_1=x" assigns, while "=x", "1a=b" and "a-b=c"
  // do not.
  const auto eq = V.find('=');
  if (eq == std::string_view::npos || eq == 0 || (V[0] >= '0' && V[0] <= '9')) return false;
  for (std::size_t i = 0; i < eq; ++i)
    if (!IsNameChar(V[i])) return false;
  return true;
}

// The bytes that end a word outside quotes.
bool EndsWord(char C) {
  switch (C) {
    case ' ': case '\t': case '\n': case ';': case '&': case '|': case '(': case ')': case '<': case '>':
      return true;
    default:
      return false;
  }
}

// What a $ directly before it makes an expansion of (with $'...' and
// $"..." of some shells).
bool ExpandsAfterDollar(char C) {
  return IsNameChar(C) || C == '{' || C == '(' || C == '\'' || C == '"' || IsSpecialParam(C);
}

// Inside '...': each ' closes, is escaped, and opens again.
std::string SingleInner(std::string_view V) {
  std::string out;
  // The text it's becomes it'\''s; the surrounding quotes are left to the caller.
  for (char c : V) out += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
  return out;
}

// A word outside quotes: as it is when nothing in it is the shell's, else
// in '...'.
std::string BareForm(std::string_view Value, bool WordStart) {
  if (Value.empty()) return {};
  // A leading '-' at the start of a word gets "./", so "-rf" becomes "./-rf" and is no option. The
  // prefix comes before the assignment test: "./-a=b" is no assignment, as '.' cannot be in a
  // name.
  std::string v = WordStart && Value.front() == '-' ? "./" : "";
  v.append(Value);
  // A word such as A=1 has only bare bytes, yet it is quoted at the start of a word, because 'A=1'
  // is a command or an argument and not an assignment.
  bool bare = !(WordStart && IsAssignment(v));
  for (std::size_t i = 0; i < v.size() && bare; ++i) bare = StaysBare(static_cast<unsigned char>(v[i]));
  return bare ? v : "'" + SingleInner(v) + "'";
}

// Inside "...": a backslash before $ ` " \ (and Extra).
std::string DoubleInner(std::string_view V, char Extra = 0) {
  std::string out;
  for (char c : V) {
    if (c == '$' || c == '`' || c == '"' || c == '\\' || (Extra && c == Extra)) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// Gives only the inside of the quotes for the two quoted places; the quotes themselves are already
// in the caller's text. An empty value gives an empty text, not a pair of quotes.
std::string QuoteForShell(std::string_view HostValue, ShellQuoting Where, bool WordStart) {
  if (HostValue.empty()) return {};
  if (Where == ShellQuoting::kBare) return BareForm(HostValue, WordStart);
  std::string v = WordStart && HostValue.front() == '-' ? "./" : "";
  v.append(HostValue);
  return Where == ShellQuoting::kDouble ? DoubleInner(v) : SingleInner(v);
}

// ---------------------------------------------------------------- reading the script

void ShellLine::AddText(std::string_view HostText) { Feed(HostText, false); }

void ShellLine::Feed(std::string_view Raw, bool Value) {
  InValue_ = Value;
  for (char c : Raw) {
    // At_ is the offset of the byte about to be read. Push and HandleScript store it as Begin, so
    // it must be taken before the byte is appended.
    At_ = Text_.size();
    Text_ += c;
    Deliver(c, 0);
  }
  InValue_ = false;
}

// A byte goes through the layers that see the text before what lies
// inside them: backquotes take their own backslashes off (and a backquote
// of their own ends them), a here-document's body is cut into lines before
// its expansions are read. The innermost place then reads it.
void ShellLine::Deliver(char C, std::size_t Level) {
  // Goes from the outermost frame inwards, starting at Level. A layer either swallows the byte, or
  // hands it on with continue; a byte that passes them all reaches Handle.
  for (std::size_t i = Level; i < Frames_.size(); ++i) {
    Frame& f = Frames_[i];
    if (f.Kind == K::kScript && f.Closer == '`') {
      if (f.BqEscape) {
        f.BqEscape = false;
        // Backquotes take the backslash off only before $, ` and \, and before " when they stand
        // inside "...". So \$ reaches the inner frames as $, while \n reaches them as both bytes.
        // The flag is cleared beforehand because Deliver can change Frames_ and leave f dangling.
        if (C != '$' && C != '`' && C != '\\' && !(C == '"' && f.InDouble)) Deliver('\\', i + 1);
        Deliver(C, i + 1);
        return;
      }
      if (C == '\\') {
        f.BqEscape = true;
        return;
      }
      if (C == '`') {
        CloseFrom(i);
        return;
      }
      continue;
    }
    if (f.Kind != K::kHereDoc) continue;
    // Remembers that a value took part in this line. If the line then turns out to be the
    // delimiter, the value would have ended the document, and the command is refused.
    if (InValue_) f.LineHasValue = true;
    if (!f.D.Quoted) {
      if (f.LineEscape) {
        f.LineEscape = false;
        // A backslash and a newline join two lines of the body.
        if (C == '\n') f.Line.pop_back();
        else f.Line += C;
        continue;
      }
      // The backslash is also appended to Line just below, which is why a following newline pops
      // it again: "ab\", newline, "c" is compared as "abc".
      if (C == '\\') f.LineEscape = true;
    }
    if (C != '\n') {
      f.Line += C;
      continue;
    }
    std::string_view line = f.Line;
    // For a line of tabs alone find_first_not_of gives npos, and min cuts that down to the line's
    // size, leaving an empty line.
    if (f.D.StripTabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
    if (line != f.D.Delim) {
      f.Line.clear();
      f.LineHasValue = false;
      continue;
    }
    // The delimiter line: the document ends.
    if (f.LineHasValue) Refused_ = true;
    // Shells part on a document that ends inside one of its substitutions.
    if (i + 1 < Frames_.size()) Unsure_ = true;
    // Drops the document's frame with all that is open inside it; f and line are dead from here
    // on. The delimiter's newline is not passed to Handle.
    Frames_.resize(i);
    Frame& owner = Frames_.back();
    if (!owner.Pending.empty()) {
      // Several documents can be announced on one line, as in "<<A <<B"; the next body starts
      // right after the previous delimiter line. The copy is taken before erase and Push, which
      // move or free the element.
      const Doc next = owner.Pending.front();
      owner.Pending.erase(owner.Pending.begin());
      Push(K::kHereDoc);
      Frames_.back().D = next;
    }
    return;
  }
  Handle(C);
}

void ShellLine::Handle(char C) {
  switch (Frames_.back().Kind) {
    case K::kScript: HandleScript(C); return;
    case K::kSingle:
      if (C == '\'') Pop();
      return;
    case K::kDouble: HandleDouble(C); return;
    case K::kAnsi:
      // $'...' reads escapes in some shells and not in others.
      if (C == '\\') Unsure_ = true;
      else if (C == '\'') Pop();
      return;
    case K::kParamName: HandleParamName(C); return;
    case K::kParamWord: HandleParamWord(C); return;
    case K::kArith: HandleArith(C); return;
    case K::kDelim: HandleDelim(C); return;
    case K::kHereDoc: HandleBody(C); return;
  }
}

// Opens a frame at the current byte. The vector may reallocate, so references to frames taken
// before the call must not be used after it.
void ShellLine::Push(K Kind, char Closer, bool InDouble) {
  Frame f;
  f.Kind = Kind;
  f.Closer = Closer;
  f.InDouble = InDouble;
  f.Begin = At_;
  Frames_.push_back(std::move(f));
}

void ShellLine::Pop() {
  Frames_.pop_back();
  Frame& p = Frames_.back();
  // The word goes on after a closing quote or expansion: in 'a'-b the '-' does not begin a word.
  if (p.Kind == K::kScript) p.WordStart = false;
}

// A substitution ends at Index (by its ")" or its backquote).
void ShellLine::CloseFrom(std::size_t Index) {
  const Frame& f = Frames_[Index];
  // Something still open or half read inside the substitution, or a here-document announced but
  // not yet begun, means that this reading may differ from the shell's.
  if (Index + 1 < Frames_.size() || f.Escape || f.DollarParen || f.Lt || !f.Pending.empty()) Unsure_ = true;
  Frames_.resize(Index);
  Frame& p = Frames_.back();
  if (p.Kind == K::kScript) p.WordStart = false;
}

void ShellLine::EndWord(Frame& F) {
  // A case's patterns end in a ")" of their own, which a substitution's
  // parentheses cannot be counted past.
  if (F.Word == "case" && !F.WordHasValue && F.Closer == ')') Unsure_ = true;
  F.Word.clear();
}

void ShellLine::Newline() {
  Frame& f = Frames_.back();
  f.WordStart = true;
  f.Lt = 0;
  // The first announced document begins with the byte after this newline; Deliver starts the
  // others when their turn comes.
  if (f.Pending.empty()) return;
  const Doc d = f.Pending.front();
  f.Pending.erase(f.Pending.begin());
  Push(K::kHereDoc);
  Frames_.back().D = d;
}

// Reads the bytes after a '$' kept by the handlers. "$(" needs one more byte: a second '(' opens
// arithmetic, another byte is already the first of the inner script. True means that the byte is
// used up; false means that the caller reads it as an ordinary one. F must not be touched after a
// Push.
bool ShellLine::AfterDollar(Frame& F, char C, bool InDouble) {
  if (F.DollarParen) {
    F.DollarParen = false;
    if (C == '(') {
      Push(K::kArith);
      return true;
    }
    Push(K::kScript, ')');
    HandleScript(C);
    return true;
  }
  if (!F.Dollar) return false;
  F.Dollar = false;
  if (C == '(') {
    F.DollarParen = true;
    return true;
  }
  if (C == '{') {
    // Carries the here-document mark into nested ${...}; FormFor refuses values in such words. It
    // is read before Push, which can invalidate F.
    const bool body = F.Kind == K::kHereDoc || F.Body;
    Push(K::kParamName, 0, InDouble);
    Frames_.back().Body = body;
    return true;
  }
  if (!InDouble && C == '\'') {
    Push(K::kAnsi);
    return true;
  }
  if (!InDouble && C == '"') {
    Push(K::kDouble);
    return true;
  }
  return false;
}

void ShellLine::HandleScript(char C) {
  Frame& f = Frames_.back();
  if (f.Comment) {
    if (C == '\n') {
      f.Comment = false;
      Newline();
    }
    return;
  }
  if (f.Escape) {
    f.Escape = false;
    if (C != '\n') f.WordStart = false;
    return;
  }
  // Lt counts the '<' read so far. After two, this byte decides: '-' asks for tabs to be stripped,
  // and anything but '<' or '-' already belongs to the delimiter.
  if (f.Lt == 2) {
    f.Lt = 0;
    if (C == '<') {
      // <<< is a here-string to some shells, an error to others.
      Unsure_ = true;
      return;
    }
    Push(K::kDelim);
    Frames_.back().StripTabs = C == '-';
    if (C != '-') HandleDelim(C);
    return;
  }
  if (f.Lt == 1 && C != '<') f.Lt = 0;
  if (AfterDollar(f, C, false)) return;
  const bool start = f.WordStart;
  // The word begins at this byte. When the byte is a quote, the quote's frame gets the same Begin,
  // and QuotedWord recognises by that a quote that opens the word.
  if (start && !EndsWord(C)) {
    f.Begin = At_;
    f.Word.clear();
    f.WordHasValue = false;
  }
  if (InValue_) f.WordHasValue = true;
  // Marks a word that holds more than plain name letters. The mark stays until the word ends, so
  // c"as"e is not taken for the keyword case.
  const auto notPlain = [&f] { f.Word = "\x01"; };
  switch (C) {
    case '\\':
      f.Escape = true;
      f.EscapeBegan = start;
      f.WordStart = false;
      notPlain();
      return;
    case '\'':
    case '"':
      f.WordStart = false;
      notPlain();
      Push(C == '"' ? K::kDouble : K::kSingle);
      return;
    case '`':
      f.WordStart = false;
      notPlain();
      Push(K::kScript, '`');
      return;
    case '$':
      f.Dollar = true;
      f.WordStart = false;
      notPlain();
      return;
    case '#':
      // Only at the start of a word does '#' begin a comment; in a#b it is text.
      if (start) {
        f.Comment = true;
        return;
      }
      break;
    case '<':
      EndWord(f);
      f.Lt = f.Lt == 1 ? 2 : 1;
      f.WordStart = true;
      return;
    case '(':
      EndWord(f);
      // Counted only inside $(...), to tell its own ")" from inner ones: in $( (a) ) the count
      // goes to 1, back to 0, and the next ")" closes the substitution.
      if (f.Closer == ')') ++f.Parens;
      f.WordStart = true;
      return;
    case ')':
      EndWord(f);
      if (f.Closer == ')') {
        if (f.Parens == 0) {
          CloseFrom(Frames_.size() - 1);
          return;
        }
        --f.Parens;
      }
      f.WordStart = true;
      return;
    case '\n':
      EndWord(f);
      Newline();
      return;
    default:
      break;
  }
  if (EndsWord(C)) {
    EndWord(f);
    f.WordStart = true;
    return;
  }
  f.WordStart = false;
  if (IsNameStart(C) && f.Word != "\x01") f.Word += C;
  else notPlain();
}

void ShellLine::HandleDouble(char C) {
  Frame& f = Frames_.back();
  if (f.Escape) {
    f.Escape = false;
    return;
  }
  if (AfterDollar(f, C, true)) return;
  switch (C) {
    case '\\': f.Escape = true; return;
    case '"': Pop(); return;
    case '$': f.Dollar = true; return;
    // InDouble makes Deliver take the backslash off \" as well within these backquotes.
    case '`': Push(K::kScript, '`', true); return;
    default: return;
  }
}

void ShellLine::HandleParamName(char C) {
  Frame& f = Frames_.back();
  std::string& w = f.Word;
  const auto word = [&](PMode Mode) {
    f.Kind = K::kParamWord;
    f.Mode = Mode;
  };
  // Closing here means that a ':' followed the name. The next byte tells ${x:-y}, where a value
  // can go, from forms such as ${x:0:2}, where FormFor refuses one.
  if (f.Closing) {
    // After "${name:".
    f.Closing = false;
    const bool plain = std::strchr("-=?+", C) != nullptr;
    word(plain ? PMode::kWord : PMode::kOther);
    if (!plain) HandleParamWord(C);
    return;
  }
  if (C == '}' && !w.empty()) {
    Pop();
    return;
  }
  // The name: a name, digits or one special parameter, after a # for
  // its length.
  if (w.empty() || (w == "#" && (IsNameChar(C) || IsSpecialParam(C)))) {
    if (!IsNameChar(C) && !IsSpecialParam(C)) {
      Unsure_ = true;
      word(PMode::kOther);
      return;
    }
    w += C;
    return;
  }
  // The first character of the name itself, past a length '#': for "#ab" it is 'a'. It decides
  // whether the name goes on with name characters or with digits only.
  const char n = w.size() > 1 && w[0] == '#' ? w[1] : w[0];
  const bool digit = C >= '0' && C <= '9';
  if ((IsNameStart(n) && IsNameChar(C)) || (n >= '0' && n <= '9' && digit)) {
    w += C;
    return;
  }
  if (C == ':') {
    f.Closing = true;
    return;
  }
  if (std::strchr("-=?+", C) != nullptr) {
    word(PMode::kWord);
    return;
  }
  if (C == '#' || C == '%') {
    word(PMode::kPattern);
    // The operator may be doubled, as in ${x##y}; HandleParamWord then skips the second one
    // instead of reading it as part of the pattern.
    f.PendingOp = C;
    return;
  }
  word(PMode::kOther);
  HandleParamWord(C);
}

void ShellLine::HandleParamWord(char C) {
  Frame& f = Frames_.back();
  if (f.PendingOp) {
    const char op = f.PendingOp;
    f.PendingOp = 0;
    if (C == op) return;
  }
  if (f.Escape) {
    f.Escape = false;
    return;
  }
  if (AfterDollar(f, C, true)) return;
  switch (C) {
    case '}': Pop(); return;
    case '\\': f.Escape = true; return;
    case '$': f.Dollar = true; return;
    case '`': Push(K::kScript, '`', f.InDouble); return;
    case '"': Push(K::kDouble); return;
    case '\'':
      // Inside "..." the shells part on a quote in such a word.
      if (f.InDouble && f.Mode != PMode::kPattern) {
        Unsure_ = true;
        return;
      }
      Push(K::kSingle);
      return;
    default: return;
  }
}

void ShellLine::HandleArith(char C) {
  Frame& f = Frames_.back();
  // The first ")" outside inner parentheses sets Closing and the second ends the frame. In
  // $((1+(2))) the inner pair takes Parens to 1 and back to 0, and the last two close.
  if (f.Closing) {
    if (C != ')') Unsure_ = true;
    Pop();
    return;
  }
  if (f.Escape) {
    f.Escape = false;
    return;
  }
  if (AfterDollar(f, C, true)) return;
  switch (C) {
    case '\\': f.Escape = true; return;
    case '$': f.Dollar = true; return;
    case '`': Push(K::kScript, '`'); return;
    case '(': ++f.Parens; return;
    case ')':
      if (f.Parens > 0) --f.Parens;
      else f.Closing = true;
      return;
    case '\'':
    case '"': Unsure_ = true; return;
    default: return;
  }
}

// Collects the delimiter with its quotes and backslashes removed: <<'E F' gives "E F". Any quoting
// at all sets Quoted, which turns off expansion in the body.
void ShellLine::HandleDelim(char C) {
  Frame& f = Frames_.back();
  if (f.Escape) {
    f.Escape = false;
    f.Word += C;
    return;
  }
  if (f.Quote) {
    if (C == f.Quote) f.Quote = 0;
    else if (C == '\\' && f.Quote == '"') f.Escape = true;
    else f.Word += C;
    return;
  }
  if (!f.Started && (C == ' ' || C == '\t')) return;
  if (C == '\\' || C == '\'' || C == '"') {
    f.Started = f.Quoted = true;
    if (C == '\\') f.Escape = true;
    else f.Quote = C;
    return;
  }
  if (!EndsWord(C)) {
    if (C == '$' || C == '`') Unsure_ = true;  // a delimiter is never expanded, but shells differ on it
    f.Word += C;
    f.Started = true;
    return;
  }
  if (!f.Started) Unsure_ = true;
  // Copied before pop_back destroys the frame. The byte that ended the delimiter goes back to the
  // script, since a newline there must also start the body.
  const Doc d{f.Word, f.Quoted, f.StripTabs};
  const bool started = f.Started;
  Frames_.pop_back();
  if (started) Frames_.back().Pending.push_back(d);
  HandleScript(C);
}

// Quote characters mean nothing in a body; only backslash, $ and backquote count, and in a
// document with a quoted delimiter not even those.
void ShellLine::HandleBody(char C) {
  Frame& f = Frames_.back();
  if (f.D.Quoted) return;
  if (f.Escape) {
    f.Escape = false;
    return;
  }
  if (AfterDollar(f, C, true)) return;
  switch (C) {
    case '\\': f.Escape = true; return;
    case '$': f.Dollar = true; return;
    case '`': Push(K::kScript, '`'); return;
    default: return;
  }
}

// ---------------------------------------------------------------- the values

// A value that a quote opens a word with: "./" before a leading '-', so
// that no file name becomes an option.
std::string ShellLine::QuotedWord(std::string_view V) const {
  const std::size_t n = Frames_.size();
  // True when the quote stands directly in a script, began the word and has nothing after it yet.
  // For rm " both frames begin at 3 and the text is 4 long, so the value -f becomes ./-f; after rm
  // "a it stays as it is.
  const bool opens = n >= 2 && Frames_[n - 2].Kind == K::kScript && Frames_[n - 2].Begin == Frames_[n - 1].Begin &&
                     Text_.size() == Frames_[n - 1].Begin + 1;
  return (opens && V[0] == '-' ? "./" : "") + std::string(V);
}

// Picks the spelling of V for the innermost frame and the half-read byte before it. V must not be
// empty, since V[0] is read; AddValue sees to that. On false Out is left untouched.
bool ShellLine::FormFor(std::string_view V, std::string& Out) const {
  const bool newline = V.find('\n') != std::string_view::npos;
  // A line of the value inside a substitution of a here-document's body
  // could end the document.
  for (std::size_t i = 0; i + 1 < Frames_.size(); ++i)
    if (Frames_[i].Kind == K::kHereDoc && newline) return false;
  const Frame& f = Frames_.back();
  const std::string_view first = V.substr(0, 1), rest = V.substr(1);
  std::string form;
  switch (f.Kind) {
    case K::kScript:
      if (f.Comment) {
        if (newline) return false;
        form = V;
      } else if (f.Lt == 2) {
        return false;
      } else if (f.Escape) {
        // The text's backslash escapes the value's first byte, which so
        // goes as it is (a newline there would join two lines).
        const std::string v = (f.EscapeBegan && V[0] == '-' ? "./" : "") + std::string(V);
        if (v[0] == '\n') return false;
        form = v.substr(0, 1) + BareForm(std::string_view(v).substr(1), false);
      } else if (f.Dollar) {
        if (V[0] == '\n') return false;
        // The backslash keeps the text's '$' from expanding the value: after $ the value "HOME x"
        // is written \H'OME x'. A newline is refused, as a backslash before it would join two
        // lines.
        form = "\\" + std::string(first) + BareForm(rest, false);
      } else {
        form = BareForm(V, f.WordStart);
      }
      break;
    case K::kSingle:
      form = SingleInner(QuotedWord(V));
      break;
    case K::kDouble:
      if (f.Escape) {
        if (V[0] == '\n') return false;
        form = std::string(first) + DoubleInner(rest);
      } else if (f.Dollar) {
        // Closes the quote right after the '$', writes the value outside it and opens the quote
        // again, so "$ with HOME goes on as "$"HOME".
        form = "\"" + BareForm(V, false) + "\"";
      } else {
        form = DoubleInner(QuotedWord(V));
      }
      break;
    case K::kParamWord: {
      if (f.Mode == PMode::kOther || f.Body) return false;
      // Tells whether '...' quotes in this word: outside "...", or in a pattern after # or %.
      // Elsewhere the value is escaped with backslashes instead.
      const bool quotes = !f.InDouble || f.Mode == PMode::kPattern;
      std::string head;
      std::string_view tail = V;
      if (f.Escape || (f.Dollar && quotes)) {
        if (V[0] == '\n') return false;
        head = (f.Escape ? "" : "\\") + std::string(first);
        tail = rest;
      } else if (f.Dollar && ExpandsAfterDollar(V[0])) {
        // Here no quote can part the '$' from the value, so a value that would become its name is
        // refused.
        return false;
      }
      if (quotes) {
        form = head + (tail.empty() ? std::string() : "'" + SingleInner(tail) + "'");
      } else {
        if (V.find('\'') != std::string_view::npos) return false;
        // A '}' in the value is escaped too, or it would end the expansion early.
        form = head + DoubleInner(tail, '}');
      }
      break;
    }
    case K::kHereDoc: {
      const bool lineStart = f.D.StripTabs ? f.Line.find_first_not_of('\t') == std::string::npos : f.Line.empty();
      if (f.D.Quoted) {
        // Nothing can be escaped in such a body. A newline could make a line of the value the
        // delimiter, and a leading tab would be stripped.
        if (newline || (f.D.StripTabs && lineStart && V[0] == '\t')) return false;
        form = V;
        break;
      }
      std::string_view tail = V;
      if (f.Escape) {
        if (V[0] == '\n') return false;
        form = first;
        tail = rest;
      } else if (f.Dollar) {
        if (ExpandsAfterDollar(V[0])) return false;
      } else if (lineStart) {
        // An empty substitution at the start of the line keeps it from matching the delimiter and
        // its tabs from being stripped, yet adds no output: the value EOF under <<EOF is written
        // $(:)EOF. Each newline within the value gets the same after it.
        form = "$(:)";
      }
      for (char c : tail) {
        if (c == '$' || c == '`' || c == '\\') form += '\\';
        form += c;
        if (c == '\n') form += "$(:)";
      }
      break;
    }
    default:
      return false;
  }
  Out = std::move(form);
  return true;
}

// Writes a reference to positional parameter N, from 1 to 9, with double quotes around it wherever
// the place allows word splitting. Inside '...' the quote is closed around it, giving '"$1"'.
bool ShellLine::ParameterForm(int N, std::string& Out) const {
  const Frame& f = Frames_.back();
  if (N < 1 || N > 9 || f.Escape || f.Dollar || f.DollarParen) return false;
  const std::string n(1, static_cast<char>('0' + N));
  switch (f.Kind) {
    case K::kScript:
      if (f.Comment || f.Lt == 2) return false;
      Out = "\"$" + n + "\"";
      return true;
    case K::kSingle:
      Out = "'\"$" + n + "\"'";
      return true;
    case K::kDouble:
      Out = "${" + n + "}";
      return true;
    case K::kParamWord:
      if (f.Mode == PMode::kOther) return false;
      Out = f.InDouble && f.Mode == PMode::kWord ? "${" + n + "}" : "\"$" + n + "\"";
      return true;
    case K::kHereDoc:
      if (f.D.Quoted) return false;
      Out = "${" + n + "}";
      return true;
    default:
      return false;
  }
}

bool ShellLine::PutForm(std::string Form, bool Value) {
  // Each level of backquotes takes off a level of backslashes.
  for (std::size_t i = Frames_.size(); i-- > 0;) {
    const Frame& b = Frames_[i];
    if (b.Kind != K::kScript || b.Closer != '`') continue;
    std::string e;
    for (char c : Form) {
      if (c == '\\' || c == '$' || c == '`' || (c == '"' && b.InDouble)) e += '\\';
      e += c;
    }
    Form = std::move(e);
  }
  // Saved so that a form which fails the trial can be taken back. Only the frames and the text are
  // restored; a doubt raised during the trial stays, and later values are refused.
  const std::vector<Frame> before = Frames_;
  const std::size_t size = Text_.size();
  Feed(Form, Value);
  // What is put in must leave the script where it found it.
  bool same = !Unsure_ && !Refused_ && Frames_.size() == before.size();
  for (std::size_t i = 0; same && i < before.size(); ++i)
    same = Frames_[i].Kind == before[i].Kind && Frames_[i].Closer == before[i].Closer &&
           Frames_[i].Comment == before[i].Comment;
  if (same) return true;
  Frames_ = before;
  Text_.resize(size);
  return false;
}

// A false return does not by itself refuse the line, unlike in AddValue, so the caller can still
// try another way.
bool ShellLine::AddParameter(int N) {
  std::string form;
  return !Unsure_ && ParameterForm(N, form) && PutForm(std::move(form), false);
}

// One failure is final: Refused_ stays set and later calls fail as well. An empty value succeeds
// and adds nothing to the text.
bool ShellLine::AddValue(std::string_view HostValue) {
  if (Refused_ || Unsure_) {
    Refused_ = true;
    return false;
  }
  if (HostValue.empty()) return true;
  if (Frames_.back().DollarParen) {
    // "$(" and the value: a command, whatever the value begins with.
    Frames_.back().DollarParen = false;
    Push(K::kScript, ')');
  }
  std::string form;
  if (!FormFor(HostValue, form) || !PutForm(std::move(form), true)) {
    Refused_ = true;
    return false;
  }
  return true;
}

bool ShellLine::Refused() const {
  if (Refused_) return true;
  // The text ends in a body's line that a value made its delimiter.
  for (const Frame& f : Frames_) {
    if (f.Kind != K::kHereDoc || !f.LineHasValue) continue;
    std::string_view line = f.Line;
    if (f.D.StripTabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
    if (line == f.D.Delim) return true;
  }
  return false;
}

std::size_t ShellLine::OpenQuote(char& Quote) const {
  const Frame& f = Frames_.back();
  // Only a quote that stands directly in a script counts, not one inside an expansion. On npos
  // Quote is not written; otherwise the answer is the offset of the opening quote in the text.
  if ((f.Kind != K::kSingle && f.Kind != K::kDouble) || Frames_.size() < 2 ||
      Frames_[Frames_.size() - 2].Kind != K::kScript)
    return std::string::npos;
  Quote = f.Kind == K::kSingle ? '\'' : '"';
  return f.Begin;
}

// Looks for the nearest enclosing script, past open quotes and expansions. Both "ls ab" and "ls "
// give 3: the first is where ab begins, the second the end of the text, where a new word would
// start.
std::size_t ShellLine::WordBegin() const {
  for (std::size_t i = Frames_.size(); i-- > 0;) {
    const Frame& f = Frames_[i];
    if (f.Kind == K::kScript) return f.WordStart ? Text_.size() : f.Begin;
  }
  return Text_.size();
}

bool QuoteForCommandLine(std::string_view CommandBefore, std::string_view HostValue, String& Out) {
  ShellLine line;
  line.AddText(os::CommandTextToHost(CommandBefore));
  // The command before is read only to learn the place; Out receives just what the value added
  // after this offset. The length is checked after the conversion back, and Out is written only on
  // success.
  const std::size_t from = line.Text().size();
  if (!line.AddValue(HostValue)) return false;
  const std::string text = os::HostTextToCommand(std::string_view(line.Text()).substr(from));
  if (text.size() > String::kMax) return false;
  Out = text;
  return true;
}

}  // namespace qor
