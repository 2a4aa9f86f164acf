// The application object: its layout, its queue, the fetch's conversions,
// the idle work's waits, quitting and the commands without a handler.
#include <gtest/gtest.h>

#include "core/boxhooks.h"
#include "core/numfmt.h"
#include "core/progfiles.h"
#include "core/seams.h"
#include "core/timers.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keycodes.h"
#include "shell/base/commands.h"
#include "shell/base/services.h"
#include "shell/config/config.h"
#include "shell/gadgets/clock.h"
#include "shell/tests/appkit.h"
#include "ui/menus/menuboxes.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/status/statusline.h"
#include "ui/views/commands.h"
#include "ui/windows/desktop.h"

namespace qor {
namespace {

using test::AppTest;
using test::ExecutedCommands;

TEST_F(AppTest, LaysOutItsViewsOnTheScreenRows) {
  Run(50);
  EXPECT_EQ(Glyphs(0, 0, 16), "  =  Files  Comm");
  EXPECT_EQ(Glyphs(70, 0, 10), " 12:34:56 ");
  EXPECT_EQ(Glyphs(0, 23, 24), "F1 Help F2 User menu F10");
  EXPECT_EQ(Glyphs(0, 24, 6), " QOR │");
  const TRect desk = Framework.Desktop->GetBounds();
  EXPECT_EQ(desk.A.Y, 1);
  EXPECT_EQ(desk.B.Y, 23);
  ASSERT_TRUE(App->Clock);
  EXPECT_EQ(App->Clock->GetBounds().B.X, 80);
}

// Interface Setup Options 0x01 (the desktop from row 0), 0x02 (the status
// line on the title line's row) and AdvOptions 0x80 (the title line below
// the last row): each of the three lines stays one row high.
TEST_F(AppTest, TheLayoutFollowsTheInterfaceOptions) {
  const struct {
    uint32_t Options, AdvOptions;
    int DeskTop, DeskBottom, StatusRow, TitleRow;
  } cases[] = {
      {0x00, 0x00, 1, 23, 23, 24},
      {0x01, 0x00, 0, 23, 23, 24},
      {0x02, 0x00, 1, 24, 24, 24},
      {0x00, 0x80, 1, 24, 24, 25},
      {0x03, 0x80, 0, 25, 25, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options * 0x100 + c.AdvOptions);
    FreeObject(App);
    UiSettings.InterfaceOptions = (UiSettings.InterfaceOptions & ~0x03u) | c.Options;
    UiSettings.InterfaceAdvOptions = (UiSettings.InterfaceAdvOptions & ~0x80u) | c.AdvOptions;
    App = new TShellApp;
    EXPECT_EQ(Framework.Desktop->GetBounds().A.Y, c.DeskTop);
    EXPECT_EQ(Framework.Desktop->GetBounds().B.Y, c.DeskBottom);
    EXPECT_EQ(Framework.StatusLine->GetBounds().A.Y, c.StatusRow);
    EXPECT_EQ(Framework.StatusLine->Size.Y, 1);
    ASSERT_TRUE(AppState.TitleLine);
    EXPECT_EQ(AppState.TitleLine->GetBounds().A.Y, c.TitleRow);
    EXPECT_EQ(AppState.TitleLine->Size.Y, 1);
    EXPECT_EQ(Framework.MenuBar->GetBounds().A.Y, 0);
  }
}

TEST_F(AppTest, TheCoreKeyWaitsReadTheKeyboard) {
  // No key: nothing is pressed. A key: it is, and the wait takes it.
  EXPECT_FALSE(KeyPressed());
  Con.Key(Con.Now(), os::PcKey::Enter);
  EXPECT_TRUE(KeyPressed());
  WaitKey();
  EXPECT_FALSE(KeyPressed());
  // Without the application the waits have no keyboard.
  FreeObject(App);
  App = nullptr;
  EXPECT_EQ(CoreSeams.Ui.KeyPeek, nullptr);
  App = new TShellApp;
}

TEST_F(AppTest, TheQueueKeepsFifteenEventsAndIgnoresEmptyOnes) {
  TEvent e;
  PutAppEvent(e);  // class 0
  EXPECT_EQ(AppState.QueueCount, 0);
  for (uint32_t c = 1; c <= 16; ++c) {
    e.What = evBroadcast;
    e.Message.Command = 20000 + c;
    PutAppEvent(e);
  }
  EXPECT_EQ(AppState.QueueCount, 15);
  App->GetEvent(e);
  EXPECT_EQ(e.What, evBroadcast);
  EXPECT_EQ(e.Message.Command, 20002u);  // the first one was dropped
}

TEST_F(AppTest, ALeftClickOnTheTopLeftCellBecomesAltF5) {
  Press(0, 0, 0);
  TEvent e;
  App->GetEvent(e);
  EXPECT_EQ(e.What, evNothing);
  ASSERT_EQ(AppState.QueueCount, 1);
  EXPECT_EQ(AppState.Queue[0].What, evKeyDown);
  EXPECT_EQ(AppState.Queue[0].Key.KeyCode, 0x86C00u);
  EXPECT_EQ(AppState.Queue[0].Source, 0);
  AppState.QueueCount = 0;
}

TEST_F(AppTest, AltXQuitsAfterTheQuestionAndNotWithout) {
  static int asked;
  static int32_t answer;
  asked = 0;
  CoreSeams.Ui.MessageBox = [](std::string_view, std::span<const FmtArg>, uint32_t Options) {
    ++asked;
    EXPECT_EQ(Options, 0xA03u);
    return answer;
  };
  answer = kCmNo;
  Key(10, os::PcKey::X, os::kModAlt);
  Run(100);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(App->EndState, 0u);
  answer = kCmYes;
  Key(10, os::PcKey::X, os::kModAlt);
  Run(200);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(App->EndState, cmQuit);
  // Without the confirmation nobody is asked.
  MiscSetup.ConfirmOptions &= ~0x40;
  Key(10, os::PcKey::X, os::kModAlt);
  Run(400);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(App->EndState, cmQuit);
}

// Commands that nothing carries out are disabled from the start: the menu
// shows them grey, their hot keys (F1 is both a menu and a status-line
// key) send nothing.
TEST_F(AppTest, CommandsWithoutAHandlerAreDisabled) {
  Run(50);
  auto* bar = dynamic_cast<TMenuBar*>(Framework.MenuBar);
  ASSERT_TRUE(bar);
  for (uint32_t c : {3015u, 9u, 3551u}) {
    EXPECT_FALSE(CommandEnabled(c)) << c;
    const TMenuItem* item = FindItemByCommand(c, bar->Menu);
    if (item) {
      EXPECT_TRUE(item->Flags & mfDisabled) << c;
    }
  }
  // The buttons' commands stay enabled whatever menu item shares them
  // (restart is 10, OK's number).
  for (uint32_t c : {10u, 11u, 12u, 13u, 14u}) EXPECT_TRUE(CommandEnabled(c)) << c;
  for (uint32_t c : {1u, 25u, 26u, 10024u, 3008u, 11015u, 3220u}) {
    EXPECT_TRUE(CommandEnabled(c)) << c;
    const TMenuItem* item = FindItemByCommand(c, bar->Menu);
    ASSERT_TRUE(item) << c;
    EXPECT_FALSE(item->Flags & mfDisabled) << c;
  }
  // The dialogs' buttons keep their commands, though Restart shares OK's.
  for (uint32_t c = 10; c <= 14; ++c) EXPECT_TRUE(CommandEnabled(c)) << c;
  Key(10, os::PcKey::F1);
  Run(200);
  EXPECT_TRUE(ExecutedCommands().empty());
  // A disabled command that arrives all the same does nothing.
  EXPECT_EQ(Message(App, evCommand, 3551, nullptr), nullptr);
  // A key whose command has a handler works: F10 opens the bar.
  bool opened = false;
  Watch([&] { opened |= Framework.TopView == Framework.MenuBar; });
  Key(10, os::PcKey::F10);
  Key(60, os::PcKey::Esc);
  Run(300);
  EXPECT_TRUE(opened);
}

TEST_F(AppTest, OtherCommandsGoToTheExecutor) {
  static int made;
  made = 0;
  ShellServices.Panels.NewPanelWindow = [](const TRect&, int32_t) -> TView* {
    ++made;
    return nullptr;
  };
  Message(App, evCommand, 3551, nullptr);
  Message(App, evCommand, cmTile, nullptr);
  EXPECT_EQ(made, 1);
}

TEST_F(AppTest, TheClipboardCommandsGoThroughTheClipboardSeams) {
  String s = "copied";
  Message(App, evCommand, cmClipboardPut, &s);
  String got = "old";
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "copied");
  std::string long_ = std::string(300, 'x');
  Message(App, evCommand, cmClipboardPutLong, &long_);
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, std::string(255, 'x'));
  UiSeams.Panels.KeptLines.clear();
  Message(App, evCommand, cmClipboardGet, &got);
  EXPECT_EQ(got, "");
}

// An idle program waits for input until the next timer is due, so it
// wakes about once a second with the clock shown, not every 10 ms.
TEST_F(AppTest, TheIdlePassWaitsUntilTheNextTimer) {
  Run(100);
  const int waits = Con.Waits;
  Run(10000);
  EXPECT_GE(Con.Waits - waits, 10);
  EXPECT_LE(Con.Waits - waits, 3 * 10);
  EXPECT_LE(Con.LastWaitTimeout, TShellApp::kMaxIdleWaitMs);
  // A key that comes during a wait is taken at once.
  int64_t openedAt = -1;
  Watch([&] {
    if (openedAt < 0 && Framework.TopView == Framework.MenuBar) openedAt = Con.Now();
  });
  const int64_t at = Con.Now() + 250;
  Key(250, os::PcKey::F10);
  Key(300, os::PcKey::Esc);
  Run(400);
  EXPECT_GE(openedAt, at);
  EXPECT_LE(openedAt, at + TShellApp::kIdlePassMs);
}

TEST_F(AppTest, AResizedScreenIsFollowed) {
  Run(50);
  Con.Resize(100, 30);
  Run(100);
  EXPECT_EQ(App->Size.X, 100);
  EXPECT_EQ(Framework.StatusLine->GetBounds().A.Y, 28);
  EXPECT_EQ(AppState.TitleLine->GetBounds().A.Y, 29);
  EXPECT_EQ(App->Clock->GetBounds().B.X, 100);
  EXPECT_EQ(App->Clock->GetBounds().A.Y, 0);
  EXPECT_EQ(Glyphs(0, 29, 6), " QOR │");
}

// The panels' refresh mark is a time of day: one set before midnight is
// due shortly after it.
TEST_F(AppTest, TheRefreshMarkIsDueAcrossMidnight) {
  Con.Clock().SetNow({2024, 3, 5, 2, 23, 59, 59, 90});
  AppState.RefreshMark = TimeOfDayHundredths();
  Run(200);  // 00:00:00.10
  EXPECT_NE(AppState.RefreshMark, 0);
  Run(400);  // 00:00:00.50
  EXPECT_EQ(AppState.RefreshMark, 0);
}

TEST(AppStart, AMissingMenuBarObjectEndsWithTheMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        os::HeadlessConsole con;
        con.Install();
        os::Environment().Set("QORDLG", QOR_RES_FIXTURE);
        StartFramework();
        new TShellApp;
      },
      testing::ExitedWithCode(1), "Invalid resource file\\.");
}

}  // namespace
}  // namespace qor

namespace qor {
namespace {

using test::AppTest;
using test::ExecutedCommands;

TEST_F(AppTest, AltF5ShowsTheUserScreenUntilTheNextKey) {
  Run(50);
  const std::string user = "user$ ls";
  for (std::size_t i = 0; i < user.size(); ++i) SavedScreen[i] = static_cast<TDrawCell>(static_cast<uint8_t>(user[i]) | 0x0700);
  // What the idle work sees while the user screen is shown.
  bool seen = false;
  uint16_t helpCtx = 0;
  std::string row0;
  Watch([&] {
    if (!AppState.UserScreenShown || seen) return;
    seen = true;
    helpCtx = App->GetHelpCtx();
    for (int x = 0; x < 10; ++x) row0 += static_cast<char>(os::Console().Buffer()[2 * x]);
  });
  Key(10, os::PcKey::F5, os::kModAlt);
  Key(100, os::PcKey::Space);  // taken by the cover
  Run(200);
  EXPECT_FALSE(AppState.UserScreenShown);
  EXPECT_TRUE(seen);
  EXPECT_EQ(helpCtx, 21007);
  EXPECT_EQ(row0, "user$ ls  ");
  EXPECT_EQ(Glyphs(0, 0, 10), "  =  Files");
}

TEST_F(AppTest, AClickOnQorInTheTitleLineAsksForTheAboutBox) {
  AnswerBoxes(os::PcKey::Esc);
  Press(10, 2, 24);
  Con.Mouse(Con.Now() + 20, 2, 24, 0);
  Press(30, 20, 24);
  Con.Mouse(Con.Now() + 40, 20, 24, 0);
  Run(100);
  ASSERT_EQ(BoxTexts.size(), 1u);
  for (const char* part : {"Qorvanellis's Dos Tessaroth", "Version v3.00.0010v", "24.11.2023 / ", "FREEWARE"})
    EXPECT_NE(BoxTexts[0].find(part), std::string::npos) << part << " in " << BoxTexts[0];
  EXPECT_TRUE(ExecutedCommands().empty());
}

TEST_F(AppTest, TheSystemSetupCommandAppliesAndSavesTheConfiguration) {
  const std::string home = test::MakeTempDir("home");
  test::MapDrive('H', home);
  const String saved = HomeDir;
  HomeDir = "H:\\";
  SystemSetup.TempDir = "%TEMP";
  Message(App, evCommand, cmApplySystemSetup, nullptr);
  HomeDir = saved;
  const std::string ini = test::ReadHostFile(home + "/qor.ini");
  EXPECT_NE(ini.find("TempDir=%TEMP%\n"), std::string::npos) << ini.substr(0, 400);
}

TEST_F(AppTest, SetScreenModeStepsToTheNextModeThatCanBeSet) {
  Run(50);
  App->SetScreenMode(0);
  EXPECT_NE(App->Size.Y, 25);
  EXPECT_EQ(App->Size.X, ScreenWidth);
  EXPECT_EQ(App->Size.Y, ScreenHeight);
  EXPECT_EQ(Framework.StatusLine->GetBounds().A.Y, ScreenHeight - 2);
  EXPECT_EQ(App->Clock->GetBounds().B.X, ScreenWidth);
  App->SetScreenMode(smCO80);
  EXPECT_EQ(App->Size.Y, 25);
  // A terminal that cannot take a size keeps the one it has.
  Con.CanSetMode = false;
  App->SetScreenMode(0);
  EXPECT_EQ(App->Size.X, 80);
  EXPECT_EQ(App->Size.Y, 25);
}

}  // namespace
}  // namespace qor
