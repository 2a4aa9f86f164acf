/*
 * Converts numbers, sizes, dates and times to text and back, mostly into short strings. Parsing
 * goes through ReadNumber, whose capped value the callers saturate to 32 bits. Dates are computed
 * either as day numbers counted from 1 January 1900 or as days from 1970, and file times are
 * packed into one 32-bit word. The date and time texts are laid out by the shared settings
 * DateFmt, TimeFmt, DateSep, TimeSep and ClockOpts, so those must be set before the formatting
 * functions are called.
 */
#include "core/numfmt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/comp64.h"
#include "core/langtext.h"
#include "core/strings.h"
#include "platform/clock.h"

namespace qor {
namespace {

constexpr char kUpperDigits[] = "0123456789ABCDEF";
constexpr char kLowerDigits[] = "0123456789abcdef";

// Digits of V in base 2^Bits, most significant first, "0" for 0.
std::string RadixDigits(uint64_t V, int Bits) {
  std::string r;
  // The digits come out lowest first and are reversed at the end: 10 in base 8 yields '2', then
  // '1', and so "12". The test at the bottom of the loop lets 0 still give one digit.
  do {
    r += kUpperDigits[V & ((1u << Bits) - 1)];
    V >>= Bits;
  } while (V);
  std::reverse(r.begin(), r.end());
  return r;
}

// Exactly Count upper-case hex digits of V.
String HexDigits(uint64_t V, int Count) {
  String r;
  for (int i = Count - 1; i >= 0; --i) r.push_back(kUpperDigits[(V >> (4 * i)) & 0xF]);
  return r;
}

int64_t RoundToInt(long double X) { return static_cast<int64_t>(RoundExtToComp(X)); }

// V / 1024 rounded to the nearest integer, a half to the even one.
int64_t DivRound1024(int64_t V) {
  const int64_t q = V / 1024, r = V % 1024;
  // Halves go to the even quotient: 1536 is 1 rest 512 and becomes 2, while 2560 is 2 rest 512 and
  // stays 2. V must not be negative; FormatSizeFit turns such sizes away first.
  return (r > 512 || (r == 512 && (q & 1))) ? q + 1 : q;
}

int32_t Saturate32(int64_t V) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(V, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Reads a number as the runtime's conversion does: leading blanks, a sign,
// then decimal digits or '$' and hexadecimal ones. Stop := the index of the
// first character that does not belong to it; Digits := whether a digit
// was read. The value is held within +-2^32, so it can only saturate.
int64_t ReadNumber(std::string_view S, std::size_t& Stop, bool& Digits) {
  std::size_t i = 0;
  while (i < S.size() && IsBlank(S[i])) ++i;
  bool negative = false;
  // The index moves past either sign, but only '-' sets the flag.
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  int base = 10;
  if (i < S.size() && S[i] == '$') {
    base = 16;
    ++i;
  }
  int64_t v = 0;
  Digits = false;
  for (; i < S.size(); ++i) {
    const char c = UpCaseChar(S[i]);
    const int d = (c >= '0' && c <= '9') ? c - '0' : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) break;
    // Capping after each digit keeps the next product small (at most 2^32 * 16 + 15), so a digit
    // string of any length cannot overflow.
    v = std::min<int64_t>(v * base + d, int64_t{1} << 32);
    Digits = true;
  }
  Stop = i;
  return negative ? -v : v;
}

// The power of 1024 a unit letter stands for, or -1.
int UnitShift(char C) {
  // The answer is a count of bits to shift by: 'M' gives 20, because 1024 * 1024 is 2^20.
  switch (UpCaseChar(C)) {
    case 'K':
      return 10;
    case 'M':
      return 20;
    case 'G':
      return 30;
    case 'T':
      return 40;
    default:
      return -1;
  }
}

int32_t ScaleSaturated(int64_t V, int Shift) {
  // Zero has to leave first, since the next line answers an extreme value for 'T' whatever the
  // size of V.
  if (V == 0) return 0;
  if (Shift >= 32) return V > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  // V is clamped to 2^31 either way before scaling, so the product stays within 2^61. "3K" arrives
  // as 3 and 10 and gives 3072.
  return Saturate32(std::clamp<int64_t>(V, -(int64_t{1} << 31), int64_t{1} << 31) * (int64_t{1} << Shift));
}

// The whole of S is a number.
bool WholeNumber(std::string_view S, int64_t& V) {
  std::size_t stop;
  bool digits;
  V = ReadNumber(S, stop, digits);
  // A lone sign or '$' fails for want of a digit, and a trailing blank fails because the reading
  // stops before it.
  return digits && stop == S.size();
}

char SepChar(const ShortStr<1>& Sep) { return Sep.empty() ? ' ' : Sep[0]; }

bool TwelveHour() { return TimeFmt == 0; }

}  // namespace

// ---- Numbers --------------------------------------------------------------

String IntToStr(int32_t N) { return String(std::to_string(N)); }
String CompToStr(int64_t V) { return String(std::to_string(V)); }

String IntToStrPad(int32_t N, int32_t Width, char Fill) {
  return PadLeftChAnsi(std::to_string(N), Fill, std::min(Width, 50));
}

String RealToStr(long double X, int32_t Width, int32_t Decimals) {
  char buf[400];
  Width = std::clamp(Width, 0, 255);
  if (Width == 0 || Decimals < 0) {
    std::snprintf(buf, sizeof buf, "%.14LE", X);
    std::string s = buf;
    const std::size_t e = s.find('E');
    // e + 2 skips the 'E' and the exponent's sign, so only the digits are padded: 1.5 ends in
    // "E+0000". Infinity and NaN have no 'E' and pass unchanged.
    if (e != std::string::npos && e + 2 < s.size()) {
      // Four exponent digits, and a blank where a positive sign would be.
      const std::string exp = s.substr(e + 2);
      s = s.substr(0, e + 2) + std::string(exp.size() < 4 ? 4 - exp.size() : 0, '0') + exp;
      if (s[0] != '-') s.insert(s.begin(), ' ');
    }
    return PadLeftChAnsi(s, ' ', Width);
  }
  // With at most 100 decimals and a width of at most 255 ordinary values fit buf; snprintf cuts
  // longer ones at its end.
  std::snprintf(buf, sizeof buf, "%*.*Lf", Width, std::min(Decimals, 100), X);
  return String(buf);
}

int32_t StrToSize(std::string_view S) {
  std::size_t stop;
  bool digits;
  const int64_t v = ReadNumber(S, stop, digits);
  while (stop < S.size() && IsBlank(S[stop])) ++stop;
  // Only the first character after the number and its blanks counts, and the rest is ignored: "12
  // kb" gives 12288.
  const int shift = stop < S.size() ? UnitShift(S[stop]) : -1;
  return shift < 0 ? Saturate32(v) : ScaleSaturated(v, shift);
}

int32_t StrToSizeOk(std::string_view S, bool& Ok) {
  Ok = true;
  int64_t v;
  // Stricter than StrToSize: the unit must be the last character and follow the digits directly,
  // so "12K" is accepted and "12 K" is not.
  if (WholeNumber(S, v)) return Saturate32(v);
  if (!S.empty() && UnitShift(S.back()) >= 0 && WholeNumber(S.substr(0, S.size() - 1), v))
    return ScaleSaturated(v, UnitShift(S.back()));
  Ok = false;
  return 0;
}

char HexDigit(uint32_t N) { return kUpperDigits[N & 0xF]; }
String HexByte(uint8_t B) { return HexDigits(B, 2); }
String HexWord(uint16_t W) { return HexDigits(W, 4); }
String HexLong(uint32_t L) { return HexDigits(L, 8); }
String HexComp(int64_t V) { return HexDigits(static_cast<uint64_t>(V), 16); }

void HexLower8(uint32_t L, char* Dest) {
  // Writes exactly eight characters and no terminating zero, so Dest needs room for eight.
  for (int i = 0; i < 8; ++i) Dest[i] = kLowerDigits[(L >> (28 - 4 * i)) & 0xF];
}

int32_t HexToLong(std::string_view S) {
  uint32_t v = 0;
  for (char ch : S) {
    const char c = UpCaseChar(ch);
    const int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) break;
    // Beyond eight digits the oldest are shifted out at the top and the last eight remain.
    // "FFFFFFFF" comes back as -1.
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(v);
}

String ByteToBin(uint8_t B) {
  String r;
  for (int i = 7; i >= 0; --i) r.push_back((B >> i) & 1 ? '1' : '0');
  return r;
}

String HexDumpLine(int32_t Mode, int32_t Count, uint32_t Offset, const void* Data) {
  if (Count <= 0) return String();
  // Sixty bytes are what a 255-character string can hold: 10 for the offset, 180 for the hex, 2
  // for the divider and 60 for the characters make 252.
  Count = std::min(Count, 60);
  const auto* p = static_cast<const uint8_t*>(Data);
  String r = HexLong(Offset) + ": ";
  for (int32_t i = 0; i < Count; ++i) r += HexByte(p[i]) + ' ';
  r += "\xB3 ";
  for (int32_t i = 0; i < Count; ++i) {
    const uint8_t b = p[i];
    // Mode 1 masks control characters and bytes above 0x7F, mode 2 only control characters; with
    // other modes every byte is shown as it is.
    const bool dot = (Mode == 1 && (b < 0x20 || b > 0x7F)) || (Mode == 2 && b < 0x20);
    r.push_back(static_cast<char>(dot ? 0xFA : b));
  }
  return r;
}

int32_t OctStrToInt(std::string_view S) {
  uint32_t v = 0;
  // Works from the left: "17" is 1, then 1 * 8 + 7 = 15.
  for (char c : S) v = v * 8 + static_cast<uint32_t>(static_cast<uint8_t>(c) - '0');
  return static_cast<int32_t>(v);
}

String IntToRoman(int32_t N) {
  static constexpr struct {
    int32_t Value;
    const char* Text;
  } kParts[] = {{900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},  {9, "IX"},   {5, "V"},   {4, "IV"},  {1, "I"}};
  if (N <= 0) return String();
  String r(static_cast<std::size_t>(std::min(N / 1000, 255)), 'M');
  N %= 1000;
  // The values must stay in falling order with the subtractive pairs among them, as each is taken
  // as often as it fits. 1994 leaves 994 after its M, then CM, XC and IV follow: "MCMXCIV".
  for (const auto& p : kParts)
    for (; N >= p.Value; N -= p.Value) r += p.Text;
  return r;
}

int32_t RomanToInt(std::string_view S) {
  auto value = [](char C) -> int32_t {
    switch (UpCaseChar(C)) {
      case 'M':
        return 1000;
      case 'D':
        return 500;
      case 'C':
        return 100;
      case 'L':
        return 50;
      case 'X':
        return 10;
      case 'V':
        return 5;
      case 'I':
        return 1;
      default:
        return 0;
    }
  };
  int64_t total = 0;
  for (std::size_t i = 0; i < S.size(); ++i) {
    const int32_t v = value(S[i]);
    // A smaller value before a larger one is subtracted: "XIV" is 10 - 1 + 5 = 14. Unknown letters
    // count as 0.
    total += (i + 1 < S.size() && v < value(S[i + 1])) ? -v : v;
  }
  return Saturate32(total);
}

void ScaleDownPair(int64_t& A, int64_t& B) {
  // Both numbers are halved together, so their ratio is kept except for the bits that drop off.
  while (A > 65535 || B > 65535) {
    A /= 2;
    B /= 2;
  }
}

int64_t Percent(int64_t Total, int64_t Part) {
  ScaleDownPair(Total, Part);
  // Tested after scaling, because halving can itself bring a small Total to 0: 1 against 100000
  // becomes 0 against 50000. Normally 50000 of 200000 shrinks to 12500 of 50000, which is 25
  // percent.
  if (Total == 0) return 0;
  return RoundToInt(static_cast<long double>(Part) * 100 / Total);
}

String GroupThousands(std::string_view Digits) {
  if (ThousandSep.empty()) return String(Digits);
  const std::size_t sign = (!Digits.empty() && Digits[0] == '-') ? 1 : 0;
  std::string r(Digits.substr(0, sign));
  const std::size_t n = Digits.size() - sign;
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes in where the digits still to come are a multiple of three. The sign is not
    // counted, so "-123" gets none and "-1234567" becomes "-1,234,567" with a comma.
    if (i > 0 && (n - i) % 3 == 0) r += ThousandSep[0];
    r += Digits[sign + i];
  }
  return String(r);
}

String FormatSizeFit(int64_t V, int32_t Digits) {
  static constexpr char kUnits[] = "kMGT";
  if (V < 0) return String("?");
  Digits = std::min(Digits, 40);
  String s = GroupThousands(std::to_string(V));
  int unit = -1;
  // Once a unit letter is needed it takes one of the places, hence Digits - 1. With commas and 10
  // places, 12345678901 is too long, 12,056,327 is one over the 9 left, and 11,774 fits:
  // "11,774M". At 'T' the loop ends even if the text is still too long.
  while (unit < 3 && static_cast<int32_t>(s.size()) > (unit < 0 ? Digits : Digits - 1)) {
    V = DivRound1024(V);
    s = GroupThousands(std::to_string(V));
    ++unit;
  }
  if (unit >= 0) s.push_back(kUnits[unit]);
  return s;
}

// ---- FormatStr ------------------------------------------------------------

namespace {

// The text of one conversion; empty when the parameter is missing or of
// another kind.
std::string Convert(char Letter, const FmtArg* A) {
  const bool number = A && A->kind() == FmtArg::Kind::Number;
  // Numbers are reduced to their low 32 bits here, so %d shows them signed and %l unsigned: -1
  // prints as "-1" or "4294967295".
  const auto u = number ? static_cast<uint32_t>(A->number()) : 0u;
  switch (Letter) {
    case 'c':
      return number ? std::string(1, static_cast<char>(u)) : "";
    case 'd':
      return number ? std::to_string(static_cast<int32_t>(u)) : "";
    case 'l':
      return number ? std::to_string(u) : "";
    case 'o':
      return number ? RadixDigits(u, 3) : "";
    case 'b':
      return number ? RadixDigits(u, 1) : "";
    case 'x':
      return number ? RadixDigits(u, 4) : "";
    case 's':
      return A && A->kind() == FmtArg::Kind::Text ? std::string(A->text()) : "";
    case 'q':
    case 'f':
      return A && A->kind() == FmtArg::Kind::Size ? FormatSizeFit(A->number(), Letter == 'q' ? 10 : 26).str()
                                                  : "";
    default:
      return "";
  }
}

}  // namespace

void FormatStr(String& Result, std::string_view Fmt, std::span<const FmtArg> Params) {
  // Without parameters the format is copied as it stands, so even "%%" keeps both signs.
  if (Params.empty()) {
    Result = Fmt;
    return;
  }
  std::string out;
  std::size_t next = 0;
  const std::size_t n = Fmt.size();
  for (std::size_t i = 0; i < n && out.size() < 255; ++i) {
    // A '%' at the very end has no letter after it and is copied as text.
    if (Fmt[i] != '%' || i + 1 == n) {
      out += Fmt[i];
      continue;
    }
    ++i;
    // A leading '0' chooses the padding and is then read again as the first width digit, where it
    // adds nothing. After '-' the padding is a blank.
    const char pad = Fmt[i] == '0' ? '0' : ' ';
    const bool left = Fmt[i] == '-';
    if (left) ++i;
    std::size_t width = 0;
    for (; i < n && Fmt[i] >= '0' && Fmt[i] <= '9'; ++i)
      width = std::min<std::size_t>(width * 10 + (Fmt[i] - '0'), 255);
    // The number before '#' was a zero-based parameter index, not a width: "%1#d" prints the
    // second parameter, and later conversions go on from the third.
    if (i < n && Fmt[i] == '#') {
      next = width;
      width = 0;
      ++i;
    }
    if (i >= n) break;
    // Setting bit 0x20 lowers a capital letter and leaves '%' unchanged, as that bit is already
    // set in it.
    const char letter = static_cast<char>(Fmt[i] | 0x20);  // either case
    std::string text;
    if (letter == '%') {
      text = "%";
    } else if (std::string_view("cdlobxsqf").find(letter) != std::string_view::npos) {
      // A missing parameter gives empty text, which is still padded to the width. An unknown
      // letter prints no text of its own and uses up no parameter.
      text = Convert(letter, next < Params.size() ? &Params[next] : nullptr);
      ++next;
    }
    if (width > 0) {
      // The width also cuts: "abcdef" under "%3s" keeps its head "abc", under "%-3s" its tail
      // "def".
      if (text.size() > width)
        text = left ? text.substr(text.size() - width) : text.substr(0, width);
      else if (left)
        text.append(width - text.size(), pad);
      else
        text.insert(0, width - text.size(), pad);
    }
    out += text;
  }
  // Result is written only now, so parameters that view its old text stay readable during the
  // loop.
  Result = out;
}

// ---- Dates ----------------------------------------------------------------

namespace {

// The year from which a two-digit year counts as 19xx.
constexpr int32_t kCenturyPivot = 1900;

int32_t FullYear(int32_t Y) {
  // Years from 100 on are taken as complete. With the pivot at 1900, 0 to 99 become 1900 to 1999;
  // a later pivot would send the years before it into the next century.
  if (Y >= 100) return Y;
  Y += 1900;
  return Y < kCenturyPivot ? Y + 100 : Y;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back.
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year.
  Y -= M <= 2;
  // C++ division rounds toward zero, so negative years are shifted first to get the 400-year era
  // below them.
  const int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t yoe = Y - era * 400;
  // Months are numbered from March as 0, and (153 * m + 2) / 5 is the number of days before month
  // m: 31 for April, 306 for January.
  const int64_t doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 lies between 1 March of year 0 and 1970-01-01, which
  // therefore gives 0.
  return era * 146097 + doe - 719468;
}

}  // namespace

void CivilFromDays(int64_t Z, int32_t& Y, int32_t& M, int32_t& D) {
  Z += 719468;
  const int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t doe = Z - era * 146097;
  // The divisions take out the leap days passed so far; without them the last day of a leap cycle
  // would be counted into the next year.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  D = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  // Turns the month counted from March back into the usual one; for January and February the next
  // line also adds the year that DaysFromCivil takes off.
  M = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  Y = static_cast<int32_t>(yoe + era * 400 + (M <= 2));
}

bool IsLeapYear(int32_t Y) { return Y % 400 == 0 || (Y % 4 == 0 && Y % 100 != 0); }

int32_t DaysInMonth(int32_t Y, int32_t M) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A bad month has 0 days, which makes DateValid reject any day in it and keeps the table index
  // in range.
  if (M < 1 || M > 12) return 0;
  return M == 2 && IsLeapYear(FullYear(Y)) ? 29 : kDays[M - 1];
}

int32_t DaysInYear(int32_t Y) { return IsLeapYear(Y) ? 366 : 365; }

bool DateValid(int32_t Y, int32_t M, int32_t D) {
  Y = FullYear(Y);
  return Y >= 1900 && Y <= 2078 && M >= 1 && M <= 12 && D >= 1 && D <= DaysInMonth(Y, M);
}

int32_t DayOfYear(int32_t Y, int32_t M, int32_t D) {
  int32_t r = D;
  for (int32_t m = 1; m < std::min(M, 13); ++m) r += DaysInMonth(Y, m);
  // In October 1582 the 4th was followed by the 15th. The 15th is therefore day 273 + 15 - 10 =
  // 278 of that year.
  if (Y == 1582 && (M > 10 || (M == 10 && D >= 15))) r -= 10;
  return r;
}

int32_t DateToDayNum(int32_t Y, int32_t M, int32_t D) {
  if (!DateValid(Y, M, D)) return kInvalidDayNum;
  Y = FullYear(Y);
  if (Y == 1900 && M < 3) return M == 1 ? D - 1 : D + 30;
  const int32_t y = M < 3 ? Y - 1 : Y;
  // Counts 1461 days per four years, which is exact here because every fourth year from March 1900
  // to the 2078 limit of DateValid is a leap year. 1 March 1900 gives 0 + 0 + 1 + 58 = 59.
  return (y - 1900) * 1461 / 4 + (M * 153 - 457 + (M < 3 ? 1836 : 0)) / 5 + D + 58;
}

void DayNumToDate(int32_t& Y, int32_t& M, int32_t& D, int32_t N) {
  if (N < 0 || N == kInvalidDayNum) {
    Y = M = D = 0;
    return;
  }
  CivilFromDays(N - kUnixEpochDay, Y, M, D);
}

int32_t DayOfWeek(int32_t Y, int32_t M, int32_t D) {
  const int64_t z = DaysFromCivil(Y, M, D);  // 1970-01-01 was a Thursday
  // Monday is 1 and Sunday 7; day 0 gives 3 + 1 = 4, a Thursday. The second modulo lifts the
  // negative remainders of dates before 1970.
  return static_cast<int32_t>(((z + 3) % 7 + 7) % 7 + 1);
}

int32_t WeekOfYear(int32_t Y, int32_t M, int32_t D) {
  // A month past either end of the year is taken as January of the next or December of the
  // previous one.
  if (M > 12) {
    ++Y;
    M = 1;
  } else if (M <= 0) {
    --Y;
    M = 12;
  }
  const int32_t first = DayOfWeek(Y, 1, 1), last = DayOfWeek(Y, 12, 31);
  // When 31 December falls on Monday to Wednesday, the days from that Monday on belong to week 1
  // of the next year. With a Tuesday, last is 2 and the 30th and 31st qualify.
  if (M == 12 && last < 4 && D >= 32 - last) return 1;
  const int32_t start = (first <= 4 && first != 1) ? 2 : 1;
  return start + (DayOfYear(Y, M, D) - 1) / 7;
}

void SecsToHMS(int32_t& S, int32_t& M, int32_t& H, int32_t Secs) {
  if (Secs < 0) Secs = 0;
  H = Secs / 3600;
  M = Secs / 60 % 60;
  S = Secs % 60;
}

void AddSecsToDayTime(int64_t Secs, int32_t Days, TDayTime& DT, const TDayTime& Base) {
  const int64_t total = static_cast<int64_t>(Base.Secs) + Secs;
  // Rounds down, so the seconds left always lie in 0 to 86399: one second before midnight gives
  // carry -1 and 86399 on the day before.
  const int64_t carry = (total >= 0 ? total : total - 86399) / 86400;
  DT.Day = static_cast<int32_t>(Base.Day + Days + carry);
  DT.Secs = static_cast<int32_t>(total - carry * 86400);
}

uint32_t PackTime(const TDateTimeParts& T) {
  const uint32_t date =
      (static_cast<uint32_t>(T.Year - 1980) & 0x7F) << 9 | (T.Month & 0xF) << 5 | (T.Day & 0x1F);
  // Five bits are left for the seconds, which are therefore stored halved: 59 is kept as 29 and
  // comes back as 58. Seven bits for the year cover 1980 to 2107.
  const uint32_t time = (T.Hour & 0x1F) << 11 | (T.Min & 0x3F) << 5 | ((T.Sec / 2) & 0x1F);
  return date << 16 | time;
}

TDateTimeParts UnpackTime(uint32_t Packed) {
  TDateTimeParts t;
  t.Year = static_cast<int32_t>(Packed >> 25) + 1980;
  t.Month = static_cast<int32_t>(Packed >> 21 & 0xF);
  t.Day = static_cast<int32_t>(Packed >> 16 & 0x1F);
  t.Hour = static_cast<int32_t>(Packed >> 11 & 0x1F);
  t.Min = static_cast<int32_t>(Packed >> 5 & 0x3F);
  t.Sec = static_cast<int32_t>(Packed & 0x1F) * 2;
  return t;
}

uint32_t UnixToPackedTime(int64_t Secs) {
  TDayTime dt;
  // No time zone is applied: the fields are those of Secs counted from the epoch day itself.
  AddSecsToDayTime(Secs, 0, dt, TDayTime{kUnixEpochDay, 0});
  TDateTimeParts t;
  DayNumToDate(t.Year, t.Month, t.Day, dt.Day);
  SecsToHMS(t.Sec, t.Min, t.Hour, dt.Secs);
  return PackTime(t);
}

void UnixToDateTimeParts(int64_t Secs, int32_t& Y, int32_t& M, int32_t& D, int32_t& H, int32_t& Mi,
                         int32_t& S) {
  // The detour through the packed form makes odd seconds even, so the parts agree with those of a
  // packed file time.
  const TDateTimeParts t = UnpackTime(UnixToPackedTime(Secs));
  Y = t.Year, M = t.Month, D = t.Day, H = t.Hour, Mi = t.Min, S = t.Sec;
}

void FileTimeToPacked(uint32_t& Packed, int64_t Time100ns) {
  // Moves the origin from 1601 to 1970 in units of 100 ns, then divides by the ten million units
  // of a second.
  Packed = UnixToPackedTime((Time100ns - 116444736000000000LL) / 10000000);
}

// ---- Clock ----------------------------------------------------------------

int64_t ClockHundredths() { return os::Clock().MonotonicMs() / 10; }

int32_t TimeOfDayHundredths() {
  const os::LocalDateTime t = os::Clock().Now();
  return t.Hour * 360000 + t.Minute * 6000 + t.Second * 100 + t.Hundredths;
}

int64_t RoughSeconds(int32_t D, int32_t M, int32_t Y, int32_t H, int32_t Mi, int32_t S) {
  // Months count 30 days and years 365, so the result serves only for rough differences: 31
  // January and 1 February of one year both come to 61 days and compare equal.
  return S + Mi * int64_t{60} + H * int64_t{3600} + D * int64_t{86400} + M * int64_t{2592000} +
         Y * int64_t{31536000};
}

int64_t NowRoughSeconds() {
  const os::LocalDateTime t = os::Clock().Now();
  return RoughSeconds(t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
}

int32_t AgeClass(int64_t Seconds) {
  // The upper bounds, each inclusive, are an hour, a day, 14 days, 180 days, 365 days and five
  // such years. 3600 is class 1, 3601 class 2, and anything beyond the last bound class 7.
  static constexpr int64_t kBounds[] = {3600, 86400, 1209600, 15552000, 31536000, 157680000};
  if (Seconds < 0) return 0;
  int32_t c = 1;
  for (int64_t b : kBounds) {
    if (Seconds <= b) return c;
    ++c;
  }
  return c;
}

String FormatDuration(int64_t Seconds) {
  if (Seconds < 0) return String("<0");
  const String units = LangText(1245);
  const long double s = static_cast<long double>(Seconds);
  int unit;
  long double v;
  if (Seconds < 3600) {
    unit = 0, v = s / 60;
  } else if (Seconds < 86400) {
    unit = 1, v = s / 3600;
  } else if (Seconds < 2592000) {
    unit = 2, v = s / 86400;
  } else if (Seconds < 31536000) {
    unit = 3, v = s / 86400 / 30;
  } else {
    unit = 4, v = s / 86400 / 365;
  }
  String r = CompToStr(RoundToInt(v));
  // The language text holds one letter per unit, from minutes to years; when it is too short the
  // number stands alone.
  if (static_cast<std::size_t>(unit) < units.size()) r.push_back(units[unit]);
  return r;
}

int32_t MonthFromName(std::string_view S) {
  const String u = UpStr(S.substr(0, 3));
  auto at = [&u](std::size_t I) { return I < u.size() ? u[I] : '\0'; };
  // Looks only at the letters needed to tell the months apart: "JUN" and "JUL" differ in the
  // third, "APR" and "AUG" in the second. Text without such an initial is read as a number, so
  // "07" gives 7.
  switch (at(0)) {
    case 'J':
      return at(1) == 'A' ? 1 : at(2) == 'N' ? 6 : 7;
    case 'F':
      return 2;
    case 'M':
      return at(2) == 'R' ? 3 : 5;
    case 'A':
      return at(1) == 'P' ? 4 : 8;
    case 'S':
      return 9;
    case 'O':
      return 10;
    case 'N':
      return 11;
    case 'D':
      return 12;
    default:
      return StrToSize(S);
  }
}

String DayOfWeekName(int32_t N) {
  if (N < 0 || N > 6) return String();
  const std::size_t len = DaysOfWeek.size();
  // Seven names of two or three letters stand in one string without separators: with 21
  // characters, N = 2 takes three from index 6.
  if (len == 14 || len == 21) return String(DaysOfWeek.view().substr(N * (len / 7), len / 7));
  const String names = LangText(705);
  // substr throws when its start lies past the end, so the start is held to the length and a short
  // text gives an empty name.
  return String(names.view().substr(std::min<std::size_t>(N * 2, names.size()), 2));
}

// The three date parts in DateFmt order; the year as given.
void DateParts(int32_t Day, int32_t Month, int32_t Year, int32_t (&Parts)[3], int& YearIndex) {
  switch (DateFmt) {
    case 0:
      Parts[0] = Month, Parts[1] = Day, Parts[2] = Year, YearIndex = 2;
      break;
    case 2:
      Parts[0] = Year, Parts[1] = Month, Parts[2] = Day, YearIndex = 0;
      break;
    case 3:
      Parts[0] = Year, Parts[1] = Day, Parts[2] = Month, YearIndex = 0;
      break;
    default:
      Parts[0] = Day, Parts[1] = Month, Parts[2] = Year, YearIndex = 2;
      break;
  }
}

// The hour of the 12-hour clock and its letter; Midnight12 shows hour 0 as
// 12.
int32_t TwelveHourClock(int32_t Hour, bool Midnight12, char& AmPm) {
  // The letter is chosen before the hour is reduced: 12 stays 12 with 'p', 13 becomes 1 with 'p',
  // and 0 has 'a'.
  AmPm = Hour >= 12 ? 'p' : 'a';
  if (Hour > 12) Hour -= 12;
  if (Hour == 0 && Midnight12) Hour = 12;
  return Hour;
}

namespace {

String TwoDigits(int32_t V) { return IntToStrZero(V, 2); }

// The date and time layout of the panels: the leading zero of the first
// date part and of the hour as blanks unless kept.
void FormatDateTime(bool KeepFirstZero, bool KeepHourZero, bool FourDigitYear, bool Seconds, bool Midnight12,
                    int32_t Day, int32_t Month, int32_t Year, int32_t Hour, int32_t Minute, int32_t Second,
                    String& S) {
  int32_t parts[3];
  int yearIndex;
  DateParts(Day, Month, Year, parts, yearIndex);
  S.clear();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) S.push_back(SepChar(DateSep));
    String part = i == yearIndex ? (FourDigitYear ? IntToStrZero(Year, 4) : TwoDigits(Year % 100))
                                 : TwoDigits(parts[i]);
    if (i == 0 && !KeepFirstZero && DateFmt == 1 && part[0] == '0') part[0] = ' ';
    S += part;
  }
  // Zero means the 24-hour clock, for which no letter is appended at the end.
  char amPm = 0;
  if (TwelveHour()) Hour = TwelveHourClock(Hour, Midnight12, amPm);
  String hour = TwoDigits(Hour);
  if (!KeepHourZero && hour[0] == '0') hour[0] = ' ';
  S += ' ' + hour + SepChar(TimeSep) + TwoDigits(Minute);
  if (Seconds) S += SepChar(TimeSep) + TwoDigits(Second);
  if (amPm) S.push_back(amPm);
}

}  // namespace

void FormatShortDateTime(int32_t Day, int32_t Month, int32_t Year, int32_t Hour, int32_t Minute, String& S) {
  // Midnight12 is off here, so on the 12-hour clock midnight shows as 0, while FormatLongDateTime
  // shows 12.
  FormatDateTime(false, false, false, false, false, Day, Month, Year, Hour, Minute, 0, S);
}

void FormatLongDateTime(int32_t Flags, int32_t Day, int32_t Month, int32_t Year, int32_t Hour, int32_t Minute,
                        int32_t Second, String& S) {
  // Bit 1 keeps the zero of the first date part, 2 that of the hour, 4 asks for a four-digit year
  // and 8 for seconds.
  FormatDateTime(Flags & 1, Flags & 2, Flags & 4, Flags & 8, true, Day, Month, Year, Hour, Minute, Second, S);
}

void FormatDateStr(int32_t Day, int32_t Month, int32_t Year, String& S) {
  int32_t parts[3];
  int yearIndex;
  DateParts(Day, Month, Year, parts, yearIndex);
  const char sep = SepChar(DateSep);
  // DateParts puts the year first or last, and the format is chosen so that the four-digit field
  // meets it.
  FormatStr(S, yearIndex == 0 ? "%04d%c%02d%c%02d" : "%02d%c%02d%c%04d",
            {parts[0], sep, parts[1], sep, parts[2]});
}

void FormatTimeStr(bool Long, int32_t Hour, int32_t Minute, int32_t Second, String& S) {
  char amPm = 0;
  if (TwelveHour()) Hour = TwelveHourClock(Hour, true, amPm);
  const char sep = SepChar(TimeSep);
  if (!Long) {
    // On the 24-hour clock a blank takes the place of the letter, so the text has the same length
    // either way.
    FormatStr(S, "%02d%c%02d%c%02d%c", {Hour, sep, Minute, sep, Second, amPm ? amPm : ' '});
    return;
  }
  S = TwoDigits(Hour) + sep + TwoDigits(Minute);
  if (ClockOpts & 2) S += sep + TwoDigits(Second);
  if (amPm) S += amPm == 'a' ? "am" : "pm";
}

String FormatHundredths(bool WithCents, int64_t T) {
  String r;
  // 372345 hundredths are 3723 seconds and 45 hundredths, shown as "01:02:03.45". The shorter
  // format leaves the fourth parameter unused.
  const int64_t secs = T / 100;
  FormatStr(r, WithCents ? "%02d:%02d:%02d.%02d" : "%02d:%02d:%02d",
            {secs / 3600, secs / 60 % 60, secs % 60, T % 100});
  return r;
}

String CurrentDateOrTimeStr(bool IsTime) {
  const os::LocalDateTime t = os::Clock().Now();
  String r;
  if (IsTime)
    FormatTimeStr(false, t.Hour, t.Minute, t.Second, r);
  else
    FormatDateStr(t.Day, t.Month, t.Year, r);
  return r;
}

}  // namespace qor
