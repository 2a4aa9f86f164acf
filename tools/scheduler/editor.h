// The event editor: a modal dialog with the month, the day, the time, the
// text and the five flags of one event, and a month grid beside them on
// which the user picks the date (the arrows move the selected day, Enter
// or a double click hands month and day to their fields).
#pragma once

#include <cstdint>

#include "core/strtypes.h"
#include "shell/gadgets/calendar.h"
#include "tools/scheduler/events.h"
#include "ui/controls/inputline.h"

namespace qor::tools {

// Broadcast to the editor from its month grid: the user chose a day (info:
// the grid).
inline constexpr uint32_t cmDayChosen = 27000;

// The editor's record, in the order of its fields.
#pragma pack(push, 1)
struct TEventEditData {
  ShortStr<2> Month;
  ShortStr<2> Day;
  ShortStr<2> Hour;
  ShortStr<2> Minute;
  ShortStr<2> Second;
  String Text;
  uint32_t Flags = 0;  // the check boxes
};
#pragma pack(pop)
static_assert(sizeof(TEventEditData) == 275);

// The shell's month grid as a date picker: its shown month, and the
// highlighted day of it as the selected day.
class TDatePicker : public ::qor::TCalendarView {
 public:
  // Framed; today selected.
  explicit TDatePicker(const TRect& Bounds);

  // Up and Down move by a week and the wheel with them, Left and Right by
  // a day, round the month; the month view's own keys and arrows change
  // the month or the year (the 1st selected) or go back to today. A press
  // selects the day under it. Enter and a double click announce the day
  // (cmDayChosen). Tab is left to the dialog.
  void HandleEvent(TEvent& E) override;

  int32_t SelectedDay() const { return TodayDay; }
  // Day of the shown month becomes the selected one, and is drawn.
  void SelectDay(int32_t Day);

 private:
  int32_t LastDay() const;
  void Announce();
};

// The editor's month and day fields: besides their editing, they take
// their part of the date the picker announces, unless they are selected.
class TDateFieldLine : public TInputLine {
 public:
  void HandleEvent(TEvent& E) override;

 protected:
  explicit TDateFieldLine(const TRect& Bounds);
  virtual int32_t TakenFrom(const TDatePicker& Picker) const = 0;
};

class TEventMonthLine : public TDateFieldLine {
 public:
  explicit TEventMonthLine(const TRect& Bounds) : TDateFieldLine(Bounds) {}

 protected:
  int32_t TakenFrom(const TDatePicker& Picker) const override { return Picker.Month; }
};

class TEventDayLine : public TDateFieldLine {
 public:
  explicit TEventDayLine(const TRect& Bounds) : TDateFieldLine(Bounds) {}

 protected:
  int32_t TakenFrom(const TDatePicker& Picker) const override { return Picker.SelectedDay(); }
};

// The editor under language text Title, filled from E (empty for a new
// event); true when it ended with anything but cancel, and then E holds
// what was typed: a month or day of 0 (or no number) is the start
// snapshot's, every field is held within its range, the text is a heap
// copy (nil when empty), Flags the low 16 bits of the check boxes, and
// Fired is cleared.
bool EditEventDialog(int32_t Title, bool IsNew, TSchedulerEvent& E);

}  // namespace qor::tools
