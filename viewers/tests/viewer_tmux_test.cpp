// The file viewer in qor on a real terminal: a desktop file whose pending
// action opens a text file by its extension (as a panel's Enter does)
// brings up the viewer window; F4 steps to the dump, Ctrl+PgDn reaches the
// end, and Alt+X stores the window in the desktop file, from which the next
// start brings it back.
#include <gtest/gtest.h>

#include <string>

#include "core/fileapi.h"
#include "core/progfiles.h"
#include "platform/fs.h"
#include "shell/desktopfile.h"
#include "shell/tests/appkit.h"
#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

class ViewerTerminal : public test::AppTest {
 protected:
  void SetUp() override {
    HomeHost = test::MakeTempDir("qor-home");
    test::MapDrive('H', HomeHost);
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

TEST_F(ViewerTerminal, AViewedFileSwitchesModesAndIsStoredWithTheDesktop) {
  test::RequireTmux();
  const std::string work = test::MakeTempDir("qor-view");
  std::string text;
  for (int i = 1; i <= 3000; ++i) text += "line number " + std::to_string(i) + "\n";
  test::WriteHostFile(work + "/a.txt", text);
  std::string program;
  ASSERT_EQ(os::HostToProgramPath(work + "/a.txt", program), 0);
  SaveDesktopNow();
  std::string bytes = test::ReadHostFile(HomeHost + "/qor.dsk");
  const std::size_t field5 = kDesktopSignature.size() + 1 + kDesktopVersion.size() + 4 + 1;
  ASSERT_EQ(bytes[field5], '\0');
  const std::string action = "+" + program;
  bytes.replace(field5, 1, static_cast<char>(action.size()) + action);
  test::WriteHostFile(HomeHost + "/qor.dsk", bytes);
  test::WriteHostFile(HomeHost + "/qor.ini", "[Startup Defaults]\nLoad=2\n");

  const std::string qor = "HOME=" + test::Quote(HomeHost) + " QOR=" + test::Quote(HomeHost) +
                          " XDG_CONFIG_HOME=" + test::Quote(HomeHost) + " " + test::Quote(QOR_BUILD_DIR "/bin/qor") +
                          " /QUIET";
  // Between the two starts the shell waits for Enter.
  const std::string run = "cd " + test::Quote(work) + "; " + qor + "; echo first-done; read x; clear; " + qor +
                          "; exec sleep 30";
  test::TmuxServer tmux;
  ASSERT_TRUE(tmux.Start("sh -c " + test::Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  ASSERT_TRUE(test::WaitFor([&] { return shows("line number 1") && shows("line number 20"); })) << tmux.Capture();
  tmux.Keys("F4");
  ASSERT_TRUE(test::WaitFor([&] { return shows("00000000: line number 1"); })) << tmux.Capture();
  tmux.Keys("C-PageDown");
  ASSERT_TRUE(test::WaitFor([&] { return shows("line number 3000"); })) << tmux.Capture();
  tmux.Keys("F4");
  ASSERT_TRUE(test::WaitFor([&] { return shows("\xe2\x94\x82"); })) << "hex: " << tmux.Capture();
  tmux.Keys("F4");
  ASSERT_TRUE(test::WaitFor([&] { return shows(" db "); })) << "disassembly: " << tmux.Capture();
  tmux.Keys("F4");
  tmux.Keys("C-PageUp");
  ASSERT_TRUE(test::WaitFor([&] { return shows("line number 1") && !shows("00000000:"); })) << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("first-done"); })) << tmux.Capture();
  EXPECT_NE(test::ReadHostFile(HomeHost + "/qor.dsk").find("a.txt"), std::string::npos) << "the window is stored";
  tmux.Keys("Enter");
  ASSERT_TRUE(test::WaitFor([&] { return shows("line number 1") && shows("line number 20"); }))
      << "back from the desktop file: " << tmux.Capture();
  tmux.Keys("M-x");
  ASSERT_TRUE(test::WaitFor([&] { return shows("Do you really want to quit QOR?"); })) << tmux.Capture();
  tmux.Keys("Enter");
}

}  // namespace
}  // namespace qor
