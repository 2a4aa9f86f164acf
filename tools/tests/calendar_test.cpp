// The calendar tool on the application's desktop (today is Tuesday 5 March
// 2024): the grid of October 1582 and the moves across the missing days,
// the ends of the calendar, the weekday names, the week start, the
// selected date on the clipboard, the stored form and the desktop file,
// and the executor's swap with the shell's small calendar.
#include "tools/calendar/calendar.h"

#include <gtest/gtest.h>

#include <string>

#include "core/numfmt.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/gadgets/calendar.h"
#include "shell/base/commands.h"
#include "shell/config/config.h"
#include "shell/executor.h"
#include "shell/tests/appkit.h"
#include "tools/calendar/dates.h"
#include "tools/install.h"
#include "ui/screen/seams.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"

namespace qor::tools {
namespace {

class CalendarTool : public test::AppTest {
 protected:
  void SetUp() override {
    InstallToolSeams();
    AltCalendar = TAltCalendar();
    AppTest::SetUp();
    Open();
  }
  void Open() {
    OpenCalendar();
    ASSERT_NE(CalendarWindow, nullptr);
    View = CalendarWindow->View();
    ASSERT_NE(View, nullptr);
  }
  void Show(int32_t Year, int32_t Month, int32_t Day) {
    View->Year = static_cast<uint16_t>(Year);
    View->Month = static_cast<uint8_t>(Month);
    View->Day = static_cast<uint8_t>(Day);
    View->DrawView();
  }
  std::string Date() const {
    return std::to_string(View->Day) + "." + std::to_string(View->Month) + "." + std::to_string(View->Year);
  }
  // Row Y of the view as the screen shows it.
  std::string ViewRow(int32_t Y) {
    View->DrawView();
    TPoint at;
    View->MakeGlobal(TPoint{0, Y}, at);
    return Glyphs(at.X, at.Y, 28);
  }
  uint8_t AttrAt(int32_t X, int32_t Y) {
    TPoint at;
    View->MakeGlobal(TPoint{X, Y}, at);
    return Con.AttrAt(at.X, at.Y);
  }
  // A key to the window, as the desktop hands it on; true when used.
  bool KeyTo(uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    CalendarWindow->HandleEvent(e);
    return e.What == evNothing;
  }
  void Click(int32_t X, int32_t Y, uint8_t Buttons = mbLeftButton) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    View->MakeGlobal(TPoint{X, Y}, e.Mouse.Where);
    View->HandleEvent(e);
  }
  TCalendarView* View = nullptr;
};

TEST_F(CalendarTool, OctoberOf1582SkipsFromTheFourthToTheFifteenth) {
  Show(1582, 10, 4);
  EXPECT_EQ(ViewRow(0), " October       1582 <  >  = ");
  EXPECT_EQ(ViewRow(1), " Su  Mo  Tu  We  Th  Fr  Sa ");
  EXPECT_EQ(ViewRow(2), "      1   2   3   4  15  16 ");
  EXPECT_EQ(ViewRow(4), " 24  25  26  27  28  29  30 ");
  EXPECT_EQ(ViewRow(5), " 31                         ");
  EXPECT_EQ(DayOfWeekCal(15, 10, 1582), 5) << "the 15th stands under Friday";
  // The selected day, and the week and day of the year of the 4th.
  EXPECT_EQ(AttrAt(17, 2), static_cast<uint8_t>(View->GetColor(8)));
  EXPECT_EQ(AttrAt(1, 2), static_cast<uint8_t>(View->GetColor(6)));
  EXPECT_EQ(ViewRow(7), "                    [40/277]");
  EXPECT_TRUE(KeyTo(os::kbRight));
  EXPECT_EQ(Date(), "15.10.1582");
  EXPECT_TRUE(KeyTo(os::kbLeft));
  EXPECT_EQ(Date(), "4.10.1582");
  // A week from the 1st, a month from 10 September, a year from 8 October
  // 1581: forward moves that end in the gap land on the 15th, backward ones
  // on the 4th.
  Show(1582, 10, 1);
  KeyTo(os::kbDown);
  EXPECT_EQ(Date(), "18.10.1582");
  KeyTo(os::kbUp);
  EXPECT_EQ(Date(), "1.10.1582");
  Show(1582, 9, 10);
  KeyTo(os::kbPgDn);
  EXPECT_EQ(Date(), "15.10.1582");
  Show(1582, 11, 10);
  KeyTo(os::kbPgUp);
  EXPECT_EQ(Date(), "4.10.1582");
  Show(1581, 10, 8);
  KeyTo(os::kbCtrlPgDn);
  EXPECT_EQ(Date(), "15.10.1582");
  Show(1583, 10, 8);
  KeyTo(os::kbAltLeft);
  EXPECT_EQ(Date(), "4.10.1582");
  // A click on a day of the month selects it; one on a blank cell does not.
  Show(1582, 10, 1);
  Click(21, 2);
  EXPECT_EQ(Date(), "15.10.1582");
  Click(1, 2);
  EXPECT_EQ(Date(), "15.10.1582");
}

TEST_F(CalendarTool, TheFirstAndTheLastDayOfTheCalendarAreItsEnds) {
  struct Case {
    int32_t Year, Month, Day;
    uint32_t Key;
    const char* Then;
  };
  const Case cases[] = {
      {1, 1, 1, os::kbLeft, "1.1.1"},
      {1, 1, 5, os::kbUp, "1.1.1"},
      {1, 1, 20, os::kbPgUp, "1.1.1"},
      {1, 6, 20, os::kbCtrlPgUp, "1.1.1"},
      {65535, 12, 31, os::kbRight, "31.12.65535"},
      {65535, 12, 28, os::kbDown, "31.12.65535"},
      {65535, 12, 3, os::kbCtrlRight, "31.12.65535"},
      {65535, 3, 3, os::kbAltRight, "31.12.65535"},
      {2024, 2, 29, os::kbCtrlPgDn, "28.2.2025"},
      {2024, 3, 31, os::kbPgUp, "29.2.2024"},
      {2024, 12, 31, os::kbRight, "1.1.2025"},
      {2025, 1, 1, os::KeyCodeOf(os::PcKey::KpMinus), "31.12.2024"},
      {2025, 1, 31, os::kbPgDn, "28.2.2025"},
      {1999, 6, 6, os::kbSpace, "5.3.2024"},
      {1999, 6, 6, os::KeyCodeOf(os::PcKey::Home, os::kModShift), "5.3.2024"},
  };
  for (const Case& c : cases) {
    Show(c.Year, c.Month, c.Day);
    EXPECT_TRUE(KeyTo(c.Key)) << std::hex << c.Key;
    EXPECT_EQ(Date(), c.Then) << c.Day << "." << c.Month << "." << c.Year << " key " << std::hex << c.Key;
  }
  // A year of five digits keeps every digit before the arrows.
  Show(65535, 12, 31);
  EXPECT_EQ(ViewRow(0), " December     65535 <  >  = ");
  EXPECT_FALSE(KeyTo(os::kbF3));
}

TEST_F(CalendarTool, TheWeekdayNamesComeFromTheSettingOrTheLanguage) {
  struct Case {
    const char* Setting;
    const char* Row;
  };
  const Case cases[] = {
      {"SoMoDiMiDoFrSa", " So  Mo  Di  Mi  Do  Fr  Sa "},
      {"SunMonTueWedThuFriSat", "Sun Mon Tue Wed Thu Fri Sat "},
      {"SuMoTu", " Su  Mo  Tu  We  Th  Fr  Sa "},
      {"(use language default)", " Su  Mo  Tu  We  Th  Fr  Sa "},
  };
  Show(2024, 3, 5);
  for (const Case& c : cases) {
    DaysOfWeek = c.Setting;
    EXPECT_EQ(ViewRow(1), c.Row) << c.Setting;
  }
  DaysOfWeek = "(use language default)";
  // Tab lays the weeks out as columns, the names in the first one.
  EXPECT_TRUE(KeyTo(os::kbTab));
  EXPECT_EQ(View->Transposed, 1);
  EXPECT_EQ(ViewRow(1), " Su       3  10  17  24  31 ");
  // The week and day of the year over the last two cells of the sixth
  // week, a column now.
  EXPECT_EQ(ViewRow(6), " Fr   1   8  15  22  29 [10/");
  EXPECT_EQ(ViewRow(7), " Sa   2   9  16  23  30  65]");
  Click(9, 3);  // Tuesday of the second week
  EXPECT_EQ(Date(), "5.3.2024");
  Click(13, 3);
  EXPECT_EQ(Date(), "12.3.2024");
  EXPECT_TRUE(KeyTo(os::kbShiftTab));
  EXPECT_EQ(View->Transposed, 0);
}

TEST_F(CalendarTool, WeeksStartOnMondayByTheSettingOrTheRussianLanguage) {
  struct Case {
    uint8_t SundayFirst;
    bool Expected;
  };
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{7, true}}) {
    AltCalendar.SundayFirst = c.SundayFirst;
    EXPECT_EQ(WeeksStartOnSunday(), c.Expected) << int(c.SundayFirst);
  }
  AltCalendar.SundayFirst = 0;
  FreeObject(CalendarWindow);
  Open();
  EXPECT_FALSE(SundayFirstFlag);
  // 1 September 2024 is a Sunday: the last cell of the first week.
  Show(2024, 9, 1);
  EXPECT_EQ(ViewRow(1), " Mo  Tu  We  Th  Fr  Sa  Su ");
  EXPECT_EQ(ViewRow(2), "                          1 ");
  EXPECT_EQ(ViewRow(7), " 30 " + std::string(16, ' ') + "[35/245]");
  // Today's colours: today alone, and today selected.
  Show(2024, 3, 5);
  EXPECT_EQ(ViewRow(2), "                  1   2   3 ");
  EXPECT_EQ(AttrAt(5, 3), static_cast<uint8_t>(View->GetColor(10)));
  KeyTo(os::kbRight);
  EXPECT_EQ(AttrAt(5, 3), static_cast<uint8_t>(View->GetColor(9)));
  EXPECT_EQ(AttrAt(9, 3), static_cast<uint8_t>(View->GetColor(8)));
  // Without OptionFlags bit 3 no week is shown; bit 4 counts Sunday weeks
  // only where the weeks start on Sunday.
  AltCalendar.OptionFlags = 0;
  EXPECT_EQ(ViewRow(7), "                            ");
  AltCalendar.OptionFlags = 0x18;
  Show(2024, 3, 3);
  EXPECT_EQ(ViewRow(7).substr(20), "[ 9/ 63]");
  SundayFirstFlag = true;
  EXPECT_EQ(ViewRow(7).substr(20), "[10/ 63]");
}

TEST_F(CalendarTool, EnterHandsTheDateToTheClipboardAndClosesCtrlInsOnlyHands) {
  DateFmt = 1, DateSep = ".";
  Show(12345, 12, 24);
  UiSeams.Panels.KeptLines.clear();
  EXPECT_TRUE(KeyTo(os::kbCtrlIns));
  ASSERT_NE(CalendarWindow, nullptr);
  EXPECT_EQ(UiSeams.Panels.KeptLines, std::vector<std::string>{"24.12.12345"});
  DateFmt = 2;
  Show(2024, 3, 15);
  EXPECT_TRUE(KeyTo(os::kbEnter));
  EXPECT_EQ(CalendarWindow, nullptr);
  EXPECT_EQ(UiSeams.Panels.KeptLines, std::vector<std::string>{"2024.03.15"});
  Open();
  EXPECT_TRUE(KeyTo(os::kbKpEnter));
  EXPECT_EQ(CalendarWindow, nullptr);
  Open();
  String title;
  Message(CalendarWindow, evCommand, cmGetTitle, &title);
  EXPECT_EQ(title, "Calendar");
  EXPECT_EQ(CalendarWindow->GetTitle(255), "Calendar");
  EXPECT_TRUE(KeyTo(os::kbEsc));
  EXPECT_EQ(CalendarWindow, nullptr);
}

TEST_F(CalendarTool, OpeningClosesTheSelectedWindowOrBringsItToTheFront) {
  EXPECT_EQ(CalendarWindow->Origin, (TPoint{25, 7}));
  EXPECT_EQ(CalendarWindow->Size, (TPoint{30, 10}));
  EXPECT_EQ(View->Size, (TPoint{28, 8}));
  EXPECT_EQ(CalendarWindow->Flags, wfMove | wfClose);
  auto* other = new TWindow(TRect(0, 0, 20, 5), "Other", wnNoNumber);
  Framework.Desktop->Insert(other);
  other->Select();
  OpenCalendar();
  EXPECT_TRUE(CalendarWindow->GetState(sfSelected));
  OpenCalendar();
  EXPECT_EQ(CalendarWindow, nullptr);
}

TEST_F(CalendarTool, TheStoredFormHoldsFiveBytesAndIsPutIntoRangeAsItLoads) {
  struct Case {
    uint16_t Year;
    uint8_t Month, Day;
    const char* Loaded;
  };
  const Case cases[] = {
      {2030, 7, 14, "14.7.2030"}, {0, 1, 1, "1.1.1"},        {2024, 13, 40, "31.12.2024"},
      {2023, 2, 29, "28.2.2023"}, {1582, 10, 9, "15.10.1582"}, {2024, 0, 0, "1.1.2024"},
  };
  for (const Case& c : cases) {
    View->Year = c.Year, View->Month = c.Month, View->Day = c.Day, View->Transposed = 1;
    Local<TMemoryStream> m;
    m.Put(View);
    m.Seek(0);
    Local<TMemoryStream> bare;
    static_cast<TView*>(View)->TView::Store(bare);
    EXPECT_EQ(m.GetSize(), 4 + bare.GetSize() + 5);
    Owned<TCalendarView> loaded(m.GetAs<TCalendarView>());
    ASSERT_TRUE(loaded);
    const std::string date = std::to_string(loaded->Day) + "." + std::to_string(loaded->Month) + "." +
                             std::to_string(loaded->Year);
    EXPECT_EQ(date, c.Loaded) << c.Year << "-" << int(c.Month) << "-" << int(c.Day);
    EXPECT_EQ(loaded->Transposed, 1);
    EXPECT_EQ(loaded->TodayDay, 5);
    EXPECT_EQ(loaded->MonthDays, MonthDaysCal(loaded->Month, loaded->Year));
  }
  // The Easter days follow the shown year.
  Show(2024, 3, 5);
  View->PrevYear();
  View->NextYear();
  EXPECT_EQ(View->EasterDay, DayOfYearCal(31, 3, 2024));
  EXPECT_EQ(View->OrthodoxEasterDay, DayOfYearCal(5, 5, 2024));
  Show(1500, 1, 1);
  View->NextYear();
  EXPECT_EQ(View->EasterDay, DayOfYearCal(11, 4, 1501));  // Julian
  EXPECT_EQ(View->OrthodoxEasterDay, View->EasterDay);
}

TEST_F(CalendarTool, TheWindowComesBackFromTheDesktopFile) {
  Show(1700, 2, 28);
  View->Transposed = 1;
  CalendarWindow->MoveTo(3, 4);
  FreeObject(App);
  EXPECT_EQ(CalendarWindow, nullptr);
  App = new TShellApp;
  ASSERT_NE(CalendarWindow, nullptr);
  View = CalendarWindow->View();
  ASSERT_NE(View, nullptr);
  EXPECT_EQ(Date(), "28.2.1700");
  EXPECT_EQ(View->Transposed, 1);
  EXPECT_EQ(CalendarWindow->Origin, (TPoint{3, 4}));
  // It is the one calendar window: opening makes none beside it.
  TCalendarWindow* restored = CalendarWindow;
  OpenCalendar();
  EXPECT_TRUE(CalendarWindow == nullptr || CalendarWindow == restored);
}

TEST_F(CalendarTool, TheInterfaceOptionSwapsItsCommandWithTheSmallCalendars) {
  FreeObject(CalendarWindow);
  const auto exec = [](uint32_t Command) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    EXPECT_TRUE(ExecuteAppCommand(e)) << Command;
  };
  EXPECT_TRUE(ExecutorCarriesOut(cmSmallCalendar));
  EXPECT_TRUE(ExecutorCarriesOut(cmCalendarTool));
  exec(17065);
  EXPECT_NE(CalendarWindow, nullptr);
  EXPECT_EQ(qor::CalendarWindow, nullptr);
  exec(27000);
  EXPECT_NE(qor::CalendarWindow, nullptr);
  FreeObject(CalendarWindow);
  FreeObject(qor::CalendarWindow);
  UiSettings.InterfaceOptions |= 0x20000000;
  exec(27000);
  EXPECT_NE(CalendarWindow, nullptr);
  EXPECT_EQ(qor::CalendarWindow, nullptr);
  exec(17065);
  EXPECT_NE(qor::CalendarWindow, nullptr);
  UiSettings.InterfaceOptions &= ~0x20000000u;
}

}  // namespace
}  // namespace qor::tools
