// The scheduler's date rules, which know no year: February's length,
// arming a freshly read event against the start, and the weekly advance
// across month ends, Februaries and the turn of the year.
#include <gtest/gtest.h>

#include <string>

#include "tools/scheduler/events.h"

namespace qor::tools {
namespace {

TSchedulerEvent At(int Month, int Day, int Hour, int Minute, int Second, uint16_t Flags = 0, uint8_t Fired = 0) {
  TSchedulerEvent e;
  e.Month = static_cast<uint8_t>(Month);
  e.Day = static_cast<uint8_t>(Day);
  e.Hour = static_cast<uint8_t>(Hour);
  e.Minute = static_cast<uint8_t>(Minute);
  e.Second = static_cast<uint8_t>(Second);
  e.Flags = Flags;
  e.Fired = Fired;
  return e;
}

std::string DateOf(const TSchedulerEvent& E) { return std::to_string(E.Day) + "." + std::to_string(E.Month); }

void UseYear(int32_t Year) { MonthLengths[1] = static_cast<uint8_t>(FebruaryDays(Year)); }

TEST(SchedulerRules, FebruaryHasItsDaysByTheYear) {
  const struct {
    int32_t Year, Days;
  } cases[] = {{2023, 28}, {2024, 29}, {2100, 28}, {2000, 29}, {2400, 29}, {4000, 28}, {8000, 28}, {1900, 28}};
  for (const auto& c : cases) EXPECT_EQ(FebruaryDays(c.Year), c.Days) << c.Year;
}

TEST(SchedulerRules, EqualMomentsCountAsReached) {
  const TYearMoment noon{3, 5, 12, 0, 0};
  EXPECT_TRUE(EventDateReached(At(3, 5, 12, 0, 0), noon));
  EXPECT_TRUE(EventDateReached(At(2, 28, 23, 59, 59), noon));
  EXPECT_FALSE(EventDateReached(At(3, 5, 12, 0, 1), noon));
  EXPECT_FALSE(EventDateReached(At(3, 6, 0, 0, 0), noon));
  // The time alone: the date does not count.
  EXPECT_TRUE(EventTimeReached(At(12, 31, 11, 59, 59), noon));
  EXPECT_FALSE(EventTimeReached(At(1, 1, 12, 1, 0), noon));
}

// The program starts on Tuesday 5 March 2024 at 11:00:00.
TEST(SchedulerRules, ArmingDecidesWhatIsStillToFire) {
  UseYear(2024);
  StartSnapshot = {3, 5, 11, 0, 0};
  const struct {
    const char* What;
    TSchedulerEvent E;
    uint8_t Fired;
    std::string Date;  // afterwards
  } cases[] = {
      {"daily, still ahead today", At(3, 4, 12, 0, 0, efDaily, 1), 0, "4.3"},
      {"daily, fired today", At(3, 5, 10, 0, 0, efDaily, 1), 1, "5.3"},
      {"daily, fired on an earlier day", At(3, 1, 10, 0, 0, efDaily, 1), 1, "1.3"},
      {"daily, passed today, never fired", At(3, 1, 10, 0, 0, efDaily, 0), 1, "1.3"},
      {"daily catching up, fired on an earlier day", At(3, 1, 10, 0, 0, efDaily | efCatchUp, 1), 0, "1.3"},
      {"daily catching up, fired today", At(3, 5, 10, 0, 0, efDaily | efCatchUp, 1), 1, "5.3"},
      {"once, ahead", At(3, 5, 11, 0, 1, 0, 1), 0, "5.3"},
      {"once, at the very moment", At(3, 5, 11, 0, 0), 1, "5.3"},
      {"once catching up, at the very moment", At(3, 5, 11, 0, 0, efCatchUp), 0, "5.3"},
      {"once catching up, fired before", At(3, 5, 11, 0, 0, efCatchUp, 1), 1, "5.3"},
      {"weekly, passed: moved on, not fired", At(2, 20, 9, 0, 0, efWeekly, 1), 0, "12.3"},
      {"weekly, passed today: moved on", At(3, 5, 10, 0, 0, efWeekly), 0, "12.3"},
      {"weekly catching up, passed: kept to fire", At(2, 20, 9, 0, 0, efWeekly | efCatchUp), 0, "20.2"},
      {"weekly catching up, fired: kept as done", At(2, 20, 9, 0, 0, efWeekly | efCatchUp, 1), 1, "20.2"},
  };
  for (const auto& c : cases) {
    TSchedulerEvent e = c.E;
    ArmEvent(e);
    EXPECT_EQ(e.Fired, c.Fired) << c.What;
    EXPECT_EQ(DateOf(e), c.Date) << c.What;
  }
}

TEST(SchedulerRules, AWeekOnCrossesMonthEndsAndFebruaries) {
  const struct {
    int32_t Year;
    TSchedulerEvent E;
    TYearMoment Now;
    std::string Date;
  } cases[] = {
      {2023, At(1, 28, 12, 0, 0), {2, 2, 11, 0, 0}, "4.2"},
      {2023, At(4, 27, 12, 0, 0), {5, 3, 11, 0, 0}, "4.5"},
      {2023, At(2, 25, 12, 0, 0), {3, 3, 11, 0, 0}, "4.3"},
      {2024, At(2, 25, 12, 0, 0), {3, 3, 11, 0, 0}, "3.3"},
      {2100, At(2, 25, 12, 0, 0), {3, 3, 11, 0, 0}, "4.3"},
      {2000, At(2, 25, 12, 0, 0), {3, 3, 11, 0, 0}, "3.3"},
      {4000, At(2, 25, 12, 0, 0), {3, 3, 11, 0, 0}, "4.3"},
      // Not reached: it stays.
      {2024, At(3, 9, 12, 0, 0), {3, 5, 11, 0, 0}, "9.3"},
      // Several weeks at once, and a day beyond its month (stored as typed).
      {2024, At(1, 2, 0, 0, 0), {3, 5, 11, 0, 0}, "12.3"},
      {2023, At(2, 31, 0, 0, 0), {3, 5, 11, 0, 0}, "10.3"},
  };
  for (const auto& c : cases) {
    UseYear(c.Year);
    TSchedulerEvent e = c.E;
    AdvanceWeekly(e, c.Now);
    EXPECT_EQ(DateOf(e), c.Date) << c.Year << " " << DateOf(c.E);
  }
}

// Without a year January lies before the last days of December, so the
// advance runs to its bound: 53 weeks on, early in January, where it is
// reached again and so fires at the first tick.
TEST(SchedulerRules, TheLastWeekOfDecemberRunsToTheBoundIntoJanuary) {
  const struct {
    int32_t Year;
    std::string Date, Again;
  } cases[] = {{2023, "3.1", "9.1"}, {2024, "2.1", "31.12"}};
  for (const auto& c : cases) {
    UseYear(c.Year);
    StartSnapshot = {12, 30, 12, 0, 0};
    TSchedulerEvent e = At(12, 28, 9, 0, 0, efWeekly, 1);
    ArmEvent(e);
    EXPECT_EQ(DateOf(e), c.Date) << c.Year;
    EXPECT_EQ(e.Fired, 0) << c.Year;
    EXPECT_TRUE(EventDateReached(e, StartSnapshot)) << c.Year;
    // After firing it is moved on the same way again: in 2024 the 52nd
    // week lands on 31 December, which is not reached.
    AdvanceWeekly(e, StartSnapshot);
    EXPECT_EQ(DateOf(e), c.Again) << c.Year;
  }
}

TEST(SchedulerRules, FieldsOutsideTheirRangesAreHeldInside) {
  TSchedulerEvent e = At(0, 0, 24, 60, 99);
  ClampEventFields(e);
  EXPECT_EQ(DateOf(e), "1.1");
  EXPECT_EQ(e.Hour * 10000 + e.Minute * 100 + e.Second, 235959);
  e = At(200, 255, 0, 0, 0);
  ClampEventFields(e);
  EXPECT_EQ(DateOf(e), "31.12");
}

}  // namespace
}  // namespace qor::tools
