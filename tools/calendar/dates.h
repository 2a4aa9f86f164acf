// The calendar tool's date arithmetic on the historical calendar: years 1
// to 65535, Julian up to 4 October 1582, Gregorian from 15 October 1582,
// the ten days between them missing. Pure functions on integers; none
// keeps state. They are not the core's proleptic Gregorian routines
// (core/numfmt.h), which the shell's small calendar keeps using.
//
// Days of the week are 0 = Sunday .. 6 = Saturday. Divisions truncate
// toward zero, as the calendar's rules are written.
#pragma once

#include <cstdint>

namespace qor::tools {

// Up to 1582 every fourth year; from 1583 the Gregorian rule.
bool IsLeapYearCal(int32_t Year);
// The days of Month in Year; October 1582 counts 31 here, the gap is the
// day of the year's business.
int32_t MonthDaysCal(int32_t Month, int32_t Year);
// 1-based; in 1582 the days after 14 October count ten less (15 October
// is day 278, 31 December day 355).
int32_t DayOfYearCal(int32_t Day, int32_t Month, int32_t Year);
// 1 January of year 1 is 1; 4 and 15 October 1582 are consecutive. Year 0
// (which only the week of the first days of year 1 asks for) counts back
// from year 1 without a jump.
int32_t DayNumberCal(int32_t Day, int32_t Month, int32_t Year);
int32_t DayOfWeekCal(int32_t Day, int32_t Month, int32_t Year);
// The week belongs to the year that holds its Thursday; weeks run Monday
// to Sunday, or Sunday to Saturday with SundayWeeks.
int32_t WeekNumberCal(int32_t Day, int32_t Month, int32_t Year, bool SundayWeeks);

// The reckonings of Easter.
enum : int32_t {
  kEasterJulian = 1,    // Julian Easter as a Julian date
  kEasterOrthodox = 2,  // Julian Easter as a Gregorian date
  kEasterWestern = 3,   // Gregorian Easter
};
// Easter Sunday of Year as month * 256 + day; 0 outside 326-4099, before
// 1583 for every method but the Julian one, and for another Method.
int32_t EasterDate(int32_t Year, int32_t Method);

}  // namespace qor::tools
