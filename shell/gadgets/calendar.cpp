/*
 * Shows one month as a grid of six weeks in a small dialog window and steps it by key, wheel or
 * mouse. The view holds the month shown and a copy of today's date; its event handler changes the
 * month through the step methods, then redraws, and Draw works out each cell afresh from the month
 * and the cell's place. The window registers itself in CalendarWindow when awakened and leaves its
 * position in CalendarPos when done, which is how ToggleCalendar finds an open calendar and a new
 * one takes the last place.
 */
#include "shell/gadgets/calendar.h"

#include <cstring>
#include <string>

#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "ui/screen/drivers.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {

namespace {

constexpr uint16_t hcCalendar = 50008;

enum : int32_t {
  kCalendarTitleText = 908,
  kWeekHeadingText = 909,
  kJanuaryText = 910,  // 910-921: January to December
};

// The colours of the view (its owner's palette).
enum : uint16_t { kTitleMarks = 3, kDays = 6, kToday = 0x23, kOtherMonth = 0x24 };

// A month of 31 days after a lead of at most 6 needs 37 cells, so the 42 of six weeks hold any
// month.
constexpr int32_t kWeeks = 6;
constexpr int32_t kCell = 4;  // the columns of a day

const uint32_t kShiftLeft = os::KeyCodeOf(os::PcKey::Left, os::kModShift);
const uint32_t kShiftRight = os::KeyCodeOf(os::PcKey::Right, os::kModShift);
const uint32_t kShiftHome = os::KeyCodeOf(os::PcKey::Home, os::kModShift);
const uint32_t kShiftEnd = os::KeyCodeOf(os::PcKey::End, os::kModShift);

bool ValidMonth(int32_t Year, int32_t Month) { return Month >= 1 && Month <= 12 && Year >= 1 && Year <= 9999; }

// The date Days days after the first of Year/Month (negative: before).
void DayOfGrid(int32_t Year, int32_t Month, int32_t Days, int32_t& Y, int32_t& M, int32_t& D) {
  // D may start outside the month and is carried month by month. For March 2024, Days = -4 gives D
  // = -3, and February's 29 days make it 26 February; Days = 37 gives D = 38, less 31 is 7 April.
  Y = Year, M = Month, D = 1 + Days;
  while (D < 1) {
    if (--M < 1) M = 12, --Y;
    D += DaysInMonth(Y, M);
  }
  while (D > DaysInMonth(Y, M)) {
    D -= DaysInMonth(Y, M);
    if (++M > 12) M = 1, ++Y;
  }
}

// A day's number in its cell.
std::string DayCell(int32_t D) {
  // Always kCell characters for numbers up to 99: "  9 " or " 10 ". Draw uses it for week numbers
  // too, so they line up with the days.
  std::string s = " ";
  s += D < 10 ? " " : "";
  s += std::to_string(D);
  s += ' ';
  return s;
}

}  // namespace

// ---------------------------------------------------------------- the view

TCalendarView::TCalendarView(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable;
  EventMask |= evBroadcast;
  ShowToday();
}

// Year and Month stay 0, which is no valid month, until Load fills them.
TCalendarView::TCalendarView(LoadTag) : TView(kLoadTag) {}

// Draw compares with these fields and does not read the clock itself.
void TCalendarView::ReadToday() {
  const os::LocalDateTime now = os::Clock().Now();
  TodayYear = now.Year;
  TodayMonth = now.Month;
  TodayDay = now.Day;
}

void TCalendarView::ShowToday() {
  ReadToday();
  Year = TodayYear;
  Month = TodayMonth;
}

void TCalendarView::Load(TStream& S) {
  TView::Load(S);
  Vertical = S.ReadNum<uint8_t>() ? 1 : 0;
  Year = S.ReadNum<int32_t>();
  Month = S.ReadNum<int32_t>();
  ReadToday();
  if (!ValidMonth(Year, Month)) {
    Year = TodayYear;
    Month = TodayMonth;
  }
}

// Order and widths must match Load: one byte, then two 32-bit numbers. Today's date is not
// written.
void TCalendarView::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Vertical);
  S.WriteNum(Year);
  S.WriteNum(Month);
}

void TCalendarView::StepMonth(int32_t Months) {
  // Months are counted from year 0, so the carry is plain division: January 2024 less one is
  // 24287, which gives 2023 and remainder 11, December. The limits are January of year 1 and
  // December 9999, the range ValidMonth accepts; a year's step from June 9999 therefore ends in
  // December 9999.
  int32_t m = Year * 12 + (Month - 1) + Months;
  if (m < 12) m = 12;
  if (m > 9999 * 12 + 11) m = 9999 * 12 + 11;
  Year = m / 12;
  Month = m % 12 + 1;
}

void TCalendarView::StepYear(int32_t Years) { StepMonth(Years * 12); }

void TCalendarView::Draw() {
  const auto days = static_cast<uint8_t>(GetColor(kDays));
  const auto other = static_cast<uint8_t>(GetColor(kOtherMonth));
  const auto today = static_cast<uint8_t>(GetColor(kToday));
  // The low byte colours the plain text, the high byte the text between tildes.
  const uint16_t titleColors = static_cast<uint16_t>(days | (GetColor(kTitleMarks) << 8));
  MonthDays = DaysInMonth(Year, Month);
  const bool thisMonth = Year == TodayYear && Month == TodayMonth;

  TDrawBuffer b(Size.X);
  // The title row: the month, the year between its arrows, the month
  // arrows and the mark of today's month, the day of the year.
  std::string title = PadRight(LangText(kJanuaryText + Month - 1).view().substr(0, 11), 11).str();
  // The tildes take no column. After the 11 of the month come the left arrow at 11, the year at
  // 12-15, the right arrow at 16, up at 19, down at 22 and today's mark at 25. HandleEvent tests
  // three columns around each mark, so a change here must be made there too.
  title += "~\x11~" + PadLeft(std::to_string(Year), 4) + "~\x10  \x1E  \x1F  \x04~ ";
  if (thisMonth) title += "[" + PadLeft(std::to_string(DayOfYear(TodayYear, TodayMonth, TodayDay)), 3) + "]";
  MoveChar(b.Data(), ' ', days, Size.X);
  MoveCStr(b.Data(), title, titleColors);
  WriteLine(0, 0, Size.X, 1, b.Data());

  // The grid: from the Monday on or before the 1st.
  const int32_t lead = DayOfWeek(Year, Month, 1) - 1;
  const auto cellAt = [&](int32_t Week, int32_t Day, TDrawCell* Cell) {
    int32_t y = 0, m = 0, d = 0;
    DayOfGrid(Year, Month, Week * 7 + Day - lead, y, m, d);
    const bool inMonth = m == Month && y == Year;
    // Today is marked only while its own month is shown; as a neighbouring month's day it keeps
    // that colour.
    const bool isToday = inMonth && y == TodayYear && m == TodayMonth && d == TodayDay;
    MoveStr(Cell, DayCell(d), isToday ? today : inMonth ? days : other);
  };
  // Day 0 asks for name 1 and day 6 for name 0, as the names are numbered from Sunday.
  const auto dayName = [](int32_t Day) { return DayOfWeekName((Day + 1) % 7); };  // Monday first
  if (!Vertical) {
    MoveChar(b.Data(), ' ', days, Size.X);
    for (int32_t d = 0; d < 7; ++d) MoveStr(b.Data() + d * kCell, " " + dayName(d).str(), days);
    MoveStr(b.Data() + 7 * kCell, " " + LangText(kWeekHeadingText).str(), days);
    WriteLine(0, 1, Size.X, 1, b.Data());
    for (int32_t w = 0; w < kWeeks; ++w) {
      MoveChar(b.Data(), ' ', days, Size.X);
      for (int32_t d = 0; d < 7; ++d) cellAt(w, d, b.Data() + d * kCell);
      int32_t y = 0, m = 0, day = 0;
      // The week number is that of the row's first day, which may lie in the month before.
      DayOfGrid(Year, Month, w * 7 - lead, y, m, day);
      MoveStr(b.Data() + 7 * kCell, DayCell(WeekOfYear(y, m, day)), days);
      WriteLine(0, 2 + w, Size.X, 1, b.Data());
    }
  } else {
    for (int32_t d = 0; d < 7; ++d) {
      MoveChar(b.Data(), ' ', days, Size.X);
      MoveStr(b.Data(), " " + dayName(d).str(), days);
      for (int32_t w = 0; w < kWeeks; ++w) cellAt(w, d, b.Data() + (w + 1) * kCell);
      WriteLine(0, 1 + d, Size.X, 1, b.Data());
    }
  }
  MoveChar(b.Data(), ' ', days, Size.X);
  // Both layouts fill 8 rows, the inner height of the calendar window; this blanks what a taller
  // view has below them.
  for (int32_t y = Vertical ? 8 : 2 + kWeeks; y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, b.Data());
}

void TCalendarView::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  // Month steps are for the selected view; otherwise the event is left for others.
  if (!(State & sfSelected)) return;
  bool changed = true;
  switch (E.What) {
    case evMouseWheel:
      StepMonth((E.Mouse.Buttons & mbWheelBack) ? -1 : 1);
      break;
    case evMouseDown: {
      TPoint p;
      MakeLocal(E.Mouse.Where, p);
      const bool right = E.Mouse.Buttons & mbRightButton;
      if (p.Y != 0) changed = false;
      else if (p.X >= 10 && p.X <= 12) StepYear(-1);
      else if (p.X >= 15 && p.X <= 17) StepYear(1);
      else if (p.X >= 18 && p.X <= 20) right ? StepYear(1) : StepMonth(1);
      else if (p.X >= 21 && p.X <= 23) right ? StepYear(-1) : StepMonth(-1);
      else if (p.X >= 24 && p.X <= 26) ShowToday();
      else changed = false;
      break;
    }
    case evKeyDown: {
      const uint32_t code = E.Key.KeyCode;
      const char ch = static_cast<char>(E.Key.CharCode());
      if (ch == '+' || code == os::kbDown) {
        StepMonth(1);
      } else if (ch == '-' || code == os::kbUp) {
        StepMonth(-1);
      } else if (code == os::kbLeft || code == kShiftLeft) {
        StepYear(-1);
      } else if (code == os::kbRight || code == kShiftRight) {
        StepYear(1);
      } else if (code == os::kbHome || code == kShiftHome) {
        // Home and End stay within the year shown, so no limit has to be checked.
        Month = 1;
      } else if (code == os::kbEnd || code == kShiftEnd) {
        Month = 12;
      } else if (code == os::kbSpace || code == os::kbShiftSpace) {
        ShowToday();
      } else if (code == os::kbTab || code == os::kbShiftTab) {
        Vertical = Vertical ? 0 : 1;
      } else if (code == os::kbEsc) {
        // Cleared first, because the window answers cmCancel by closing, which may destroy this
        // view. The return keeps the redraw below from touching it afterwards.
        ClearEvent(E);
        Message(Owner, evCommand, cmCancel, nullptr);
        return;
      } else {
        changed = false;
      }
      break;
    }
    default:
      changed = false;
      break;
  }
  // An event that changed nothing stays uncleared, so others can still handle it.
  if (!changed) return;
  DrawView();
  ClearEvent(E);
}

// ---------------------------------------------------------------- the window

TCalendarWindow::TCalendarWindow() : TDialog(TRect(1, 1, 36, 11), LangText(kCalendarTitleText).view()) {
  GiveWindowNumber(*this);
  // The view's layout has fixed columns and rows, so a larger window would gain only blanks.
  Flags &= static_cast<uint8_t>(~(wfGrow | wfZoom));
  GrowMode = 0;
  HelpCtx = hcCalendar;
  TRect inside = GetExtent();
  inside.Grow(-1, -1);
  Insert(new TCalendarView(inside));
  // The place may come from the desktop file: kept within the views' bounds.
  const TPoint at = StoredPoint(CalendarPos);
  MoveTo(at.X, at.Y);
}

// The constructor does not register the window; this does, so ToggleCalendar has to call it for a
// window it makes.
void TCalendarWindow::Awaken() {
  TDialog::Awaken();
  CalendarWindow = this;
}

void TCalendarWindow::Done(bool Free) {
  // A window that is not the registered one must neither move the stored place nor clear the
  // pointer. Origin is read before the base class takes the window down.
  if (CalendarWindow == this) {
    CalendarPos = Origin;
    CalendarWindow = nullptr;
  }
  TDialog::Done(Free);
}

void TCalendarWindow::HandleEvent(TEvent& E) {
  if (E.What == evCommand && E.Message.Command == cmGetTitle && E.Message.InfoPtr) {
    *static_cast<String*>(E.Message.InfoPtr) = LangText(kCalendarTitleText);
    ClearEvent(E);
    return;
  }
  // In a modal run cmCancel goes on to TDialog instead of closing the window here.
  if (E.What == evCommand && E.Message.Command == cmCancel && !(State & sfModal)) {
    ClearEvent(E);
    Close();
    return;
  }
  TDialog::HandleEvent(E);
}

void ToggleCalendar() {
  if (!Framework.Desktop) return;
  if (!CalendarWindow) {
    auto* w = new TCalendarWindow;
    w->Awaken();
    InsertWindow(w);
  } else if (CalendarWindow->GetState(sfSelected)) {
    CalendarWindow->Close();
  } else {
    CalendarWindow->Select();
  }
}

}  // namespace qor
