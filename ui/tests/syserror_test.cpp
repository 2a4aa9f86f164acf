// The system-error box: what it shows for an error code, its keys and
// mouse, its flags, the screen it leaves, and screens of every size.
#include "ui/boxes/syserror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/boxhooks.h"
#include "core/langtext.h"
#include "core/seams.h"
#include "platform/console_headless.h"
#include "platform/cp866.h"
#include "platform/oserror.h"
#include "ui/boxes/install.h"
#include "ui/resources/resources.h"
#include "ui/screen/drivers.h"
#include "ui/screen/screen.h"
#include "ui/tests/boxkit.h"
#include "ui/tests/testapp.h"
#include "ui/views/commands.h"
#include "ui/windows/desktop.h"
#include "ui/windows/windows.h"

namespace qor {
namespace {

using os::PcKey;

// The texts of the language file as the box needs them: button titles
// with their hot keys, the others the fixture's "T<n>".
String BoxTexts(int32_t N) {
  static const char* const kButtons[] = {"~A~bort", "~R~etry", "~I~gnore", "Ignore a~l~l"};
  if (N >= kSysErrButtonText && N < kSysErrButtonText + 4) return kButtons[N - kSysErrButtonText];
  return GetString(N);
}

// The whole shown screen, characters and attributes.
std::vector<uint16_t> ScreenCells(const os::HeadlessConsole& C) {
  std::vector<uint16_t> cells;
  for (int y = 0; y < C.Rows(); ++y)
    for (int x = 0; x < C.Cols(); ++x) cells.push_back(static_cast<uint16_t>(C.CharAt(x, y) | C.AttrAt(x, y) << 8));
  return cells;
}

class SystemErrors : public test::BoxTest {
 protected:
  void SetUp() override {
    test::BoxTest::SetUp();
    CoreSeams.Ui.LangText = BoxTexts;
    InitSysErrStrings();
  }
  // Own texts (two or four buttons by the error) or the host's (always four).
  static void OwnTexts(bool Own) {
    if (Own) DriverSettings.SystemAdvanced &= ~0x80u;
    else DriverSettings.SystemAdvanced |= 0x80u;
  }
  void Keys(const std::vector<test::BoxKey>& Keys) {
    int64_t at = Con.Now();
    for (const test::BoxKey& k : Keys) Con.Key(at += 40, k.Key, k.Mods);
  }
  std::string Row(int Y) const { return Glyphs(0, Y, 80); }
};

TEST_F(SystemErrors, TheTextIndexAndNumberLineFollowTheCode) {
  OwnTexts(true);
  struct Case {
    int32_t Code;
    int32_t Index;
    std::string Number;
    int32_t Buttons;
    std::string Text;
  };
  const Case cases[] = {
      {21, 2, "#2 (21)", 2, "T838"},    {2, 2, "#2", 2, "T838"},        {1000, 12, "#12 (1000)", 2, "T846"},
      {19, 0, "#0 (19)", 2, "T837"},    {20, 1, "#1 (20)", 2, "T836"},  {23, 4, "#4 (23)", 4, "T839"},
      {32, 16, "#16 (32)", 4, "T850"},  {5, 16, "#16 (5)", 4, "T850"},  {112, 18, "#18 (112)", 2, "T852"},
      {-5, 12, "#12 (-5)", 2, "T846"},  {206, 20, "#20 (206)", 2, "T854"}, {627, 21, "#21 (627)", 2, "T855"},
      {83, 14, "#14 (83)", 2, "T848"},  {15, 15, "#15", 2, "T849"},     {123, 22, "#22 (123)", 2, "T856"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    const TSysErrorLines l = SysErrorLinesOf(c.Code, 0);
    EXPECT_EQ(l.Index, c.Index);
    EXPECT_EQ(l.Number, c.Number);
    EXPECT_EQ(l.Buttons, c.Buttons);
    EXPECT_EQ(l.Text, c.Text);
  }
  // '%' and the character after it become the drive; a text not loaded
  // shows that it is unknown.
  DisposeStr(SysErrorTexts.Texts[2]);
  SysErrorTexts.Texts[2] = NewStr("Drive %: is not ready");
  EXPECT_EQ(SysErrorLinesOf(21, 3).Text, "Drive D: is not ready");
  DisposeStr(SysErrorTexts.Texts[2]);
  SysErrorTexts.Texts[2] = NewStr("At %");
  EXPECT_EQ(SysErrorLinesOf(21, 0).Text, "At A:");
  DisposeStr(SysErrorTexts.Texts[2]);
  SysErrorTexts.Texts[2] = nullptr;
  EXPECT_EQ(SysErrorLinesOf(21, 0).Text, "Unknown error!");
  // The host's texts: the code itself, four buttons, the errno's text.
  OwnTexts(false);
  const TSysErrorLines l = SysErrorLinesOf(112, 0);
  EXPECT_EQ(l.Number, "#112");
  EXPECT_EQ(l.Buttons, 4);
  EXPECT_EQ(l.Text, os::Utf8ToCp866(std::strerror(os::ErrnoOfOsError(112))));
  EXPECT_FALSE(l.Text.empty());
  EXPECT_EQ(SysErrorLinesOf(627, 0).Text, "");
}

// Button 2 starts selected; the answers by button are 3, 1, 0 and "all".
TEST_F(SystemErrors, TheKeysSelectAndChooseTheButtons) {
  struct Case {
    const char* Name;
    bool Four;
    std::vector<test::BoxKey> Keys;
    int32_t Answer;
    bool All;
  };
  using P = PcKey;
  const uint8_t alt = os::kModAlt, shift = os::kModShift;
  const Case cases[] = {
      {"Esc aborts", false, {{P::Esc}}, kSysErrAbort, false},
      {"Enter retries", false, {{P::Enter}}, kSysErrRetry, false},
      {"Tab wraps to the first", false, {{P::Tab}, {P::Enter}}, kSysErrAbort, false},
      {"Shift+Tab to the first", false, {{P::Tab, shift}, {P::Space}}, kSysErrAbort, false},
      {"Shift+Tab wraps to the last", false, {{P::Tab, shift}, {P::Tab, shift}, {P::Enter}}, kSysErrRetry, false},
      {"Tab to Ignore", true, {{P::Tab}, {P::KpEnter}}, kSysErrIgnore, false},
      {"Right twice: Ignore all", true, {{P::Right}, {P::Right}, {P::Enter}}, kSysErrIgnore, true},
      {"Right wraps", true, {{P::Right}, {P::Right}, {P::Right}, {P::Enter}}, kSysErrAbort, false},
      {"Left wraps to the last", true, {{P::Left}, {P::Left}, {P::Enter}}, kSysErrIgnore, true},
      {"Home", true, {{P::Home}, {P::Enter}}, kSysErrAbort, false},
      {"End", true, {{P::End}, {P::Enter}}, kSysErrIgnore, true},
      {"hot key of button 1", false, {{P::A}}, kSysErrAbort, false},
      {"hot key of button 2", true, {{P::R}}, kSysErrRetry, false},
      {"button 3's key is no key of two buttons", false, {{P::I}, {P::L}, {P::Enter}}, kSysErrRetry, false},
      {"button 3's key with four", true, {{P::I}}, kSysErrIgnore, false},
      {"button 4's key with four", true, {{P::L}}, kSysErrIgnore, true},
      {"a hot key with Alt is none", true, {{P::A, alt}, {P::Enter}}, kSysErrRetry, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetSysErrorFlags();
    OwnTexts(!c.Four);
    Keys(c.Keys);
    EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), c.Answer);
    EXPECT_TRUE(Con.ScriptDone());
    EXPECT_EQ(UserAbort, c.Answer == kSysErrAbort);
    EXPECT_EQ(SysErrAnsweredOne, c.Answer == kSysErrRetry);
    EXPECT_EQ(SysErrAnswerAll, c.All);
  }
}

TEST_F(SystemErrors, TheFlagsAnswerWithoutABox) {
  // "All" answers every later error that offers it, not the others.
  OwnTexts(false);
  SysErrAnswerAll = true;
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), kSysErrIgnore);
  OwnTexts(true);
  Keys({{PcKey::Enter}});
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), kSysErrRetry);
  EXPECT_TRUE(Con.ScriptDone());
  // The quiet abort serves one error.
  ResetSysErrorFlags();
  SysErrQuietAbort = true;
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), kSysErrAbort);
  EXPECT_FALSE(SysErrQuietAbort);
  EXPECT_TRUE(UserAbort);
  // While the break flag holds, every error aborts.
  EXPECT_EQ(SystemErrorBox(os::ERROR_WRITE_PROTECT, 0), kSysErrAbort);
  UserAbort = false;
  Keys({{PcKey::Esc}});
  EXPECT_EQ(SystemErrorBox(os::ERROR_WRITE_PROTECT, 0), kSysErrAbort);
  EXPECT_TRUE(Con.ScriptDone());
}

// Drawn over the windows and taken away again to the last cell; its
// shadow darkens the cells beside and below it; the text and number lines
// centred.
TEST_F(SystemErrors, TheScreenUnderTheBoxComesBack) {
  OwnTexts(true);
  Desk->Insert(new TWindow(TRect(10, 3, 70, 20), "Below", wnNoNumber));
  App->DrawView();
  const std::vector<uint16_t> before = ScreenCells(Con);
  // 40 wide and 8 high in the middle of the screen: columns 20-59, rows
  // 8-15; the shadow two columns to the right and one row below.
  std::vector<std::string> seen;
  Con.OnWait = [&] {
    if (!seen.empty()) return;
    seen = {Glyphs(20, 8, 1),  Glyphs(59, 15, 1), Glyphs(20, 8, 40), Glyphs(20, 10, 40),
            Glyphs(20, 12, 40), Glyphs(20, 14, 40)};
    seen.push_back(std::to_string(Con.AttrAt(60, 9)) + " " + std::to_string(Con.AttrAt(22, 16)) + " " +
                   std::to_string(Con.AttrAt(19, 9)));
  };
  Keys({{PcKey::Esc}});
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 2), kSysErrAbort);
  Con.OnWait = nullptr;
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[0], "╔");
  EXPECT_EQ(seen[1], "╝");
  EXPECT_EQ(seen[2], "╔════════════════ T857 ════════════════╗");
  EXPECT_EQ(seen[3], "║                 T838                 ║");
  EXPECT_EQ(seen[4], "║               #2 (21)                ║");
  EXPECT_EQ(seen[5], "║         Abort          Retry         ║");
  EXPECT_EQ(seen[6], "8 8 " + std::to_string(before[9 * 80 + 19] >> 8));
  EXPECT_EQ(ScreenCells(Con), before);
}

// A right release hides the box so what lies under it can be read; the
// next key only shows it again. F1 asks the application for the box's help;
// Shift+Alt+Ins runs the user menu from the box.
TEST_F(SystemErrors, TheBoxHidesAndShowsAndHandsOnHelpAndTheUserMenu) {
  OwnTexts(true);
  App->DrawView();
  const std::string under = Row(10);
  std::vector<std::string> seen;
  Con.OnWait = [&] { seen.push_back(Row(10)); };
  const int64_t t = Con.Now();
  Con.Mouse(t + 50, 30, 14, os::kMouB2);
  Con.Mouse(t + 100, 30, 14, 0);
  Con.Key(t + 400, PcKey::X);
  Con.Key(t + 700, PcKey::Esc);
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), kSysErrAbort);
  Con.OnWait = nullptr;
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.front(), under);  // shown first
  const auto hidden = std::find(seen.begin(), seen.end(), under);
  ASSERT_NE(hidden, seen.end());
  EXPECT_NE(std::find_if(hidden, seen.end(), [&](const std::string& R) { return R != under; }), seen.end())
      << "shown again after the key";
  EXPECT_EQ(Row(10), under);

  UserAbort = false;
  auto* log = Put(new test::CommandLog);
  static int menus = 0;
  static int32_t menuMode = -1;
  menus = 0;
  UiSeams.Shell.UserMenu = [](int32_t Mode) {
    ++menus;
    menuMode = Mode;
  };
  Keys({{PcKey::F1}, {PcKey::Insert, os::kModAlt}, {PcKey::Insert, os::kModAlt | os::kModShift}, {PcKey::Enter}});
  EXPECT_EQ(SystemErrorBox(os::ERROR_NOT_READY, 0), kSysErrRetry);
  ASSERT_EQ(log->Seen.size(), 1u);
  EXPECT_EQ(log->Seen[0].first, cmHelp);
  EXPECT_EQ(reinterpret_cast<intptr_t>(log->Seen[0].second), hcSysErrorBox);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(menuMode, 0);
}

// Screens of every size: the box stays inside the buffer (the sanitizers
// watch it), answers, and leaves the screen as it found it; before there
// is a screen it answers Abort without a box.
TEST(SystemErrorScreens, EverySizeOfScreenKeepsTheBoxInsideTheBuffer) {
  struct Case {
    int Cols, Rows;
    bool Desktop;
    bool Screen;
  };
  const Case cases[] = {{80, 25, true, true}, {30, 8, true, true}, {20, 5, true, true},
                        {10, 3, true, true},  {40, 12, false, true}, {80, 25, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + (c.Desktop ? "" : ", no desktop") +
                 (c.Screen ? "" : ", no screen"));
    os::HeadlessConsole con(c.Cols, c.Rows);
    con.Install();
    ResetFramework();
    ResetSysErrorFlags();
    InstallBoxHooks();
    if (!c.Screen) {
      EXPECT_EQ(SysErrorHook(os::ERROR_NOT_READY, 0), kSysErrAbort);
      EXPECT_TRUE(UserAbort);
      continue;
    }
    InitScreenUnit();
    InitVideo();
    {
      Owned<test::TestApp> app(new test::TestApp);
      if (c.Desktop) {
        auto* desk = new TDesktop(TRect(0, 1, c.Cols, c.Rows - 1));
        app->Insert(desk);
        Framework.Desktop = desk;
      }
      app->DrawView();
      const std::vector<uint16_t> before = ScreenCells(con);
      for (os::PcKey k : {PcKey::Tab, PcKey::Enter}) con.Key(con.Now() + 50, k);
      // Host texts: four buttons, the widest row; texts never loaded.
      EXPECT_EQ(SysErrorHook(os::ERROR_NOT_READY, 0), kSysErrIgnore);
      EXPECT_TRUE(con.ScriptDone());
      EXPECT_EQ(ScreenCells(con), before);
    }
    DoneVideo(true, false);
  }
  ResetFramework();
}

}  // namespace
}  // namespace qor
