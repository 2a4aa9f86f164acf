// The highlighting definitions: qor.hgl, sections of keywords, rules,
// comment and string syntax for the files a "FILES " line names (or the
// "DEFAULT" section), read into the THighlightRec of an editor, a viewer
// or the disk editor. A section may also carry editor settings and
// keyboard macros; only a caller that passes a settings record or a macro
// list gets them.
//
// The definition file is outside input: numbers keep their low byte, a
// colour index stays inside the 22-entry table, lists that do not fit
// their buffers lose the items that do not fit, and a line that is not
// understood is skipped.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/strtypes.h"
#include "highlight/matchers.h"
#include "highlight/tracker.h"

namespace qor {

class TBufferedFileReader;
class TCollection;
class TStringCollection;

// The program-wide highlight switch: set when the last definition loaded
// came from a section, cleared when none applied; new editors start with
// it, and the desktop file keeps it.
inline uint8_t HighlightSwitch = 0;

// General flags.
enum : uint32_t {
  kHgCaseSensitive = 0x0001,
  kHgNoNumbers = 0x0002,
  kHgPlainDelimiters = 0x0004,  // delimiter characters keep the normal colour
  kHgNoStrings = 0x0008,
  kHgCHex = 0x0010,             // 0x and hexadecimal digits
  kHgDollarHex = 0x0020,        // $ and hexadecimal digits
  kHgFloat = 0x0040,
  kHgFloatDot = 0x0080,         // a floating-point number may start with "."
  kHgIntSuffix = 0x0100,        // U and L after a number
  kHgPreferBlock = 0x1000,      // the comment-line command prefers block comments
};
// String flags.
enum : uint32_t {
  kHsEscapeDouble = 0x01,
  kHsEscapeSingle = 0x02,
  kHsHashChar = 0x04,      // #13
  kHsCaretChar = 0x08,     // ^M
  kHsOctalChar = 0x10,     // 15C
  kHsNoSingle = 0x20,
  kHsNoDouble = 0x40,
  kHsCaretAlone = 0x80,    // ^M only when no letter or digit follows
};

// The number forms of one letter (the form words of THighlightRec).
enum : uint32_t {
  kNfSuffix = 0x01,         // digits L, the first one decimal
  kNfAmpersand = 0x02,      // &L digits
  kNfAmpQuoted = 0x04,      // &L'digits'
  kNfQuote = 0x08,          // L'digits
  kNfQuoted = 0x10,         // L'digits'
};

// What a character may begin (THighlightRec::CharKinds): a comment, a
// string piece, a number, a keyword, a colour name; a plain character is a
// word character that begins none of these, a bare one a word separator
// that begins none of them. Every entry of a table that BuildDelimiters
// filled has kCkWorkedOut.
enum : uint8_t {
  kCkComment = 0x01,
  kCkString = 0x02,
  kCkNumber = 0x04,
  kCkKeyword = 0x08,
  kCkColourName = 0x10,
  kCkPlain = 0x20,
  kCkBare = 0x40,
  kCkWorkedOut = 0x80,
};
// Until BuildDelimiters has looked, every character may begin anything,
// and the colouring takes none of its shortcuts: it asks every recogniser
// and the tracker at every token and follows every scan to the line's end.
constexpr std::array<uint8_t, 256> AnyCharKinds() {
  std::array<uint8_t, 256> a{};
  for (uint8_t& k : a) k = kCkComment | kCkString | kCkNumber | kCkKeyword | kCkColourName;
  return a;
}

// The owner's colour table: 0 normal text, 1 number, 2 string, 3 comment,
// 4 symbol, the keyword groups at 9, 10 and 14 to 19; the other entries
// are the owner's.
inline constexpr int32_t kHighlightColours = 22;
enum : uint8_t { hcNormal = 0, hcNumber = 1, hcString = 2, hcComment = 3, hcSymbol = 4 };

// The definition of one view. It holds pointers into itself (the
// comment-start column), so it stays where it is while it holds objects.
struct THighlightRec {
  uint32_t GeneralFlags = 0;
  // The number forms with H, D, Q, O and B (octal), B (binary).
  uint32_t HexFlags = 0;
  uint32_t DecFlags = 0;
  uint32_t OctQFlags = 0;
  uint32_t OctOFlags = 0;
  uint32_t OctBFlags = 0;
  uint32_t BinFlags = 0;
  uint32_t StringFlags = 0;
  TDelimiterCollection* Delimiters = nullptr;
  TMultiLineTracker* Tracker = nullptr;
  uint8_t MultiLineComment = 0;  // the deepest nesting of comments over lines; 0: none
  uint8_t MultiLineString = 0;   // above 0: strings may run over lines
  uint8_t CommentStartPos = 0;   // the column of the column-comment markers
  ShortStr<31> CommentStart;     // the column-comment markers, separated by commas
  ShortStr<47> CommentString;    // the line-comment markers and the pairs (start, CR, end)
  std::array<uint8_t, kHighlightColours> Colors{};
  TKeywordCollection* Keywords = nullptr;
  TColorKeywordCollection* ColorKeywords = nullptr;
  TRegexRuleCollection* Rules = nullptr;
  std::string BracketPairs;
  // What each character may begin, so the colouring asks only the
  // recognisers that can answer and passes over the plain and the bare
  // characters between tokens. Filled by BuildDelimiters.
  std::array<uint8_t, 256> CharKinds = AnyCharKinds();
};

// The editor settings a section may carry.
struct THighlightSettings {
  uint8_t Highlight = 0;     // syntax highlighting on
  uint8_t OptimalFill = 0;   // blanks become tabs when the text is written
  uint8_t FinalLineEnd = 0;  // a line end after the last line
  uint8_t HiliteCurLine = 0;
  uint8_t ShowCurColumn = 0;
  uint8_t AutoWrap = 0;
  uint8_t WrapJustify = 0;
  uint8_t TabSize = 8;
  int32_t LMargin = 0;
  int32_t RMargin = 0;
  int32_t Paragraph = 0;
  int32_t LineEnd = 0;
};

// Reads the lines of a macro from Reader through its "ENDMACRO" line and
// puts the macro into List (or destroys it: no steps, or List names it
// already).
using TMacroLoader = void (*)(TBufferedFileReader& Reader, std::string_view Name, TCollection& List);
struct THighlightMacros {
  TCollection* List = nullptr;
  TMacroLoader Load = nullptr;  // nullptr: the macros' lines are skipped
};
// The lines after a "MACRO " line skipped through the "ENDMACRO" line.
void SkipMacroLines(TBufferedFileReader& Reader);

// Fills Rec from the first section of the definition file DefFile that
// applies to FileName (its name, or a content marker found in Head, the
// file's first bytes), or from the "DEFAULT" section when it comes first.
// True only for a "FILES " section. Macros' list is emptied and the
// settings' and the program's switches cleared first; they are set when a
// section applies. Without a file or a section Rec stays as it was.
bool LoadHighlight(std::string_view DefFile, std::string_view FileName, THighlightRec& Rec,
                   THighlightMacros* Macros, THighlightSettings* Settings, std::string_view Head);
// Whether the rest of a "FILES " line (upper case) applies to FileName:
// the masks before the first content marker, else a marker found in Head
// ("<text>" plain, ">expression<" a regular expression).
bool MatchesSection(std::string_view Masks, std::string_view FileName, std::string_view Head);
// The lines of the section up to the next "FILES " or "END" line into Rec.
void ParseHighlightSection(TBufferedFileReader& Reader, THighlightRec& Rec, THighlightMacros* Macros,
                           THighlightSettings* Settings);
// The delimiters and the tracker from what the section gave.
void BuildDelimiters(THighlightRec& Rec);
// Every field to zero, none or empty (what it held is not freed).
void ClearHighlight(THighlightRec& Rec);
// The collections, the delimiters and the tracker destroyed; no
// multi-line comments or strings.
void FreeHighlight(THighlightRec& Rec);
// The section names for choosing a definition by name, sorted; nullptr
// when the file cannot be read.
TStringCollection* GetHighlightNames(std::string_view DefFile);

// The record tracks comments or strings over lines.
inline bool TracksLines(const THighlightRec& Rec) {
  return Rec.Tracker && Rec.Delimiters && (Rec.MultiLineComment > 0 || Rec.MultiLineString > 0);
}
// The tracker filled from a whole text after it was loaded: every line of
// LineAt(0 .. Count-1) (each a std::string_view) in order, then the
// states once.
template <class TLineAt>
void TrackWholeText(THighlightRec& Rec, int32_t Count, const TLineAt& LineAt) {
  if (!TracksLines(Rec)) return;
  for (int32_t i = 0; i < Count; ++i) Rec.Tracker->InsertLineScan(LineAt(i), i, *Rec.Delimiters, false, true);
  Rec.Tracker->Dirty = 1;
  Rec.Tracker->Recompute();
}

}  // namespace qor
