// The calendar tool's date arithmetic: the edge cases of the reform, leap
// years, weeks and Easter, and every day of years 1 to 9999 against the
// values Python's calendar routines and dateutil give
// (calendar_reference.py).
#include "tools/calendar/dates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace qor::tools {
namespace {

constexpr int32_t Packed(int32_t Month, int32_t Day) { return Month * 256 + Day; }

TEST(CalendarDates, LeapYearsMonthsAndDaysOfTheYearAcrossTheReform) {
  EXPECT_TRUE(IsLeapYearCal(1500));  // the Julian rule
  EXPECT_FALSE(IsLeapYearCal(1700));
  EXPECT_TRUE(IsLeapYearCal(2000));
  EXPECT_TRUE(IsLeapYearCal(4));
  EXPECT_EQ(MonthDaysCal(2, 1500), 29);
  EXPECT_EQ(MonthDaysCal(2, 1900), 28);
  EXPECT_EQ(MonthDaysCal(10, 1582), 31);
  EXPECT_EQ(DayOfYearCal(4, 10, 1582), 277);
  EXPECT_EQ(DayOfYearCal(15, 10, 1582), 278);
  EXPECT_EQ(DayOfYearCal(31, 12, 1582), 355);
  EXPECT_EQ(DayNumberCal(1, 1, 1), 1);
  EXPECT_EQ(DayNumberCal(15, 10, 1582), DayNumberCal(4, 10, 1582) + 1);
}

TEST(CalendarDates, WeekdaysWeeksAndEasterOfTheEdgeList) {
  EXPECT_EQ(DayOfWeekCal(1, 1, 2024), 1);
  EXPECT_EQ(DayOfWeekCal(4, 10, 1582), 4);
  EXPECT_EQ(DayOfWeekCal(15, 10, 1582), 5);
  EXPECT_EQ(WeekNumberCal(1, 1, 2021, false), 53);
  EXPECT_EQ(WeekNumberCal(4, 1, 2024, false), 1);
  // The first days of year 1 lie in the last week of year 0, which began
  // on a Thursday and had 366 days.
  EXPECT_EQ(DayOfWeekCal(1, 1, 1), 6);
  EXPECT_EQ(DayOfWeekCal(1, 1, 0), 4);
  EXPECT_EQ(WeekNumberCal(1, 1, 1, false), 53);
  // The last day: its week may be the first of year 65536.
  const int32_t last = WeekNumberCal(31, 12, 65535, false);
  EXPECT_TRUE(last == 1 || last == WeekNumberCal(24, 12, 65535, false) + 1) << last;
  struct Case {
    int32_t Year, Method, Date;
  };
  const Case cases[] = {
      {2024, kEasterWestern, Packed(3, 31)}, {2024, kEasterOrthodox, Packed(5, 5)},
      {2024, kEasterJulian, Packed(4, 22)},  {1818, kEasterWestern, Packed(3, 22)},
      {2285, kEasterWestern, Packed(3, 22)}, {1582, kEasterWestern, 0},
      {1582, kEasterOrthodox, 0},            {325, kEasterJulian, 0},
      {4100, kEasterWestern, 0},             {2024, 0, 0},
      {2024, 4, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(EasterDate(c.Year, c.Method), c.Date) << c.Year << " " << c.Method;
}

std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What calendar_reference.py wrote into a directory of the test's own;
// with Days false only the years' values.
struct Reference {
  std::vector<int32_t> Numbers;
  std::string Weekdays, MondayWeeks, SundayWeeks, Leap, Easter;
};

Reference LoadReference(bool Days) {
  Reference r;
  const std::string dir = test::MakeTempDir("calendar-reference");
  std::vector<std::string> argv = {"/usr/bin/python3", QOR_SOURCE_DIR "/tools/tests/calendar_reference.py", dir};
  if (!Days) argv.push_back("years");
  std::string output;
  EXPECT_EQ(test::RunProgram(argv, dir, output), 0) << output;
  if (Days) {
    const std::string days = ReadFile(dir + "/days.bin");
    const std::size_t n = days.size() / 7;
    EXPECT_EQ(days.size(), n * 7);
    r.Numbers.resize(n);
    std::memcpy(r.Numbers.data(), days.data(), n * 4);
    r.Weekdays = days.substr(n * 4, n);
    r.MondayWeeks = days.substr(n * 5, n);
    r.SundayWeeks = days.substr(n * 6, n);
  }
  r.Leap = ReadFile(dir + "/leap.bin");
  r.Easter = ReadFile(dir + "/easter.txt");
  return r;
}

// Every day of the historical calendar from 1 January 1 to 31 December
// 9999, in order: its running number, weekday and both week numbers.
TEST(CalendarDates, EveryDayOfYears1To9999AgreesWithTheReference) {
  const Reference r = LoadReference(true);
  ASSERT_FALSE(r.Numbers.empty());
  std::size_t i = 0;
  int failures = 0;
  for (int32_t y = 1; y <= 9999 && failures < 20; ++y) {
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= MonthDaysCal(m, y); ++d) {
        if (y == 1582 && m == 10 && d == 5) d = 15;
        ASSERT_LT(i, r.Numbers.size());
        const int32_t number = DayNumberCal(d, m, y);
        const int32_t weekday = DayOfWeekCal(d, m, y);
        const int32_t monday = WeekNumberCal(d, m, y, false);
        const int32_t sunday = WeekNumberCal(d, m, y, true);
        if (number != r.Numbers[i] || weekday != static_cast<uint8_t>(r.Weekdays[i]) ||
            monday != static_cast<uint8_t>(r.MondayWeeks[i]) || sunday != static_cast<uint8_t>(r.SundayWeeks[i])) {
          ADD_FAILURE() << d << "." << m << "." << y << ": " << number << " " << weekday << " " << monday << " "
                        << sunday << ", the reference " << r.Numbers[i] << " " << int(r.Weekdays[i]) << " "
                        << int(r.MondayWeeks[i]) << " " << int(r.SundayWeeks[i]);
          ++failures;
        }
        ++i;
      }
    }
  }
  EXPECT_EQ(i, r.Numbers.size());
}

TEST(CalendarDates, LeapYearsAndEasterAgreeWithTheReference) {
  const Reference r = LoadReference(false);
  ASSERT_EQ(r.Leap.size(), 65535u);
  for (int32_t y = 1; y <= 65535; ++y) ASSERT_EQ(IsLeapYearCal(y), r.Leap[y - 1] == 1) << y;
  std::istringstream lines(r.Easter);
  int32_t year = 0, julian = 0, orthodox = 0, western = 0, count = 0;
  while (lines >> year >> julian >> orthodox >> western) {
    ASSERT_EQ(EasterDate(year, kEasterJulian), julian) << year;
    ASSERT_EQ(EasterDate(year, kEasterOrthodox), orthodox) << year;
    ASSERT_EQ(EasterDate(year, kEasterWestern), western) << year;
    ++count;
  }
  EXPECT_EQ(count, 4099 - 326 + 1);
  for (int32_t y : {1, 325, 4100, 65535})
    for (int32_t method : {kEasterJulian, kEasterOrthodox, kEasterWestern}) EXPECT_EQ(EasterDate(y, method), 0) << y;
}

}  // namespace
}  // namespace qor::tools
