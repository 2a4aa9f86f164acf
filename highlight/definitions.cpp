/*
 * Turns the text of a definition file into the tables one view is coloured with. LoadHighlight
 * reads lines until a section applies, and ParseHighlightSection reads on from the same reader and
 * fills the record. BuildDelimiters must come last, since the delimiters, the tracker and the
 * per-character table are derived from flags and lists that are complete only then. Keys are
 * recognised in an upper-case copy of each line, while most values come from the line as written.
 * The record owns the collections made here until FreeHighlight destroys them.
 */
#include "highlight/definitions.h"

#include <algorithm>
#include <charconv>

#include "core/collect.h"
#include "core/masks.h"
#include "core/pathnames.h"
#include "core/regexp.h"
#include "core/search.h"
#include "core/strings.h"
#include "core/textreader.h"

namespace qor {
namespace {

// What is left of a line of the file as written, and of its upper-case
// copy of the same length, in which the keys are recognised.
struct TDefLine {
  // Both views stay equally long and stand at the same character, so a key found in Up can be cut
  // from Text by its length alone. Every change has to go through Skip to keep that true.
  std::string_view Text;
  std::string_view Up;

  // A line that begins with a semicolon is a remark and counts as empty.
  bool Empty() const { return Text.empty() || Text.front() == ';'; }
  bool StartsWith(std::string_view Key) const { return Up.starts_with(Key); }
  // Key and the blanks after it taken off both copies.
  bool Take(std::string_view Key) {
    // The keys passed in mostly end with a blank, so "COMMENT " does not take a "COMMENTSTART "
    // line. When the key is not there the line stays untouched and the next key can be tried.
    if (!Up.starts_with(Key)) return false;
    Skip(Key.size());
    return true;
  }
  void Skip(std::size_t N) {
    // Clamped because remove_prefix past the end is undefined behaviour.
    N = std::min(N, Text.size());
    Text.remove_prefix(N);
    Up.remove_prefix(N);
    // The blanks are counted in Text only and taken off both views, which works because
    // upper-casing moves no character.
    const std::size_t blanks = Text.size() - TrimLeftView(Text).size();
    Text.remove_prefix(blanks);
    Up.remove_prefix(blanks);
  }
};

// The next line, trimmed, and its upper-case copy.
struct TDefReader {
  explicit TDefReader(TBufferedFileReader& R) : Reader(R) {}

  TBufferedFileReader& Reader;
  // The views Next hands out point into Line and Upper, so a TDefLine is good only until the next
  // call of Next on the same reader object or until that object goes.
  String Line;
  std::string Upper;

  bool Next(TDefLine& L) {
    if (Reader.Eof()) return false;
    Reader.ReadLn(Line);
    L.Text = TrimView(Line);
    Upper = UpStrAnsi(L.Text);
    L.Up = Upper;
    return true;
  }
};

// Compared in upper case and as the whole rest of the line: "on" is true, while "on ;x", "2" or
// nothing at all is false.
bool Boolean(const TDefLine& L) { return L.Up == "YES" || L.Up == "ON" || L.Up == "1" || L.Up == "TRUE"; }

// The whole text has to be the number: from_chars stops at the first other character, so "12x"
// fails on the end pointer, and a value too large for 64 bits fails on the error code.
bool Decimal(std::string_view S, int64_t& V) {
  const auto [p, ec] = std::from_chars(S.data(), S.data() + S.size(), V);
  return !S.empty() && ec == std::errc() && p == S.data() + S.size();
}

// The whole rest as a decimal number, its low byte; 0 when it is none.
uint8_t Number(const TDefLine& L) {
  int64_t v = 0;
  // The cast keeps the low byte: 300 gives 44, and -1 gives 255.
  return Decimal(L.Text, v) ? static_cast<uint8_t>(v) : 0;
}

// The blank-separated non-negative decimal numbers OR'd together.
uint32_t Numbers(const TDefLine& L) {
  uint32_t bits = 0;
  std::string_view rest = L.Text;
  while (!(rest = TrimLeftView(rest)).empty()) {
    // With neither a blank nor a tab left, both finds give npos, substr takes the whole rest, and
    // the loop ends after this number.
    const std::size_t end = std::min(rest.find(' '), rest.find('\t'));
    int64_t v = 0;
    // A piece that is no number is passed over and the others still count: "1 x 4" gives 5.
    if (Decimal(rest.substr(0, end), v) && v >= 0) bits |= static_cast<uint32_t>(v);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  return bits;
}

// The position is the value. The first sixteen are text attributes 0 to 15; the five after them
// stand for the entries 0 to 4 of the owner's colour table, in the order of hcNormal to hcSymbol.
// Reordering the names would change the colours definitions ask for.
constexpr std::string_view kColourNames[] = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",      "BROWN",
    "LIGHTGRAY", "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA",
    "YELLOW",   "WHITE",     "NORMAL",     "NUMBER",    "STRING",   "COMMENT",      "SYMBOL"};
constexpr int32_t kTextColours = 16;

// The first colour name the text begins with: its number, -1 when none.
int32_t ColourName(std::string_view Up, std::size_t& Len) {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kColourNames)); ++i)
    if (Up.starts_with(kColourNames[i])) {
      Len = kColourNames[i].size();
      return i;
    }
  return -1;
}

// "COLOR " name ["/" name] taken off the line: the attribute and mode of
// the keywords or rules after it; false when the colour part is missing
// or unknown.
bool TakeColour(TDefLine& L, uint8_t& Attr, int32_t& Mode) {
  // The colour part is parsed on a copy, so L moves past it only on success. On failure just
  // "COLOR " is gone, and the callers drop the line.
  if (!L.Take("COLOR ")) return false;
  std::size_t len = 0;
  const int32_t fore = ColourName(L.Up, len);
  if (fore < 0) return false;
  TDefLine after = L;
  after.Skip(len);
  if (after.Up.starts_with('/')) {
    after.Skip(1);
    const int32_t back = ColourName(after.Up, len);
    // An attribute has four bits for each half, so a table name such as COMMENT can stand on
    // neither side of the slash.
    if (back < 0 || back >= kTextColours || fore >= kTextColours) return false;
    after.Skip(len);
    // "RED/BLUE" gives 4 + 16 * 1 = 20, red on blue.
    Attr = static_cast<uint8_t>(fore + 16 * back);
    Mode = kColourAttribute;
  } else if (fore >= kTextColours) {
    // "COMMENT" is number 19 and becomes table entry 3, which is looked up in the owner's colours
    // instead of being an attribute itself.
    Attr = static_cast<uint8_t>(fore - kTextColours);
    Mode = kColourIndex;
  } else {
    Attr = static_cast<uint8_t>(fore);
    Mode = kColourForeground;
  }
  L = after;
  return true;
}

// Words split at blanks and commas; a backslash puts the next character
// into the word.
template <class F>
void ForEachWord(std::string_view S, F&& Each) {
  std::string word;
  // The index runs one past the end so that the end of the text closes the last word like a blank
  // does. "a\,b c" gives the words "a,b" and "c"; a lone backslash at the very end is dropped.
  for (std::size_t i = 0; i <= S.size(); ++i) {
    if (i == S.size() || S[i] == ' ' || S[i] == '\t' || S[i] == ',') {
      if (!word.empty()) Each(std::string_view(word).substr(0, 255));
      word.clear();
    } else if (S[i] == '\\' && i + 1 < S.size()) {
      word += S[++i];
    } else if (S[i] != '\\') {
      word += S[i];
    }
  }
}

// Items split at commas that no backslash escapes; the backslashes stay.
template <class F>
void ForEachItem(std::string_view S, F&& Each) {
  std::size_t from = 0;
  for (std::size_t i = 0; i <= S.size(); ++i) {
    // The escapes are kept because a later reader of the item needs them: AddDelimiters resolves
    // them for comment markers, and a rule's pattern gets them as part of the expression. "a\,b,c"
    // gives "a\,b" and "c".
    if (i < S.size() && (S[i] != ',' || (i > 0 && S[i - 1] == '\\'))) continue;
    if (i > from) Each(S.substr(from, i - from));
    from = i + 1;
  }
}

template <std::size_t N>
void AppendListItem(ShortStr<N>& Buf, std::string_view Item) {
  // An item goes in whole or not at all, so a marker is never cut in half; the 1 is the separating
  // comma. A shorter item after a refused one may still fit.
  if (Item.empty() || Buf.size() + (Buf.empty() ? 0 : 1) + Item.size() > N) return;
  if (!Buf.empty()) Buf += ',';
  Buf += Item;
}

// "start end": the start runs to the first blank no backslash escapes.
void AddCommentPairs(THighlightRec& Rec, std::string_view S) {
  ForEachItem(S, [&](std::string_view Item) {
    Item = TrimView(Item);
    std::size_t blank = 0;
    while (blank < Item.size() && !(IsBlank(Item[blank]) && (blank == 0 || Item[blank - 1] != '\\'))) ++blank;
    const std::string_view start = Item.substr(0, blank), end = TrimView(Item.substr(blank));
    if (start.empty() || end.empty()) return;
    AppendListItem(Rec.CommentString, std::string(start) + '\r' + std::string(end));
  });
}

// The attribute indexes of the keyword groups 1 to 8.
constexpr uint8_t kGroupColours[8] = {9, 10, 14, 15, 16, 17, 18, 19};

void AddKeywords(THighlightRec& Rec, std::string_view Words, uint8_t Attr, int32_t Mode) {
  // Made on the first keyword line, so a null pointer means that the section has none. Further
  // lines add to the same collection.
  if (!Rec.Keywords) Rec.Keywords = new TKeywordCollection;
  ForEachWord(Words, [&](std::string_view W) { Rec.Keywords->Add(W, Attr, Mode); });
}

void AddRules(THighlightRec& Rec, std::string_view Patterns, uint8_t Attr, int32_t Mode) {
  // The rules take their case handling from GeneralFlags at this moment, so a GENERALFLAGS line
  // has to stand above the first rule line to affect how the patterns are compiled.
  if (!Rec.Rules) Rec.Rules = new TRegexRuleCollection(Rec.GeneralFlags);
  ForEachItem(Patterns, [&](std::string_view P) { Rec.Rules->Add(P, Attr, Mode); });
}

// The digit after a key such as "KEYWORDS1 ": 1 to 8, 0 when the line has
// another key.
int32_t TakeGroupKey(TDefLine& L, std::string_view Key) {
  // The length check covers the digit and the blank read below. For "KEYWORDS3 IF" the key has 8
  // characters, 10 are skipped, 3 is returned and "IF" is left.
  if (!L.Up.starts_with(Key) || L.Up.size() < Key.size() + 2) return 0;
  const char digit = L.Up[Key.size()];
  if (digit < '1' || digit > '8' || L.Up[Key.size() + 1] != ' ') return 0;
  L.Skip(Key.size() + 2);
  return digit - '0';
}

// Unknown leaves the line as it was, so that SettingsKey can still try it.
enum class TKeyResult { End, Done, Unknown };

// The keys of a section.
TKeyResult SectionKey(TDefLine& L, TBufferedFileReader& Reader, THighlightRec& Rec, THighlightMacros* Macros) {
  // Checked first, before a key could take part of the line. The line that ends the section is
  // used up, which does no harm as LoadHighlight parses one section only.
  if (L.StartsWith("FILES ") || L.StartsWith("END")) return TKeyResult::End;
  if (L.Take("MACRO ")) {
    // Either way the reader is moved past the macro's body; otherwise its lines would be read as
    // keys of the section.
    if (Macros && Macros->List && Macros->Load)
      Macros->Load(Reader, L.Text, *Macros->List);
    else
      SkipMacroLines(Reader);
  } else if (L.Take("COLORKEYWORDS ")) {
    if (Boolean(L)) {
      if (!Rec.ColorKeywords) Rec.ColorKeywords = new TColorKeywordCollection;
      // Only the sixteen text colours become words to recognise; names such as NORMAL are left out
      // because they are no attributes.
      for (int32_t i = 0; i < kTextColours; ++i)
        Rec.ColorKeywords->Add(kColourNames[i], static_cast<uint8_t>(i), kColourAttribute);
    }
  } else if (L.Take("MULTILINECOMMENT ")) {
    Rec.MultiLineComment = Number(L);
  } else if (L.Take("MULTILINESTRING ")) {
    Rec.MultiLineString = Number(L);
  } else if (L.Take("COMMENT ")) {
    AddCommentPairs(Rec, L.Text);
  } else if (L.Take("BRACKETPAIRS ")) {
    // A later line replaces the pairs, whereas the comment lists and the flag words gather what
    // several lines give.
    Rec.BracketPairs = L.Text;
  } else if (L.Take("COMMENTSTART ")) {
    ForEachItem(L.Text, [&](std::string_view I) { AppendListItem(Rec.CommentStart, I); });
  } else if (L.Take("COMMENTSTRING ")) {
    ForEachItem(L.Text, [&](std::string_view I) { AppendListItem(Rec.CommentString, I); });
  } else if (L.Take("COMMENTSTARTPOS ")) {
    Rec.CommentStartPos = Number(L);
  } else if (const int32_t g = TakeGroupKey(L, "REGKEYWORDS")) {
    // The group number doubles as the mode: "REGKEYWORDS3 " gives its rules the colour entry 14
    // and mode 3.
    AddRules(Rec, L.Text, kGroupColours[g - 1], g);
  } else if (L.Take("REGKEYWORDS ")) {
    uint8_t attr = 0;
    int32_t mode = 0;
    if (TakeColour(L, attr, mode)) AddRules(Rec, L.Text, attr, mode);
  } else if (const int32_t k = TakeGroupKey(L, "KEYWORDS")) {
    AddKeywords(Rec, L.Text, kGroupColours[k - 1], k);
  } else if (L.Take("KEYWORDS ")) {
    uint8_t attr = 0;
    int32_t mode = 0;
    if (TakeColour(L, attr, mode)) AddKeywords(Rec, L.Text, attr, mode);
  } else {
    // Reached only after the keys with their own handling have failed. A new flag word needs just
    // a row here, with the blank at the end of its key.
    static constexpr struct {
      std::string_view Key;
      uint32_t THighlightRec::*Field;
    } kFlagKeys[] = {
        {"GENERALFLAGS ", &THighlightRec::GeneralFlags}, {"HEXNUMFLAGS ", &THighlightRec::HexFlags},
        {"DECNUMFLAGS ", &THighlightRec::DecFlags},      {"OCTONUMFLAGS ", &THighlightRec::OctOFlags},
        {"OCTQNUMFLAGS ", &THighlightRec::OctQFlags},    {"OCTBNUMFLAGS ", &THighlightRec::OctBFlags},
        {"BINNUMFLAGS ", &THighlightRec::BinFlags},      {"STRINGFLAGS ", &THighlightRec::StringFlags},
    };
    for (const auto& f : kFlagKeys)
      if (L.Take(f.Key)) {
        // OR'd into the field, so a section may spread its flags over several lines, and bits the
        // record had before parsing stay set.
        Rec.*f.Field |= Numbers(L);
        return TKeyResult::Done;
      }
    return TKeyResult::Unknown;
  }
  return TKeyResult::Done;
}

// Tries the tables one after the other and stops at the first key that fits; a line no table knows
// is passed over without a sign.
void SettingsKey(TDefLine& L, THighlightSettings& S) {
  static constexpr struct {
    std::string_view Key;
    uint8_t THighlightSettings::*Field;
  } kSwitches[] = {
      {"OPTIMALFILL ", &THighlightSettings::OptimalFill}, {"FORCENEWLINEATEOF ", &THighlightSettings::FinalLineEnd},
      {"HIGHLIGHT ", &THighlightSettings::Highlight},     {"H_LINE ", &THighlightSettings::HiliteCurLine},
      {"H_ROW ", &THighlightSettings::HiliteCurLine},     {"H_COLUMN ", &THighlightSettings::ShowCurColumn},
      {"AUTOWRAP ", &THighlightSettings::AutoWrap},       {"WRAPJUSTIFY ", &THighlightSettings::WrapJustify},
  };
  static constexpr struct {
    std::string_view Key;
    int32_t THighlightSettings::*Field;
  } kMargins[] = {{"LEFTMARGIN ", &THighlightSettings::LMargin},
                  {"RIGHTMARGIN ", &THighlightSettings::RMargin},
                  {"PARAGRAPH ", &THighlightSettings::Paragraph}};
  static constexpr struct {
    std::string_view Key;
    int32_t LineEnd;
  } kLineEnds[] = {{"FORCECRLF ", 1}, {"FORCECR ", 2}, {"FORCELF ", 3}};
  if (L.Take("TABSIZE ")) {
    const uint8_t n = Number(L);
    // Number has already cut the value to a byte, so 200 becomes 100, 260 becomes 4, and 0 or an
    // unreadable value becomes 8.
    S.TabSize = n == 0 ? 8 : std::min<uint8_t>(n, 100);
    return;
  }
  for (const auto& k : kSwitches)
    if (L.Take(k.Key)) {
      S.*k.Field = Boolean(L) ? 1 : 0;
      return;
    }
  for (const auto& k : kMargins)
    if (L.Take(k.Key)) {
      // Numbers refuses negative values, so a margin written as -5 becomes 0.
      S.*k.Field = static_cast<int32_t>(Numbers(L));
      return;
    }
  for (const auto& k : kLineEnds)
    if (L.Take(k.Key)) {
      // The key alone decides; what follows it is not read, and the last such line wins.
      S.LineEnd = k.LineEnd;
      return;
    }
}

// Walks a comment buffer: a backslash takes the next character as it is, a
// zero, tab, blank or comma ends a delimiter.
void AddDelimiters(TDelimiterCollection& D, std::string_view Buf, uint8_t Kind) {
  std::string cur;
  for (std::size_t i = 0; i <= Buf.size(); ++i) {
    // The zero supplied past the end closes the last delimiter. A carriage return is an ordinary
    // character here, so a pair reaches AddDelimiter in one piece.
    const char c = i < Buf.size() ? Buf[i] : '\0';
    if (c == '\\' && i + 1 < Buf.size()) {
      cur += Buf[++i];
    } else if (c == '\0' || c == '\t' || c == ' ' || c == ',') {
      if (!cur.empty()) D.AddDelimiter(Kind, cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
}

}  // namespace

// Uses its own line buffer, so the line the caller is working on stays valid. The end of the file
// also ends the loop.
void SkipMacroLines(TBufferedFileReader& Reader) {
  TDefReader r(Reader);
  for (TDefLine line; r.Next(line);)
    if (line.StartsWith("ENDMACRO")) return;
}

bool MatchesSection(std::string_view Masks, std::string_view FileName, std::string_view Head) {
  // The masks come before the first marker.
  std::size_t marker = 0;
  while (marker < Masks.size() &&
         !((Masks[marker] == '<' || Masks[marker] == '>') && (marker == 0 || Masks[marker - 1] != '\\')))
    ++marker;
  // The escapes protected these characters from being taken for markers; they come off before the
  // masks are compared.
  std::string masks(TrimView(Masks.substr(0, marker)));
  ReplaceAllAnsi("\\<", "<", masks);
  ReplaceAllAnsi("\\>", ">", masks);
  if (!masks.empty() && MatchQuotedMaskList(GetFileNameOnly(FileName).view(), masks)) return true;
  // Without the file's first bytes only the masks can decide.
  if (Head.empty()) return false;
  std::string work(Masks.substr(marker));
  for (;;) {
    const int32_t lt = FindUnescapedChar(work, '<', 1, true, false);
    const int32_t gt = FindUnescapedChar(work, '>', 1, true, false);
    if (lt == 0 || gt == 0) return false;
    // Whichever character comes first opens the marker, so "<" before ">" means plain text and the
    // reverse an expression.
    const bool regex = gt < lt;
    const auto from = static_cast<std::size_t>(std::min(lt, gt));
    const auto to = static_cast<std::size_t>(std::max(lt, gt));
    // The found positions count from 1, so the first one, used as an index from 0, is already the
    // character after the opening one. In "<AB>" they are 1 and 4: substr(1, 2) gives "AB" and
    // erase(0, 4) removes the marker.
    std::string text = work.substr(from, to - from - 1);
    // Each pass shortens the text by one marker, which is what brings the loop to an end.
    work.erase(from - 1, to - from + 1);
    TRegExp* re = regex ? NewRegExp(text, false) : nullptr;
    // An expression that does not compile is searched for as plain text, with its escapes removed.
    const bool compiled = regex && !RegExpFailed(re);
    if (!compiled) {
      ReplaceAllAnsi("\\<", "<", text);
      ReplaceAllAnsi("\\>", ">", text);
    }
    const int32_t found =
        SearchBufFwd(text, Head.data(), static_cast<int32_t>(std::min<std::size_t>(Head.size(), INT32_MAX)), false,
                     compiled, re);
    FreeObject(re);
    if (found > 0) return true;
  }
}

void ParseHighlightSection(TBufferedFileReader& Reader, THighlightRec& Rec, THighlightMacros* Macros,
                           THighlightSettings* Settings) {
  // The old pointers are dropped, not freed, and the flags and comment lists are not reset. A
  // record that was in use has to go through FreeHighlight and ClearHighlight first, or it leaks
  // and mixes two definitions.
  Rec.Keywords = nullptr;
  Rec.ColorKeywords = nullptr;
  Rec.Rules = nullptr;
  Rec.BracketPairs.clear();
  TDefReader r(Reader);
  for (TDefLine line; r.Next(line);) {
    if (line.Empty()) continue;
    // A macro may read further lines through the same Reader in here; r holds only the current
    // line, so it goes on after them.
    const TKeyResult k = SectionKey(line, Reader, Rec, Macros);
    if (k == TKeyResult::End) return;
    if (k == TKeyResult::Unknown && Settings) SettingsKey(line, *Settings);
  }
}

// Runs once for a parsed record: it replaces the keyword collection and sets Delimiters and
// Tracker without freeing earlier ones.
void BuildDelimiters(THighlightRec& Rec) {
  const bool blind = !(Rec.GeneralFlags & kHgCaseSensitive);
  if (blind) {
    UpCaseStrVar(Rec.CommentString);
    UpCaseStrVar(Rec.CommentStart);
    if (Rec.Keywords) {
      // The words are put into a new collection because their order and the first-byte ranges
      // depend on the text; upper-casing them in place would break both. FoldCase then makes the
      // matcher upper-case the line as well.
      auto* upper = new TKeywordCollection;
      for (int32_t i = 0; i < Rec.Keywords->Count; ++i) {
        const TKeyword* k = Rec.Keywords->KeywordAt(i);
        upper->Add(UpStrAnsi(k->Text), k->Attr, k->Mode);
      }
      FreeObject(Rec.Keywords);
      Rec.Keywords = upper;
      Rec.Keywords->FoldCase = 1;
    }
    if (Rec.ColorKeywords) Rec.ColorKeywords->FoldCase = 1;
  }
  auto* d = new TDelimiterCollection(&Rec.CommentStartPos);
  d->FoldCase = blind ? 1 : 0;
  Rec.Delimiters = d;
  // The line markers go in before the column markers, so FirstMarker is a line marker whenever
  // there is one.
  AddDelimiters(*d, Rec.CommentString, kDelimLine);
  AddDelimiters(*d, Rec.CommentStart, kDelimColumn);
  d->PreferBlock = (Rec.GeneralFlags & kHgPreferBlock) || d->FirstMarker.empty() ? 1 : 0;
  // Without block preference the line marker takes the place of the first pair's start;
  // FirstPairEnd is left as it is.
  if (!d->PreferBlock) d->FirstPairStart = d->FirstMarker;
  // Quotes become delimiters only when something is followed over lines, because the scan then has
  // to know where strings begin and end.
  if (Rec.MultiLineComment > 0 || Rec.MultiLineString > 0) {
    if (!(Rec.GeneralFlags & kHgNoStrings)) {
      if (!(Rec.StringFlags & kHsNoSingle))
        d->AddDelimiter((Rec.StringFlags & kHsEscapeSingle) ? kDelimQuoteEsc : kDelimQuote, "'");
      if (!(Rec.StringFlags & kHsNoDouble))
        d->AddDelimiter((Rec.StringFlags & kHsEscapeDouble) ? kDelimDQuoteEsc : kDelimDQuote, "\"");
    }
    Rec.Tracker = new TMultiLineTracker(Rec.MultiLineComment, Rec.MultiLineString > 0, &Rec.CommentStartPos);
  }
  // Nothing can open a comment or a string, so the tracker and both limits go too and TracksLines
  // answers false.
  if (d->Count == 0) {
    FreeAndClear(Rec.Delimiters);
    FreeAndClear(Rec.Tracker);
    Rec.MultiLineComment = Rec.MultiLineString = 0;
  }
  const uint32_t gf = Rec.GeneralFlags, sf = Rec.StringFlags;
  const bool strings = !(gf & kHgNoStrings);
  const bool anyForm = (Rec.HexFlags | Rec.DecFlags | Rec.OctQFlags | Rec.OctOFlags | Rec.OctBFlags | Rec.BinFlags) != 0;
  const auto formLetter = [&](uint8_t C) {
    // Clearing bit 5 folds a letter to upper case: 'h' (0x68) becomes 'H' (0x48). Only the two
    // quote forms begin with their letter; the suffix form begins with a digit and the ampersand
    // forms with "&".
    const uint8_t u = C & 0xDF;
    for (const auto& [flags, letter] : {std::pair{Rec.HexFlags, 'H'}, std::pair{Rec.DecFlags, 'D'},
                                         std::pair{Rec.OctQFlags, 'Q'}, std::pair{Rec.OctOFlags, 'O'},
                                         std::pair{Rec.OctBFlags, 'B'}, std::pair{Rec.BinFlags, 'B'}})
      if ((flags & (kNfQuote | kNfQuoted)) && u == letter) return true;
    return false;
  };
  const auto ampersand = [&] {
    for (uint32_t f : {Rec.HexFlags, Rec.DecFlags, Rec.OctQFlags, Rec.OctOFlags, Rec.OctBFlags, Rec.BinFlags})
      if (f & (kNfAmpersand | kNfAmpQuoted)) return true;
    return false;
  }();
  // A comment begins only with a pair's start or a line or column marker:
  // where the longest delimiter is a quote or a pair's end, none does.
  TCharSet commentStarts;
  if (Rec.Delimiters)
    for (int32_t i = 0; i < Rec.Delimiters->Count; ++i)
      if (const TDelimiter* e = Rec.Delimiters->DelimiterAt(i);
          !e->IsQuote() && (e->Kind != kDelimPair || e->IsStart))
        commentStarts.Add(static_cast<uint8_t>(e->Text[0]));
  // The table has to allow at least every character a recogniser could accept; a missing bit would
  // keep that recogniser from being asked.
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<uint8_t>(c);
    const uint8_t up = blind ? UpCaseTable[ch] : ch;
    const bool digit = ch >= '0' && ch <= '9', octal = ch >= '0' && ch <= '7';
    uint8_t k = 0;
    // The set holds the markers' first bytes, upper-cased when case does not count, so the
    // character is folded the same way before the test.
    if (Rec.Delimiters && commentStarts.Has(Rec.Delimiters->Fold(static_cast<char>(ch)))) k |= kCkComment;
    if (strings && ((ch == '\'' && !(sf & kHsNoSingle)) || (ch == '"' && !(sf & kHsNoDouble)) ||
                    (ch == '#' && (sf & kHsHashChar)) || (ch == '^' && (sf & kHsCaretChar)) ||
                    (octal && (sf & kHsOctalChar))))
      k |= kCkString;
    if (!(gf & kHgNoNumbers) &&
        (digit || (ch == '$' && (gf & kHgDollarHex)) || (ch == '.' && (gf & kHgFloat) && (gf & kHgFloatDot)) ||
         (ch == '&' && ampersand) || (anyForm && formLetter(ch))))
      k |= kCkNumber;
    if (Rec.Keywords && Rec.Keywords->Begins(Rec.Keywords->FoldCase ? up : ch)) k |= kCkKeyword;
    if (Rec.ColorKeywords && Rec.ColorKeywords->Begins(Rec.ColorKeywords->FoldCase ? up : ch)) k |= kCkColourName;
    // Neither shortcut is given when there are rules, as an expression may match at any character.
    // Plain asks only for a word character that begins no comment or string, so it can stand
    // beside the keyword or number bit; bare needs all the bits clear.
    if (!Rec.Rules && !kDelimiterChars.Has(ch) && !(k & (kCkComment | kCkString))) k |= kCkPlain;
    if (!Rec.Rules && kDelimiterChars.Has(ch) && !k) k |= kCkBare;
    Rec.CharKinds[static_cast<std::size_t>(c)] = k | kCkWorkedOut;
  }
}

bool LoadHighlight(std::string_view DefFile, std::string_view FileName, THighlightRec& Rec,
                   THighlightMacros* Macros, THighlightSettings* Settings, std::string_view Head) {
  // Emptied before the file is opened, so macros of an earlier definition do not survive a failed
  // load.
  if (Macros && Macros->List) Macros->List->FreeAll();
  if (Settings) Settings->Highlight = 0;
  HighlightSwitch = 0;
  Owned<TBufferedFileReader> reader(NewBufferedFileReader(DefFile));
  if (!reader) return false;
  TDefReader r(*reader);
  for (TDefLine line; r.Next(line);) {
    const bool files = line.Take("FILES ");
    // The first section that applies wins, so a DEFAULT section above the FILES sections hides
    // them. The test of files matters after Take: the line then begins with its masks, and a mask
    // such as "DEFAULT.CFG" must not pass for the DEFAULT header.
    if (!(files && MatchesSection(line.Up, FileName, Head)) && !(!files && line.StartsWith("DEFAULT"))) continue;
    if (Settings) Settings->Highlight = 1;
    HighlightSwitch = 1;
    ParseHighlightSection(*reader, Rec, Macros, Settings);
    BuildDelimiters(Rec);
    return files;
  }
  return false;
}

// Also puts CharKinds back to "may begin anything". Objects still held would be lost, so
// FreeHighlight goes first.
void ClearHighlight(THighlightRec& Rec) { Rec = THighlightRec(); }

// The flags, the marker lists and CharKinds keep their values; only the owned objects and the two
// limits go.
void FreeHighlight(THighlightRec& Rec) {
  FreeAndClear(Rec.Keywords);
  FreeAndClear(Rec.ColorKeywords);
  FreeAndClear(Rec.Rules);
  FreeAndClear(Rec.Delimiters);
  FreeAndClear(Rec.Tracker);
  Rec.MultiLineComment = Rec.MultiLineString = 0;
}

TStringCollection* GetHighlightNames(std::string_view DefFile) {
  Owned<TBufferedFileReader> reader(NewBufferedFileReader(DefFile));
  if (!reader) return nullptr;
  auto* names = new TStringCollection(10, 10);
  TDefReader r(*reader);
  for (TDefLine line; r.Next(line);) {
    if (!line.Take("FILES ")) continue;
    std::string_view list = line.Up;
    for (std::size_t from = 0; from <= list.size();) {
      const std::size_t semi = std::min(list.find(';', from), list.size());
      std::string_view piece = list.substr(from, semi - from);
      // Only the part before the first comma names an entry: "*.C;*.H,X" gives "*.C" and "*.H".
      piece = TrimView(piece.substr(0, piece.find(',')));
      if (!piece.empty()) {
        PString p = NewStr(piece);
        // A name the collection refuses still belongs to this function.
        if (!names->Insert(p)) DisposeStr(p);
      }
      // For the last piece semi is the length, so this steps past it and ends the loop.
      from = semi + 1;
    }
  }
  return names;
}

}  // namespace qor
