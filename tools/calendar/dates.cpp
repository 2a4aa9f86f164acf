/*
 * Turns a date of the historical calendar into its day of the year, a running day number, a
 * weekday and a week number, and finds Easter for a year. The functions build on one another: the
 * day number adds the whole years before the date to its day of the year, the weekday is that
 * number modulo 7, and the week number needs both. Easter is worked out from the year alone.
 */
#include "tools/calendar/dates.h"

namespace qor::tools {

namespace {

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int32_t kReformYear = 1582;

// A quotient rounded down: the one year before year 1 counts back without
// a jump.
int32_t FloorDiv(int32_t A, int32_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }

// The packed date of P days after the last day of February.
int32_t PackEaster(int32_t P) {
  if (P <= 31) return 3 * 256 + P;
  if (P <= 61) return 4 * 256 + (P - 31);
  return 5 * 256 + (P - 61);
}

}  // namespace

bool IsLeapYearCal(int32_t Year) {
  if (Year <= kReformYear) return Year % 4 == 0;
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int32_t MonthDaysCal(int32_t Month, int32_t Year) {
  if (Month < 1 || Month > 12) return 0;
  return kMonthDays[Month - 1] + (Month == 2 && IsLeapYearCal(Year) ? 1 : 0);
}

int32_t DayOfYearCal(int32_t Day, int32_t Month, int32_t Year) {
  if (Year == kReformYear && ((Month == 10 && Day > 14) || Month > 10)) Day -= 10;
  for (int32_t m = Month - 1; m >= 1; --m) Day += MonthDaysCal(m, Year);
  return Day;
}

int32_t DayNumberCal(int32_t Day, int32_t Month, int32_t Year) {
  const int32_t y1 = Year - 1;
  int32_t n = y1 * 365 + FloorDiv(y1, 4);
  // For 1583 the correction is 15 - 3 - 2 = 10, exactly the days dropped in October 1582, so 1
  // January 1583 follows 31 December 1582 without a gap.
  if (y1 >= kReformYear) n -= y1 / 100 - y1 / 400 - 2;
  return n + DayOfYearCal(Day, Month, Year);
}

int32_t DayOfWeekCal(int32_t Day, int32_t Month, int32_t Year) {
  const int32_t w = (DayNumberCal(Day, Month, Year) + 5) % 7;
  return w < 0 ? w + 7 : w;
}

int32_t WeekNumberCal(int32_t Day, int32_t Month, int32_t Year, bool SundayWeeks) {
  int32_t t = DayOfYearCal(Day, Month, Year);
  int32_t w = DayOfWeekCal(Day, Month, Year);
  if (w == 0 && !SundayWeeks) w = 7;
  int32_t year = Year;
  // t becomes the day of the year of the week's Thursday, in its year.
  if (w < 4) {
    t += 4 - w;
    const int32_t length = DayOfYearCal(31, 12, Year);
    if (t > length) {
      t -= length;
      year = Year + 1;
    }
  } else if (w > 4) {
    if (t <= w - 4) {
      year = Year - 1;
      t += DayOfYearCal(31, 12, year);
    }
    t -= w - 4;
  }
  const int32_t first = DayOfWeekCal(1, 1, year);
  // Takes off the days from 1 January to the year's first Thursday: with a Sunday as 1 January
  // that is 11 % 7 = 4, so the Thursday on day 5 leaves 1 and gives week 1, the one on day 12
  // leaves 8 and gives week 2.
  t -= (11 - first) % 7;
  return t / 7 + 1;
}

int32_t EasterDate(int32_t Year, int32_t Method) {
  if (Year < 326 || Year > 4099) return 0;
  if (Method != kEasterJulian && Method != kEasterOrthodox && Method != kEasterWestern) return 0;
  if (Year <= kReformYear && Method != kEasterJulian) return 0;
  const int32_t c = Year / 100, g = Year % 19, k = Year % 100;
  const int32_t w3 = (k + k / 4) % 7;
  if (Method != kEasterWestern) {
    const int32_t e = (225 - 11 * g) % 30 + 21;
    const int32_t w1 = (e - 19) % 7, w2 = (40 - c) % 7;
    int32_t p = e + (20 - w1 - w2 - w3) % 7 + 1;
    // The Julian date in the Gregorian calendar: the days the Julian one
    // has fallen behind by then.
    if (Method == kEasterOrthodox) p += Year <= 1600 ? 10 : 10 + (c - 16) - (c - 16) / 4;
    return PackEaster(p);
  }
  int32_t a = (c - 15) / 2 + 202 - 11 * g;
  if (c > 26) --a;
  if (c > 38) --a;
  if (c == 21 || c == 24 || c == 25 || c == 33 || c == 36 || c == 37) --a;
  const int32_t r = a % 30;
  int32_t e = r + 21;
  if (r == 29) --e;
  if (r == 28 && g > 10) --e;
  const int32_t w1 = (e - 19) % 7;
  int32_t w2 = (40 - c) % 4;
  if (w2 == 3) w2 = 4;
  if (w2 > 1) ++w2;
  // The 20 exceeds the largest sum of the three weekday terms, so the remainder cannot be
  // negative. For 2000, e is 49 and the terms are 2, 0 and 0, which gives 49 + 4 + 1 = 54, or 23
  // April.
  return PackEaster(e + (20 - w1 - w2 - w3) % 7 + 1);
}

}  // namespace qor::tools
