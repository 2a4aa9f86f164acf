/*
 * Reads one numeric literal into a long double and reports the notation it was written in.
 * CalcReadNumber copies the text, lets LocalizeNumber turn the configured separators into "." and
 * ",", and hands the copy to Read, which picks a notation from the first and last characters and
 * passes the digits to ReadRadix, ReadExplicitBase or CalcReadDecimal. The order of those tests
 * settles spellings that fit two notations. The value passes through a local, so the caller's
 * Value changes on success only. CalcReadDecimal can also be called directly and does no
 * localizing.
 */
#include "calc/numread.h"

#include "core/numfmt.h"

namespace qor {
namespace {

// The index plus one is the power of 1024: "K" at 0 multiplies once, "E" at 5 six times.
constexpr std::string_view kSizeSuffixes = "KMGTPE";

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Gives -1 for a digit too large for Base ("8" in base 8) and for lower-case letters, so the text
// must be upper-cased before.
int DigitIn(char C, int Base) {
  int d = -1;
  if (C >= '0' && C <= '9') d = C - '0';
  else if (C >= 'A' && C <= 'F') d = C - 'A' + 10;
  return d >= 0 && d < Base ? d : -1;
}

// Base 16, 8 or 2: a sign, integer digits, then a fraction after one ".".
bool ReadRadix(std::string_view T, int Base, long double& Value) {
  bool negative = false;
  std::size_t i = 0;
  if (i < T.size() && (T[i] == '+' || T[i] == '-')) negative = T[i++] == '-';
  long double v = 0;
  int digits = 0;
  for (; i < T.size() && T[i] != '.'; ++i, ++digits) {
    const int d = DigitIn(T[i], Base);
    if (d < 0) return false;
    v = v * Base + d;
  }
  if (i < T.size()) {
    // The fraction is gathered as an integer and divided once at the end: "A.8" in base 16 gives
    // 10 + 8/16 = 10.5. A second "." fails in DigitIn.
    long double f = 0, scale = 1;
    for (++i; i < T.size(); ++i, ++digits) {
      const int d = DigitIn(T[i], Base);
      if (d < 0) return false;
      f = f * Base + d;
      scale *= Base;
    }
    v += f / scale;
  }
  // A sign or a point alone ("Q", "$", "-B") is no number.
  if (digits == 0) return false;
  Value = negative ? -v : v;
  return true;
}

}  // namespace

// Decimal: leading blanks, a sign, digits, a fraction, an exponent with
// digits, and nothing after.
bool CalcReadDecimal(std::string_view T, long double& Value) {
  std::size_t i = 0;
  while (i < T.size() && T[i] == ' ') ++i;
  bool negative = false;
  if (i < T.size() && (T[i] == '+' || T[i] == '-')) negative = T[i++] == '-';
  long double v = 0;
  int digits = 0;
  for (; i < T.size() && IsDigit(T[i]); ++i, ++digits) v = v * 10 + (T[i] - '0');
  if (i < T.size() && T[i] == '.') {
    long double scale = 1;
    for (++i; i < T.size() && IsDigit(T[i]); ++i, ++digits) {
      scale /= 10;
      v += (T[i] - '0') * scale;
    }
  }
  if (digits == 0) return false;
  if (i < T.size() && T[i] == 'E') {
    ++i;
    bool down = false;
    if (i < T.size() && (T[i] == '+' || T[i] == '-')) down = T[i++] == '-';
    int exponent = 0, expDigits = 0;
    // The cap keeps the int from overflowing however many digits follow, since the largest
    // intermediate is 1000009.
    for (; i < T.size() && IsDigit(T[i]); ++i, ++expDigits) exponent = std::min(exponent * 10 + (T[i] - '0'), 100000);
    if (expDigits == 0) return false;
    // Power by squaring: for exponent 5 (binary 101), p takes 10, skips 100, then takes 10000,
    // which makes 100000.
    long double p = 1, ten = 10;
    for (int e = exponent; e > 0; e >>= 1, ten *= ten)
      if (e & 1) p *= ten;
    v = down ? v / p : v * p;
  }
  if (i != T.size()) return false;
  Value = negative ? -v : v;
  return true;
}

namespace {

// "digits[base]" or "roman[R]"; T ends with "]".
bool ReadExplicitBase(std::string_view T, long double& Value) {
  const std::size_t open = T.find('[');
  if (open == std::string_view::npos) return false;
  const std::string_view digits = T.substr(0, open);
  // The 2 stands for both brackets. T ends with "]", so "[" is at size - 2 at the latest and the
  // length cannot wrap below zero.
  const std::string_view base = T.substr(open + 1, T.size() - open - 2);
  if (base == "R") {
    if (digits.empty() || digits.find_first_not_of("CDILMVX") != std::string_view::npos) return false;
    Value = RomanToInt(digits);
    return true;
  }
  if (base.empty() || base.size() > 2) return false;
  int b = 0;
  for (char c : base) {
    if (!IsDigit(c)) return false;
    b = b * 10 + (c - '0');
  }
  if (b < 2 || b > 62) return false;
  std::size_t i = 0;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) ++i;
  if (i == digits.size()) return false;
  long double v = 0;
  for (; i < digits.size(); ++i) {
    // The index is the digit's value, so case matters: "zz[62]" is 61 * 62 + 61 = 3843, while
    // "ff[16]" is refused because "f" stands at 41.
    const std::size_t d = CalcDigitChars.find(digits[i]);
    if (d == std::string_view::npos || static_cast<int>(d) >= b) return false;
    v = v * b + static_cast<long double>(d);
  }
  Value = negative ? -v : v;
  return true;
}

// The tests run from the most to the least specific, and their order matters: "$1B" and "0X1B"
// must be taken as hex 27 before the trailing "B" could make them binary.
bool Read(std::string_view T, long double& Value, int32_t& Kind) {
  if (T.empty()) return false;
  const char last = T.back();
  if (last == ']') {
    Kind = kNotationDecimal;
    return ReadExplicitBase(T, Value);
  }
  // The leading digit is required, so "0FFH" is a number and "FFH" is not.
  if (last == 'H' && IsDigit(T[0])) {
    Kind = kNotationHex;
    return ReadRadix(T.substr(0, T.size() - 1), 16, Value);
  }
  if (T[0] == '$') {
    Kind = kNotationHex;
    return ReadRadix(T.substr(1), 16, Value);
  }
  if (T.size() > 2 && T[0] == '0' && T[1] == 'X') {
    Kind = kNotationHex;
    return ReadRadix(T.substr(2), 16, Value);
  }
  const std::size_t size = kSizeSuffixes.find(last);
  if (size != std::string_view::npos && IsDigit(T[0])) {
    Kind = kNotationDecimal;
    if (!CalcReadDecimal(T.substr(0, T.size() - 1), Value)) return false;
    // An "E" before the last character is an exponent, a final one the size suffix: "2E3K" is
    // 2048000 with the exponent notation, "1E" is 1024 to the sixth in plain decimal.
    if (T.find('E') < T.size() - 1) Kind = kNotationExponent;
    for (std::size_t k = 0; k <= size; ++k) Value *= 1024;
    return true;
  }
  if (last == 'O' || last == 'Q') {
    Kind = kNotationOctal;
    return ReadRadix(T.substr(0, T.size() - 1), 8, Value);
  }
  if (last == 'B') {
    Kind = kNotationBinary;
    return ReadRadix(T.substr(0, T.size() - 1), 2, Value);
  }
  Kind = T.find('E') != std::string_view::npos ? kNotationExponent : kNotationDecimal;
  return CalcReadDecimal(T, Value);
}

}  // namespace

// With "," as DecSep and "." as ThousandSep, "1.234,5" becomes "1,234.5" and back. Characters are
// exchanged one for one, so the length stays the same.
void LocalizeNumber(String& Text, bool ToDisplay) {
  const char dec = CalcSeparators.DecSep, thousand = CalcSeparators.ThousandSep;
  if (dec == '.' && thousand == ',') return;
  const char fromDec = ToDisplay ? '.' : dec, fromThousand = ToDisplay ? ',' : thousand;
  const char toDec = ToDisplay ? dec : '.', toThousand = ToDisplay ? thousand : ',';
  // Through two placeholders, so that swapped separators do not collide.
  for (char& c : Text) {
    if (c == fromDec) c = '\0';
    else if (c == fromThousand) c = '\1';
  }
  for (char& c : Text) {
    if (c == '\0') c = toDec;
    else if (c == '\1') c = toThousand;
  }
}

// Thousand separators are translated but not dropped, so a literal that contains one is refused by
// the readers.
bool CalcReadNumber(std::string_view Text, long double& Value, int32_t* Kind) {
  String text(Text);
  LocalizeNumber(text, false);
  int32_t kind = kNotationNone;
  long double v = 0;
  const bool ok = Read(text.view(), v, kind);
  if (ok) Value = v;
  if (Kind) *Kind = ok ? kind : kNotationNone;
  return ok;
}

}  // namespace qor
