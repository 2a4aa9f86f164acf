// The calculator's number reader: one literal in any of the calculator's
// notations (docs/calc.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/strtypes.h"

namespace qor {

// The notation a literal was written in, as the reader reports it.
enum : int32_t {
  kNotationNone = -1,     // not a number
  kNotationDecimal = 0,   // decimal without an exponent (also an explicit base)
  kNotationHex = 1,
  kNotationBinary = 2,
  kNotationOctal = 3,
  kNotationExponent = 4,  // decimal with an exponent letter
};

// The separators of the calculator's numbers, one character each; the
// shell sets them from the configuration ("DecSep", "ThousandSep").
struct TCalcSeparators {
  char DecSep = '.';
  char ThousandSep = ',';
};
inline TCalcSeparators CalcSeparators;

// The 62 digit characters of the explicit-base notation (case-sensitive).
inline constexpr std::string_view CalcDigitChars =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Exchanges the configured separators with the program's own: ToDisplay
// false turns DecSep into "." and ThousandSep into ","; true the reverse.
void LocalizeNumber(String& Text, bool ToDisplay);

// True when Text is one number, its value in Value. The caller has removed
// blanks and upper-cased the text unless it ends with "]" (an explicit
// base, whose digits are case-sensitive). Kind, when given, gets the
// notation (kNotationNone on failure).
bool CalcReadNumber(std::string_view Text, long double& Value, int32_t* Kind = nullptr);
// The decimal form alone: leading blanks, a sign, digits, a fraction after
// ".", an exponent after "E" with digits, and nothing after.
bool CalcReadDecimal(std::string_view Text, long double& Value);

}  // namespace qor
