// The table viewer in qor on a real terminal: a desktop file whose pending
// action opens a .DBF by its extension (as a panel's Enter does) brings up
// the grid; the arrows move the cell and the status line follows; Alt+F6
// renames the field in the file.
#include <gtest/gtest.h>

#include <string>

#include "core/progfiles.h"
#include "platform/fs.h"
#include "shell/desktopfile.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "testkit/tmux.h"
#include "viewers/tests/tablekit.h"

namespace qor {
namespace {

// HomeHost plays two parts: drive H of the test's own process and, through the environment, the
// home of the qor started in tmux. That is how a desktop saved here reaches the other program.
class TableTerminal : public test::AppTest {
 protected:
  void SetUp() override {
    HomeHost = test::MakeTempDir("qor-home");
    test::MapDrive('H', HomeHost);
    // The old HomeDir comes back only after AppTest::TearDown, so the base class both sets up and
    // tears down with drive H as home.
    SavedHome_ = HomeDir;
    HomeDir = "H:\\";
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    HomeDir = SavedHome_;
  }
  std::string HomeHost;

 private:
  String SavedHome_;
};

TEST_F(TableTerminal, EnterOpensTheGridAndAltF6RenamesAField) {
  test::RequireTmux();
  const std::string work = test::MakeTempDir("qor-table");
  test::WriteHostFile(work + "/people.dbf", test::DbaseTable(3, {{"NAME", 'C', 8}, {"CITY", 'C', 8}},
                                                             {"Ann     Oslo", "Bob     Riga", "Cid     Bonn"}));
  std::string program;
  ASSERT_EQ(os::HostToProgramPath(work + "/people.dbf", program), 0);
  SaveDesktopNow();
  std::string bytes = test::ReadHostFile(HomeHost + "/qor.dsk");
  // The zero byte at this offset is the length of a string that is still empty. It is swapped for
  // a new length byte and the text, so the action must stay within 255 characters.
  const std::size_t field5 = kDesktopSignature.size() + 1 + kDesktopVersion.size() + 4 + 1;
  ASSERT_EQ(bytes[field5], '\0');
  const std::string action = "+" + program;
  bytes.replace(field5, 1, static_cast<char>(action.size()) + action);
  test::WriteHostFile(HomeHost + "/qor.dsk", bytes);
  test::WriteHostFile(HomeHost + "/qor.ini", "[Startup Defaults]\nLoad=2\n");

  // The shell outlives qor: first-done appears only after qor has ended, and the sleep keeps the
  // pane open for the last capture.
  const std::string run = "cd " + test::Quote(work) + "; HOME=" + test::Quote(HomeHost) + " QOR=" +
                          test::Quote(HomeHost) + " XDG_CONFIG_HOME=" + test::Quote(HomeHost) + " " +
                          test::Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo first-done; exec sleep 30";
  test::TmuxServer tmux;
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("Ann") && shows("Riga") && shows("1/3"); })) << tmux.Capture();
  tmux.Keys("Down");
  tmux.Keys("Right");
  // Record 2 of 3, then CITY: index 1 counted from 0, at byte 9 of the record, after the flag byte
  // and the 8 bytes of NAME.
  ASSERT_TRUE(test::WaitFor([&] { return shows("2/3") && shows("[C 8,0]1/9"); })) << tmux.Capture();
  tmux.Keys("M-F6");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Edit Field"); })) << tmux.Capture();
  // With -l tmux sends the letters as text instead of looking them up as key names.
  tmux.Keys("-l TOWN");
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("TOWN") && !shows("Edit Field"); })) << tmux.Capture();
  // The 32-byte header and NAME's 32-byte descriptor put CITY's descriptor at 64. Its name slot is
  // 11 bytes, filled up with blanks.
  EXPECT_EQ("TOWN       ", test::ReadHostFile(work + "/people.dbf").substr(64, 11));
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("first-done"); })) << tmux.Capture();
}

}  // namespace
}  // namespace qor
