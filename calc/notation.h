// The calculator's display formats: a value written in each of the eight
// formats of the calculator window, and the state those formats share
// with the window (docs/calc.md).
#pragma once

#include <cstdint>
#include <string_view>

#include "core/comp64.h"
#include "core/strtypes.h"

namespace qor {

// The multiplier letters of a literal: K is 1024, M 1024^2, ... E 1024^6.
inline constexpr std::string_view CalcSizeSuffixes = "KMGTPE";

// The display formats of FormatCalcValue.
enum : int32_t {
  kDisplayDecimal = 0,
  kDisplayHex = 1,
  kDisplayBinary = 2,
  kDisplayOctal = 3,
  kDisplayScientific = 4,
  kDisplayTime = 5,
  kDisplayRoman = 6,
  kDisplayCustomBase = 7,
};

// The language text a value shows when it does not fit a format.
inline constexpr int32_t kCalcOutOfRangeText = 780;

// What the open calculator tells the formatter and the RPN engine. The
// custom base is kept for the whole run; the window copies its base line
// here before every use, and its last text stays when it closes.
struct TCalcWindowState {
  bool Open = false;        // a calculator window exists
  bool RpnMode = false;     // ... and it evaluates with the RPN engine
  bool RoundToInteger = false;  // its conversion option is 0: round, not cut
  String CustomBase = "7";
};
inline TCalcWindowState CalcWindowState;

// Value in display format Kind (0..7); with WithMarks the text carries the
// marks by which CalcReadNumber knows its notation ($, b, o, [R], [base]).
String FormatCalcValue(Extended Value, int32_t Kind, bool WithMarks);
// The sign and the digits of Value cut toward zero, in Base 2..62.
String IntToRadixStr(int32_t Base, Extended Value);
// Seconds as hours:minutes:seconds with one decimal at most (1:02:05.5).
String SecondsToHMS(Extended Value);

}  // namespace qor
