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
void UpCaseStrVar(ShortStr<N>& S) { UpCaseBuf(S.data(), S.size()); }
template <std::size_t N>
void LoCaseStrVar(ShortStr<N>& S) { LoCaseBuf(S.data(), S.size()); }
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
// True when the Len bytes at A and B are equal.
bool CompareMem(const void* A, const void* B, std::size_t Len);

}  // namespace qor
