/*
 * Implements the string toolbox: case mapping, trimming and padding, search and replace, list
 * cutting, word steps and line-end conversion. Table-driven case work reads two 256-byte tables,
 * whose upper halves BuildCaseTables derives from a national table; a change to that one has no
 * effect until it runs. WordDelimiters decides what a word is for ChangeTextCase, CountTextWords
 * and, when the caller passes no set, DeleteWord and MoveByWord. Search results count from 1 with
 * 0 for not found, while the cursor of the word steps counts from 0. List cutting eats its string
 * from the front, so a caller repeats it until the position comes back 0.
 */
#include "core/strings.h"

#include <algorithm>
#include <cstring>

#include "core/objects.h"
#include "core/random.h"
#include "core/streams.h"
#include "platform/environ.h"
#include "platform/osfile.h"

namespace qor {
namespace {

struct CaseTables {
  TCaseTable Up;
  TCaseTable Lo;
};

// Both tables start as the identity, so a byte that no pair names has no case and maps to itself.
constexpr CaseTables BuiltInCaseTables() {
  CaseTables t{};
  for (int c = 0; c < 256; ++c) t.Up[c] = t.Lo[c] = static_cast<uint8_t>(c);
  // Sets both directions at once, which keeps Up and Lo inverse to each other for every pair.
  auto pair = [&t](int Lower, int Upper) {
    t.Up[Lower] = static_cast<uint8_t>(Upper);
    t.Lo[Upper] = static_cast<uint8_t>(Lower);
  };
  for (int i = 0; i < 26; ++i) pair('a' + i, 'A' + i);
  // The lower-case letters lie in two separate runs: 0xA0..0xAF go up by subtracting 0x20,
  // 0xE0..0xEF by subtracting 0x50, so 0xE3 becomes 0x93.
  for (int i = 0; i < 16; ++i) pair(0xA0 + i, 0x80 + i);
  for (int i = 0; i < 16; ++i) pair(0xE0 + i, 0x90 + i);
  pair(0xF1, 0xF0);
  return t;
}

constexpr CaseTables kBuiltIn = BuiltInCaseTables();

// Indexed by the character less 0x80: entry 0x20 belongs to character 0xA0 and holds 0x80. Entries
// not overwritten by the second loop map to themselves.
constexpr TNationalCaseTable DefaultUpCaseTbl() {
  TNationalCaseTable t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<uint8_t>(0x80 + i);
  for (int i = 0; i < 16; ++i) {
    t[0xA0 - 0x80 + i] = static_cast<uint8_t>(0x80 + i);
    t[0xE0 - 0x80 + i] = static_cast<uint8_t>(0x90 + i);
  }
  return t;
}

}  // namespace

// Mutable and shared by the whole program: a change moves word limits in every function here that
// falls back on it.
constinit TCharSet WordDelimiters = DefaultWordDelimiters();

// Constant-initialised, so the tables are right before any other
// initialisation of the program runs.
constinit TCaseTable UpCaseTable = kBuiltIn.Up;
constinit TCaseTable LoCaseTable = kBuiltIn.Lo;
constinit TNationalCaseTable UpCaseTbl = DefaultUpCaseTbl();

// Puts back all three tables together, so the national table cannot be left out of step with a
// restored pair of lookup tables.
void ResetCaseTables() {
  UpCaseTable = kBuiltIn.Up;
  LoCaseTable = kBuiltIn.Lo;
  UpCaseTbl = DefaultUpCaseTbl();
}

// A character whose upper case is an ASCII letter (code page 437's
// accented small letters) is its own lower case.
void BuildCaseTables() {
  // The identity goes in for the whole upper half first. In a single loop, the identity entry of a
  // later character would wipe out a pair already set for it. The ASCII half is left alone.
  for (int c = 0x80; c < 256; ++c) {
    UpCaseTable[c] = UpCaseTbl[c - 0x80];
    LoCaseTable[c] = static_cast<uint8_t>(c);
  }
  for (int c = 0x80; c < 256; ++c) {
    const uint8_t u = UpCaseTbl[c - 0x80];
    // When several characters share one upper case, the highest of them ends up as its lower case,
    // because later entries overwrite earlier ones.
    if (u != c && u >= 0x80) {
      LoCaseTable[u] = static_cast<uint8_t>(c);
      LoCaseTable[c] = static_cast<uint8_t>(c);
    }
  }
}

// A character that is its own lower case is raised, any other is lowered; one without case comes
// back unchanged.
char ToggleCaseChar(char C) { return LoCaseChar(C) == C ? UpCaseChar(C) : LoCaseChar(C); }

void UpCaseBuf(void* Buf, std::size_t Len) {
  // Unsigned bytes are needed for the lookup: a plain char above 0x7F may be negative and would
  // index before the table.
  auto* p = static_cast<uint8_t*>(Buf);
  for (std::size_t i = 0; i < Len; ++i) p[i] = UpCaseTable[p[i]];
}

void LoCaseBuf(void* Buf, std::size_t Len) {
  auto* p = static_cast<uint8_t*>(Buf);
  for (std::size_t i = 0; i < Len; ++i) p[i] = LoCaseTable[p[i]];
}

void UpCaseAnsiVar(std::string& S) { UpCaseBuf(S.data(), S.size()); }
void LoCaseAnsiVar(std::string& S) { LoCaseBuf(S.data(), S.size()); }

String UpStr(std::string_view S) {
  String r(S);
  UpCaseStrVar(r);
  return r;
}

String LoStr(std::string_view S) {
  String r(S);
  LoCaseStrVar(r);
  return r;
}

std::string UpStrAnsi(std::string_view S) {
  std::string r(S);
  UpCaseAnsiVar(r);
  return r;
}

std::string LoStrAnsi(std::string_view S) {
  std::string r(S);
  LoCaseAnsiVar(r);
  return r;
}

// Touches a..z only and ignores the case tables, so the result does not depend on the national
// settings.
String UpCaseLatin(std::string_view S) {
  String r(S);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return r;
}

// Uses fixed ranges instead of the case tables: 0xA5 becomes 0x85 and 0xE5 becomes 0x95, whatever
// the tables hold at the moment.
std::string UpCaseCyrAnsi(std::string_view S) {
  std::string r(S);
  for (char& ch : r) {
    const auto c = static_cast<uint8_t>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xA0 && c <= 0xAF))
      ch = static_cast<char>(c - 0x20);
    else if (c >= 0xE0 && c <= 0xEF)
      ch = static_cast<char>(c - 0x50);
  }
  return r;
}

std::string ToggleCaseAnsi(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = ToggleCaseChar(c);
  return r;
}

// Lowers everything, then raises each letter that follows a non-letter. Bytes from 0x80 up count
// as letters, digits and apostrophes do not, so "2nd" becomes "2Nd" and "don't" becomes "Don'T".
std::string CapitalizeWordsAnsi(std::string_view S) {
  std::string r = LoStrAnsi(S);
  auto isLetter = [](char ch) {
    const auto c = static_cast<uint8_t>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  };
  // r[i - 1] may have been raised a step earlier, which is why isLetter must accept capitals as
  // well.
  for (std::size_t i = 0; i < r.size(); ++i)
    if (i == 0 || (isLetter(r[i]) && !isLetter(r[i - 1]))) r[i] = UpCaseChar(r[i]);
  return r;
}

// True only when the text holds at least one character that raising would change and one that
// lowering would change: "Ab" is mixed, "A1" is not.
bool IsMixedCase(std::string_view S) {
  bool notUpper = false, notLower = false;
  for (char c : S) {
    notUpper |= UpCaseChar(c) != c;
    notLower |= LoCaseChar(c) != c;
  }
  return notUpper && notLower;
}

// The sign gives the order: the difference of the first unequal bytes, taken as unsigned, or else
// of the lengths. "ab" against "abc" gives -1.
int32_t CompareStrAnsi(std::string_view S1, std::string_view S2, bool IgnoreCase) {
  const std::size_t n = std::min(S1.size(), S2.size());
  for (std::size_t i = 0; i < n; ++i) {
    int a = static_cast<uint8_t>(S1[i]), b = static_cast<uint8_t>(S2[i]);
    if (IgnoreCase) {
      a = UpCaseTable[a];
      b = UpCaseTable[b];
    }
    if (a != b) return a - b;
  }
  return static_cast<int32_t>(S1.size()) - static_cast<int32_t>(S2.size());
}

bool StartsWithNoCase(std::string_view S, std::string_view Prefix) {
  // The length is checked first because substr would quietly shorten its result for an S that is
  // too short. An empty Prefix matches any S.
  return S.size() >= Prefix.size() && CompareStrAnsi(S.substr(0, Prefix.size()), Prefix, true) == 0;
}

bool CompareMem(const void* A, const void* B, std::size_t Len) {
  // With Len 0 memcmp is not called, so the pointers may then be null.
  return Len == 0 || std::memcmp(A, B, Len) == 0;
}

std::string RandomCaseAnsi(std::string_view S) {
  std::string r(S);
  // Draws one random number per character, caseless ones included, so the generator advances by
  // the length of S.
  for (char& c : r) c = Random(2) == 0 ? LoCaseChar(c) : UpCaseChar(c);
  return r;
}

namespace {

// Packs the buffer in place and returns the new length; out never passes i, so no unread byte is
// overwritten. The first space of a run stays, a leading one too: "a   b" becomes "a b".
std::size_t SqueezeSpaces(char* Buf, std::size_t Len) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < Len; ++i)
    if (Buf[i] != ' ' || out == 0 || Buf[out - 1] != ' ') Buf[out++] = Buf[i];
  return out;
}

std::size_t DelSpaces(char* Buf, std::size_t Len) {
  // std::remove only moves the kept characters forward; the bytes behind the returned length are
  // leftovers that the caller has to cut off.
  return static_cast<std::size_t>(std::remove(Buf, Buf + Len, ' ') - Buf);
}

// Spaces inside a stretch from an apostrophe to the next apostrophe, or
// from a double quote to the next double quote, stay.
std::size_t DelUnquotedSpaces(char* Buf, std::size_t Len) {
  std::size_t out = 0;
  // The quote character that is open, or 0. The other kind of quote inside a stretch is plain
  // text, and a quote that is never closed protects everything up to the end.
  char quote = 0;
  for (std::size_t i = 0; i < Len; ++i) {
    const char c = Buf[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ' ') {
      continue;
    }
    Buf[out++] = c;
  }
  return out;
}

std::string SentenceCase(std::string_view S) {
  std::string r = LoStrAnsi(S);
  if (!r.empty()) r[0] = UpCaseChar(r[0]);
  return r;
}

// The first switch holds the modes that work on a single word as well as on a selection, the
// second the space-removing modes, which leave a single word unchanged.
std::string ApplyCaseMode(std::string_view T, int32_t Mode, bool WordOnly) {
  switch (Mode) {
    case kCaseUpper:
      return UpStrAnsi(T);
    case kCaseLower:
      return LoStrAnsi(T);
    case kCaseCapitalize:
      // A single word gets only its first character raised, so "2nd" stays as it is, where the
      // form for a selection would give "2Nd".
      return WordOnly ? SentenceCase(T) : CapitalizeWordsAnsi(T);
    case kCaseSentence:
      return SentenceCase(T);
    case kCaseToggle:
      return ToggleCaseAnsi(T);
    case kCaseReverse:
      return ReverseAnsi(T);
    // In a selection each character is set to lower or upper case at random; in a single word each
    // is either flipped or left.
    case kCaseRandom: {
      if (!WordOnly) return RandomCaseAnsi(T);
      std::string r(T);
      for (char& c : r)
        if (Random(2) != 0) c = ToggleCaseChar(c);
      return r;
    }
    default:
      break;
  }
  if (WordOnly) return std::string(T);
  switch (Mode) {
    case kCaseSqueezeSpaces:
      return TransformBufAnsi(T, SqueezeSpaces);
    case kCaseDelSpaces:
      return TransformBufAnsi(T, DelSpaces);
    case kCaseDelUnquotedSpaces:
      return TransformBufAnsi(T, DelUnquotedSpaces);
    default:
      return std::string(T);
  }
}

}  // namespace

// Changes one stretch of S and puts the whole text into R. With WordOnly the stretch is the word
// at Pos, otherwise the characters Pos to SelEnd, counted from 1 and both included, or all of S
// when SelEnd is 0 or less.
void ChangeTextCase(std::string& R, std::string_view S, int32_t Pos, int32_t SelEnd, int32_t Mode,
                    bool WordOnly) {
  if (Mode <= kCaseNone || Mode > kCaseRandom || S.empty()) {
    R = S;
    return;
  }
  const auto len = static_cast<int32_t>(S.size());
  int32_t from = 0, to = len;  // 0-based, end exclusive
  if (WordOnly) {
    // From a delimiter the walk goes left into the word just before it. With a space as delimiter,
    // "ab cd" at Pos 3 gives from 0 and to 2, so "ab"; at Pos 4 it gives "cd".
    from = std::clamp(Pos, 1, len) - 1;
    while (from > 0 && !WordDelimiters.Has(S[from - 1])) --from;
    to = from;
    while (to < len && !WordDelimiters.Has(S[to])) ++to;
  } else if (SelEnd > 0) {
    from = std::max(Pos, 1) - 1;
    // An inclusive end counted from 1 equals an exclusive end counted from 0, so nothing is
    // subtracted: Pos 2 and SelEnd 4 give the range 1 to 4, three characters.
    to = std::min(SelEnd, len);
    if (from >= to) {
      R = S;
      return;
    }
  }
  const std::string_view part = S.substr(from, to - from);
  // Joined in a string of its own, so that S stays readable until the last piece is copied even
  // when it is a view of R.
  std::string r(S.substr(0, from));
  r += ApplyCaseMode(part, Mode, WordOnly);
  r += S.substr(to);
  R = std::move(r);
}

// ---- Trimming and filling ----------------------------------------------

std::string_view TrimLeftView(std::string_view S) {
  // The result is a view into the caller's characters and is good only as long as they are.
  std::size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  return S.substr(i);
}

std::string_view TrimRightView(std::string_view S) {
  std::size_t n = S.size();
  while (n > 0 && IsBlank(S[n - 1])) --n;
  return S.substr(0, n);
}

std::string_view TrimView(std::string_view S) { return TrimRightView(TrimLeftView(S)); }

void TrimAnsiVar(std::string& S) {
  // The right end goes first, so the erase at the front has fewer characters to move down.
  TrimRightAnsiVar(S);
  TrimLeftAnsiVar(S);
}

void TrimLeftAnsiVar(std::string& S) { S.erase(0, S.size() - TrimLeftView(S).size()); }
void TrimRightAnsiVar(std::string& S) { S.resize(TrimRightView(S).size()); }

// A string of nothing but C is used up by the first loop and comes back empty.
std::string_view TrimCharView(std::string_view S, char C) {
  while (!S.empty() && S.front() == C) S.remove_prefix(1);
  while (!S.empty() && S.back() == C) S.remove_suffix(1);
  return S;
}

String TrimChar(std::string_view S, char C) { return String(TrimCharView(S, C)); }

std::string DelCharsInSetAnsi(std::string_view S, const TCharSet& Set) {
  std::string r;
  r.reserve(S.size());
  for (char c : S)
    if (!Set.Has(c)) r += c;
  return r;
}

String DelBlanks(std::string_view S) { return DelCharsInSetAnsi(S, TCharSet{' ', '\t'}); }
String DelChar(std::string_view S, char C) { return DelCharsInSetAnsi(S, TCharSet{static_cast<uint8_t>(C)}); }

String PadRightCh(std::string_view S, char Fill, int32_t W) {
  String r(S);
  PadRightChVar(r, W, Fill);
  return r;
}

String PadRightTilde(std::string_view S, int32_t W) {
  // The width grows by 2 once, however many tildes there are: "a~b~c" with W 10 is padded to width
  // 12, which is 10 without its two tildes.
  return PadRight(S, S.find('~') != std::string_view::npos ? W + 2 : W);
}

std::string PadLeftChAnsi(std::string_view S, char Fill, int32_t W) {
  const auto n = static_cast<int64_t>(S.size());
  // A text already wide enough is returned whole, never cut. This also keeps W - n from going
  // negative before the cast: "7" with fill '0' and W 3 gives "007".
  if (W <= n) return std::string(S);
  std::string r(static_cast<std::size_t>(W - n), Fill);
  r += S;
  return r;
}

String CenterOver(std::string_view Back, std::string_view S) {
  if (S.size() >= Back.size()) return String(S.substr(0, Back.size()));
  std::string r(Back);
  // An odd remainder goes to the right: 2 characters over a Back of 7 start at offset 2, leaving 2
  // before and 3 after.
  r.replace((Back.size() - S.size()) / 2, S.size(), S);
  return String(r);
}

std::string CutMiddleAnsi(std::string_view S, int32_t Max) {
  if (Max < 10) return std::string(S.substr(0, static_cast<std::size_t>(std::max(Max, 0))));
  const auto len = static_cast<int64_t>(S.size());
  if (len <= Max) return std::string(S);
  // n characters from the middle give way to three dots, so the result is Max - 1 long. For length
  // 20 and Max 10, n is 14 and at is 3: 3 characters, the dots, and the last 3, together 9.
  const int64_t n = len - Max + 4;
  const int64_t at = len / 2 - n / 2;  // 0-based
  std::string r(S.substr(0, at));
  r += "...";
  r += S.substr(at + n);
  return r;
}

std::string StrOfCharAnsi(char C, int32_t N) {
  return N > 0 ? std::string(static_cast<std::size_t>(N), C) : "";
}

void FillWord(uint16_t* Dest, std::size_t Count, uint16_t W) { std::fill(Dest, Dest + Count, W); }

// ---- Searching and replacing -------------------------------------------

int32_t PosFrom(std::string_view Sub, std::string_view S, int32_t Start) {
  // An empty Sub counts as not found; std::string_view::find would report it at the starting
  // point.
  if (Sub.empty()) return 0;
  const std::size_t from = static_cast<std::size_t>(std::max(Start, 1) - 1);
  if (from >= S.size()) return 0;
  const std::size_t p = S.find(Sub, from);
  return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

int32_t LastPosAnsi(std::string_view Sub, std::string_view S) {
  // Without this test rfind would find an empty Sub at the end of S.
  if (Sub.empty()) return 0;
  const std::size_t p = S.rfind(Sub);
  return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

// Looks only at the one character before C, even when that lies before MinPos. With EndIfNone a
// miss gives the position just past the end, so the caller can take the text before the result in
// either case.
int32_t FindUnescapedChar(std::string_view S, char C, int32_t MinPos, bool SkipEscaped, bool EndIfNone) {
  for (std::size_t i = static_cast<std::size_t>(std::max(MinPos, 1) - 1); i < S.size(); ++i)
    if (S[i] == C && !(SkipEscaped && i > 0 && S[i - 1] == '\\')) return static_cast<int32_t>(i + 1);
  return EndIfNone ? static_cast<int32_t>(S.size() + 1) : 0;
}

namespace {

// Every occurrence replaced in one forward pass; Last: the position
// (0-based) from which an occurrence no longer counts.
bool ReplaceForward(std::string_view Find, std::string_view Repl, std::string& S, std::size_t Last) {
  // An empty Find would match at every step without moving i forward, and the loop would not end.
  if (Find.empty()) return false;
  std::string out;
  std::size_t i = 0;
  bool any = false;
  // The search goes on behind the occurrence in the old text, so inserted text is never searched:
  // replacing "a" by "aa" ends after one pass. S is left untouched when nothing matches.
  for (std::size_t p; (p = S.find(Find, i)) != std::string::npos && p < Last; i = p + Find.size()) {
    out.append(S, i, p - i);
    out += Repl;
    any = true;
  }
  if (any) {
    out.append(S, i);
    S = std::move(out);
  }
  return any;
}

}  // namespace

bool ReplaceAllAnsi(std::string_view Find, std::string_view Repl, std::string& S) {
  return ReplaceForward(Find, Repl, S, std::string::npos);
}

std::string ReplaceForwardAnsi(std::string_view Sub, std::string_view Repl, std::string_view S) {
  std::string r(S);
  // An occurrence that starts at the last character stays: in "a,b," replacing ',' by '.' gives
  // "a.b,". The empty test keeps size() - 1 from wrapping round.
  if (!r.empty()) ReplaceForward(Sub, Repl, r, r.size() - 1);
  return r;
}

// Each pass of the plain form replaces the leftmost occurrence and starts
// again from the beginning. All occurrences have the same length, so the
// leftmost one is also the one that ends first: characters are moved one
// by one to the output, and when the output ends with Find, Find is taken
// off it and Repl put back in front of the input still to come. The
// output never holds an occurrence, so the result is the same in linear
// time.
std::string ReplaceRescanAnsi(std::string_view S, std::string_view Find, std::string_view Repl) {
  if (Find.empty()) return std::string(S);
  // If Repl contains Find, each replacement would bring a new occurrence and rescanning would not
  // end, so such a call gets a single forward pass.
  if (Repl.find(Find) != std::string_view::npos) {
    std::string r(S);
    ReplaceAllAnsi(Find, Repl, r);
    return r;
  }
  std::string out;
  // Held in reverse so that the next character comes off the back cheaply.
  std::string pending;  // reversed: the characters to take before S[i]
  out.reserve(S.size());
  std::size_t i = 0;
  while (!pending.empty() || i < S.size()) {
    if (!pending.empty()) {
      out += pending.back();
      pending.pop_back();
    } else {
      out += S[i++];
    }
    // Text on both sides of a removed occurrence meets in out and is tested again: with Find "ab"
    // and an empty Repl, "aabb" first shrinks to "a", then takes the last b and becomes empty.
    if (out.size() >= Find.size() && std::string_view(out).substr(out.size() - Find.size()) == Find) {
      out.resize(out.size() - Find.size());
      pending.append(Repl.rbegin(), Repl.rend());
    }
  }
  return out;
}

// Deleting the first character of an occurrence is replacing Sub by the
// rest of it, again and again.
void DelAllSubAnsi(std::string_view Sub, std::string& S) {
  // The rest is shorter than Sub and so cannot contain it, which selects the rescanning form. With
  // two spaces as Sub, "a   b" becomes "a b"; a Sub of one character is removed altogether.
  if (!Sub.empty()) S = ReplaceRescanAnsi(S, Sub, Sub.substr(1));
}

String ReplaceCharSet(std::string_view S, const TCharSet& Set, char C) {
  // An empty set stands for the space alone.
  const TCharSet set = Set.Empty() ? TCharSet{' '} : Set;
  String r(S);
  for (char& c : r)
    if (set.Has(c)) c = C;
  return r;
}

// ---- Cutting lists and words -------------------------------------------

namespace {

// Cuts the first item and its delimiter off S. P is where the delimiter stood, counted from 1, or
// 0 once nothing is left: "a,b" gives "a" with P 2, then "b" with P 0. A delimiter at the very end
// yields no further empty item.
String CutAt(String& S, int32_t& P, bool TrimFirst, const TCharSet& Delims) {
  if (TrimFirst) Trim(S);
  std::size_t d = 0;
  while (d < S.size() && !Delims.Has(S[d])) ++d;
  P = static_cast<int32_t>(d + 1);
  // The copy has to be made before the erase, which changes the characters the view points to.
  String token(S.view().substr(0, d));
  S.erase(0, d + 1);
  if (S.empty()) P = 0;
  return token;
}

bool IsEnvItem(std::string_view Item) {
  // At least 3 characters, so that "%%", which holds no name, is an ordinary item.
  return Item.size() >= 3 && Item.front() == '%' && Item.back() == '%';
}

constexpr TCharSet kListDelims{',', ';'};

// How many variables one expansion may open, nested ones included; past
// that an item is empty, so a variable that leads back to itself ends.
constexpr int kMaxEnvExpansions = 32;

// The list held in variable Name, blanks removed and a ';' added unless it
// ends in ',', ':' or ';', with every %NAME% item in it replaced by that
// variable's list in turn. Empty for an unset or empty variable.
std::string EnvList(std::string_view Name, int& Budget) {
  // Budget is passed by reference, so neighbouring items and nested ones draw on the same count. A
  // variable A holding "%A%" is opened 32 times, the next call answers empty, and the result is
  // ";".
  if (--Budget < 0) return {};
  std::string v = DelCharsInSetAnsi(os::GetEnv(Name), TCharSet{' ', '\t'});
  if (v.empty()) return v;
  // The closing delimiter lets the caller put the list straight in front of further text.
  if (std::string_view(",:;").find(v.back()) == std::string_view::npos) v += ';';
  std::string out;
  std::size_t i = 0;
  while (i < v.size()) {
    std::size_t j = i;
    while (j < v.size() && !kListDelims.Has(v[j])) ++j;
    const std::string_view item = std::string_view(v).substr(i, j - i);
    const std::string_view delim = std::string_view(v).substr(j, j < v.size() ? 1 : 0);
    if (IsEnvItem(item)) {
      std::string inner = EnvList(item.substr(1, item.size() - 2), Budget);
      if (inner.empty()) {
        out += delim;  // an empty item
      } else {
        // The inner list already ends in a separator of its own, so the delimiter that followed
        // the item is left out.
        out += inner;
      }
    } else {
      out += item;
      out += delim;
    }
    i = j + 1;
  }
  return out;
}

}  // namespace

String CutToken(String& S, char Delim, int32_t& P, bool TrimFirst) {
  return CutAt(S, P, TrimFirst, TCharSet{static_cast<uint8_t>(Delim)});
}

String CutWord(String& S, int32_t& P) { return CutToken(S, ' ', P, true); }

String CutListItem(String& S, int32_t& P, bool TrimFirst) { return CutAt(S, P, TrimFirst, kListDelims); }

// The variable's list is expanded completely when its item is reached, so
// no %NAME% item that came from a variable is left in S for a later call.
String CutListItemEnv(String& S, int32_t& P, bool TrimFirst, bool ExpandEnv) {
  String item = CutListItem(S, P, TrimFirst);
  if (!ExpandEnv || !IsEnvItem(item)) return item;
  int budget = kMaxEnvExpansions;
  const std::string list = EnvList(item.view().substr(1, item.size() - 2), budget);
  // P still describes the cut of the item itself, so the caller sees an empty item and can go on
  // with the rest.
  if (list.empty()) return String();
  // The expanded list goes in front of what is left and its first item is cut, which sets P anew.
  // With A holding "x;y", "%A%;c" gives "x" and leaves "y;c".
  S = list + S.str();
  return CutListItem(S, P, TrimFirst);
}

String ExpandEnvVars(std::string_view S) {
  // A name between two percent signs needs at least 3 characters, so anything shorter, "%%"
  // included, is returned as it stands.
  if (S.size() < 3) return String(S);
  std::string out;
  std::size_t i = 0;
  while (i < S.size()) {
    if (S[i] != '%') {
      out += S[i++];
      continue;
    }
    const std::size_t close = S.find('%', i + 1);
    if (close == std::string_view::npos) {
      // A percent sign without a partner is dropped and the rest copied as it is: "50% off"
      // becomes "50 off".
      out += S.substr(i + 1);
      break;
    }
    const std::string_view name = S.substr(i + 1, close - i - 1);
    out += name.empty() ? std::string("%") : os::GetEnv(name);
    i = close + 1;
  }
  return String(out);
}

// Takes the text from the first double quote to its closing one, or to the end if there is none. A
// doubled quote inside stands for one: "a""b" gives a"b.
String ExtractQuoted(std::string_view S) {
  String r;
  std::size_t i = S.find('"');
  if (i == std::string_view::npos) return r;
  for (++i; i < S.size(); ++i) {
    if (S[i] == '"') {
      if (i + 1 >= S.size() || S[i + 1] != '"') break;
      // Moves to the second quote of the pair, which is then stored as the single one.
      ++i;
    }
    r.push_back(S[i]);
  }
  return r;
}

String GetEnvStr(std::string_view Name, bool DelBlanks) {
  const std::string v = os::GetEnv(Name);
  // The parameter hides the function of the same name, so the call needs the namespace.
  return DelBlanks ? qor::DelBlanks(v) : String(v);
}

// Mode 0 finds the word before Pos, any other mode the next word after the one at Pos. Positions
// count from 1; on success Pos is the word's first character and EndOut the one just behind it.
// Except for an empty S or nothing before Pos, Pos is moved even when the answer is false.
bool GetWordBounds(std::string_view S, int32_t& Pos, int32_t* EndOut, int32_t Mode,
                   const TCharSet& WordChars) {
  if (S.empty()) return false;
  const auto len = static_cast<int32_t>(S.size());
  auto isWord = [&](int32_t P1) { return WordChars.Has(S[P1 - 1]); };  // 1-based
  int32_t start;
  if (Mode == 0) {
    // Starts at the character left of Pos, or at the last one when Pos is past the end. With
    // letters as word characters, "ab cd" at Pos 4 skips the space and gives Pos 1 and end 3.
    int32_t c = Pos > len ? len : std::max(Pos, 1) - 1;
    if (c < 1) return false;
    while (c >= 1 && !isWord(c)) --c;
    while (c > 1 && isWord(c - 1)) --c;
    start = std::max(c, 1);
  } else {
    // Leaves the current word first, then the gap behind it: "ab cd" at Pos 1 gives 4 with end 6.
    // Without a further word start becomes len + 1 and the range is empty.
    start = std::clamp(Pos, 1, len);
    while (start <= len && isWord(start)) ++start;
    while (start <= len && !isWord(start)) ++start;
  }
  int32_t end = start;
  while (end <= len && isWord(end)) ++end;
  Pos = start;
  if (EndOut) *EndOut = end;
  return end > start;
}

// Counts the characters to go, then deletes them one at a time. Modes 0 and 1 work to the left of
// the cursor Pos, the others to the right. LongS takes precedence when both strings are given.
std::string DeleteWord(std::string* LongS, String* ShortS, int32_t& Pos, const WordStepProc& Step,
                       const TCharSet* Delims, int32_t Mode) {
  const TCharSet& delims = Delims ? *Delims : WordDelimiters;
  const std::string_view text = LongS    ? std::string_view(*LongS)
                                : ShortS ? ShortS->view()
                                         : std::string_view();
  const bool left = Mode == 0 || Mode == 1;
  const auto len = static_cast<int64_t>(text.size());
  // The characters looked at, nearest first: 0-based index of the n-th one.
  auto at = [&](int64_t N) { return left ? Pos - 1 - N : Pos + N; };
  auto inText = [&](int64_t N) { return at(N) >= 0 && at(N) < len; };
  // The count must be complete before the first deletion, because text views the string being
  // changed and at reads the live Pos.
  int64_t count = 0;
  if (inText(0)) {
    const char first = text[at(0)];
    std::function<bool(char)> inRun;
    // Modes 1 and 3 take a run of one class, delimiters or not. The other modes take a run of
    // blanks, a run of non-delimiters, or a single non-blank delimiter, for which inRun stays
    // empty and count stays 1.
    if (Mode == 1 || Mode == 3) {
      const bool d = delims.Has(first);
      inRun = [&delims, d](char c) { return delims.Has(c) == d; };
    } else if (IsBlank(first)) {
      inRun = [](char c) { return IsBlank(c); };
    } else if (!delims.Has(first)) {
      inRun = [&delims](char c) { return !delims.Has(c); };
    }
    count = 1;
    if (inRun)
      while (inText(count) && inRun(text[at(count)])) ++count;
  }
  for (int64_t n = 0; n < count; ++n) {
    // Step replaces the whole deletion: neither the string nor Pos is touched here when it is
    // given.
    if (Step) {
      Step(Pos);
      continue;
    }
    const std::size_t i = static_cast<std::size_t>(left ? Pos - 1 : Pos);
    if (LongS)
      LongS->erase(i, 1);
    else if (ShortS)
      ShortS->erase(i, 1);
    // To the right Pos stays, since the following characters move down to it.
    if (left) --Pos;
  }
  return LongS ? *LongS : ShortS ? ShortS->str() : std::string();
}

int32_t MoveByWord(std::string_view S, int32_t& Pos, const WordStepProc& Step, const TCharSet* Delims, int32_t Mode) {
  const TCharSet& delims = Delims ? *Delims : WordDelimiters;
  const bool back = Mode == 0 || Mode == 1;
  const bool bySeparators = Mode == 1 || Mode == 3;
  const auto len = static_cast<int64_t>(S.size());
  auto gap = [&](char C) { return bySeparators ? delims.Has(C) : IsBlank(C); };
  // The characters walked over, nearest first.
  int64_t at = back ? int64_t{Pos} - 1 : int64_t{Pos};
  const int64_t step = back ? -1 : 1;
  int32_t count = 0;
  auto run = [&](bool Gap) {
    while (at >= 0 && at < len && gap(S[static_cast<std::size_t>(at)]) == Gap) {
      at += step;
      ++count;
    }
  };
  // Backwards the gap comes first and then the word, forwards the word and then the gap, so both
  // directions stop at the start of a word: in "ab cd" the cursor goes from 5 back to 3 and from 0
  // on to 3.
  if (back) {
    run(true);
    run(false);
  } else {
    run(false);
    run(true);
  }
  // The distance is fixed by now, so whatever Step does to Pos cannot change the number of steps.
  for (int32_t n = 0; n < count; ++n) {
    if (Step)
      Step(Pos);
    else
      Pos += static_cast<int32_t>(step);
  }
  return count;
}

// ---- Text transformations ----------------------------------------------

std::string ReverseAnsi(std::string_view S) { return std::string(S.rbegin(), S.rend()); }

void ReverseBuf(std::size_t Len, void* Buf) {
  auto* p = static_cast<char*>(Buf);
  std::reverse(p, p + Len);
}

String BufToStr(std::size_t Len, const void* Data) {
  // Longer data is cut to 255 characters, the most a length byte can count.
  return String(std::string_view(static_cast<const char*>(Data), std::min<std::size_t>(Len, 255)));
}

std::string BufToAnsi(std::size_t Len, const void* Data) {
  return std::string(static_cast<const char*>(Data), Len);
}

String ExpandTabs(std::string_view S, int32_t TabSize) {
  String r;
  for (char c : S) {
    // Text that no longer fits into the short string is dropped.
    if (r.size() == r.capacity()) break;
    // The length so far is the column: with TabSize 4, a tab after one character adds 3 spaces,
    // and one at a multiple of 4 adds a full 4. With TabSize 0 or less tabs stay.
    if (c == '\t' && TabSize > 0)
      r.append(static_cast<std::size_t>(TabSize - static_cast<int32_t>(r.size()) % TabSize), ' ');
    else
      r.push_back(c);
  }
  return r;
}

// Works through S in cells of TabSize characters and turns two or more spaces at the end of a full
// cell into one tab: with TabSize 4, "ab  cd" becomes "ab", a tab and "cd". A single space stays.
void SpacesToTabsAnsi(int32_t TabSize, std::string& S) {
  if (TabSize <= 0) return;
  TrimRightAnsiVar(S);
  const auto tab = static_cast<std::size_t>(TabSize);
  std::string out;
  out.reserve(S.size());
  // Kept from cell to cell, since a quoted stretch may run over several of them.
  char quote = 0;
  for (std::size_t piece = 0; piece < S.size(); piece += tab) {
    const std::size_t end = std::min(piece + tab, S.size());
    std::size_t spaces = 0;
    for (std::size_t i = piece; i < end; ++i) {
      const char c = S[i];
      if (quote ? c == quote : (c == '\'' || c == '"')) quote = quote ? 0 : c;
      spaces = c == ' ' ? spaces + 1 : 0;
    }
    // A quote character sets spaces back to 0, so the state at the cell's end holds for the whole
    // run of trailing spaces, and spaces inside quotes are kept.
    if (end - piece == tab && spaces >= 2 && !quote) {
      out.append(S, piece, tab - spaces);
      out += '\t';
    } else {
      out.append(S, piece, end - piece);
    }
  }
  S = std::move(out);
}

// Drops the character 3 and turns a carriage return into a space; line feeds stay.
String FlattenText(std::string_view S) {
  String r;
  for (char c : S)
    if (c != '\x03') r.push_back(c == '\r' ? ' ' : c);
  return r;
}

// Only spaces count as blank here, not tabs; an empty string is blank.
bool IsBlankStr(std::string_view S) { return S.find_first_not_of(' ') == std::string_view::npos; }

// Proc edits the copy in place and returns the new length. It has only the length of S to work in,
// and a larger answer is cut to that.
std::string TransformBufAnsi(std::string_view S, const TransformProc& Proc) {
  std::string r(S);
  r.resize(std::min(Proc(r.data(), r.size()), r.size()));
  return r;
}

bool ConvertLineEnds(std::string_view Src, std::string_view Dst, int32_t Kind) {
  std::string srcPath, dstPath;
  // The resolved paths are compared, so two spellings of one file are refused before creating Dst
  // could overwrite Src.
  if (os::ResolveHostPath(Src, srcPath) != 0 || os::ResolveHostPath(Dst, dstPath) != 0 || srcPath == dstPath)
    return false;
  Local<TBufFileStream> in(Src, os::kModeOpenReadShared, 4096);
  if (in.Status != 0) return false;
  int64_t size = 0;
  // Asked of the handle because a file stream's own GetSize reports no more than 2147483647.
  if (os::FileSize(in.Handle, size) != 0) return false;
  Local<TBufFileStream> out(Dst, os::kModeCreate, 4096);
  if (out.Status != 0) return false;
  const std::string_view lineEnd = Kind == 1 ? "\r" : Kind == 2 ? "\n" : "\r\n";
  char buf[4096];
  std::string converted;
  char pending = 0;  // a CR or LF whose partner may come with the next byte
  for (int64_t done = 0; done < size && in.Status == 0 && out.Status == 0;) {
    const auto n = static_cast<std::size_t>(std::min<int64_t>(sizeof buf, size - done));
    in.Read(buf, n);
    done += static_cast<int64_t>(n);
    converted.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (pending) {
        // CR LF and LF CR each count as one line end, while two equal characters are two. As
        // pending outlives the buffer, a pair split between two reads is still one.
        const bool partner = (c == '\r' || c == '\n') && c != pending;
        pending = 0;
        if (partner) continue;
      }
      if (c == '\r' || c == '\n') {
        converted += lineEnd;
        pending = c;
      } else {
        converted += c;
      }
    }
    out.Write(converted.data(), converted.size());
  }
  // Buffered output may fail only when it is written out, so the flush has to come before Status
  // is looked at.
  out.Flush();
  return in.Status == 0 && out.Status == 0;
}

// Adds to Stats without clearing it, so a text can be counted in several calls, while the result
// covers this call alone. A word divided between two calls counts once in each.
uint32_t CountTextWords(const char* Text, std::size_t Len, TTextStats* Stats,
                        const WordListInsert& WordList) {
  TTextStats local;
  TTextStats& st = Stats ? *Stats : local;
  st.Chars += static_cast<uint32_t>(Len);
  uint32_t words = 0;
  std::size_t i = 0;
  while (i < Len) {
    while (i < Len && WordDelimiters.Has(Text[i])) ++st.Counts[static_cast<uint8_t>(Text[i++])];
    // Delimiters at the end of the text must not start another word.
    if (i >= Len) break;
    ++words;
    const std::size_t start = i;
    while (i < Len && !WordDelimiters.Has(Text[i])) ++st.Counts[static_cast<uint8_t>(Text[i++])];
    if (WordList) {
      PString w = NewStr(std::string_view(Text + start, i - start));
      // A true answer means that the list has taken over the string; otherwise it is released
      // here.
      if (!WordList(w)) DisposeStr(w);
    }
  }
  st.Words += words;
  return words;
}

}  // namespace qor
