// The string toolbox: heap strings, the national case rules, trimming and
// filling, searching and replacing, cutting lists and words, and a few text
// transformations.
//
// Short forms take any string as a view and answer a String (cut at 255
// characters); in-place short forms work on any ShortStr<N> and cut at N.
// Long forms (names ending in "Ansi") answer or change a std::string.
// Positions are 1-based (0 = not found). Nothing here fails: an impossible
// request (a position beyond the end, a negative count) gives an empty or
// unchanged result. A search for an empty string finds nothing.
//
// Text is code page 866; case goes through UpCaseTable and LoCaseTable.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// A set of characters, one bit per byte value.
struct TCharSet {
  uint64_t Bits[4] = {};

  constexpr TCharSet() = default;
  constexpr TCharSet(std::initializer_list<uint8_t> Chars) {
    for (uint8_t c : Chars) Add(c);
  }
  constexpr bool Has(char C) const { return Has(static_cast<uint8_t>(C)); }
  constexpr bool Has(uint8_t C) const { return (Bits[C >> 6] >> (C & 63)) & 1; }
  constexpr TCharSet& Add(uint8_t C) {
    Bits[C >> 6] |= uint64_t{1} << (C & 63);
    return *this;
  }
  constexpr TCharSet& AddRange(uint8_t From, uint8_t To) {
    for (unsigned c = From; c <= To; ++c) Add(static_cast<uint8_t>(c));
    return *this;
  }
  constexpr TCharSet& Remove(uint8_t C) {
    Bits[C >> 6] &= ~(uint64_t{1} << (C & 63));
    return *this;
  }
  constexpr bool Empty() const { return !(Bits[0] | Bits[1] | Bits[2] | Bits[3]); }
  friend constexpr bool operator==(const TCharSet&, const TCharSet&) = default;
};

// The one set of word separators: TAB, LF, FF, CR, 0x1A, the blank and the
// ASCII punctuation except '@', '_' and '~'. Every other character
// (letters, digits, '@', '_', '~', 0x7F and all of 0x80-0xFF) belongs to a
// word. The editor replaces it for a while and puts it back.
extern TCharSet WordDelimiters;
// The value WordDelimiters starts with.
constexpr TCharSet DefaultWordDelimiters() {
  TCharSet s{'\t', '\n', '\f', '\r', 0x1A, ' '};
  s.AddRange(0x21, 0x2F).AddRange(0x3A, 0x3F).AddRange(0x5B, 0x5E).Add(0x60).AddRange(0x7B, 0x7D);
  return s;
}

// Blanks are the space and the TAB.
constexpr bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// ---- Case --------------------------------------------------------------

// The case tables. Built in: a-z/A-Z and the code page 866 Cyrillic pairs
// (0xA0-0xAF/0x80-0x8F, 0xE0-0xEF/0x90-0x9F, 0xF1/0xF0).
using TCaseTable = std::array<uint8_t, 256>;
extern TCaseTable UpCaseTable;
extern TCaseTable LoCaseTable;

// The country settings' national upper-case table: the upper-case image of
// 0x80-0xFF (configuration key UpCaseTbl). Its default holds the two
// Cyrillic ranges but not the 0xF0/0xF1 pair.
using TNationalCaseTable = std::array<uint8_t, 128>;
extern TNationalCaseTable UpCaseTbl;

// Rebuilds the upper halves of both case tables from UpCaseTbl. Runs after
// the configuration is read and after the country setup.
void BuildCaseTables();
// Both case tables back to the built-in ones (and UpCaseTbl to its
// default).
void ResetCaseTables();

inline char UpCaseChar(char C) { return static_cast<char>(UpCaseTable[static_cast<uint8_t>(C)]); }
inline char LoCaseChar(char C) { return static_cast<char>(LoCaseTable[static_cast<uint8_t>(C)]); }
// Upper when the character is its own lower case, else lower.
char ToggleCaseChar(char C);

void UpCaseBuf(void* Buf, std::size_t Len);
void LoCaseBuf(void* Buf, std::size_t Len);

template <std::size_t N>
void UpCaseStrVar(ShortStr<N>& S) {
  UpCaseBuf(S.data(), S.size());
}
template <std::size_t N>
void LoCaseStrVar(ShortStr<N>& S) {
  LoCaseBuf(S.data(), S.size());
}
void UpCaseAnsiVar(std::string& S);
void LoCaseAnsiVar(std::string& S);

// Upper- and lower-cased copies. UpStr is how switches, extensions and keys
// are compared without regard to case.
String UpStr(std::string_view S);
String LoStr(std::string_view S);
std::string UpStrAnsi(std::string_view S);
std::string LoStrAnsi(std::string_view S);

// Only a-z upper-cased.
String UpCaseLatin(std::string_view S);
// a-z and the code page 866 small Cyrillic letters 0xA0-0xAF and 0xE0-0xEF,
// without the tables.
std::string UpCaseCyrAnsi(std::string_view S);
// Every character's case toggled.
std::string ToggleCaseAnsi(std::string_view S);
// All lower, then the first character and the first letter of every run of
// letters (A-Z, a-z, 0x80-0xFF) upper.
std::string CapitalizeWordsAnsi(std::string_view S);
// Neither all upper nor all lower.
bool IsMixedCase(std::string_view S);

// The difference of the first differing characters (both upper-cased when
// IgnoreCase), else the difference of the lengths.
int32_t CompareStrAnsi(std::string_view S1, std::string_view S2, bool IgnoreCase);
// True when S begins with Prefix, letters compared in upper case.
bool StartsWithNoCase(std::string_view S, std::string_view Prefix);
// True when the Len bytes at A and B are equal.
bool CompareMem(const void* A, const void* B, std::size_t Len);

// Each character upper or lower at random (Random(2)).
std::string RandomCaseAnsi(std::string_view S);

// The modes of ChangeTextCase.
enum : int32_t {
  kCaseNone = 0,
  kCaseUpper = 1,
  kCaseLower = 2,
  kCaseCapitalize = 3,
  kCaseSentence = 4,
  kCaseToggle = 5,
  kCaseReverse = 6,
  kCaseSqueezeSpaces = 7,
  kCaseDelSpaces = 8,
  kCaseDelUnquotedSpaces = 9,
  kCaseRandom = 10,
};
// R := S with Mode applied: to the whole text; with SelEnd > 0 to the
// characters Pos (at least 1) to SelEnd; with WordOnly to the word that
// holds Pos (WordDelimiters), where 3 and 4 give the first character upper
// and the rest lower, 10 toggles each character with a chance of one half
// and 7-9 change nothing. Mode 0, an unknown mode or an empty S: R := S.
void ChangeTextCase(std::string& R, std::string_view S, int32_t Pos, int32_t SelEnd, int32_t Mode,
                    bool WordOnly);

// ---- Trimming and filling (blanks are the space and the TAB) ----------

std::string_view TrimView(std::string_view S);
std::string_view TrimLeftView(std::string_view S);
std::string_view TrimRightView(std::string_view S);

template <std::size_t N>
void Trim(ShortStr<N>& S) {
  S = TrimView(S);
}
template <std::size_t N>
void TrimLeft(ShortStr<N>& S) {
  S = TrimLeftView(S);
}
template <std::size_t N>
void TrimRight(ShortStr<N>& S) {
  S = TrimRightView(S);
}
inline std::string TrimAnsi(std::string_view S) { return std::string(TrimView(S)); }
inline std::string TrimLeftAnsi(std::string_view S) { return std::string(TrimLeftView(S)); }
inline std::string TrimRightAnsi(std::string_view S) { return std::string(TrimRightView(S)); }
void TrimAnsiVar(std::string& S);
void TrimLeftAnsiVar(std::string& S);
void TrimRightAnsiVar(std::string& S);

// C at both ends removed.
std::string_view TrimCharView(std::string_view S, char C);
String TrimChar(std::string_view S, char C);
template <std::size_t N>
void TrimCharVar(ShortStr<N>& S, char C) {
  S = TrimCharView(S, C);
}
// Spaces only.
inline String TrimSpaces(std::string_view S) { return TrimChar(S, ' '); }
template <std::size_t N>
void TrimSpacesVar(ShortStr<N>& S) {
  TrimCharVar(S, ' ');
}

// Every character of Set removed.
std::string DelCharsInSetAnsi(std::string_view S, const TCharSet& Set);
template <std::size_t N>
void DelCharsInSet(ShortStr<N>& S, const TCharSet& Set) {
  S = DelCharsInSetAnsi(S, Set);
}
// Every blank removed.
String DelBlanks(std::string_view S);
template <std::size_t N>
void DelBlanksVar(ShortStr<N>& S) {
  DelCharsInSet(S, TCharSet{' ', '\t'});
}
// Every C removed.
String DelChar(std::string_view S, char C);

// The first character removed (empty stays empty).
template <std::size_t N>
void DelFirstChar(ShortStr<N>& S) {
  S.erase(0, 1);
}
inline std::string DelFirstCharAnsi(std::string_view S) { return std::string(S.substr(S.empty() ? 0 : 1)); }
inline void DelFirstCharAnsiVar(std::string& S) { S.erase(0, S.empty() ? 0 : 1); }

// Cut to Max characters.
template <std::size_t N>
void TruncStr(ShortStr<N>& S, int32_t Max) {
  if (Max < static_cast<int32_t>(S.size())) S.resize(Max < 0 ? 0 : static_cast<std::size_t>(Max));
}

// S filled with Fill after it up to W; unchanged when already W or longer.
String PadRightCh(std::string_view S, char Fill, int32_t W);
inline String PadRight(std::string_view S, int32_t W) { return PadRightCh(S, ' ', W); }
inline String PadRightBlank(std::string_view S, int32_t W) { return PadRightCh(S, ' ', W); }
inline String PadRightSpaces(std::string_view S, int32_t W) { return PadRightCh(S, ' ', W); }
template <std::size_t N>
void PadRightChVar(ShortStr<N>& S, int32_t W, char Fill) {
  if (W > static_cast<int32_t>(S.size())) S.resize(static_cast<std::size_t>(W), Fill);
}
// Pads to W + 2 when S holds a '~' (the hot-key markers take no cells).
String PadRightTilde(std::string_view S, int32_t W);

// S filled with Fill before it up to W (right-aligned).
std::string PadLeftChAnsi(std::string_view S, char Fill, int32_t W);
inline String PadLeft(std::string_view S, int32_t W) { return PadLeftChAnsi(S, ' ', W); }
inline String PadLeftLoop(std::string_view S, int32_t W) { return PadLeftChAnsi(S, ' ', W); }
inline String PadLeftChLoop(std::string_view S, int32_t W, char Fill) { return PadLeftChAnsi(S, Fill, W); }
template <std::size_t N>
void PadLeftChVar(ShortStr<N>& S, int32_t W, char Fill) {
  S = PadLeftChAnsi(S, Fill, W);
}

// A copy of Back with S written over its middle from position
// (Length(Back) - Length(S)) div 2 + 1; a longer S gives its first
// Length(Back) characters.
String CenterOver(std::string_view Back, std::string_view S);
// Max below 10: the first Max characters; a longer S loses its middle to
// "...", giving Max - 1 characters.
std::string CutMiddleAnsi(std::string_view S, int32_t Max);
// N copies of C (empty for N <= 0).
std::string StrOfCharAnsi(char C, int32_t N);

// Append, silently stopping at the string's limit.
template <std::size_t N>
void AddChar(ShortStr<N>& S, char C) {
  S.push_back(C);
}
template <std::size_t N>
void AddChars(ShortStr<N>& S, char C, int32_t Count) {
  if (Count > 0) S.append(static_cast<std::size_t>(Count), C);
}
// Count copies of a 16-bit value (screen cells).
void FillWord(uint16_t* Dest, std::size_t Count, uint16_t W);

// ---- Searching and replacing ------------------------------------------

// The first occurrence of Sub at or after Start, 0 when none.
int32_t PosFrom(std::string_view Sub, std::string_view S, int32_t Start);
// The position of the last occurrence, 0 when none.
int32_t LastPosAnsi(std::string_view Sub, std::string_view S);
inline int32_t LastPos(std::string_view Sub, std::string_view S) { return LastPosAnsi(Sub, S); }
// The first C at or after MinPos; with SkipEscaped an occurrence right
// after a backslash does not count. 0 when none, or Length + 1 with
// EndIfNone.
int32_t FindUnescapedChar(std::string_view S, char C, int32_t MinPos, bool SkipEscaped, bool EndIfNone);

// Every occurrence of Find replaced, scanning forward from the start and
// going on after each inserted text; true when anything was replaced.
bool ReplaceAllAnsi(std::string_view Find, std::string_view Repl, std::string& S);
template <std::size_t N>
bool ReplaceAll(std::string_view Find, std::string_view Repl, ShortStr<N>& S) {
  std::string t(S);
  const bool r = ReplaceAllAnsi(Find, Repl, t);
  S = t;
  return r;
}
// The same, but an occurrence that starts at the last character is left.
std::string ReplaceForwardAnsi(std::string_view Sub, std::string_view Repl, std::string_view S);
// Replaces the first occurrence of Find again and again until none is
// left. When Repl holds Find that would never end: then every occurrence
// is replaced once, as ReplaceAllAnsi does.
std::string ReplaceRescanAnsi(std::string_view S, std::string_view Find, std::string_view Repl);
// While Sub occurs, one character is deleted at its position.
void DelAllSubAnsi(std::string_view Sub, std::string& S);
template <std::size_t N>
void DelAllSub(std::string_view Sub, ShortStr<N>& S) {
  std::string t(S);
  DelAllSubAnsi(Sub, t);
  S = t;
}
// Every character of S in Set becomes C; an empty Set stands for the blank.
String ReplaceCharSet(std::string_view S, const TCharSet& Set, char C);

// ---- Cutting lists and words ------------------------------------------

// With TrimFirst S is trimmed first. Answers the text before the first
// Delim and leaves S := the text after that one delimiter (all of S when
// there is none, leaving S empty). P := the delimiter's position (Length + 1
// when absent), or 0 once S is empty.
String CutToken(String& S, char Delim, int32_t& P, bool TrimFirst);
// CutToken at a blank, trimming first.
String CutWord(String& S, int32_t& P);
// CutToken at whichever of ',' and ';' comes first.
String CutListItem(String& S, int32_t& P, bool TrimFirst);
// CutListItem; with ExpandEnv an item written %NAME% is replaced by the
// list that variable holds (blanks removed), whose items then come one per
// call before the items that followed it. An unset or empty variable gives
// an empty item. Items of a value that are %NAME% items themselves are
// expanded in turn; a variable that leads back to itself ends in an empty
// item.
String CutListItemEnv(String& S, int32_t& P, bool TrimFirst, bool ExpandEnv);
// Every %NAME% replaced by the variable's value (unset: nothing); %% is
// one %; a % without a closing one is dropped. Texts shorter than 3
// characters are answered unchanged.
String ExpandEnvVars(std::string_view S);
// The text between the first double quote and the closing one, a doubled
// quote standing for one.
String ExtractQuoted(std::string_view S);
// The environment value, with DelBlanks every blank removed.
String GetEnvStr(std::string_view Name, bool DelBlanks);

// A word is a run of characters of WordChars; Pos is 1-based, clamped to
// 1 .. Length(S). Mode 0: the word that holds, or lies before, the
// character left of Pos (the last character when Pos is beyond the text).
// Mode 2: the next word after the rest of the current one. Pos := the
// word's first position, EndOut := the position after it; answers whether
// the word is non-empty. S empty, or Mode 0 with no character left of Pos:
// false, nothing changed.
bool GetWordBounds(std::string_view S, int32_t& Pos, int32_t* EndOut, int32_t Mode,
                   const TCharSet& WordChars);

// One step of DeleteWord: Pos is the cursor (the number of characters
// before it).
using WordStepProc = std::function<void(int32_t& Pos)>;
// Removes the word next to the cursor from LongS or, when that is null,
// from ShortS. Modes 0 and 1 work on the characters left of the cursor, 2
// and 3 on those right of it, one character at a time through Step
// (default: delete that character, and in Modes 0 and 1 also Pos -= 1).
// The first character looked at decides the run: Modes 1 and 3 a run of
// delimiters (Delims, default WordDelimiters) when it is one, else a run of
// other characters; Modes 0 and 2 a run of blanks when it is a blank, else
// a run of non-delimiters, else that one delimiter alone. Answers the
// resulting text. Nothing happens when no character lies on that side.
std::string DeleteWord(std::string* LongS, String* ShortS, int32_t& Pos, const WordStepProc& Step,
                       const TCharSet* Delims, int32_t Mode);

// Walks Pos over the word at the cursor and the gap after it (Modes 2 and
// 3, forward) or over the gap and the word before it (Modes 0 and 1,
// backward): Modes 1 and 3 take a word as a run of non-delimiters (Delims,
// default WordDelimiters) and the gap as the delimiters, Modes 0 and 2 a
// word as non-blanks and the gap as blanks. Each step calls Step when one
// is given (which may delete the character instead of moving), else Pos
// moves by one. The steps are counted on S as it is at the call. Answers
// the number of steps.
int32_t MoveByWord(std::string_view S, int32_t& Pos, const WordStepProc& Step, const TCharSet* Delims, int32_t Mode);

// ---- Text transformations ---------------------------------------------

std::string ReverseAnsi(std::string_view S);
void ReverseBuf(std::size_t Len, void* Buf);
// A string from a counted buffer (the short form cut at 255).
String BufToStr(std::size_t Len, const void* Data);
std::string BufToAnsi(std::size_t Len, const void* Data);
// A TAB with i characters before it (after earlier expansions) becomes
// TabSize - (i mod TabSize) spaces; the result is cut to 255. A TabSize
// below 1 leaves TABs as they are.
String ExpandTabs(std::string_view S, int32_t TabSize);
// Trailing blanks cut; a run of 2 or more spaces that ends at a tab stop,
// outside single- or double-quoted text, becomes one TAB. Nothing happens
// for TabSize 0.
void SpacesToTabsAnsi(int32_t TabSize, std::string& S);
// Every 0x03 (the centring mark of message texts) removed and every CR
// turned into a blank.
String FlattenText(std::string_view S);
// A single NUL becomes CR, a pair of NULs one NUL; answers the new length.
template <std::size_t N>
uint8_t NulToCr(ShortStr<N>& S);
// Empty or only spaces.
bool IsBlankStr(std::string_view S);
// A copy of S given to Proc(Buffer, Length), which answers the new length;
// the copy is cut to it.
using TransformProc = std::function<std::size_t(char* Buf, std::size_t Len)>;
std::string TransformBufAnsi(std::string_view S, const TransformProc& Proc);

// Copies file Src to a new file Dst, every CR, LF, CR LF and LF CR becoming
// the line end of Kind: 0 CR LF, 1 CR, 2 LF. False when a file could not be
// opened, read or written, or when both names are the same file.
bool ConvertLineEnds(std::string_view Src, std::string_view Dst, int32_t Kind);

// Character and word statistics of a text.
struct TTextStats {
  uint32_t Chars = 0;
  uint32_t Words = 0;
  uint32_t Counts[256] = {};
};
// Receives each word (a heap string of at most 255 characters); answers
// false when it refuses the word, which is then freed.
using WordListInsert = std::function<bool(PString Word)>;
// Adds Len to the character total and counts the words (runs of
// non-delimiters) and every character's occurrences; answers the number
// of words of this text.
uint32_t CountTextWords(const char* Text, std::size_t Len, TTextStats* Stats, const WordListInsert& WordList);

template <std::size_t N>
uint8_t NulToCr(ShortStr<N>& S) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < S.size(); ++i) {
    if (S[i] == '\0' && i + 1 < S.size() && S[i + 1] == '\0') {
      S[out++] = '\0';
      ++i;
    } else {
      S[out++] = S[i] == '\0' ? '\r' : S[i];
    }
  }
  S.resize(out);
  return static_cast<uint8_t>(out);
}

}  // namespace qor
