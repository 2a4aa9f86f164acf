// The calendar tool: one month of the historical calendar (years 1 to
// 65535, October 1582 without its ten missing days) as a grid of days in a
// single window on the desktop. The user moves the selected day by days,
// weeks, months and years, sees its week number and day of the year, and
// hands the date to the clipboard. Window and view keep their state in the
// desktop file.
//
// The shell has a small month calendar of its own (shell/gadgets/calendar.h,
// stream types 27000 and 27001); the command executor swaps the two
// commands that open them by an interface option.
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "ui/windows/windows.h"

namespace qor::tools {

class TCalendarView : public TView {
 public:
  static constexpr int32_t TypeNumber = 27100;

  uint8_t Transposed = 0;  // 0: the weeks as rows; 1: as columns
  uint16_t Year = 1;       // the month shown
  uint8_t Month = 1;
  uint8_t MonthDays = 31;  // MonthDaysCal of the month shown
  uint16_t TodayYear = 0;  // from the system clock
  uint8_t TodayMonth = 0;
  uint8_t TodayDay = 0;
  uint8_t Day = 1;  // the selected day, 1 .. MonthDays
  // The days of the year of Easter of the shown year (Western from 1583,
  // Julian before) and of the Orthodox Easter (the Julian one up to 1582);
  // 0 outside the years 326-4099. Kept for the year shown, not drawn.
  int32_t EasterDay = 0;
  int32_t OrthodoxEasterDay = 0;

  // Selectable, with mouse auto-repeat and broadcasts; at today.
  explicit TCalendarView(const TRect& Bounds);
  explicit TCalendarView(LoadTag);
  // After the view: Transposed, Year (2 bytes), Month, Day. A stored date
  // that is no date (year 0, month outside 1-12, a day outside the month
  // or in the missing days of October 1582) is put into range.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The title row (month, year, the arrows " <  >  = "), the weekday
  // names, six weeks of days, and with Alternative Calendar OptionFlags
  // bit 3 "[week/day of year]" of the selected day.
  void Draw() override;
  // While selected: the title row's arrows and the days by mouse, the
  // keys that move the selected day, Tab for the other layout.
  void HandleEvent(TEvent& E) override;

  void ReadToday();
  void GoToToday();
  // Each keeps MonthDays and the Easter days current; at 1 January 1 and
  // 31 December 65535 they stop. A forward move into the missing days of
  // October 1582 lands on the 15th, a backward move on the 4th.
  void NextDay();
  void PrevDay();
  void NextWeek();
  void PrevWeek();
  void NextMonth();
  void PrevMonth();
  void NextYear();
  void PrevYear();

  // The day number of the grid's first cell (1 or less); the cells count
  // on from it, October 1582 skipping from 4 to 15.
  int32_t FirstCellDay() const;
  // The day in cell Index (0-41) of the grid; outside 1 .. MonthDays when
  // the cell is blank.
  int32_t CellDay(int32_t Index) const;

 private:
  // Year and month changed: the month's length, the day within it and,
  // for another year, the Easter days.
  void MonthChanged(bool Forward);
  void ComputeEaster();
};

class TCalendarWindow : public TWindow {
 public:
  static constexpr int32_t TypeNumber = 27101;

  // The week start from the settings (SundayFirstFlag), 30 x 10 at (25, 7)
  // of the desktop, movable and closable only, its view over the inside;
  // remembered as the one calendar window.
  TCalendarWindow();
  explicit TCalendarWindow(LoadTag Tag) : TWindow(Tag) {}
  // Remembered as the one calendar window (after loading).
  void Awaken() override;
  // Forgotten.
  void Done(bool Free) override;
  TPalette GetPalette() override;
  // Language text 908, read afresh.
  String GetTitle(int32_t MaxSize) override;
  // The title for command 3028; Esc closes; Enter and keypad Enter hand
  // the selected date to the clipboard and close, Ctrl+Ins only hands it.
  void HandleEvent(TEvent& E) override;

  TCalendarView* View();
};

// The one calendar window, nil when none is open.
inline TCalendarWindow* CalendarWindow = nullptr;
// The week starts on Sunday (else on Monday), for drawing and for the
// mouse; set as a calendar window is made.
inline bool SundayFirstFlag = false;

// Made and inserted when there is none; closed when it is the selected
// window; otherwise brought to the front.
void OpenCalendar();
// The selected date in the country's order and separators, the year with
// at least four digits.
String SelectedDateText(const TCalendarView& View);
// Alternative Calendar SundayFirst: 0 Monday, 1 Sunday, 2 or more Sunday
// unless the language is Russian.
bool WeeksStartOnSunday();

}  // namespace qor::tools
