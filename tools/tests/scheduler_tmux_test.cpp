// The scheduler in QOR itself on a real terminal: the window from the
// Tools menu, two events added through the editor and its month grid, the
// file written; reordering and the moving mode leave the file alone; the
// window comes back with the desktop file; deleting the last event erases
// the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

TEST(Scheduler, TheWindowEditsTheEventsAndComesBackInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  const std::string file = home + "/qor.dat";
  TmuxServer tmux;
  const std::string qor = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
  const std::string run = qor + "; echo first=$?; read go; " + qor + "; echo second=$?; exec sleep 60";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const auto awaits = [&](const std::string& Text) { return WaitFor([&] { return shows(Text); }); };
  const auto fileBytes = [&] {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? test::ReadHostFile(file) : std::string("-");
  };
  ASSERT_TRUE(awaits("FREEWARE")) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();

  // Later in the year than today (on the last days of December the last
  // second of the year): next month's 2nd on the grid, or a week on.
  const std::time_t now = std::time(nullptr);
  std::tm today = *std::localtime(&now);
  int month = today.tm_mon + 1, day = 2;
  std::string gridKeys = "+ Right Enter";
  if (month == 12) {
    day = std::min(today.tm_mday + 7, 31);
    gridKeys = "Down Enter";
  } else {
    ++month;
  }
  char date[40];
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", day, month, today.tm_year + 1900);
  const auto addEvent = [&](const std::string& Text) {
    tmux.Keys("IC");
    ASSERT_TRUE(awaits("New event")) << tmux.Capture();
    tmux.Keys("M-a");
    tmux.Keys(gridKeys);
    tmux.Keys("M-r 23 M-i 59 M-s 59 M-t " + Quote(Text) + " M-u Enter");
    ASSERT_TRUE(WaitFor([&] { return !shows("New event") && shows(std::string(date) + " │ 23:59:59 " + Text); }))
        << tmux.Capture();
  };

  tmux.Keys("M-t");
  ASSERT_TRUE(awaits("Scheduler")) << tmux.Capture();
  tmux.Keys("s");
  ASSERT_TRUE(awaits("Events")) << tmux.Capture();
  addEvent("Tea");
  EXPECT_NE(fileBytes().find("\x03Tea"), std::string::npos);
  tmux.Keys("Down");
  addEvent("Milk");
  const std::string saved = fileBytes();
  ASSERT_NE(saved.find("\x04Milk"), std::string::npos);
  ASSERT_LT(saved.find("Tea"), saved.find("Milk"));

  const auto order = [&] {
    const std::string screen = tmux.Capture();
    const std::size_t tea = screen.find("23:59:59 Tea"), milk = screen.find("23:59:59 Milk");
    return tea == std::string::npos || milk == std::string::npos ? std::string("?") : tea < milk ? "Tea Milk" : "Milk Tea";
  };
  EXPECT_EQ(order(), "Tea Milk");
  tmux.Keys("C-Up");
  ASSERT_TRUE(WaitFor([&] { return order() == "Milk Tea"; })) << tmux.Capture();
  // The moving mode carries Milk down; Esc puts it back.
  tmux.Keys("M-m Down");
  ASSERT_TRUE(WaitFor([&] { return order() == "Tea Milk"; })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return order() == "Milk Tea"; })) << tmux.Capture();
  EXPECT_EQ(fileBytes(), saved);

  tmux.Keys("M-x");
  ASSERT_TRUE(awaits("Do you really want to quit QOR?")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(awaits("first=0")) << tmux.Capture();
  tmux.Keys("Enter");
  // Back with the desktop: the events in the file's order.
  ASSERT_TRUE(WaitFor([&] { return shows("Events") && order() == "Tea Milk"; })) << tmux.Capture();
  tmux.Keys("Delete");
  ASSERT_TRUE(awaits("Do you wish to delete")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows("23:59:59 Tea"); })) << tmux.Capture();
  EXPECT_EQ(fileBytes().find("Tea"), std::string::npos);
  tmux.Keys("Delete");
  ASSERT_TRUE(awaits("Do you wish to delete")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return !shows("23:59:59 Milk"); })) << tmux.Capture();
  EXPECT_EQ(fileBytes(), "-");
  tmux.Keys("M-x");
  ASSERT_TRUE(awaits("Do you really want to quit QOR?")) << tmux.Capture();
  tmux.Keys("Enter");
  EXPECT_TRUE(awaits("second=0")) << tmux.Capture();
}

}  // namespace
}  // namespace qor
