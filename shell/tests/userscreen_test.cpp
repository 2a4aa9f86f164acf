// The user screen window: one instance, selected or closed by its command
// and a right click, following a wider screen, drawing the saved user
// screen from its scroll position; the blank screen of Alt+F5 without a
// saved screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/keycodes.h"
#include "shell/app/app.h"
#include "shell/base/commands.h"
#include "shell/cmdline/cmdline.h"
#include "shell/tests/appkit.h"
#include "shell/windows/userscreen.h"
#include "ui/screen/screen.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using test::AppTest;

// A saved user screen of Cols x Rows cells: row r is the letter 'a' + r
// followed by the digits of its columns, on attribute 0x1E.
void SaveScreen(int Cols, int Rows) {
  SavedScreen.clear();
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c)
      SavedScreen.push_back(static_cast<TDrawCell>(0x1E00 | (c == 0 ? 'a' + r : '0' + c % 10)));
  SavedScreenWidth = static_cast<uint16_t>(Cols);
  UserScreenSaved = true;
}

// What the saved row Row shows from column From on, over Width cells.
std::string SavedRow(int Row, int From, int Cols, int Width) {
  std::string s;
  for (int c = From; c < From + Width; ++c) s += c < Cols ? (c == 0 ? static_cast<char>('a' + Row) : static_cast<char>('0' + c % 10)) : ' ';
  return s;
}

int UserScreenWindows() {
  int n = 0;
  Framework.Desktop->ForEach([&](TView* V) { n += IsUserScreenWindow(V); });
  return n;
}

TUserScreenWindow* TheWindow() {
  return dynamic_cast<TUserScreenWindow*>(
      Framework.Desktop->FirstThat([](TView* V) { return IsUserScreenWindow(V); }));
}

TEST_F(AppTest, TheUserScreenCommandSelectsTheOneWindowOrClosesIt) {
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmUserScreen;
  App->ExecCommand(e);
  Run(20);
  ASSERT_EQ(UserScreenWindows(), 1);
  EXPECT_TRUE(AppState.UserScreenExists);
  EXPECT_EQ(TUserScreenWindow::New(), nullptr) << "one at most";
  TUserScreenWindow* window = TheWindow();
  EXPECT_TRUE(window->State & sfSelected);
  EXPECT_TRUE(CommandEnabled(cmUserScreenPanel1));
  EXPECT_EQ(window->GetBounds(), Framework.Desktop->GetExtent());
  // Another window in front: the command selects the one that exists.
  auto* other = new TWindow(TRect(5, 2, 40, 12), "Other", wnNoNumber);
  Framework.Desktop->Insert(other);
  other->Select();
  EXPECT_FALSE(window->State & sfSelected);
  EXPECT_FALSE(CommandEnabled(cmUserScreenPanel1));
  ShowUserScreen();
  Run(20);
  EXPECT_EQ(UserScreenWindows(), 1);
  EXPECT_TRUE(window->State & sfSelected);
  // Selected, it closes.
  ShowUserScreen();
  Run(20);
  EXPECT_EQ(UserScreenWindows(), 0);
  EXPECT_FALSE(AppState.UserScreenExists);
  EXPECT_TRUE(other->State & sfSelected);
}

TEST_F(AppTest, ARightClickClosesTheSelectedUserScreenWindow) {
  Key(10, os::PcKey::O, os::kModCtrl);
  Run(50);
  ASSERT_EQ(UserScreenWindows(), 1);
  Press(10, 30, 10, os::kMouB2);
  Press(20, 30, 10, 0);
  Run(100);
  EXPECT_EQ(UserScreenWindows(), 0);
  EXPECT_FALSE(AppState.UserScreenExists);
}

TEST_F(AppTest, AWiderScreenGivesTheWindowTheDesktopsExtent) {
  ShowUserScreen();
  TUserScreenWindow* window = TheWindow();
  ASSERT_TRUE(window);
  TRect small(4, 3, 44, 15);
  window->Locate(small);
  Con.Resize(100, 30);
  Run(50);
  ASSERT_EQ(App->Size.X, 100);
  EXPECT_EQ(window->GetBounds(), Framework.Desktop->GetExtent());
  EXPECT_EQ(window->BoundsScreenWidth, 100);
  EXPECT_EQ(window->Interior->Limit, (TPoint{100, 30}));
}

// The view starts below the menu bar's row and the command line's: the
// last rows of the saved screen show above the command line. A saved
// screen narrower, wider, taller and shorter than the view is drawn from
// the scroll position, padded with blanks.
TEST_F(AppTest, TheUserScreenWindowDrawsTheSavedScreenFromItsPosition) {
  const struct {
    int Cols, Rows, Width, DeltaX, DeltaY;
  } cases[] = {
      {40, 25, 80, 0, 2},   // narrower
      {120, 25, 80, 0, 2},  // wider
      {50, 25, 40, 30, 1},  // a narrow window scrolled right and up
      {80, 60, 80, 0, 3},   // taller
      {80, 20, 80, 0, 3},   // shorter
  };
  ShowUserScreen();
  TUserScreenWindow* window = TheWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(AppState.CmdLine && (AppState.CmdLine->State & sfVisible));
  ASSERT_EQ(window->Interior->Delta, (TPoint{0, 2}));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + "x" + std::to_string(c.Rows) + " in " + std::to_string(c.Width) +
                 " at " + std::to_string(c.DeltaX) + "," + std::to_string(c.DeltaY));
    SaveScreen(c.Cols, c.Rows);
    TRect r(0, 0, c.Width, 22);
    window->Locate(r);
    window->Interior->ScrollTo(c.DeltaX, c.DeltaY);
    ASSERT_EQ(window->Interior->Delta, (TPoint{c.DeltaX, c.DeltaY}));
    window->Interior->DrawView();
    Run(10);
    for (int y : {1, 10, 21}) {
      const int row = y - 1 + c.DeltaY;
      EXPECT_EQ(Con.RowText(y).substr(0, static_cast<std::size_t>(c.Width)),
                row < c.Rows ? SavedRow(row, c.DeltaX, c.Cols, c.Width) : std::string(c.Width, ' '))
          << y;
    }
    EXPECT_EQ(Con.AttrAt(0, 1), 0x1E);
    if (c.Cols - c.DeltaX < c.Width) {
      EXPECT_EQ(Con.AttrAt(c.Width - 1, 1), 0x07);
    }
  }
}

TEST_F(AppTest, WithoutTheSavedContentsOptionTheWindowShowsThePattern) {
  SaveScreen(80, 25);
  UiSettings.InterfaceAdvOptions &= ~0x04u;
  ShowUserScreen();
  Run(20);
  EXPECT_EQ(Glyphs(0, 5, 4), "░░░░");
  EXPECT_EQ(Con.AttrAt(0, 5), 0x07);
  UiSettings.InterfaceAdvOptions |= 0x04u;
  TheWindow()->Interior->DrawView();
  Run(10);
  EXPECT_EQ(Con.RowText(5), SavedRow(6, 0, 80, 80));
}

// Typing in the window goes to the command line, which stays in front.
TEST_F(AppTest, KeysInTheUserScreenWindowGoToTheCommandLine) {
  ShowUserScreen();
  Run(10);
  ASSERT_TRUE(TheWindow() && (TheWindow()->State & sfSelected));
  Key(10, os::PcKey::L);
  Key(20, os::PcKey::S);
  Run(50);
  EXPECT_EQ(CmdLineText, "ls");
  EXPECT_EQ(Framework.Desktop->First(), AppState.CmdLine) << "in front of the window";
}

TEST_F(AppTest, WithoutASavedScreenTheWindowShowsThePattern) {
  // Over a window of the desktop, where the desktop's own pattern cannot
  // show: what shows there is the user screen window's.
  Framework.Desktop->Insert(new TWindow(TRect(5, 4, 30, 14), "Under", wnNoNumber));
  Run(20);
  ASSERT_NE(Glyphs(10, 8, 3), "░░░");
  ShowUserScreen();
  Run(20);
  std::string pattern;
  for (int i = 0; i < 25; ++i) pattern += "░";
  EXPECT_EQ(Glyphs(5, 4, 25), pattern);  // the window's frame too
  EXPECT_EQ(Glyphs(10, 8, 3), "░░░");
}

// Alt+F5 before anything ran: the terminal's own screen until a key, which
// is swallowed; with a saved screen the cover shows that one instead.
TEST_F(AppTest, BlankUntilInputShowsTheTerminalsOwnScreenUntilAKey) {
  Key(10, os::PcKey::F5, os::kModAlt);
  Key(30, os::PcKey::A);
  Run(100);
  EXPECT_EQ(Con.TerminalScreen, (std::vector<bool>{true, false}));
  EXPECT_FALSE(AppState.UserScreenShown);
  SaveScreen(80, 25);
  Con.TerminalScreen.clear();
  bool covered = false;
  Watch([&] { covered |= AppState.UserScreenShown && Con.RowText(3) == SavedRow(3, 0, 80, 80); });
  Key(10, os::PcKey::F5, os::kModAlt);
  Key(60, os::PcKey::A);
  Run(100);
  EXPECT_TRUE(Con.TerminalScreen.empty());
  EXPECT_TRUE(covered);
}

}  // namespace
}  // namespace qor
