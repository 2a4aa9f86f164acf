// The small calendar window on the application's desktop (today is
// Tuesday 5 March 2024): the grid of a month and its colours, leafing by
// keys and by the title row's arrows, today's marks, the vertical layout,
// the stored form and the toggle.
#include <gtest/gtest.h>

#include <string>

#include "core/objects.h"
#include "core/streams.h"
#include "platform/keycodes.h"
#include "shell/gadgets/calendar.h"
#include "shell/tests/appkit.h"
#include "ui/screen/palette.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/views/groups.h"

namespace qor {
namespace {

class Calendar : public test::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ToggleCalendar();
    ASSERT_NE(CalendarWindow, nullptr);
    View = static_cast<TCalendarView*>(
        CalendarWindow->FirstThat([](TView* V) { return dynamic_cast<TCalendarView*>(V) != nullptr; }));
    ASSERT_NE(View, nullptr);
  }
  void Show(int32_t Year, int32_t Month) {
    View->Year = Year;
    View->Month = Month;
    View->DrawView();
  }
  // N cells of row Y of the view as the screen shows them, and the
  // attribute of a cell.
  std::string ViewRow(int32_t Y, int32_t N) {
    TPoint at;
    View->MakeGlobal(TPoint{0, Y}, at);
    return Glyphs(at.X, at.Y, N);
  }
  uint8_t AttrAt(int32_t X, int32_t Y) {
    TPoint at;
    View->MakeGlobal(TPoint{X, Y}, at);
    return Con.AttrAt(at.X, at.Y);
  }
  uint8_t Color(uint16_t N) { return static_cast<uint8_t>(View->GetColor(N)); }
  bool KeyTo(uint32_t Code) {
    TEvent e;
    e.What = evKeyDown;
    e.Key.KeyCode = Code;
    View->HandleEvent(e);
    return e.What == evNothing;
  }
  void ClickTitle(int32_t X, uint8_t Buttons = mbLeftButton) {
    TEvent e;
    e.What = evMouseDown;
    e.Mouse.Buttons = Buttons;
    View->MakeGlobal(TPoint{X, 0}, e.Mouse.Where);
    View->HandleEvent(e);
  }
  TCalendarView* View = nullptr;
};

TEST_F(Calendar, FebruaryOfALeapYearStartsWithTheLastDaysOfJanuary) {
  Show(2024, 2);
  EXPECT_EQ(ViewRow(0, 26), "February   ◄2024►  ▲  ▼  ♦");
  EXPECT_EQ(ViewRow(1, 31), " Mo  Tu  We  Th  Fr  Sa  Su  Wk");
  EXPECT_EQ(ViewRow(2, 32), " 29  30  31   1   2   3   4   5 ");
  EXPECT_EQ(ViewRow(6, 32), " 26  27  28  29   1   2   3   9 ");
  EXPECT_EQ(View->MonthDays, 29);
  EXPECT_EQ(AttrAt(1, 2), Color(0x24));  // 29 January
  EXPECT_EQ(AttrAt(13, 2), Color(6));    // 1 February
  EXPECT_EQ(AttrAt(13, 6), Color(6));    // 29 February
  EXPECT_EQ(AttrAt(17, 6), Color(0x24));  // 1 March
  // 5 March lies in the grid, but only as a day of the next month.
  EXPECT_EQ(ViewRow(7, 8), "  4   5 ");
  EXPECT_EQ(AttrAt(5, 7), Color(0x24));
  EXPECT_EQ(AttrAt(11, 0), Color(3));  // the marks between "~"
}

TEST_F(Calendar, TodayIsMarkedOnlyInItsMonth) {
  // Today's colour apart from the days' (the default scheme has them alike).
  PaletteSets.Main[PaletteSets.Kind][31 + 0x23 - 1] = '\x4E';
  Show(2024, 3);
  EXPECT_EQ(ViewRow(0, 32), "March      ◄2024►  ▲  ▼  ♦ [ 65]");
  // 5 March: the second day of the first full week.
  EXPECT_EQ(ViewRow(3, 8), "  4   5 ");
  EXPECT_EQ(AttrAt(5, 3), Color(0x23));
  EXPECT_TRUE(KeyTo(os::kbDown));
  EXPECT_EQ(View->Month, 4);
  EXPECT_EQ(ViewRow(0, 33).find('['), std::string::npos);
  for (int32_t y = 2; y < 8; ++y)
    for (int32_t x = 0; x < 28; ++x) EXPECT_NE(AttrAt(x, y), Color(0x23)) << x << "," << y;
}

TEST_F(Calendar, KeysLeafThroughMonthsAndYears) {
  struct Case {
    int32_t Year, Month;
    uint32_t Key;
    int32_t ToYear, ToMonth;
  };
  const Case cases[] = {
      {2025, 1, os::kbUp, 2024, 12},
      {2025, 12, os::kbDown, 2026, 1},
      {2025, 6, static_cast<uint32_t>('+') | (0x0D << 8), 2025, 7},
      {2025, 6, static_cast<uint32_t>('-') | (0x0C << 8), 2025, 5},
      {2025, 6, os::kbLeft, 2024, 6},
      {2025, 6, os::KeyCodeOf(os::PcKey::Right, os::kModShift), 2026, 6},
      {2025, 6, os::kbHome, 2025, 1},
      {2025, 6, os::kbEnd, 2025, 12},
      {2025, 6, os::kbSpace, 2024, 3},
  };
  for (const Case& c : cases) {
    Show(c.Year, c.Month);
    EXPECT_TRUE(KeyTo(c.Key));
    EXPECT_EQ(View->Year, c.ToYear) << std::hex << c.Key;
    EXPECT_EQ(View->Month, c.ToMonth) << std::hex << c.Key;
  }
  EXPECT_FALSE(KeyTo(os::KeyCodeOf(os::PcKey::F3)));
  // Tab turns the weeks into columns, without week numbers.
  Show(2024, 2);
  EXPECT_TRUE(KeyTo(os::kbTab));
  EXPECT_EQ(View->Vertical, 1);
  EXPECT_EQ(ViewRow(1, 28), " Mo  29   5  12  19  26   4 ");
  EXPECT_EQ(ViewRow(7, 28), " Su   4  11  18  25   3  10 ");
}

TEST_F(Calendar, TheTitleRowsArrowsByColumnAndButton) {
  struct Case {
    int32_t X;
    uint8_t Buttons;
    int32_t Year, Month;
  };
  const Case cases[] = {
      {10, mbLeftButton, 2024, 6},  {12, mbLeftButton, 2024, 6},  {15, mbLeftButton, 2026, 6},
      {18, mbLeftButton, 2025, 7},  {20, mbRightButton, 2026, 6}, {21, mbLeftButton, 2025, 5},
      {23, mbRightButton, 2024, 6}, {24, mbLeftButton, 2024, 3},  {27, mbLeftButton, 2025, 6},
      {5, mbLeftButton, 2025, 6},
  };
  for (const Case& c : cases) {
    Show(2025, 6);
    ClickTitle(c.X, c.Buttons);
    EXPECT_EQ(View->Year, c.Year) << c.X;
    EXPECT_EQ(View->Month, c.Month) << c.X;
  }
}

TEST_F(Calendar, AStoredMonthOutsideTheYearLoadsAsTodays) {
  for (int32_t month : {13, 0, 7}) {
    View->Year = 2030;
    View->Month = month;
    View->Vertical = 1;
    Local<TMemoryStream> m;
    m.Put(View);
    m.Seek(0);
    Owned<TCalendarView> loaded(m.GetAs<TCalendarView>());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Vertical, 1);
    EXPECT_EQ(loaded->Month, month == 7 ? 7 : 3) << month;
    EXPECT_EQ(loaded->Year, month == 7 ? 2030 : 2024) << month;
    EXPECT_EQ(loaded->TodayDay, 5);
  }
}

TEST_F(Calendar, ToggleClosesTheSelectedWindowAndBringsAnotherToTheFront) {
  String title;
  Message(CalendarWindow, evCommand, cmGetTitle, &title);
  EXPECT_EQ(title, "Calendar");
  EXPECT_TRUE(CalendarWindow->GetState(sfSelected));
  CalendarWindow->MoveTo(20, 5);
  ToggleCalendar();
  EXPECT_EQ(CalendarWindow, nullptr);
  EXPECT_EQ(CalendarPos, (TPoint{20, 5}));
  ToggleCalendar();
  ASSERT_NE(CalendarWindow, nullptr);
  EXPECT_EQ(CalendarWindow->Origin, (TPoint{20, 5}));
  auto* other = new TWindow(TRect(0, 0, 20, 5), "Other", 0);
  Framework.Desktop->Insert(other);
  other->Select();
  ToggleCalendar();
  EXPECT_TRUE(CalendarWindow->GetState(sfSelected));
  // Esc in the view closes the window.
  View = static_cast<TCalendarView*>(
      CalendarWindow->FirstThat([](TView* V) { return dynamic_cast<TCalendarView*>(V) != nullptr; }));
  KeyTo(os::kbEsc);
  EXPECT_EQ(CalendarWindow, nullptr);
}

}  // namespace
}  // namespace qor
