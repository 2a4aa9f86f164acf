/*
 * Wraps PCRE2 for the program: patterns are compiled, matched against a subject and used to expand
 * replacement templates. The option word is translated through one rule table, once for compiling
 * and once for matching. A TRegExp keeps the offsets and Count of its last match but not the
 * subject, so the text functions must be given the same subject again. Library memory comes from
 * the program's heap, and a shortage is raised after the library call has returned. RegExpCache
 * holds compiled patterns by their text for RegExpReplace.
 */
#include "core/regexp.h"

// Must come before the include: it makes the plain pcre2_ names stand for the 8-bit library.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <string>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "core/numfmt.h"
#include "core/runerror.h"
#include "core/strings.h"

namespace qor {
namespace {

// Limits of one match: steps of the matcher, nesting of its backtracking
// and the memory of its backtracking frames (in KiB).
constexpr uint32_t kMatchLimit = 2'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr PCRE2_SIZE kHeapLimitKiB = 32 * 1024;

// ---- Allocation through the program's heap -----------------------------

// Set by the allocator when a request could not be met; the error is
// raised once the library has returned, never inside its frames.
bool gPcreOutOfMemory = false;

// The library sees the null and gives up its own call; the flag then lets CheckPcreMemory tell
// this apart from an error in the pattern.
void* PcreAlloc(PCRE2_SIZE Size, void*) {
  void* p = TryGetMem(Size);
  if (!p) gPcreOutOfMemory = true;
  return p;
}

void PcreFree(void* P, void*) { FreeMem(P); }

void CheckPcreMemory() {
  if (gPcreOutOfMemory) {
    // Cleared before the error is raised, so that an old shortage is not reported again after a
    // later call.
    gPcreOutOfMemory = false;
    RunError(kReHeapOverflow);
  }
}

// One set serves every TRegExp. The two defaults are kept so that a pattern without its own
// newline or \R convention can be given the library's again.
struct PcreContexts {
  pcre2_general_context* General = nullptr;
  pcre2_compile_context* Compile = nullptr;
  pcre2_match_context* Match = nullptr;
  uint32_t DefaultNewline = 0;
  uint32_t DefaultBsr = 0;
};

const PcreContexts& Contexts() {
  // Runs once, at the first use. Each memory check comes before the contexts it covers are used:
  // General by the two creations, Match by the limit setters.
  static const PcreContexts contexts = [] {
    PcreContexts c;
    c.General = pcre2_general_context_create(&PcreAlloc, &PcreFree, nullptr);
    CheckPcreMemory();
    c.Compile = pcre2_compile_context_create(c.General);
    c.Match = pcre2_match_context_create(c.General);
    CheckPcreMemory();
    pcre2_set_match_limit(c.Match, kMatchLimit);
    pcre2_set_depth_limit(c.Match, kDepthLimit);
    pcre2_set_heap_limit(c.Match, kHeapLimitKiB);
    pcre2_config(PCRE2_CONFIG_NEWLINE, &c.DefaultNewline);
    pcre2_config(PCRE2_CONFIG_BSR, &c.DefaultBsr);
    return c;
  }();
  return contexts;
}

// ---- The program's options in PCRE2's terms ---------------------------

enum class Into : uint8_t { Compile, Match, Newline, Bsr };

// The option word has Value in the bits of Mask: PCRE2's Pcre2 goes Into
// its place.
struct OptionRule {
  // For a plain flag Mask and Value are the same bit; for the newline and \R conventions Mask
  // covers the whole field and Value is one setting of it. An option that counts both when
  // compiling and when matching, such as kReAnchored, has two rules.
  uint32_t Mask;
  uint32_t Value;
  Into Where;
  uint32_t Pcre2;
};

constexpr uint32_t kBsrMask = kReBsrAnyCrLf | kReBsrUnicode;

// kReExtra has no counterpart: PCRE2 always refuses unknown escapes. The
// newline and \R conventions are compile-time settings in PCRE2; in a
// match option word they are ignored.
constexpr OptionRule kOptionRules[] = {
    {kReCaseless, kReCaseless, Into::Compile, PCRE2_CASELESS},
    {kReMultiline, kReMultiline, Into::Compile, PCRE2_MULTILINE},
    {kReDotAll, kReDotAll, Into::Compile, PCRE2_DOTALL},
    {kReExtended, kReExtended, Into::Compile, PCRE2_EXTENDED},
    {kReAnchored, kReAnchored, Into::Compile, PCRE2_ANCHORED},
    {kReAnchored, kReAnchored, Into::Match, PCRE2_ANCHORED},
    {kReDollarEndOnly, kReDollarEndOnly, Into::Compile, PCRE2_DOLLAR_ENDONLY},
    {kReNotBol, kReNotBol, Into::Match, PCRE2_NOTBOL},
    {kReNotEol, kReNotEol, Into::Match, PCRE2_NOTEOL},
    {kReUngreedy, kReUngreedy, Into::Compile, PCRE2_UNGREEDY},
    {kReNotEmpty, kReNotEmpty, Into::Match, PCRE2_NOTEMPTY},
    {kReUtf8, kReUtf8, Into::Compile, PCRE2_UTF},
    {kReNoAutoCapture, kReNoAutoCapture, Into::Compile, PCRE2_NO_AUTO_CAPTURE},
    {kReNoUtf8Check, kReNoUtf8Check, Into::Compile, PCRE2_NO_UTF_CHECK},
    {kReNoUtf8Check, kReNoUtf8Check, Into::Match, PCRE2_NO_UTF_CHECK},
    {kReAutoCallout, kReAutoCallout, Into::Compile, PCRE2_AUTO_CALLOUT},
    {kRePartial, kRePartial, Into::Match, PCRE2_PARTIAL_SOFT},
    {kReFirstLine, kReFirstLine, Into::Compile, PCRE2_FIRSTLINE},
    {kReDupNames, kReDupNames, Into::Compile, PCRE2_DUPNAMES},
    {kReNewlineMask, kReNewlineCr, Into::Newline, PCRE2_NEWLINE_CR},
    {kReNewlineMask, kReNewlineLf, Into::Newline, PCRE2_NEWLINE_LF},
    {kReNewlineMask, kReNewlineCrLf, Into::Newline, PCRE2_NEWLINE_CRLF},
    {kReNewlineMask, kReNewlineAny, Into::Newline, PCRE2_NEWLINE_ANY},
    {kReNewlineMask, kReNewlineAnyCrLf, Into::Newline, PCRE2_NEWLINE_ANYCRLF},
    {kBsrMask, kReBsrAnyCrLf, Into::Bsr, PCRE2_BSR_ANYCRLF},
    {kBsrMask, kReBsrUnicode, Into::Bsr, PCRE2_BSR_UNICODE},
    {kReJavaScriptCompat, kReJavaScriptCompat, Into::Compile,
     PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF},
};

struct Pcre2Options {
  uint32_t Flags = 0;
  uint32_t Newline = 0;  // 0: the library's default
  uint32_t Bsr = 0;
};

// ForMatch chooses which flags are collected; Newline and Bsr are filled in either way, but Run
// uses just the flags.
Pcre2Options Translate(uint32_t Options, bool ForMatch) {
  Pcre2Options o;
  for (const OptionRule& r : kOptionRules) {
    // The whole field is compared, not tested for a common bit, so a convention is not taken for
    // another one that shares bits with it.
    if ((Options & r.Mask) != r.Value) continue;
    switch (r.Where) {
      case Into::Compile:
        if (!ForMatch) o.Flags |= r.Pcre2;
        break;
      case Into::Match:
        if (ForMatch) o.Flags |= r.Pcre2;
        break;
      case Into::Newline:
        o.Newline = r.Pcre2;
        break;
      case Into::Bsr:
        o.Bsr = r.Pcre2;
        break;
    }
  }
  return o;
}

PCRE2_SPTR AsSubject(std::string_view S) { return reinterpret_cast<PCRE2_SPTR>(S.data()); }

// ---- Templates ----------------------------------------------------------

bool IsNameChar(char C) {
  // The minus lets a group counted from the end, such as <-1>, get through to WholeNumber.
  return C == '-' || (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The case mode of a letter after '\' (ChangeTextCase's modes), 0 for none.
int32_t CaseModeOf(char C) {
  switch (C) {
    case 'U': case 'u': return kCaseUpper;
    case 'L': case 'l': return kCaseLower;
    case 'I': case 'i': case 'T': case 't': return kCaseCapitalize;
    case 'F': case 'f': return kCaseSentence;
    default: return 0;
  }
}

// A whole number, optionally negative.
std::optional<int32_t> WholeNumber(std::string_view S) {
  const bool neg = !S.empty() && S[0] == '-';
  if (neg) S.remove_prefix(1);
  // Nine digits at most, so 999999999 is the largest value and v cannot overflow.
  if (S.empty() || S.size() > 9) return std::nullopt;
  int32_t v = 0;
  for (char c : S) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return neg ? -v : v;
}

}  // namespace

// ---- TRegExp ------------------------------------------------------------

TRegExp::TRegExp(std::string_view APattern, uint32_t Options) : Pattern(APattern) {
  const PcreContexts& ctx = Contexts();
  const Pcre2Options o = Translate(Options & kReCompileMask, false);
  // The compile context is shared, so both conventions are set for each pattern; otherwise one
  // pattern's choice would carry over to the next.
  pcre2_set_newline(ctx.Compile, o.Newline ? o.Newline : ctx.DefaultNewline);
  pcre2_set_bsr(ctx.Compile, o.Bsr ? o.Bsr : ctx.DefaultBsr);
  int error = 0;
  PCRE2_SIZE offset = 0;
  Code = pcre2_compile(AsSubject(Pattern), Pattern.size(), o.Flags, &error, &offset, ctx.Compile);
  // Comes before the test of Code, so that a lack of memory is raised as such and not stored as a
  // fault of the pattern.
  CheckPcreMemory();
  if (!Code) {
    PCRE2_UCHAR text[256] = {};
    pcre2_get_error_message(error, text, sizeof text);
    ErrorText = reinterpret_cast<const char*>(text);
    ErrorOffset = static_cast<int32_t>(offset);
    return;
  }
  MatchData = pcre2_match_data_create(kMaxPairs, ctx.General);
  if (!MatchData) {
    // The compiled pattern is released before CheckPcreMemory raises the error, since nothing
    // after that would free it here.
    pcre2_code_free(Code);
    Code = nullptr;
    CheckPcreMemory();
  }
  Failed = false;
}

void TRegExp::Done(bool Free) {
  pcre2_match_data_free(MatchData);
  MatchData = nullptr;
  pcre2_code_free(Code);
  Code = nullptr;
  // The base class comes last, once both PCRE2 blocks are released.
  TBaseObject::Done(Free);
}

// Leaves the result in Count: above 0, the number of offset pairs that can be read; below 0, a
// PCRE2 code such as "no match". ExtraOptions are already PCRE2's own flags and so bypass
// Translate.
bool TRegExp::Run(std::string_view Subject, std::size_t Start, uint32_t ExtraOptions) {
  SubjectLen = static_cast<int32_t>(Subject.size());
  Partial = false;
  if (Failed) {
    Count = PCRE2_ERROR_NULL;
    return false;
  }
  const Pcre2Options o = Translate((ExecOptions | RegExpOptions) & kReExecMask, true);
  const int rc = pcre2_match(Code, AsSubject(Subject), Subject.size(), Start, o.Flags | ExtraOptions, MatchData,
                             Contexts().Match);
  CheckPcreMemory();
  // 0: more groups took part than the offsets hold; the ones that fit
  // are there.
  Count = rc == 0 ? kMaxPairs : rc;
  Partial = rc == PCRE2_ERROR_PARTIAL;
  return Count > 0;
}

bool TRegExp::Match(std::string_view Subject) {
  // With Count at 0, Exec searches from the beginning instead of going on after the last match.
  Count = 0;
  return Exec(Subject);
}

// Finds the next match, from the end of the last one when Count is above 0, so the caller passes
// the same subject each time. After an empty match the flag forbids another empty one at that
// place, or the search would never move on. "a*" on "baa" gives an empty match at 0, then "aa" at
// 1, then an empty match at 3, then none; the call after that begins again at 0.
bool TRegExp::Exec(std::string_view Subject) {
  std::size_t start = 0;
  uint32_t extra = 0;
  if (Count > 0) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(MatchData);
    start = ov[1];
    if (ov[0] == ov[1]) extra = PCRE2_NOTEMPTY_ATSTART;
  }
  return Run(Subject, start, extra);
}

bool TRegExp::ExecAt(std::string_view Subject, int32_t Start) {
  Count = 0;
  // Start may equal the subject's length, where an empty match is still possible. The whole
  // subject is passed on, so a lookbehind can see the text before Start.
  if (Start < 0 || static_cast<std::size_t>(Start) > Subject.size()) {
    Count = PCRE2_ERROR_BADOFFSET;
    SubjectLen = static_cast<int32_t>(Subject.size());
    return false;
  }
  return Run(Subject, static_cast<std::size_t>(Start), 0);
}

bool TRegExp::GetGroup(int32_t Index, int32_t& Start, int32_t& Len) {
  if (Count <= 0) return false;
  // A negative Index counts back from Count, not from the pattern's last group: "(a)|(b)" on "a"
  // has Count 2, so -1 means group 1.
  if (Index < 0) Index += Count;
  if (Index < 0 || Index >= Count) return false;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(MatchData);
  const PCRE2_SIZE from = ov[2 * Index], to = ov[2 * Index + 1];
  // The group exists but took no part, like group 1 of "(a)|(b)" on "b". That still answers true,
  // with Start -1, so callers must test Start as well. An end before the start, which \K in a
  // lookahead can cause, is treated alike.
  if (from == PCRE2_UNSET || to < from) {
    Start = -1;
    Len = 0;
  } else {
    Start = static_cast<int32_t>(from);
    Len = static_cast<int32_t>(to - from);
  }
  return true;
}

bool TRegExp::GetMatch(int32_t& Start, int32_t& Len) { return GetGroup(0, Start, Len); }

String TRegExp::GroupText(std::string_view Subject, int32_t Index) {
  int32_t start = 0, len = 0;
  // The subject comes from the caller anew and may be shorter than the one matched; substr would
  // throw for a start beyond its end.
  if (!GetGroup(Index, start, len) || start < 0 || static_cast<std::size_t>(start) > Subject.size()) return {};
  return String(Subject.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len)));
}

String TRegExp::MatchText(std::string_view Subject) { return GroupText(Subject, 0); }

String TRegExp::PreMatch(std::string_view Subject) {
  int32_t start = 0, len = 0;
  if (!GetMatch(start, len) || start <= 0) return {};
  return String(Subject.substr(0, static_cast<std::size_t>(start)));
}

String TRegExp::PostMatch(std::string_view Subject) {
  int32_t start = 0, len = 0;
  if (!GetMatch(start, len) || start < 0) return {};
  // Limits the text to what was matched and to what the caller passed now, whichever is shorter.
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(SubjectLen), Subject.size());
  const auto from = static_cast<std::size_t>(start + len);
  if (from >= end) return {};
  return String(Subject.substr(from, end - from));
}

String TRegExp::ErrorMessage() { return ErrorText; }

// Tries Name as a group name first, then as a number, so "2" and "-1" work too. A name shared by
// several groups gets a negative code from PCRE2, is no number either and so yields nothing.
std::optional<int32_t> TRegExp::GroupOfName(std::string_view Name) {
  if (Code) {
    // The lookup needs a terminated string, which a string_view does not promise.
    const std::string zname(Name);
    const int n = pcre2_substring_number_from_name(Code, reinterpret_cast<PCRE2_SPTR>(zname.c_str()));
    if (n >= 0) return n;
  }
  return WholeNumber(Name);
}

String TRegExp::Replace(std::string_view Subject, std::string_view Template) {
  return String(ReplaceLong(Subject, Template));
}

std::string TRegExp::GroupLong(std::string_view Subject, int32_t Index) {
  int32_t start = 0, len = 0;
  if (!GetGroup(Index, start, len) || start < 0 || static_cast<std::size_t>(start) > Subject.size()) return {};
  return std::string(Subject.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(len)));
}

// Answers the expanded template alone, not the subject with the match replaced; a template that
// wants the surroundings asks for them with $` and $'. It is read once from left to right, and
// inserted text is not expanded again.
std::string TRegExp::ReplaceLong(std::string_view Subject, std::string_view T) {
  const std::size_t n = T.size();
  std::string out;
  auto group = [&](std::optional<int32_t> G) { return G ? GroupLong(Subject, *G) : std::string(); };
  // The text before and after the whole match, whole.
  auto around = [&](bool Before) {
    int32_t start = 0, len = 0;
    if (!GetMatch(start, len) || start < 0) return std::string_view();
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(SubjectLen), Subject.size());
    const auto from = static_cast<std::size_t>(start);
    if (Before) return Subject.substr(0, std::min(from, end));
    const std::size_t after = from + static_cast<std::size_t>(len);
    return after >= end ? std::string_view() : Subject.substr(after, end - after);
  };
  // A name in <...>, {...} or '...' whose opener is T[At]: its group and
  // the position after the closer.
  auto bracketed = [&](std::size_t At, std::optional<int32_t>& G, std::size_t& After) {
    if (At >= n) return false;
    const char close = T[At] == '<' ? '>' : T[At] == '{' ? '}' : T[At] == '\'' ? '\'' : 0;
    if (!close) return false;
    std::size_t j = At + 1;
    while (j < n && IsNameChar(T[j])) ++j;
    // An empty name or a missing closer is no reference; the caller then treats the characters in
    // its own way.
    if (j == At + 1 || j >= n || T[j] != close) return false;
    G = GroupOfName(T.substr(At + 1, j - At - 1));
    After = j + 1;
    return true;
  };

  std::size_t i = 0;
  while (i < n) {
    const char c = T[i];
    // Ordinary characters are copied, and so is a '$', '\' or '(' at the very end, which has
    // nothing after it to act on.
    if ((c != '$' && c != '\\' && c != '(') || i + 1 == n) {
      out += c;
      ++i;
      continue;
    }
    const char d = T[i + 1];
    std::optional<int32_t> g;
    std::size_t after = 0;

    if (c == '(') {
      if (d != '?') {
        out += c;
        out += d;
        i += 2;
        continue;
      }
      // (?P=name) is the named group; any other (? is dropped with what
      // was read of it.
      std::size_t j = i + 2;
      // j moves along inside the condition, so what was recognised is skipped: "(?:ab)" goes on
      // with ":ab)", and "(?P=n1" without its ')' adds nothing.
      if (j < n && T[j] == 'P' && ++j < n && T[j] == '=') {
        std::size_t k = ++j;
        while (k < n && IsNameChar(T[k])) ++k;
        if (k > j && k < n && T[k] == ')') {
          out += group(GroupOfName(T.substr(j, k - j)));
          i = k + 1;
          continue;
        }
        j = k;
      }
      i = j;
      continue;
    }

    const bool backslash = c == '\\';
    switch (d) {
      case '&': out += group(0); i += 2; continue;
      // The last group that took part; when the pattern has none, Count is 1 and this is the whole
      // match.
      case '+': out += group(-1); i += 2; continue;
      case '_': out += Subject; i += 2; continue;
      case '`': out += around(true); i += 2; continue;
      case '\'': out += around(false); i += 2; continue;
      case '?': i += 2; continue;
      default: break;
    }
    // One digit only: "$12" is group 1 followed by "2", while "${12}" is group 12.
    if (IsDigit(d)) {
      out += group(d - '0');
      i += 2;
      continue;
    }
    if ((d == '<' || d == '{') && bracketed(i + 1, g, after)) {
      out += group(g);
      i = after;
      continue;
    }
    if (backslash && (d == 'k' || d == 'g')) {
      std::size_t j = i + 2;
      if (bracketed(j, g, after)) {
        out += group(g);
        i = after;
        continue;
      }
      // Without brackets \g takes the whole run of digits and minus signs, so "\g12" is group 12
      // and "\g-1" the last one that took part. Anything else after \k or \g is copied with its
      // backslash.
      if (d == 'g') {
        while (j < n && (T[j] == '-' || IsDigit(T[j]))) ++j;
        if (j > i + 2) {
          out += group(GroupOfName(T.substr(i + 2, j - i - 2)));
          i = j;
          continue;
        }
      }
      out += c;
      out += d;
      i += 2;
      continue;
    }
    if (const int32_t mode = CaseModeOf(d)) {
      // A case letter works on the reference right after it: "\U1" is group 1 in upper case,
      // "\L<name>" a named group in lower case. Without one the letter alone is written, so "\t"
      // gives "t" and not a tab.
      if (backslash && i + 2 < n) {
        bool ref = false;
        if (IsDigit(T[i + 2])) {
          g = T[i + 2] - '0';
          after = i + 3;
          ref = true;
        } else {
          ref = bracketed(i + 2, g, after);
        }
        if (ref) {
          std::string cased;
          ChangeTextCase(cased, group(g), 1, 0, mode, false);
          out += cased;
          i = after;
          continue;
        }
      }
      out += d;
      i += 2;
      continue;
    }
    // A backslash makes the next character literal and disappears, "$$" gives one '$', and a '$'
    // before a character without meaning stays.
    if (!backslash && d != c) out += c;
    out += d;
    i += 2;
  }
  return out;
}

// The caller owns the result, which is returned even when the pattern did not compile;
// RegExpFailed tells. CaseSensitive does not remove a kReCaseless already set in RegExpOptions.
TRegExp* NewRegExp(std::string_view Pattern, bool CaseSensitive) {
  return new TRegExp(Pattern, RegExpOptions | (CaseSensitive ? 0u : uint32_t{kReCaseless}));
}

// True means there is nothing to use: RE was null, or its error has been shown and RE freed and
// cleared. The message is built first because it reads from RE.
bool RegExpFailed(TRegExp*& RE) {
  if (!RE) return true;
  if (!RE->Failed) return false;
  String text = LangText(1052);
  text += '"';
  text += RE->ErrorMessage();
  text += '"';
  text += LangText(1053);
  const FmtArg offset[] = {RE->ErrorOffset};
  CoreSeams.Ui.MessageBox(text, std::span<const FmtArg>(offset), 0x403);
  FreeAndClear(RE);
  return true;
}

// ---- The cache --------------------------------------------------------

TRegExpCache::TRegExpCache(int32_t AMaxCount) : TSortedCollection(1, 1), MaxCount(AMaxCount) {}

int32_t TRegExpCache::Compare(void* Key1, void* Key2) {
  const auto c = *static_cast<const String*>(Key1) <=> *static_cast<const String*>(Key2);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The key lies inside the item itself, so Pattern must not change while the item is in the
// collection, or the search order breaks.
void* TRegExpCache::KeyOf(void* Item) { return &static_cast<TRegExp*>(Item)->Pattern; }

bool TRegExpCache::Find(std::string_view Pattern, TRegExp*& RE) {
  String key(Pattern);
  int32_t i = 0;
  const bool found = Search(&key, i);
  RE = found ? static_cast<TRegExp*>(At(i)) : nullptr;
  return found;
}

TRegExp* TRegExpCache::Get(std::string_view Pattern) {
  TRegExp* re = nullptr;
  if (Find(Pattern, re)) return re;
  // A full cache gives up its first item in pattern order, not its oldest. A pointer from an
  // earlier Get may be the one released, so it should not be kept across calls.
  if (Count >= MaxCount && Count > 0) AtFree(0);
  // A pattern that fails to compile is stored as well, so it is not compiled again each time; Run
  // answers false for it.
  re = new TRegExp(Pattern, kReCaseless);
  if (!Insert(re)) {
    FreeObject(re);
    return nullptr;
  }
  return re;
}

TRegExpCache& RegExpCache() {
  static Local<TRegExpCache> cache(64);
  return cache;
}

String RegExpReplace(std::string_view Pattern, std::string_view Subject, std::string_view Template) {
  TRegExp* re = RegExpCache().Get(Pattern);
  // Match and not Exec, because the cached object still holds the Count of its last use. An empty
  // result can mean no match as well as an empty expansion.
  if (!re || !re->Match(Subject)) return {};
  return re->Replace(Subject, Template);
}

String PcreVersionStr() {
  // pcre2_config is not told the buffer's size, so buf must have room for the whole version text.
  char buf[64] = {};
  pcre2_config(PCRE2_CONFIG_VERSION, buf);
  return String(buf);
}

}  // namespace qor
