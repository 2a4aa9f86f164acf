/*
 * Shows a month as a grid with one selected day, and can send that day as text to the clipboard.
 * TCalendarWindow takes Esc, Enter and Ctrl+Ins itself and passes other events on to
 * TCalendarView, which turns keys and clicks into steps of a day, week, month or year. The steps
 * end in MonthChanged, which makes the day valid again, and recompute Easter when the year
 * changes. Draw and the mouse code share one numbering of 42 cells, so a click finds the day that
 * was painted there.
 */
#include "tools/calendar/calendar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "core/numfmt.h"
#include "core/streams.h"
#include "core/strings.h"
#include "platform/clock.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "tools/calendar/dates.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/views/application.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {

namespace {

enum : int32_t {
  kTitleText = 908,
  kJanuaryText = 910,  // 910-921: January to December
  kWeekdaysText = 705,  // the two-letter weekday names, Sunday first
};

constexpr uint16_t hcCalendarTool = 8028;

// The view's colours (entries of the window's palette).
enum : uint16_t { kDays = 6, kSelected = 8, kToday = 9, kTodaySelected = 10, kHeading = 11, kArrows = 12 };

// The window's palette, mapped into the application's.
constexpr char kWindowPalette[] = "\x20\x21\x22\x23\x24\xED\xFF\xEE\xEF\xF0\xF1\xF2";

// The last year is the largest that the 16-bit field in the stream can hold.
constexpr int32_t kFirstYear = 1, kLastYear = 65535;
constexpr int32_t kReformYear = 1582;
constexpr int32_t kCell = 4;    // the columns of a day
constexpr int32_t kCells = 42;  // six weeks
constexpr int32_t kWidth = 28, kHeight = 8;

// The row columns of the title row's arrows: previous, next, today.
constexpr int32_t kPrevFrom = 18, kNextFrom = 21, kTodayFrom = 24;

constexpr uint32_t kKpPlus = os::KeyCodeOf(os::PcKey::KpPlus);
constexpr uint32_t kKpMinus = os::KeyCodeOf(os::PcKey::KpMinus);
constexpr uint32_t kShiftHome = os::KeyCodeOf(os::PcKey::Home, os::kModShift);

// In October 1582 the 4th was followed by the 15th, so these ten days do not exist and must never
// be selected.
bool InGap(int32_t Year, int32_t Month, int32_t Day) {
  return Year == kReformYear && Month == 10 && Day >= 5 && Day <= 14;
}

// A day's number in its cell: right-aligned in two characters between
// blanks.
String DayCell(int32_t D) { return String(" ") + PadLeft(IntToStr(D).view(), 2) + " "; }

// The seven weekday names of three characters, Sunday first: the
// configured ones when they have 14 or 21 characters, else language text
// 705; two-letter names get a blank in front.
void WeekdayNames(String (&Names)[7]) {
  String s = DaysOfWeek;
  if (s.size() != 14 && s.size() != 21) s = LangText(kWeekdaysText);
  const std::size_t width = s.size() == 21 ? 3 : 2;
  // Padding a short text makes sure that each of the seven cuts below starts inside the string.
  s = PadRight(s.view(), static_cast<int32_t>(7 * width));
  for (std::size_t i = 0; i < 7; ++i) {
    Names[i] = s.view().substr(i * width, width);
    if (width == 2) Names[i] = String(" ") + Names[i];
  }
}

}  // namespace

// ---------------------------------------------------------------- the view

TCalendarView::TCalendarView(const TRect& Bounds) : TView(Bounds) {
  Options |= ofSelectable;
  // Automatic mouse events let a held button repeat the arrows' steps.
  EventMask |= evMouseAuto | evBroadcast;
  HelpCtx = hcCalendarTool;
  GoToToday();
}

TCalendarView::TCalendarView(LoadTag) : TView(kLoadTag) {}

// Today's date is kept in the view, so the marked day changes only when this is called again, not
// at midnight.
void TCalendarView::ReadToday() {
  const os::LocalDateTime now = os::Clock().Now();
  TodayYear = static_cast<uint16_t>(std::clamp(now.Year, kFirstYear, kLastYear));
  TodayMonth = static_cast<uint8_t>(now.Month);
  TodayDay = static_cast<uint8_t>(now.Day);
}

// The year and month have to be set before the length of the month and Easter are computed from
// them.
void TCalendarView::GoToToday() {
  ReadToday();
  Year = TodayYear;
  Month = TodayMonth;
  MonthDays = static_cast<uint8_t>(MonthDaysCal(Month, Year));
  Day = TodayDay;
  ComputeEaster();
}

// Reads in the order in which Store writes, and forces stored values into range: year 0 becomes 1,
// month 13 becomes 12. The day has to wait until the length of its month is known. Today, the
// month's length and Easter are not in the stream and are worked out anew.
void TCalendarView::Load(TStream& S) {
  TView::Load(S);
  Transposed = S.ReadNum<uint8_t>() ? 1 : 0;
  Year = std::max<uint16_t>(S.ReadNum<uint16_t>(), kFirstYear);
  Month = std::clamp<uint8_t>(S.ReadNum<uint8_t>(), 1, 12);
  Day = S.ReadNum<uint8_t>();
  ReadToday();
  MonthDays = static_cast<uint8_t>(MonthDaysCal(Month, Year));
  Day = std::clamp<uint8_t>(Day, 1, MonthDays);
  if (InGap(Year, Month, Day)) Day = 15;
  ComputeEaster();
}

void TCalendarView::Store(TStream& S) {
  TView::Store(S);
  S.WriteNum(Transposed);
  S.WriteNum(Year);
  S.WriteNum(Month);
  S.WriteNum(Day);
}

void TCalendarView::ComputeEaster() {
  // The date comes packed with the month above the low byte, so 0x0405 means 5 April; 0 stands for
  // no date and stays 0.
  const auto dayOf = [this](int32_t Packed) { return Packed ? DayOfYearCal(Packed & 0xFF, Packed >> 8, Year) : 0; };
  // Easter of 1582 fell before that October's reform, so that year still takes the Julian rule,
  // and both fields get the same day.
  if (Year > kReformYear) {
    EasterDay = dayOf(EasterDate(Year, kEasterWestern));
    OrthodoxEasterDay = dayOf(EasterDate(Year, kEasterOrthodox));
  } else {
    EasterDay = OrthodoxEasterDay = dayOf(EasterDate(Year, kEasterJulian));
  }
}

// Brings Day back into the month after a step: 31 becomes 30 in a month of 30 days. A day in the
// gap of 1582 moves on in the direction of travel, to 15 going forward and to 4 going back.
void TCalendarView::MonthChanged(bool Forward) {
  MonthDays = static_cast<uint8_t>(MonthDaysCal(Month, Year));
  Day = std::min(Day, MonthDays);
  if (InGap(Year, Month, Day)) Day = Forward ? 15 : 4;
}

// On the last day of the last year no branch applies and the date stays. MonthChanged also runs
// after a plain step within the month, since 4 October 1582 plus one lands in the gap and has to
// become 15.
void TCalendarView::NextDay() {
  if (Day < MonthDays) {
    ++Day;
  } else if (Month < 12) {
    ++Month, Day = 1;
  } else if (Year < kLastYear) {
    ++Year, Month = 1, Day = 1;
    ComputeEaster();
  }
  MonthChanged(true);
}

void TCalendarView::PrevDay() {
  if (Day > 1) {
    --Day;
  } else if (Month > 1) {
    --Month;
    // The length is asked for directly, because MonthDays still belongs to the month just left.
    Day = static_cast<uint8_t>(MonthDaysCal(Month, Year));
  } else if (Year > kFirstYear) {
    --Year, Month = 12, Day = 31;
    ComputeEaster();
  }
  MonthChanged(false);
}

void TCalendarView::NextWeek() {
  // Single steps carry the week across month ends and the gap: from 1 October 1582 they pass 2, 3,
  // 4, 15, 16 and 17 and end on 18.
  for (int i = 0; i < 7; ++i) NextDay();
}

void TCalendarView::PrevWeek() {
  for (int i = 0; i < 7; ++i) PrevDay();
}

void TCalendarView::NextMonth() {
  if (Month < 12) {
    ++Month;
  } else if (Year < kLastYear) {
    ++Year, Month = 1;
    ComputeEaster();
  } else {
    // With no later month to go to, the step ends on the last day of the range; PrevMonth likewise
    // ends on 1 January of the first year.
    Day = 31;
  }
  MonthChanged(true);
}

void TCalendarView::PrevMonth() {
  if (Month > 1) {
    --Month;
  } else if (Year > kFirstYear) {
    --Year, Month = 12;
    ComputeEaster();
  } else {
    Day = 1;
  }
  MonthChanged(false);
}

// The day is kept where the new year has it, so 29 February turns into 28 in a common year. In the
// last year the step goes to 31 December instead.
void TCalendarView::NextYear() {
  if (Year < kLastYear) {
    ++Year;
    ComputeEaster();
  } else {
    Month = 12, Day = 31;
  }
  MonthChanged(true);
}

void TCalendarView::PrevYear() {
  if (Year > kFirstYear) {
    --Year;
    ComputeEaster();
  } else {
    Month = 1, Day = 1;
  }
  MonthChanged(false);
}

// Gives the day number of the top left cell, which is 1 or less; values below 1 are blank cells
// before the month. For a first day with weekday number 3 it is -1 when weeks start on Monday, so
// day 1 stands in the third cell, and -2 with Sunday first, so it stands in the fourth.
int32_t TCalendarView::FirstCellDay() const {
  int32_t f = 2 - DayOfWeekCal(1, Month, Year) - (SundayFirstFlag ? 1 : 0);
  // Happens only for weekday number 0 with Monday first: 2 becomes -5, which puts day 1 in the
  // seventh cell.
  if (f > 1) f -= 7;
  return f;
}

int32_t TCalendarView::CellDay(int32_t Index) const {
  int32_t d = FirstCellDay() + Index;
  // Closes the gap on screen: the cell after 4 October 1582 shows 15.
  if (Year == kReformYear && Month == 10 && d > 4) d += 10;
  return d;
}

void TCalendarView::Draw() {
  const auto color = [this](uint16_t N) { return static_cast<uint8_t>(GetColor(N)); };
  MonthDays = static_cast<uint8_t>(MonthDaysCal(Month, Year));
  // The picture is composed at no less than 28 by 8 even in a smaller view, so the fixed positions
  // below have a row to go to; the last loop writes just the part that fits.
  const int32_t w = std::max(Size.X, kWidth), h = std::max(Size.Y, kHeight);
  std::vector<TDrawBuffer> rows(static_cast<std::size_t>(h));
  for (TDrawBuffer& b : rows) MoveChar(b.Data(), ' ', color(kDays), w);
  const auto put = [&](int32_t X, int32_t Y, std::string_view S, uint8_t Attr) {
    MoveStr(rows[static_cast<std::size_t>(Y)].Data() + X, S, Attr);
  };

  // The title row. A year of five digits starts a column earlier, so the
  // arrows never cut it.
  MoveChar(rows[0].Data(), ' ', color(kHeading), w);
  put(1, 0, LangText(kJanuaryText + Month - 1).view().substr(0, kWidth), color(kHeading));
  const String year = IntToStr(Year);
  // The year ends in column 18 in any case: 2024 starts at 15, 12024 at 14.
  put(19 - std::max<int32_t>(4, static_cast<int32_t>(year.size())), 0, PadLeft(year.view(), 4).view(),
      color(kHeading));
  // The signs fall in columns 20, 23 and 26, each the last of the three columns that HandleEvent
  // accepts for it.
  put(19, 0, " <  >  = ", color(kArrows));

  // The weekday names and the cells, in either layout.
  const auto place = [this](int32_t Week, int32_t Weekday, int32_t& X, int32_t& Y) {
    // Transposed, the weekday names take the first four columns, so week 0 starts at column 4 and
    // the weekdays run down from row 1.
    if (Transposed) X = kCell * (Week + 1), Y = 1 + Weekday;
    else X = kCell * Weekday, Y = 2 + Week;
  };
  String names[7];
  WeekdayNames(names);
  const int32_t first = SundayFirstFlag ? 0 : 1;
  for (int32_t c = 0; c < 7; ++c) {
    // The names are stored Sunday first; with Monday first the index is shifted by one, and the
    // last one wraps round to Sunday.
    const String name = PadRight(names[(c + first) % 7].view(), 3) + " ";
    if (Transposed) put(0, 1 + c, name.view(), color(kHeading));
    else put(kCell * c, 1, name.view(), color(kHeading));
  }
  const bool thisMonth = Year == TodayYear && Month == TodayMonth;
  for (int32_t j = 0; j < kCells; ++j) {
    int32_t x = 0, y = 0;
    place(j / 7, j % 7, x, y);
    const int32_t d = CellDay(j);
    if (d < 1 || d > MonthDays) {
      put(x, y, "    ", color(kDays));
      continue;
    }
    const bool today = thisMonth && d == TodayDay;
    const bool selected = d == Day;
    put(x, y, DayCell(d).view(),
        color(today && selected ? kTodaySelected : today ? kToday : selected ? kSelected : kDays));
  }

  // The week and day of the year over the last two cells of the sixth
  // week, which no month reaches.
  if (AltCalendar.OptionFlags & 0x08) {
    // Weeks are counted from Sunday only when the grid starts on Sunday as well.
    const bool sundayWeeks = SundayFirstFlag && (AltCalendar.OptionFlags & 0x10);
    const String text = String("[") + PadLeft(IntToStr(WeekNumberCal(Day, Month, Year, sundayWeeks)).view(), 2) +
                        "/" + PadLeft(IntToStr(DayOfYearCal(Day, Month, Year)).view(), 3) + "]";
    // The text is eight characters, two cells wide: week 9 and day 60 give "[ 9/" and " 60]". They
    // are placed one by one, since the transposed layout puts the second below the first.
    for (int32_t half = 0; half < 2; ++half) {
      int32_t x = 0, y = 0;
      place(5, 5 + half, x, y);
      put(x, y, text.view().substr(static_cast<std::size_t>(half * kCell), kCell), color(kDays));
    }
  }
  for (int32_t y = 0; y < Size.Y; ++y) WriteLine(0, y, Size.X, 1, rows[static_cast<std::size_t>(y)].Data());
}

void TCalendarView::HandleEvent(TEvent& E) {
  TView::HandleEvent(E);
  // A view that is not selected leaves both keys and clicks alone.
  if (!(State & sfSelected)) return;
  if (E.What & (evMouseDown | evMouseAuto)) {
    TPoint p;
    MakeLocal(E.Mouse.Where, p);
    // The right button makes the two arrows step by years instead of months.
    const bool right = E.Mouse.Buttons & mbRightButton;
    if (p.Y == 0) {
      if (p.X >= kPrevFrom && p.X < kNextFrom) right ? PrevYear() : PrevMonth();
      else if (p.X >= kNextFrom && p.X < kTodayFrom) right ? NextYear() : NextMonth();
      else if (p.X >= kTodayFrom && p.X < kTodayFrom + 3) GoToToday();
    } else if (p.Y >= (Transposed ? 1 : 2) && p.Y <= 7) {
      // The reverse of place in Draw: column 9 in row 3 is cell 9 in both layouts. A click on the
      // transposed names gives a negative cell and so a day below 1, which the range check
      // rejects.
      const int32_t cell = Transposed ? (p.Y - 1) + (p.X / kCell - 1) * 7 : (p.Y - 2) * 7 + p.X / kCell;
      int32_t d = FirstCellDay() + cell;
      // Must match the shift in CellDay, or a click in October 1582 would select another day than
      // the one shown.
      if (Year == kReformYear && Month == 10 && d > 4) d += 10;
      if (d >= 1 && d <= MonthDays) Day = static_cast<uint8_t>(d);
    }
    DrawView();
    ClearEvent(E);
    return;
  }
  if (E.What != evKeyDown) return;
  switch (E.Key.KeyCode) {
    case os::kbRight:
    case kKpPlus:
      NextDay();
      break;
    case os::kbLeft:
    case kKpMinus:
      PrevDay();
      break;
    case os::kbDown:
      NextWeek();
      break;
    case os::kbUp:
      PrevWeek();
      break;
    case os::kbPgDn:
    case os::kbCtrlRight:
      NextMonth();
      break;
    case os::kbPgUp:
    case os::kbCtrlLeft:
      PrevMonth();
      break;
    case os::kbCtrlPgDn:
    case os::kbAltRight:
      NextYear();
      break;
    case os::kbCtrlPgUp:
    case os::kbAltLeft:
      PrevYear();
      break;
    case os::kbSpace:
    case os::kbShiftSpace:
    case os::kbHome:
    case kShiftHome:
      GoToToday();
      break;
    case os::kbTab:
    case os::kbShiftTab:
      Transposed = Transposed ? 0 : 1;
      break;
    default:
      // Other keys stay uncleared, so that they can still be handled elsewhere.
      return;
  }
  ClearEvent(E);
  DrawView();
}

// ---------------------------------------------------------------- the window

bool WeeksStartOnSunday() {
  // 0 means Monday and 1 Sunday; with any other value the language decides, and all but Russian
  // start on Sunday.
  const uint8_t v = AltCalendar.SundayFirst;
  if (v == 0) return false;
  if (v == 1) return true;
  return UpStr(LanguageName().view()) != "RUSSIAN";
}

TCalendarWindow::TCalendarWindow() : TWindow(TRect(1, 1, 31, 11), LangText(kTitleText).view(), wnNoNumber) {
  SundayFirstFlag = WeeksStartOnSunday();
  Flags = wfMove | wfClose;
  GrowMode = 0;
  HelpCtx = hcCalendarTool;
  MoveTo(25, 7);
  // The window is 30 by 10, so inside its frame the view gets exactly the 28 by 8 cells that the
  // layout needs.
  TRect inside = GetExtent();
  inside.Grow(-1, -1);
  Insert(new TCalendarView(inside));
  CalendarWindow = this;
}

void TCalendarWindow::Awaken() {
  TWindow::Awaken();
  CalendarWindow = this;
}

void TCalendarWindow::Done(bool Free) {
  // Another window may have registered itself since, and its pointer must stay.
  if (CalendarWindow == this) CalendarWindow = nullptr;
  TWindow::Done(Free);
}

TPalette TCalendarWindow::GetPalette() { return TPalette(std::string_view(kWindowPalette, 12)); }

String TCalendarWindow::GetTitle(int32_t MaxSize) {
  String t = LangText(kTitleText);
  TruncStr(t, MaxSize);
  return t;
}

TCalendarView* TCalendarWindow::View() {
  // The test is a dynamic_cast, so the static_cast meets only a view of the right type or null.
  return static_cast<TCalendarView*>(FirstThat([](TView* V) { return dynamic_cast<TCalendarView*>(V) != nullptr; }));
}

void TCalendarWindow::HandleEvent(TEvent& E) {
  if (E.What == evCommand && E.Message.Command == cmGetTitle && E.Message.InfoPtr) {
    *static_cast<String*>(E.Message.InfoPtr) = LangText(kTitleText);
    ClearEvent(E);
  } else if (E.What == evKeyDown) {
    const uint32_t code = E.Key.KeyCode;
    if (code == os::kbEsc) {
      ClearEvent(E);
      Close();
      // The window may be gone after Close, so nothing of it is touched any more.
      return;
    }
    if (code == os::kbEnter || code == os::kbKpEnter || code == os::kbCtrlIns) {
      TCalendarView* view = View();
      String text = view ? SelectedDateText(*view) : String();
      ClearEvent(E);
      if (!text.empty() && Framework.Application) Message(Framework.Application, evCommand, cmClipboardPut, &text);
      // Ctrl+Ins copies the date and keeps the window open; Enter copies and closes.
      if (code != os::kbCtrlIns) {
        Close();
        return;
      }
    }
  }
  TWindow::HandleEvent(E);
}

void OpenCalendar() {
  if (!Framework.Desktop) return;
  if (!CalendarWindow) InsertWindow(new TCalendarWindow);
  else if (CalendarWindow->GetState(sfSelected)) CalendarWindow->Close();
  else CalendarWindow->Select();
}

String SelectedDateText(const TCalendarView& View) {
  String s;
  FormatLongDateTime(4, View.Day, View.Month, View.Year, 0, 0, 0, s);
  // The date part: two two-digit parts, two separators and the year.
  const std::size_t yearDigits = std::max<std::size_t>(4, IntToStr(View.Year).size());
  // Cuts off the time: 2 + 1 + 2 + 1 characters and the year make 10 for 2024 and 11 for a year of
  // five digits. A shorter text is left as it is.
  s.resize(std::min(s.size(), 6 + yearDigits));
  return s;
}

}  // namespace qor::tools
