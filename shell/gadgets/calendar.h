// The small calendar window: one month on the desktop, opened and closed
// from the clock and by command, at most one at a time. The user leafs
// through months and years with the keys, the wheel or the arrows of its
// title row. The window keeps its place in the desktop file.
#pragma once

#include <cstdint>

#include "ui/dialogs/dialogs.h"

namespace qor {

class TCalendarView : public TView {
 public:
  static constexpr int32_t TypeNumber = 27000;

  uint8_t Vertical = 0;  // 0: the weeks as rows; 1: as columns
  int32_t Year = 0, Month = 0;
  int32_t MonthDays = 0;  // the days of the month shown (set by Draw)
  int32_t TodayYear = 0, TodayMonth = 0, TodayDay = 0;

  // Selectable, with broadcasts; today's month.
  explicit TCalendarView(const TRect& Bounds);
  explicit TCalendarView(LoadTag);
  // After the view: Vertical, Year and Month; today is read anew, and a
  // stored month outside 1-12 (or year outside 1-9999) is today's.
  void Load(TStream& S) override;
  void Store(TStream& S) override;

  // The title row (the month, the year between its arrows, the month
  // arrows, today's mark and the day of the year), then six weeks from
  // the Monday on or before the 1st: days of the neighbouring months in
  // colour 0x24, today in 0x23, the others in 6; the week numbers beside
  // the rows, or with Vertical the weeks as columns without them.
  void Draw() override;
  void HandleEvent(TEvent& E) override;

  // Today read again.
  void ReadToday();
  // By Months months (carrying into the years).
  void StepMonth(int32_t Months);
  void StepYear(int32_t Years);
  void ShowToday();
};

class TCalendarWindow : public TDialog {
 public:
  static constexpr int32_t TypeNumber = 27001;

  // At CalendarPos, with a window number, neither grown nor zoomed, its
  // view over the inside.
  TCalendarWindow();
  explicit TCalendarWindow(LoadTag Tag) : TDialog(Tag) {}
  void Awaken() override;
  // Its place goes into CalendarPos.
  void Done(bool Free) override;
  // The title (3028) is language text 908; command 11 closes it.
  void HandleEvent(TEvent& E) override;
};

// The calendar window on the desktop, nil when there is none; where it was
// last.
inline TCalendarWindow* CalendarWindow = nullptr;
inline TPoint CalendarPos{1, 1};

// Made and inserted when there is none; closed when it is the selected
// window; brought to the front otherwise.
void ToggleCalendar();

}  // namespace qor
