// The application object: its layout, its queue, the fetch's conversions,
// the idle work's waits, quitting and the commands without a handler.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
#include "shell/gadgets/busyindicator.h"
#include "shell/gadgets/clock.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "ui/controls/kbdbutton.h"
#include "ui/menus/menuboxes.h"
#include "ui/screen/screen.h"
#include "ui/screen/seams.h"
#include "ui/status/statusline.h"
#include "ui/views/commands.h"
#include "ui/views/framework.h"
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

// An idle program sleeps until the next thing it shows changes or is due:
// with the clock shown it wakes once a second (the drive poller rides on
// one of those), with it hidden only for the drive poller (about every
// 3.3 s), and for the scheduler when it asks each second; the keyboard
// button and the hidden busy indicator, which only follow the settings,
// wake nothing.
TEST_F(AppTest, TheIdleProgramSleepsUntilTheNextVisibleChange) {
  InsertKeyboardButton(App);
  App->Insert(CreateBusyIndicator(App->GetExtent()));
  struct Case {
    bool ClockShown, SchedulerWaits;
    int MinWaits, MaxWaits;  // in 20 s
  };
  for (const Case& c : {Case{true, false, 20, 22}, Case{false, false, 5, 7}, Case{false, true, 20, 27}}) {
    SCOPED_TRACE(testing::Message() << c.ClockShown << c.SchedulerWaits);
    if (c.ClockShown) App->Clock->Show();
    else App->Clock->Hide();
    ShellSeams.Tools.SchedulerDueMs = c.SchedulerWaits ? +[]() -> int64_t { return 1000 - os::Clock().Now().Hundredths * 10; }
                                                       : TShellSeams{}.Tools.SchedulerDueMs;
    Run(100);
    const int waits = Con.Waits;
    Run(20000);
    EXPECT_GE(Con.Waits - waits, c.MinWaits);
    EXPECT_LE(Con.Waits - waits, c.MaxWaits);
  }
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

// All that a key changes is on the screen when the program next waits:
// the pulled-down menu with its highlighted item and its counter, the
// moved highlight, the closed menu (Esc in a pulled-down menu closes the
// bar too). Row 0 is left out: the clock ticks there.
TEST_F(AppTest, TheAnswerToAKeyIsWholeBeforeTheNextWait) {
  Run(100);
  const auto screen = [&] {
    std::string s;
    for (int y = 1; y < Con.Rows(); ++y)
      for (int x = 0; x < Con.Cols(); ++x) s += static_cast<char>(Con.CharAt(x, y)), s += static_cast<char>(Con.AttrAt(x, y));
    return s;
  };
  std::vector<std::pair<int64_t, std::string>> atWaits;
  const int64_t start = Con.Now();
  Con.OnWait = [&] { atWaits.emplace_back(Con.Now(), screen()); };
  const std::vector<int64_t> times = {100, 200, 300, 400, 600};
  Key(100, os::PcKey::W, os::kModAlt);
  Key(200, os::PcKey::Down);
  Key(300, os::PcKey::End);
  Key(400, os::PcKey::Esc);
  Run(600);
  Con.OnWait = nullptr;
  for (std::size_t k = 0; k + 1 < times.size(); ++k) {
    SCOPED_TRACE(k);
    // The waits between this key and the next all show the same screen,
    // and it is not the one before the key.
    std::vector<std::string> between, before;
    for (const auto& [at, shown] : atWaits) {
      if (at > start + times[k] && at <= start + times[k + 1]) between.push_back(shown);
      if (at <= start + times[k]) before.push_back(shown);
    }
    ASSERT_FALSE(between.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_NE(between.front(), before.back());
    for (const std::string& s : between) EXPECT_EQ(s, between.front());
  }
  EXPECT_EQ(Framework.TopView, nullptr);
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

// A key read together with a resize (the terminal's signal lands while
// the key's bytes are read) is handled at the new size: the user menu that
// F2 opens at once is centred on the new desktop, as it is without the
// race, not on the narrow one before.
TEST_F(AppTest, AKeyThatComesWithAResizeIsHandledAtTheNewSize) {
  const std::string menu = std::string(std::getenv("QOR")) + "/qor.mnu";
  test::WriteHostFile(menu, ">1 First item\ntrue\n");
  std::vector<TRect> opened;
  Watch([&] {
    if (Framework.TopView && opened.empty()) opened.push_back(Framework.TopView->GetBounds());
  });
  const auto openUserMenu = [&](bool Race) {
    opened.clear();
    Con.Resize(30, 25);
    Run(50);
    if (Race) {
      Con.ResizeWithKey(Con.Now() + 10, 120, 40);
    } else {
      Con.Resize(120, 40);
      Run(50);
    }
    Key(10, os::PcKey::F2);
    Key(100, os::PcKey::Esc);
    Run(200);
    return opened.empty() ? TRect() : opened.front();
  };
  const TRect plain = openUserMenu(false);
  const TRect raced = openUserMenu(true);
  std::remove(menu.c_str());  // the later tests of this program have no user menu
  EXPECT_GT(plain.A.X, 30);
  EXPECT_EQ(raced, plain);
}

// A screen made tiny (3 rows, 1 x 1, ...) and large again shows what a
// start at the final size shows: the command line, the status and title
// lines are back in their rows, and typed text reaches the command line.
TEST_F(AppTest, AnySizeAndBackIsTheScreenOfAStartAtTheFinalSize) {
  ClockOpts &= ~0x1;  // the clock's time would differ
  App->Clock->Hide();
  struct Case {
    std::vector<std::pair<int, int>> Sizes;  // the last one is the final size
  };
  const auto screen = [&] {
    std::vector<std::string> rows;
    for (int y = 0; y < Con.Rows(); ++y) {
      std::string r;
      for (int x = 0; x < Con.Cols(); ++x) r += Con.CharAt(x, y) < 0x80 ? static_cast<char>(Con.CharAt(x, y)) : '#';
      rows.push_back(r);
    }
    return rows;
  };
  for (const Case& c : {Case{{{80, 3}, {80, 25}}}, Case{{{1, 1}, {80, 25}}}, Case{{{80, 2}, {3, 40}, {100, 30}}},
                        Case{{{2, 1}, {1, 2}, {90, 20}}}}) {
    SCOPED_TRACE(testing::PrintToString(c.Sizes));
    for (const auto& [cols, rows] : c.Sizes) {
      Con.Resize(cols, rows);
      Run(50);
    }
    const std::vector<std::string> resized = screen();
    Key(10, os::PcKey::A);
    Run(50);
    const TRect cmd = AppState.CmdLine->GetBounds();
    const int cmdRow = Framework.Desktop->Origin.Y + cmd.A.Y;
    EXPECT_NE(Row(cmdRow).find(">a"), std::string::npos) << Row(cmdRow);
    Key(10, os::PcKey::Backspace);
    Run(50);
    FreeObject(App);
    App = new TShellApp;
    Run(50);
    const std::vector<std::string> started = screen();
    ASSERT_EQ(resized.size(), started.size());
    for (std::size_t y = 0; y < started.size(); ++y) EXPECT_EQ(resized[y], started[y]) << "row " << y;
  }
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
  // The picture in the band left of the text, and the list of lines with
  // its counter.
  EXPECT_NE(BoxTexts[0].find("\u2584\u2580\u2580\u2580\u2580\u2584"), std::string::npos) << BoxTexts[0];
  EXPECT_NE(BoxTexts[0].find(" 1 / 3 "), std::string::npos) << BoxTexts[0];
  EXPECT_EQ(BoxTexts[0].find(" 1 / 0 "), std::string::npos) << BoxTexts[0];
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
