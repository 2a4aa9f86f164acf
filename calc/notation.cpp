/*
 * Writes a calculator value as text in one of eight display formats. FormatCalcValue checks that
 * the value fits, has a helper produce the digits, localizes them and adds the notation marks
 * last; a value that does not fit gives the out-of-range text without either step. The custom base
 * and the RPN test come from the shared CalcWindowState, so the same value can give other text
 * once that state changes.
 */
#include "calc/notation.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "calc/numread.h"
#include "core/langtext.h"
#include "core/numfmt.h"

// The calculator computes in the processor's 80-bit extended format; a
// build whose long double is anything else would compute in another
// precision, so it fails here instead.
static_assert(LDBL_MANT_DIG == 64, "the calculator needs the 80-bit extended long double");

namespace qor {
namespace {

constexpr Extended kMaxComp = 9223372036854775807.0L;

// NAN, INF or -INF; empty for a finite value.
std::string NonFinite(Extended V) {
  if (std::isnan(V)) return "NAN";
  if (std::isinf(V)) return V < 0 ? "-INF" : "INF";
  return {};
}

// The exponent of a "%E" text written with its sign and four digits.
std::string FourDigitExponent(std::string S) {
  // Skips the E and its sign and pads the rest: 1.5E+36 becomes 1.5E+0036.
  const std::size_t e = S.find('E');
  if (e == std::string::npos || e + 2 > S.size()) return S;
  std::string digits = S.substr(e + 2);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return S.substr(0, e + 2) + digits;
}

// At most 18 significant digits, at most 18 decimals, fixed below 10^36.
std::string Decimal(Extended V) {
  if (std::string s = NonFinite(V); !s.empty()) return s;
  char buf[128];
  const Extended mag = std::fabs(V);
  if (mag >= 1e36L) {
    // 18 digits after the point, the last of them beyond the precision.
    std::snprintf(buf, sizeof buf, "%.17LE", V);
    std::string s = buf;
    s.insert(s.find('E'), "0");
    return FourDigitExponent(s);
  }
  std::string s;
  int exponent = 0;
  if (mag != 0) {
    std::snprintf(buf, sizeof buf, "%.17Le", mag);
    exponent = std::atoi(std::string(buf).substr(std::string(buf).find('e') + 1).c_str());
  }
  // Leaves at most 18 decimals: 0.00012 has exponent -4 and gets 19 - 4 = 15 digits, which fill
  // decimals 4 to 18. From exponent -19 down no digit is left, and the fixed format rounds the
  // value to 18 decimals.
  const int significant = std::min(18, 19 + exponent);
  if (mag == 0 || significant < 1) {
    std::snprintf(buf, sizeof buf, "%.18Lf", mag);
    s = buf;
  } else {
    std::snprintf(buf, sizeof buf, "%.*Le", significant - 1, mag);
    std::string t = buf;
    const std::size_t e = t.find('e');
    exponent = std::atoi(t.c_str() + e + 1);  // rounding may carry into a new digit
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
      if (t[i] != '.') digits += t[i];
    // The exponent places the point: 1500 has exponent 3 and 4 digits before it, 0.05 has exponent
    // -2 and one zero after "0.". Whole parts longer than the 18 digits are filled up with zeros.
    if (exponent >= 0) {
      const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() < whole) digits.append(whole - digits.size(), '0');
      s = digits.substr(0, whole);
      if (digits.size() > whole) s += "." + digits.substr(whole);
    } else {
      s = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
      if (s.size() > 20) s.resize(20);  // "0." and 18 decimals
    }
  }
  // Zeros are stripped only behind a point; in a whole number written without one they are part of
  // the value.
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (V < 0) s.insert(0, "-");
  return s;
}

// d.dddddddddddddddE+dddd, a "-" in front of a negative value.
std::string Scientific(Extended V) {
  if (std::string s = NonFinite(V); !s.empty()) return s;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15LE", V);
  return FourDigitExponent(buf);
}

// Accepts only a whole number from 2 to 62 in decimal notation; otherwise Base stays untouched.
bool ReadBase(std::string_view Text, int32_t& Base) {
  long double v = 0;
  int32_t kind = kNotationNone;
  if (!CalcReadNumber(Text, v, &kind) || kind != kNotationDecimal || v != std::floor(v) || v < 2 || v > 62)
    return false;
  Base = static_cast<int32_t>(v);
  return true;
}

}  // namespace

String IntToRadixStr(int32_t Base, Extended Value) {
  if (Base < 2 || Base > 62) return String();
  // Digits come lowest first: 255 in base 16 gives 15, the quotient 15.9375 is cut to 15 again,
  // and the next one is below 1 and ends the loop. The end test follows the digit, so 0 still
  // gives one. 64 rounds cover the 63 bits of the largest Comp in base 2.
  Extended v = std::fabs(Value);
  std::string digits;
  for (int i = 0; i < 64; ++i) {
    const Comp d = CompMod(ExtToComp(TruncExt(v)), Base);
    digits.insert(digits.begin(), CalcDigitChars[static_cast<std::size_t>(d < 0 ? -d : d)]);
    v /= Base;
    if (TruncExt(v) == 0) break;
  }
  if (Value < 0) digits.insert(0, "-");
  return String(digits);
}

String SecondsToHMS(Extended Value) {
  const bool negative = Value < 0;
  // 3725.5 gives 1 hour, then 125.5 / 60 cut to 2 minutes, and 5.5 seconds remain.
  const Extended v = std::fabs(Value);
  const Extended h = TruncExt(v / 3600);
  const Extended m = TruncExt((v - 3600 * h) / 60);
  const Extended sec = v - 3600 * h - 60 * m;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1Lf", sec);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Pads seconds with a single whole digit: 5 becomes 05 and 5.5 becomes 05.5.
  if (s.size() < 2 || (s.size() > 1 && s[1] == '.')) s.insert(0, "0");
  std::snprintf(buf, sizeof buf, "%.0Lf:%02lld:", h, static_cast<long long>(m));
  return String((negative ? "-" : "") + std::string(buf) + s);
}

String FormatCalcValue(Extended Value, int32_t Kind, bool WithMarks) {
  // Every bounded format tests the magnitude first; a NaN fails the test.
  const Extended mag = std::fabs(Value);
  const bool inComp = mag <= kMaxComp;
  int32_t markKind = Kind;
  int32_t base = 0;
  std::string s;
  switch (Kind) {
    case kDisplayDecimal:
      s = Decimal(Value);
      break;
    case kDisplayHex:
    case kDisplayBinary:
    case kDisplayOctal: {
      if (!inComp) return LangText(kCalcOutOfRangeText);
      // ExtToComp alone rounds to nearest; with the cut first, 2.7 shows as 2.
      const Comp c = ExtToComp(TruncExt(Value));
      s = (Kind == kDisplayHex ? CompToHexStr(c) : Kind == kDisplayBinary ? CompToBinStr(c) : CompToOctStr(c)).view();
      break;
    }
    case kDisplayScientific:
      s = Scientific(Value);
      break;
    case kDisplayTime:
      if (!(mag <= 2147483647.0L)) return LangText(kCalcOutOfRangeText);
      s = SecondsToHMS(Value).view();
      break;
    case kDisplayRoman: {
      const Extended n = TruncExt(Value);
      // Tested after the cut, so 0.9 becomes 0 and does not fit.
      if (!(n >= 1 && n <= 9999)) return LangText(kCalcOutOfRangeText);
      s = IntToRoman(static_cast<int32_t>(n)).view();
      break;
    }
    case kDisplayCustomBase:
      if (!inComp || !ReadBase(CalcWindowState.CustomBase.view(), base)) return LangText(kCalcOutOfRangeText);
      s = IntToRadixStr(base, Value).view();
      // Bases with a display format of their own take its mark: base 16 gets $, base 10 none, but
      // base 7 gets [7].
      markKind = base == 2 ? kDisplayBinary : base == 8 ? kDisplayOctal : base == 10 ? kDisplayDecimal
                 : base == 16 ? kDisplayHex : kDisplayCustomBase;
      break;
    default:
      return String();
  }
  String text(s);
  // Has to run before the marks are added, so that it works on the number alone.
  if (!(CalcWindowState.Open && CalcWindowState.RpnMode)) LocalizeNumber(text, true);
  if (WithMarks) {
    switch (markKind) {
      case kDisplayHex: text.insert(0, "$"); break;
      case kDisplayBinary: text += "b"; break;
      case kDisplayOctal: text += "o"; break;
      case kDisplayRoman: text += "[R]"; break;
      case kDisplayCustomBase: text += "[" + std::to_string(base) + "]"; break;
      default: break;
    }
  }
  return text;
}

}  // namespace qor
