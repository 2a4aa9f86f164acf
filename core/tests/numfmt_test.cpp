/*
 * Checks the conversions between numbers, sizes, dates, times and text, mostly by running tables
 * of literal inputs and expected results through them. Day numbers, weekdays and week numbers are
 * also compared with std::chrono over long spans of dates. The formatters read their layout from
 * globals such as DateFmt, TimeFmt, ThousandSep and ClockOpts, and get language texts through
 * CoreSeams. Several tests change these globals midway and leave them changed, relying on the hook
 * registered through test::OnEachTest to put the defaults back.
 */
#include "core/numfmt.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "core/langtext.h"
#include "core/seams.h"
#include "platform/clock.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

// The texts are read by position: 705 holds two letters per weekday, Monday first, and 1245 holds
// the unit letters that FormatDuration appends, so 7200 seconds becomes "2h".
String EnglishTexts(int32_t N) {
  switch (N) {
    case 705:
      return "MoTuWeThFrSaSu";
    case 1245:
      return "mhdMy";
    default:
      return "";
  }
}

// The comma operator discards the result of the registration and yields true, so the call can run
// as the initializer of a namespace-scope constant. A setting that a test changes needs a line in
// this lambda, or the change leaks into the tests after it.
const bool kReset = (test::OnEachTest([] {
                       DateFmt = 1;
                       TimeFmt = 1;
                       DateSep = "-";
                       TimeSep = ":";
                       ThousandSep = ",";
                       // This is not a list of names. With it the names come from LangText, so
                       // DayOfWeekName(0) gives "Mo".
                       DaysOfWeek = "(use language default)";
                       ClockOpts = 13;
                       CoreSeams.Ui.LangText = &EnglishTexts;
                       // ClockReadings installs a clock that is a local variable of that test.
                       // Without this reset the pointer would outlive the object.
                       os::SetClock(nullptr);
                     }),
                     true);

TEST(Numbers, DecimalAndReal) {
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the minimum cannot
  // be spelled as one int literal.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(CompToStr(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(IntToStrPad(7, 2, '0'), "07");
  // Padding goes in front of the whole text, minus sign included, hence "00-5". A number wider
  // than the field is kept whole, and a width above 50 is cut to 50.
  EXPECT_EQ(IntToStrPad(-5, 4, '0'), "00-5");
  EXPECT_EQ(IntToStrPad(12345, 3, '*'), "12345");
  EXPECT_EQ(IntToStrPad(1, 99, ' ').size(), 50u);
  EXPECT_EQ(IntToStrZero(42, 5), "00042");
  // Width 0 selects the exponent form, where a positive number keeps a blank in the sign's column.
  // The number of decimals is then ignored, as the 3 on the next line shows.
  EXPECT_EQ(RealToStr(1.5L, 0, 0), " 1.50000000000000E+0000");
  EXPECT_EQ(RealToStr(-2.5e-7L, 0, 3), "-2.50000000000000E-0007");
  EXPECT_EQ(RealToStr(3.14159L, 8, 2), "    3.14");
  EXPECT_EQ(RealToStr(2.0L, 1, 0), "2");
}

// The lenient reader takes the leading number, allows blanks before the unit and ignores letters
// it does not know. Units are powers of 1024 and "$" starts a hexadecimal number, so "$10K" is 16
// * 1024 = 16384. 2047M is the last whole megabyte count that fits; 2048M is 2^31, one too many,
// and becomes kMax32.
TEST(Numbers, StrToSize) {
  struct Case {
    std::string_view S;
    int32_t Expect;
  } cases[] = {
      {"10 K", 10240},
      {"1G", 1073741824},
      {"3m", 3145728},
      {"12", 12},
      {"12abc", 12},
      {"5x", 5},
      {"$10K", 16384},
      {"-2k", -2048},
      {" 10K", 10240},
      {"", 0},
      {"K", 0},
      // Sizes saturate instead of wrapping.
      {"2G", kMax32},
      {"1T", kMax32},
      {"2047M", 2146435072},
      {"2048M", kMax32},
      {"-3G", kMin32},
      {"99999999999", kMax32},
      {"99999999999999999999999999K", kMax32},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToSize(c.S), c.Expect) << c.S;
}

// The strict reader wants the whole text to be a number with at most one unit letter. A blank
// before the number is accepted, one before the unit is not. A refused text gives 0 together with
// a false flag, which tells it from a real zero.
TEST(Numbers, StrToSizeOk) {
  struct Case {
    std::string_view S;
    bool Ok;
    int32_t Expect;
  } cases[] = {
      {"5", true, 5},  {"5K", true, 5120}, {"5t", true, kMax32}, {"5X", false, 0}, {"5 K", false, 0},
      {"K", false, 0}, {"", false, 0},     {"5KB", false, 0},    {" 7", true, 7},  {"$1Fk", true, 31744},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected flag, so a call that never writes it fails the check
    // below.
    bool ok = !c.Ok;
    EXPECT_EQ(StrToSizeOk(c.S, ok), c.Expect) << c.S;
    EXPECT_EQ(ok, c.Ok) << c.S;
  }
}

TEST(Numbers, HexOctBinRoman) {
  EXPECT_EQ(HexDigit(0x1C), 'C');
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexWord(0xBEEF), "BEEF");
  EXPECT_EQ(HexLong(0x12AB), "000012AB");
  EXPECT_EQ(HexLongDigits(0xFFFFFFFF), "FFFFFFFF");
  EXPECT_EQ(HexComp(-2), "FFFFFFFFFFFFFFFE");
  // Eight digits and the terminating zero that EXPECT_STREQ needs.
  char low[9] = "........";
  HexLower8(0xDEADBEEF, low);
  EXPECT_STREQ(low, "deadbeef");
  EXPECT_EQ(HexToLong("1aF"), 0x1AF);
  // Reading stops at the first character that is no hex digit, so "FFz1" gives 0xFF. Eight F
  // digits fill all 32 bits and come back as -1.
  EXPECT_EQ(HexToLong("FFz1"), 0xFF);
  EXPECT_EQ(HexToLong("FFFFFFFF"), -1);
  EXPECT_EQ(HexToLong(""), 0);
  EXPECT_EQ(ByteToBin(5), "00000101");
  EXPECT_EQ(OctStrToInt("17"), 15);
  EXPECT_EQ(OctStrToInt(""), 0);
  struct Roman {
    int32_t N;
    std::string_view Text;
  } romans[] = {{1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"}, {49, "XLIX"}, {8, "VIII"}};
  for (const auto& r : romans) {
    EXPECT_EQ(IntToRoman(r.N), r.Text);
    EXPECT_EQ(RomanToInt(r.Text), r.N);
  }
  EXPECT_EQ(IntToRoman(0), "");
  EXPECT_EQ(RomanToInt("xiv"), 14);
}

// Both the trailing h and the 0x prefix become "$", placed after a sign. Only the x is replaced,
// so the zero before it stays: "0x1A" turns into "$01A". The case of the digits is left alone.
TEST(Numbers, NormalizeHexNotation) {
  struct Case {
    std::string_view In, Out;
  } cases[] = {
      {"1Ah", "$1A"},     {"-1Ah", "-$1A"}, {"+1AH", "+$1A"}, {"0x1A", "$01A"},
      {"-0x1A", "-$01A"}, {"0X1a", "$01a"}, {"123", "123"},   {"", ""},
  };
  for (const auto& c : cases) {
    String s(c.In);
    NormalizeHexNotation(s);
    EXPECT_EQ(s, c.Out) << c.In;
  }
}

TEST(Numbers, HexDumpLine) {
  const uint8_t data[] = {'A', 0x01, 0x80, 0x7F};
  const String raw = HexDumpLine(0, 4, 0x1234, data);
  EXPECT_EQ(raw, String("00001234: 41 01 80 7F \xB3 A\x01\x80\x7F"));
  // The fixed 12 characters are eight offset digits, ": ", the bar and a blank. Each byte adds
  // three for its hex column and one for its character, so four bytes make 28, and the character
  // column starts at 10 + 4 * 3 + 2 = 24.
  EXPECT_EQ(raw.size(), 12u + 4 * 4);
  // The first argument chooses which bytes are masked with \xFA in the character column: 0 masks
  // none here, 1 masks 0x01 and 0x80, 2 masks only 0x01.
  EXPECT_EQ(HexDumpLine(1, 4, 0, data).view().substr(24), "A\xFA\xFA\x7F");
  EXPECT_EQ(HexDumpLine(2, 4, 0, data).view().substr(24), "A\xFA\x80\x7F");
  EXPECT_EQ(HexDumpLine(0, 0, 0, data), "");
  const std::string big(100, 'x');
  // A line shows at most 60 bytes, however many are asked for.
  EXPECT_EQ(HexDumpLine(0, 100, 0, big.data()).size(), 12u + 4 * 60);
}

TEST(Numbers, PercentAndScale) {
  // The whole comes first and the part second. A whole of zero answers 0 instead of dividing by
  // it.
  EXPECT_EQ(Percent(0, 5), 0);
  EXPECT_EQ(Percent(3, 1), 33);
  EXPECT_EQ(Percent(3, 2), 67);
  EXPECT_EQ(Percent(200, 1), 0);  // a half to the even number
  EXPECT_EQ(Percent(200, 3), 2);
  EXPECT_EQ(Percent(int64_t{1} << 40, int64_t{1} << 39), 50);
  int64_t a = 200000, b = 3;
  // Both numbers are divided by the same factor, here 4. The smaller one may vanish: 3 / 4
  // truncates to 0.
  ScaleDownPair(a, b);
  EXPECT_EQ(a, 50000);
  EXPECT_EQ(b, 0);
}

// The limit counts every character, separators and unit letter included. 123456789 would need 11
// characters with commas, so it is divided by 1024 and shown as "120,563k". 1234567890 in k would
// be "1,205,633k", ten characters, so it moves on to M.
TEST(Sizes, FormatSizeFitAndGrouping) {
  struct Case {
    int64_t V;
    int32_t Digits;
    std::string_view Expect;
  } cases[] = {
      {1234567, 9, "1,234,567"},
      {123456789, 9, "120,563k"},
      {1234567890, 9, "1,177M"},
      {-1, 9, "?"},
      {0, 9, "0"},
      {999, 3, "999"},
      {1536, 3, "2k"},                                         // 1.5 rounds to 2
      {2560, 2, "2k"},                                         // 2.5 rounds to the even 2
      {2560, 1, "0T"},                                         // no room for any digit: the units run out
      {std::numeric_limits<int64_t>::max(), 3, "8,388,608T"},  // no unit beyond T
      {123, 100, "123"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSizeFit(c.V, c.Digits), c.Expect) << c.V << "/" << c.Digits;
  EXPECT_EQ(FormatSize9(1234567), "1,234,567");
  // Without separators the nine digits fit the nine columns, so no unit is needed.
  ThousandSep = "";
  EXPECT_EQ(FormatSizeFit(123456789, 9), "123456789");
  ThousandSep = ".";
  EXPECT_EQ(GroupThousands("-1234567"), "-1.234.567");
  EXPECT_EQ(GroupThousands("123"), "123");
}

// For strings the width both pads and cuts: "%3s" keeps the first three characters, "%-3s" the
// last three. "%1#s" picks a parameter by its index from zero, and the conversions after it go on
// from there, which is why the last "%s" of "%1#s %0#s %s" prints parameter 1 again.
TEST(FormatStrTest, Conversions) {
  const String name("ABCDE");
  const int64_t size = 1234567890;
  struct Case {
    std::string_view Fmt;
    std::vector<FmtArg> Params;
    std::string_view Expect;
  } cases[] = {
      {"%-3s", {name}, "CDE"},
      {"%3s", {name}, "ABC"},
      {"%05d", {42}, "00042"},
      {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
      {"%d%%", {5}, "5%"},
      {"%x %X %o %b", {255, 255, 8, 5}, "FF FF 10 101"},
      {"%d %l", {-1, -1}, "-1 4294967295"},
      {"%c%C", {'A', 'b'}, "Ab"},
      {"%S", {&name}, "ABCDE"},
      {"[%s]", {static_cast<const String*>(nullptr)}, "[]"},
      {"%q", {&size}, "1,205,633k"},
      {"%f", {FmtArg::Size(size)}, "1,234,567,890"},
      {"[%q]", {static_cast<const int64_t*>(nullptr)}, "[0]"},
      {"%1#s %0#s %s", {"a", "b"}, "b a b"},
      {"50%", {1}, "50%"},
      {"%z%d", {7}, "7"},  // an unknown letter prints nothing and takes nothing
      {"%02d%c%02d%c%04d", {5, '-', 1, '-', 2026}, "05-01-2026"},
  };
  for (const auto& c : cases) {
    String r;
    FormatStr(r, c.Fmt, c.Params);
    EXPECT_EQ(r, c.Expect) << c.Fmt;
  }
}

// A parameter of the wrong kind, a missing one or an index out of range prints as empty text. A
// width still applies to it, so "[%4s]" gives four blanks. The whole result is limited to 255
// characters.
TEST(FormatStrTest, MismatchesAndBoundsPrintNothing) {
  struct Case {
    std::string_view Fmt;
    std::vector<FmtArg> Params;
    std::string_view Expect;
  } cases[] = {
      {"[%s]", {42}, "[]"},       {"[%d]", {"text"}, "[]"}, {"[%q]", {42}, "[]"},
      {"[%d][%d]", {1}, "[1][]"}, {"[%9#d]", {1}, "[]"},    {"[%99999999999#d]", {1}, "[]"},
      {"[%4s]", {42}, "[    ]"},
  };
  for (const auto& c : cases) {
    String r;
    FormatStr(r, c.Fmt, c.Params);
    EXPECT_EQ(r, c.Expect) << c.Fmt;
  }
  String r;
  FormatStr(r, "%d and %s", {});
  EXPECT_EQ(r, "%d and %s");  // without parameters the format is the result
  FormatStr(r, "%300s", {"x"});
  EXPECT_EQ(r.size(), 255u);
}

// Every day of the supported range, against the standard library's civil
// calendar.
TEST(Dates, DayNumbersRoundTripEveryDay) {
  using namespace std::chrono;
  const sys_days base = year{1900} / January / 1;
  for (sys_days d = year{1900} / March / 1; d <= sys_days(year{2078} / December / 31); d += days{1}) {
    const year_month_day ymd{d};
    const int32_t y = static_cast<int>(ymd.year());
    const auto m = static_cast<int32_t>(static_cast<unsigned>(ymd.month()));
    const auto dd = static_cast<int32_t>(static_cast<unsigned>(ymd.day()));
    // Day numbers count from 0 at 1900-01-01. ASSERT stops at the first wrong day, since one fault
    // would otherwise report tens of thousands of them.
    const int32_t n = DateToDayNum(y, m, dd);
    ASSERT_EQ(n, (d - base).count()) << y << "-" << m << "-" << dd;
    int32_t ry, rm, rd;
    DayNumToDate(ry, rm, rd, n);
    ASSERT_EQ(ry * 10000 + rm * 100 + rd, y * 10000 + m * 100 + dd) << n;
    // DayOfWeek runs from 1 for Monday to 7 for Sunday, while DayOfWeekName takes an index from 0.
    ASSERT_EQ(DayOfWeek(y, m, dd), static_cast<int32_t>(weekday{d}.iso_encoding()));
  }
  // 179 years of 365 days are 65335, the 44 leap days from 1904 to 2076 make 65379, and the first
  // day is number 0.
  EXPECT_EQ(DateToDayNum(2078, 12, 31), 65378);
}

TEST(Dates, CalendarEdges) {
  EXPECT_EQ(DateToDayNum(1900, 1, 1), 0);
  EXPECT_EQ(DateToDayNum(1900, 2, 28), 58);
  EXPECT_EQ(DateToDayNum(1900, 2, 29), kInvalidDayNum);
  EXPECT_EQ(DateToDayNum(70, 1, 1), kUnixEpochDay);  // a two-digit year
  EXPECT_FALSE(DateValid(2079, 1, 1));
  EXPECT_TRUE(DateValid(2078, 12, 31));
  EXPECT_FALSE(DateValid(1899, 12, 31));
  EXPECT_TRUE(DateValid(99, 12, 31));
  EXPECT_FALSE(DateValid(2024, 13, 1));
  EXPECT_FALSE(DateValid(2024, 4, 31));
  // Nonzero starting values show that an invalid day number makes DayNumToDate write zeros.
  int32_t y = 1, m = 1, d = 1;
  DayNumToDate(y, m, d, kInvalidDayNum);
  EXPECT_EQ(y + m + d, 0);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(0, 2), 28);  // 1900
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
  EXPECT_EQ(DaysInYear(2024), 366);
  EXPECT_EQ(DayOfYear(2024, 3, 1), 61);
  EXPECT_EQ(DayOfYear(1582, 10, 4), 277);
  EXPECT_EQ(DayOfYear(1582, 10, 15), 278);  // the ten days of the reform are missing
}

// An ISO week belongs to the year that holds its Thursday. For Monday 2024-12-30 the Thursday is
// 2025-01-02, one day after January 1, so the result is 1 / 7 + 1 = week 1.
int32_t IsoWeek(std::chrono::sys_days D) {
  using namespace std::chrono;
  const sys_days thursday = D + days{4 - static_cast<int>(weekday{D}.iso_encoding())};
  const sys_days jan1 = year_month_day{thursday}.year() / January / 1;
  return static_cast<int32_t>((thursday - jan1).count() / 7 + 1);
}

TEST(Dates, WeekOfYear) {
  // The calendar asks for the week of each row's Monday: that is the ISO week.
  using namespace std::chrono;
  // Only Mondays are compared, because WeekOfYear differs from ISO on other days: ISO puts Friday
  // 2027-01-01 in week 53 of 2026, while the table below expects 1.
  for (sys_days d = year{1901} / January / Monday[1]; d <= sys_days(year{2077} / December / 31);
       d += weeks{1}) {
    const year_month_day ymd{d};
    ASSERT_EQ(WeekOfYear(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                         static_cast<int>(static_cast<unsigned>(ymd.day()))),
              IsoWeek(d))
        << (d - sys_days(year{1900} / January / 1)).count();
  }
  struct Case {
    int32_t Y, M, D, Week;
  } cases[] = {
      {2024, 12, 29, 52},  // a Sunday
      {2024, 12, 30, 1},   // the last days of a week that ends in January
      {2024, 12, 31, 1},  {2020, 12, 28, 53}, {2026, 12, 28, 53},
      {2021, 1, 4, 1},    {2025, 0, 30, 1},  // month 0: December of the year before
      {2023, 13, 1, 1},                      // month 13: January of the next year
      {2027, 1, 1, 1},                       // a Friday
  };
  for (const auto& c : cases) EXPECT_EQ(WeekOfYear(c.Y, c.M, c.D), c.Week) << c.Y << "-" << c.M << "-" << c.D;
}

TEST(Times, SplitsAndCarries) {
  int32_t s, m, h;
  SecsToHMS(s, m, h, 3661);
  EXPECT_EQ(h * 10000 + m * 100 + s, 10101);
  SecsToHMS(s, m, h, -1);
  EXPECT_EQ(h + m + s, 0);
  TDayTime dt;
  // 86000 + 500 passes the 86400 seconds of a day, leaving 100 on day 11. A negative sum borrows
  // days: -200000 from day 10 takes three, and 3 * 86400 - 200000 = 59200 remains on day 7.
  AddSecsToDayTime(500, 0, dt, {10, 86000});
  EXPECT_EQ(dt, (TDayTime{11, 100}));
  AddSecsToDayTime(-86100, 1, dt, {10, 86000});
  EXPECT_EQ(dt, (TDayTime{10, 86300}));
  AddSecsToDayTime(-200000, 0, dt, {10, 0});
  EXPECT_EQ(dt, (TDayTime{7, 59200}));
}

TEST(Times, PackedAndUnix) {
  // The packed form counts years from 1980 and keeps the month from bit 21 and the day from bit
  // 16: (1 << 21) | (1 << 16) = 0x00210000.
  EXPECT_EQ(UnixToPackedTime(315532800), 0x00210000u);  // 1980-01-01 00:00:00
  int32_t y, mo, d, h, mi, s;
  UnixToDateTimeParts(1700000001, y, mo, d, h, mi, s);  // 2023-11-14 22:13:21, seconds made even
  EXPECT_EQ((TDateTimeParts{y, mo, d, h, mi, s}), (TDateTimeParts{2023, 11, 14, 22, 13, 20}));
  uint32_t packed = 0;
  // File times are 100-nanosecond steps. The first number is the start of 1970 on that scale, and
  // the second adds the seconds up to 1980.
  FileTimeToPacked(packed, 116444736000000000LL + 315532800LL * 10000000);
  EXPECT_EQ(packed, 0x00210000u);
  const TDateTimeParts t{2026, 12, 24, 17, 5, 58};
  EXPECT_EQ(UnpackTime(PackTime(t)), t);
}

TEST(Times, ClockReadings) {
  os::VirtualClock clock;
  os::SetClock(&clock);
  clock.SetNow({2026, 1, 31, 6, 23, 59, 59, 45});
  const int64_t start = ClockHundredths();
  EXPECT_EQ(TimeOfDayHundredths(), 23 * 360000 + 59 * 6000 + 59 * 100 + 45);
  // The step is in milliseconds: 59.45 s plus 1.234 s is 0.684 s past midnight, read as 68
  // hundredths.
  clock.Advance(1234);  // across midnight and the month's end
  EXPECT_EQ(ClockHundredths() - start, 123);
  EXPECT_EQ(TimeOfDayHundredths(), 68);
  EXPECT_EQ(CurrentDateOrTimeStr(false), "01-02-2026");
  EXPECT_EQ(CurrentDateOrTimeStr(true), "00:00:00 ");
  EXPECT_EQ(NowRoughSeconds(), RoughSeconds(1, 2, 2026, 0, 0, 0));
  // Rough seconds use months of 30 days (2592000 s) and years of 365, with day and month counted
  // from 1. They suit comparisons, not calendar arithmetic.
  EXPECT_EQ(RoughSeconds(1, 1, 2026, 1, 1, 1), 1 + 60 + 3600 + 86400 + 2592000 + 2026 * int64_t{31536000});
}

TEST(Times, AgeClassAndDuration) {
  // Upper limits belong to the lower class: exactly 3600 seconds is still class 1 and 3601 is
  // class 2.
  struct Age {
    int64_t Secs;
    int32_t Class;
  } ages[] = {{-1, 0},      {0, 1},       {3600, 1},     {3601, 2},     {86400, 2},     {86401, 3},
              {1209600, 3}, {1209601, 4}, {15552001, 5}, {31536001, 6}, {157680000, 6}, {157680001, 7}};
  for (const auto& a : ages) EXPECT_EQ(AgeClass(a.Secs), a.Class) << a.Secs;
  struct Dur {
    int64_t Secs;
    // Halves round to the even number: 90 s is 1.5 minutes and gives "2m", as does 150 s, which is
    // 2.5.
    std::string_view Text;
  } durs[] = {{-1, "<0"},   {30, "0m"},        {90, "2m"},         {150, "2m"},
              {7200, "2h"}, {86400 * 3, "3d"}, {86400 * 60, "2M"}, {86400 * 800, "2y"}};
  for (const auto& d : durs) EXPECT_EQ(FormatDuration(d.Secs), d.Text) << d.Secs;
  CoreSeams.Ui.LangText = nullptr;
  EXPECT_EQ(FormatDuration(7200), "2");
}

TEST(Times, NamesOfMonthsAndDays) {
  struct Case {
    std::string_view S;
    int32_t M;
  } months[] = {{"jan", 1}, {"FEB", 2}, {"Mar", 3},  {"apr", 4},  {"may", 5},  {"jun", 6}, {"jul", 7},
                {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12}, {"12", 12}, {"xyz", 0}};
  for (const auto& c : months) EXPECT_EQ(MonthFromName(c.S), c.M) << c.S;
  EXPECT_EQ(DayOfWeekName(0), "Mo");
  EXPECT_EQ(DayOfWeekName(6), "Su");
  EXPECT_EQ(DayOfWeekName(7), "");
  // The index is a position in the list, not a fixed weekday. The length sets the width of a name:
  // 21 letters give three each, 14 give two.
  DaysOfWeek = "SunMonTueWedThuFriSat";
  EXPECT_EQ(DayOfWeekName(1), "Mon");
  DaysOfWeek = "SoMoDiMiDoFrSa";
  EXPECT_EQ(DayOfWeekName(2), "Di");
  CoreSeams.Ui.LangText = [](int32_t) { return String("Mo"); };  // a short language text
  DaysOfWeek = "";
  EXPECT_EQ(DayOfWeekName(5), "");
}

// DateFmt orders the fields: 0 month-day-year, 1 day-month-year, 2 year-month-day, 3
// year-day-month. In this short form a leading day is padded with a blank, a leading month with a
// zero.
TEST(Times, CountryLayouts) {
  String s;
  FormatShortDateTime(24, 12, 2026, 17, 5, s);
  EXPECT_EQ(s, "24-12-26 17:05");
  FormatShortDateTime(5, 1, 2026, 9, 7, s);
  EXPECT_EQ(s, " 5-01-26  9:07");
  DateFmt = 0;
  FormatShortDateTime(5, 1, 2026, 9, 7, s);
  EXPECT_EQ(s, "01-05-26  9:07");
  DateFmt = 2;
  FormatShortDateTime(5, 1, 2026, 9, 7, s);
  EXPECT_EQ(s, "26-01-05  9:07");
  DateFmt = 3;
  DateSep = "/";
  FormatShortDateTime(5, 1, 2026, 9, 7, s);
  EXPECT_EQ(s, "26/05/01  9:07");
  DateFmt = 1;
  DateSep = "-";
  TimeFmt = 0;
  struct Hour {
    int32_t H;
    std::string_view Text;
  } hours[] = {{17, " 5:05p"}, {12, "12:05p"}, {0, " 0:05a"}, {11, "11:05a"}};
  for (const auto& h : hours) {
    FormatShortDateTime(5, 1, 2026, h.H, 5, s);
    // The date's eight characters and a blank come before the time, so it starts at 9.
    EXPECT_EQ(s.view().substr(9), h.Text) << h.H;
    EXPECT_EQ(s.size(), 15u);
  }

  // Midnight is hour 12 in the long form, but hour 0 in the short form above.
  FormatLongDateTime(0, 5, 1, 2026, 0, 7, 3, s);
  EXPECT_EQ(s, " 5-01-26 12:07a");
  TimeFmt = 1;
  FormatLongDateTime(1 | 2 | 4 | 8, 5, 1, 2026, 9, 7, 3, s);
  EXPECT_EQ(s, "05-01-2026 09:07:03");
  // Bit 8 alone adds only the seconds. The other three bits together bring the zero padding and
  // the four-digit year.
  FormatLongDateTime(8, 5, 1, 2026, 9, 7, 3, s);
  EXPECT_EQ(s, " 5-01-26  9:07:03");

  FormatDateStr(5, 1, 2026, s);
  EXPECT_EQ(s, "05-01-2026");
  DateFmt = 2;
  FormatDateStr(5, 1, 2026, s);
  EXPECT_EQ(s, "2026-01-05");
  DateFmt = 0;
  FormatDateStr(5, 1, 2026, s);
  EXPECT_EQ(s, "01-05-2026");
}

TEST(Times, TimeTexts) {
  String s;
  FormatTimeStr(false, 9, 5, 7, s);
  // The blank at the end fills the column that holds "a" or "p" in 12-hour mode, so both modes
  // have the same width.
  EXPECT_EQ(s, "09:05:07 ");
  FormatTimeStr(true, 9, 5, 7, s);
  EXPECT_EQ(s, "09:05");
  // Bit 2 adds the seconds to the short form. The default 13 is 8 + 4 + 1 and lacks it.
  ClockOpts |= 2;
  FormatTimeStr(true, 9, 5, 7, s);
  EXPECT_EQ(s, "09:05:07");
  TimeFmt = 0;
  FormatTimeStr(false, 13, 5, 7, s);
  EXPECT_EQ(s, "01:05:07p");
  FormatTimeStr(false, 0, 5, 7, s);
  EXPECT_EQ(s, "12:05:07a");
  FormatTimeStr(false, 12, 0, 0, s);
  EXPECT_EQ(s, "12:00:00p");
  ClockOpts = 13;
  FormatTimeStr(true, 13, 5, 7, s);
  EXPECT_EQ(s, "01:05pm");
  EXPECT_EQ(FormatHundredths(true, 366123), "01:01:01.23");
  EXPECT_EQ(FormatHundredths(false, 366123), "01:01:01");
}

}  // namespace
}  // namespace qor
