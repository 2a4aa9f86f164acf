// Numbers, sizes, dates and times as text, and back: decimal, hexadecimal,
// octal, base-2 and Roman numbers, size texts with thousands separators
// and k/M/G/T units, the program's own printf-like FormatStr, and the
// calendar and clock routines with the country settings.
//
// Results are Short strings. The current date and time come only from
// os::Clock().
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/strtypes.h"

namespace qor {

// ---- Country settings (configuration, "Country Setup") ---------------

// 0 month-day-year, 1 day-month-year, 2 year-month-day, 3 year-day-month.
inline uint16_t DateFmt = 1;
// 0: 12-hour clock with a/p; anything else: 24-hour.
inline uint16_t TimeFmt = 1;
inline ShortStr<1> DateSep = "-";
inline ShortStr<1> TimeSep = ":";
// Empty: digits are not grouped.
inline ShortStr<1> ThousandSep = ",";
// Seven names of 2 or 3 characters each (14 or 21 characters); anything
// else means the language file's names.
inline ShortStr<24> DaysOfWeek = "(use language default)";
// Interface setting of the clock; bit 0x2 adds the seconds to the long
// time text.
inline uint16_t ClockOpts = 13;

// ---- Numbers ----------------------------------------------------------

String IntToStr(int32_t N);
// 64-bit decimal.
String CompToStr(int64_t V);
// Right-aligned in Width (at most 50), the leading blanks turned into Fill.
String IntToStrPad(int32_t N, int32_t Width, char Fill);
inline String IntToStrZero(int32_t N, int32_t Width) { return IntToStrPad(N, Width, '0'); }
// Width 0 (or Decimals below 0): the exponent form of 23 characters,
// " d.ddddddddddddddE+dddd"; otherwise fixed with Decimals decimals,
// right-aligned in Width.
String RealToStr(long double X, int32_t Width, int32_t Decimals);

// A decimal integer (or hexadecimal after '$'), leading blanks allowed,
// followed by an optional unit K, M, G or T (either case, blanks before it
// ignored) that multiplies by 1024 to that power; anything after the
// number that is no unit is ignored. A value beyond 32 bits gives the
// largest (or smallest) 32-bit value.
int32_t StrToSize(std::string_view S);
// The same, but the unit may only be the last character and nothing else
// may follow the number: otherwise Ok := false and the result is 0.
int32_t StrToSizeOk(std::string_view S, bool& Ok);

// The low nibble as '0'-'9', 'A'-'F'.
char HexDigit(uint32_t N);
String HexByte(uint8_t B);
String HexWord(uint16_t W);
String HexLong(uint32_t L);
inline String HexLongDigits(uint32_t L) { return HexLong(L); }
// 16 digits, the high 32 bits first.
String HexComp(int64_t V);
// 8 lower-case digits written to Dest (no length, no terminator).
void HexLower8(uint32_t L, char* Dest);
// Hex digits of either case up to the first other character.
int32_t HexToLong(std::string_view S);
// 8 characters '0'/'1', the highest bit first.
String ByteToBin(uint8_t B);
// The offset in 8 hex digits, ": ", Count bytes as hex digits and a blank,
// the frame line character 0xB3 and a blank, then the bytes as characters:
// Mode 0 unchanged, 1 below 0x20 or above 0x7F as 0xFA, 2 below 0x20 as
// 0xFA. Count is capped at 60; 0 or less gives an empty line.
String HexDumpLine(int32_t Mode, int32_t Count, uint32_t Offset, const void* Data);
// "1Ah" becomes "$1A" (after a sign: "-$1A"); "0x1A" becomes "$01A"
// ("-0x1A": "-$01A"); anything else is left.
template <std::size_t N>
void NormalizeHexNotation(ShortStr<N>& S);
// The sum of digit x 8^k from the right; the digits are not checked.
int32_t OctStrToInt(std::string_view S);
// Thousands as repeated 'M', then the subtractive forms; empty below 1.
String IntToRoman(int32_t N);
int32_t RomanToInt(std::string_view S);

// Halves both while either exceeds 65535.
void ScaleDownPair(int64_t& A, int64_t& B);
// Part x 100 / Total rounded, after ScaleDownPair; 0 when Total is 0.
int64_t Percent(int64_t Total, int64_t Part);

// The digits with ThousandSep between groups of three from the right.
String GroupThousands(std::string_view Digits);
// V with thousands separators; while longer than Digits (Digits - 1 once
// a unit is used) V is divided by 1024 (rounded) and the unit steps
// through k, M, G, T (it stops at T). Digits is capped at 40; V < 0
// gives "?".
String FormatSizeFit(int64_t V, int32_t Digits);
inline String FormatSize9(int64_t V) { return FormatSizeFit(V, 9); }

// ---- FormatStr ----------------------------------------------------------

// One parameter of FormatStr: a number (or character), a text, or a
// 64-bit size. A conversion that meets a parameter of another kind, or no
// parameter at all, prints nothing.
class FmtArg {
 public:
  enum class Kind : uint8_t { Number, Text, Size };

  template <class T>
  requires std::is_integral_v<T> FmtArg(T V)
      : Kind_(Kind::Number), Num_(static_cast<int64_t>(V)) {}      // NOLINT: implicit on purpose
  FmtArg(std::string_view S) : Kind_(Kind::Text), Text_(S) {}      // NOLINT
  FmtArg(const char* S) : Kind_(Kind::Text), Text_(S ? S : "") {}  // NOLINT
  template <std::size_t N>
  FmtArg(const ShortStr<N>& S) : Kind_(Kind::Text), Text_(S.view()) {}  // NOLINT
  // A short string by address; nullptr is the empty text.
  template <std::size_t N>
  FmtArg(const ShortStr<N>* S) : Kind_(Kind::Text), Text_(S ? S->view() : std::string_view()) {}  // NOLINT
  FmtArg(const HeapStr* S) : Kind_(Kind::Text), Text_(PStrView(S)) {}                             // NOLINT
  // A 64-bit size by address (the %q and %f conversions); nullptr is 0.
  FmtArg(const int64_t* V) : Kind_(Kind::Size), Num_(V ? *V : 0) {}  // NOLINT
  static FmtArg Size(int64_t V) { return FmtArg(&V); }

  Kind kind() const { return Kind_; }
  int64_t number() const { return Num_; }
  std::string_view text() const { return Text_; }

 private:
  Kind Kind_;
  int64_t Num_ = 0;
  std::string_view Text_;
};

// Result := Fmt with every "%[0][-][width][#]letter" filled from Params:
// a '0' right after '%' pads with zeros; '-' aligns left; the width cuts a
// longer text (left-aligned keeps its last characters, right-aligned its
// first) and pads a shorter one; "#" makes the number read so far the
// index (from 0) of the next parameter. Letters, either case: % a percent
// sign; c a character; d signed and l unsigned decimal; o octal; b base 2;
// x upper-case hexadecimal (all of the low 32 bits); s a text; q a size as
// FormatSizeFit(V, 10), f as FormatSizeFit(V, 26). Without Params,
// Result := Fmt. The result stops at 255 characters.
void FormatStr(String& Result, std::string_view Fmt, std::span<const FmtArg> Params);
inline void FormatStr(String& Result, std::string_view Fmt, std::initializer_list<FmtArg> Params) {
  FormatStr(Result, Fmt, std::span<const FmtArg>(Params.begin(), Params.size()));
}

// ---- Dates --------------------------------------------------------------

// Day numbers count from 1900-01-01 = 0; this marks an invalid date.
inline constexpr int32_t kInvalidDayNum = 0xFFFF;
// The day number of 1970-01-01.
inline constexpr int32_t kUnixEpochDay = 25567;

bool IsLeapYear(int32_t Y);
// DaysInMonth, DateValid and DateToDayNum read a year below 100 as
// 1900 + Y.
int32_t DaysInMonth(int32_t Y, int32_t M);  // 0 for a month outside 1-12
int32_t DaysInYear(int32_t Y);
// 1900 <= Y <= 2078 and a real day of that month.
bool DateValid(int32_t Y, int32_t M, int32_t D);
// D plus the days of the months before M; in 1582 the ten days dropped in
// October are skipped.
int32_t DayOfYear(int32_t Y, int32_t M, int32_t D);
// kInvalidDayNum when the date is not valid.
int32_t DateToDayNum(int32_t Y, int32_t M, int32_t D);
// The inverse; kInvalidDayNum (or a negative number) gives zeros.
void DayNumToDate(int32_t& Y, int32_t& M, int32_t& D, int32_t N);
// The date of the proleptic Gregorian calendar Z days after 1970-01-01.
void CivilFromDays(int64_t Z, int32_t& Y, int32_t& M, int32_t& D);
// 1 = Monday ... 7 = Sunday.
int32_t DayOfWeek(int32_t Y, int32_t M, int32_t D);
// The program's week number: a month above 12 is January of the next
// year, 0 or less December of the previous one. The last days of December
// from the Monday of a week that ends in January are week 1; otherwise the
// count starts at 1, or at 2 when January 1 is Tuesday to Thursday, and
// goes up every 7 days from January 1. For a Monday (the first day of a
// calendar row) this is its ISO week.
int32_t WeekOfYear(int32_t Y, int32_t M, int32_t D);

// Seconds of a day split; a negative count gives zeros.
void SecsToHMS(int32_t& S, int32_t& M, int32_t& H, int32_t Secs);

// A day number and the seconds of that day.
struct TDayTime {
  int32_t Day = 0;
  int32_t Secs = 0;
  friend bool operator==(const TDayTime&, const TDayTime&) = default;
};
// DT := Base + Days + Secs, carrying and borrowing at 86400 seconds.
void AddSecsToDayTime(int64_t Secs, int32_t Days, TDayTime& DT, const TDayTime& Base);

// The parts of a date and time, and the file system's packed form of
// them: the date in the high 16 bits ((Year - 1980) << 9 | Month << 5 |
// Day), the time in the low ones (Hour << 11 | Minute << 5 | Second / 2).
struct TDateTimeParts {
  int32_t Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0;
  friend bool operator==(const TDateTimeParts&, const TDateTimeParts&) = default;
};
uint32_t PackTime(const TDateTimeParts& T);
TDateTimeParts UnpackTime(uint32_t Packed);

// Unix seconds (UTC, no time-zone correction) to the packed form.
uint32_t UnixToPackedTime(int64_t Secs);
void UnixToDateTimeParts(int64_t Secs, int32_t& Y, int32_t& M, int32_t& D, int32_t& H, int32_t& Mi,
                         int32_t& S);
// A count of 100-ns units since 1601 to the packed form.
void FileTimeToPacked(uint32_t& Packed, int64_t Time100ns);

// ---- Clock --------------------------------------------------------------

// Hundredths of a second from an arbitrary start that never goes back:
// only the difference of two values means anything (elapsed times).
int64_t ClockHundredths();
// The time of day in hundredths of a second.
int32_t TimeOfDayHundredths();

// S + Mi x 60 + H x 3600 + D x 86400 + M x 2592000 + Y x 31536000
// (30-day months, 365-day years), for comparing ages.
int64_t RoughSeconds(int32_t D, int32_t M, int32_t Y, int32_t H, int32_t Mi, int32_t S);
int64_t NowRoughSeconds();
// 0 below 0; 1 up to an hour; 2 a day; 3 two weeks; 4 180 days; 5 a year;
// 6 five years; 7 beyond (each bound inclusive).
int32_t AgeClass(int64_t Seconds);
// "<0" below 0; else the rounded count of minutes, hours, days, 30-day
// months or 365-day years followed by that unit's letter, the letters
// being the first five characters of language text 1245.
String FormatDuration(int64_t Seconds);
// JAN 1 ... DEC 12 by the first letters, any case; a text beginning with
// another character is read with StrToSize.
int32_t MonthFromName(std::string_view S);
// Name N (0 = the first) of the configured DaysOfWeek, or the two-letter
// name N of language text 705.
String DayOfWeekName(int32_t N);

// The panels' 15-character date and time (14 with the 24-hour clock):
// three two-digit date parts in DateFmt order separated by DateSep, a
// blank, the hour (a leading 0 as a blank), TimeSep, the minute and, with
// the 12-hour clock, 'a' or 'p'. Day-first dates show a leading 0 of the
// day as a blank.
void FormatShortDateTime(int32_t Day, int32_t Month, int32_t Year, int32_t Hour, int32_t Minute, String& S);
// The same layout with Flags: 1 keeps the leading 0 of the first date
// part, 2 that of the hour, 4 writes four-digit years, 8 adds TimeSep and
// the seconds. With the 12-hour clock hour 0 shows as 12.
void FormatLongDateTime(int32_t Flags, int32_t Day, int32_t Month, int32_t Year, int32_t Hour, int32_t Minute,
                        int32_t Second, String& S);
// Day, Month and Year in DateFmt order; YearIndex is where the year went.
void DateParts(int32_t Day, int32_t Month, int32_t Year, int32_t (&Parts)[3], int& YearIndex);
// The hour of the 12-hour clock and its letter ('a', 'p'); Midnight12 shows
// hour 0 as 12.
int32_t TwelveHourClock(int32_t Hour, bool Midnight12, char& AmPm);
// The date with a four-digit year in DateFmt order, joined by DateSep.
void FormatDateStr(int32_t Day, int32_t Month, int32_t Year, String& S);
// Without Long: "hh:mm:ss" and 'a', 'p' or a blank (9 characters). With
// Long: "hh:mm", ":ss" when ClockOpts has bit 0x2, and "am"/"pm" with the
// 12-hour clock.
void FormatTimeStr(bool Long, int32_t Hour, int32_t Minute, int32_t Second, String& S);
// "hh:mm:ss" of T hundredths of a second, with WithCents ".cc".
String FormatHundredths(bool WithCents, int64_t T);
// The current time (FormatTimeStr) or date (FormatDateStr).
String CurrentDateOrTimeStr(bool IsTime);

template <std::size_t N>
void NormalizeHexNotation(ShortStr<N>& S) {
  if (S.empty()) return;
  const bool sign = S[0] == '-' || S[0] == '+';
  if (S.back() == 'h' || S.back() == 'H') {
    S.pop_back();
    S.insert(sign ? 1 : 0, "$");
  } else if ((S.size() > 1 && (S[1] == 'x' || S[1] == 'X')) ||
             (S.size() > 2 && (S[2] == 'x' || S[2] == 'X'))) {
    const std::size_t at = sign ? 1 : 0;
    S[at] = '$';
    if (at + 1 < S.size()) S[at + 1] = '0';
  }
}

}  // namespace qor
