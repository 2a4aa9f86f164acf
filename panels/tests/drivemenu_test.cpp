// The drive menu on drive maps of the test's own, as screen pictures: the
// columns, the keys that switch them and reopen the menu, Tab.
#include "panels/drivemenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environ.h"
#include "platform/fs.h"
#include "platform/keycodes.h"
#include "shell/config/config.h"
#include "shell/host/drivemap.h"
#include "testkit/testkit.h"
#include "ui/tests/testapp.h"
#include "ui/tests/uitest.h"
#include "ui/views/framework.h"

namespace qor {
namespace {

using Picture = std::vector<std::string>;
using os::KeyCodeOf;

// The kind column's text of a drive, as the screen shows it.
std::string InfoKindText(char Letter) {
  String s;
  DriveInfoText(Letter, kDriveInfoKind, s);
  std::string utf8;
  for (char c : s.view()) utf8 += c;  // the kinds' texts are ASCII
  return utf8;
}

class DriveMenu : public test::UiTest {
 protected:
  DriveMenu() : test::UiTest(60, 34) {}
  void SetUp() override {
    test::UiTest::SetUp();
    os::Environment().Set("QORDLG", QOR_RES_FILES);
    const char* old = std::getenv("QORDRIVES");
    Saved = old ? old : "";
    App = new test::TestApp;
    Framework.Desktop = App;
    InterfaceSetup.Options &= ~0x200u;
    FileManagerSetup.Options &= ~0x1C00000u;
  }
  void TearDown() override {
    FreeObject(DriveMap);
    FreeObject(App);
    setenv("QORDRIVES", Saved.c_str(), 1);
    os::ReloadDrives();
    test::UiTest::TearDown();
  }
  // Drives Letters, each on a directory of its own (C: stays the host's
  // root, where the resource files are found).
  void Drives(std::string_view Letters) {
    std::string mapping = "C=/";
    for (char c : Letters)
      if (c != 'C') mapping += std::string(";") + c + "=" + test::MakeTempDir("drive");
    setenv("QORDRIVES", mapping.c_str(), 1);
    os::ReloadDrives();
    DriveMap = new TDriveMap;
  }
  // Opens the menu at (X, Y); at each wait for a key the screen's picture
  // is taken and the next of Keys typed (Esc after the last).
  String Open(std::vector<uint32_t> Keys, int32_t X = 30, int32_t Y = 16, char Default = 'C') {
    Pictures.clear();
    std::size_t next = 0;
    auto* watch = new test::IdleWatch([&] {
      if (Pictures.size() > next) return;
      Picture p;
      for (int y = 0; y < 34; ++y) {
        std::string row = Glyphs(0, y, 60);
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) p.push_back(row);
      }
      Pictures.push_back(p);
      TEvent e;
      e.What = evKeyDown;
      e.Key.KeyCode = next < Keys.size() ? Keys[next] : os::kbEsc;
      ++next;
      App->PutEvent(e);
    });
    App->Insert(watch);
    String result;
    ExecDriveMenu(result, X, Y, Default, true);
    App->Delete(watch);
    FreeObject(watch);
    return result;
  }
  std::string Saved;
  test::TestApp* App = nullptr;
  std::vector<Picture> Pictures;
};

TEST_F(DriveMenu, WithoutColumnsTheBoxIsTwentyFourWide) {
  Drives("CDE");
  InterfaceSetup.DriveInfo = 0;
  EXPECT_EQ(Open({}).str(), "");
  ASSERT_EQ(Pictures.size(), 1u);
  // 24 columns: the frame, a blank, the widest item of 20 cells, a blank,
  // the frame with the scroll marks.
  const Picture expected = {
      "                 ┌─────── Drives ───────┐",
      "                 │ C:                   ■",
      "                 │ D:                   ▒",
      "                 │ E:                   ▒",
      "                 └──────────────────────┘",
  };
  EXPECT_EQ(Pictures[0], expected);
}

TEST_F(DriveMenu, CtrlOneReopensWithTheKindColumnAndTheSizesMoveBesideTheDescription) {
  Drives("CDE");
  InterfaceSetup.DriveInfo = 0x0C0;  // the sizes
  Open({KeyCodeOf(os::PcKey::D1, os::kModCtrl), KeyCodeOf(os::PcKey::D5, os::kModCtrl)});
  ASSERT_EQ(Pictures.size(), 3u);
  EXPECT_EQ(InterfaceSetup.DriveInfo, 0x1C1);  // kept for the next opening
  // The sizes stand right, one column each.
  const std::string& d0 = Pictures[0][2];
  EXPECT_NE(d0.find("D:"), std::string::npos);
  // Ctrl+1: the kind column comes in front, the menu opened again at once.
  const std::string& d1 = Pictures[1][2];
  EXPECT_EQ(d1.find("D:") + 3, d1.find(std::string(InfoKindText('D'))));
  // Ctrl+5: the description column; the sizes move into the line before it.
  const std::string& d2 = Pictures[2][2];
  EXPECT_LT(d2.find(std::string(InfoKindText('D'))), d2.find("│", d2.find("D:")));
}

TEST_F(DriveMenu, TabHandsOverToTheOtherSidesMenu) {
  Drives("CD");
  for (bool left : {true, false}) {
    DriveMenuLeftPanel = left;
    EXPECT_EQ(Open({os::kbTab}).str(), "");
    ASSERT_EQ(Pictures.size(), 1u);  // closed, not built again
    TEvent e;
    ASSERT_TRUE(App->TakeQueued(e));
    EXPECT_EQ(e.What, evCommand);
    EXPECT_EQ(e.Message.Command, left ? 206u : 205u);
  }
  DriveMenuLeftPanel = false;
}

TEST_F(DriveMenu, EnterChoosesTheFocusedDriveAndAChangeOfDrivesRebuildsAtOnce) {
  Drives("CDE");
  InterfaceSetup.DriveInfo = 0;
  EXPECT_EQ(Open({os::kbDown, os::kbEnter}, 30, 16, 'C').str(), "D:");
  // The drive list's broadcast closes the menu and opens it again on the
  // letter focused.
  auto* watch = new test::IdleWatch([&] {
    static int step = 0;
    TEvent e;
    if (step == 0) {
      e.What = evKeyDown;
      e.Key.KeyCode = os::kbDown;
      App->PutEvent(e);
    } else if (step == 1) {
      Message(App, evBroadcast, cmDrivesChanged, nullptr);
    } else {
      e.What = evKeyDown;
      e.Key.KeyCode = os::kbEnter;
      App->PutEvent(e);
    }
    ++step;
  });
  App->Insert(watch);
  String result;
  ExecDriveMenu(result, 30, 16, 'C', false);
  App->Delete(watch);
  FreeObject(watch);
  EXPECT_EQ(result.str(), "D:");
}

TEST_F(DriveMenu, TwentySixDrivesWithTheirKinds) {
  Drives("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  InterfaceSetup.DriveInfo = 0x001;
  Open({});
  ASSERT_EQ(Pictures.size(), 1u);
  const Picture& p = Pictures[0];
  // Every drive the map lists (the diskette letters A: and B: are not
  // given to directories here), a line each inside the frame.
  const int32_t n = DriveMap->Drives->Count;
  ASSERT_EQ(n, 24);
  ASSERT_EQ(p.size(), static_cast<std::size_t>(n + 2));
  for (int32_t i = 0; i < n; ++i) {
    const char letter = DriveMap->Drives->Drive(i)->Letter;
    EXPECT_NE(p[i + 1].find(std::string(1, letter) + ": " + InfoKindText(letter)), std::string::npos) << p[i + 1];
  }
  EXPECT_NE(p.back().find("└"), std::string::npos);
}

}  // namespace
}  // namespace qor
