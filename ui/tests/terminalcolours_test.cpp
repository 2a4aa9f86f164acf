// The terminal's colours on a pseudo-terminal of the test's own: a changed
// colour register reaches the terminal at once, the colours are reset when
// the program hands the terminal over and when it ends, and sent again
// when it takes the terminal back; a terminal without a palette form gets
// none of it, and the registers are not offered as settable there.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(TerminalColours, ChangedColoursAreResetOnLeavingAndSentAgainOnComingBack) {
  struct Case {
    const char* Term;
    std::string Set, Reset;  // empty: the terminal gets no colours
  };
  for (const Case& c : {Case{"xterm-256color", "\x1b]4;4;rgb:ff/00/00\x1b\\", "\x1b]104\x1b\\"},
                        Case{"linux", "\x1b]P4ff0000", "\x1b]R"}, Case{"dumb", "", ""}}) {
    SCOPED_TRACE(c.Term);
    const std::string dir = test::MakeTempDir("palcheck");
    test::PtyProgram p;
    ASSERT_TRUE(p.Start({QOR_PALCHECK, dir + "/log"}, {std::string("TERM=") + c.Term, "HOME=" + dir}, dir));
    ASSERT_EQ(p.Wait(), 0) << p.Output();
    const std::string& out = p.Output();
    EXPECT_EQ(test::ReadHostFile(dir + "/log"), c.Set.empty() ? "can 0\n" : "can 1\n");
    if (c.Set.empty()) {
      EXPECT_EQ(out.find("\x1b]4;"), std::string::npos);
      EXPECT_EQ(out.find("\x1b]104"), std::string::npos);
      EXPECT_EQ(out.find("\x1b]P"), std::string::npos);
      continue;
    }
    const std::size_t changed = out.find("\x1b]2;changed");
    ASSERT_NE(changed, std::string::npos);
    const std::size_t set = out.find(c.Set, changed);
    ASSERT_NE(set, std::string::npos);
    const std::size_t handed = out.find("\x1b]2;handed over", set);
    ASSERT_NE(handed, std::string::npos);
    const std::size_t reset = out.find(c.Reset, handed);
    ASSERT_NE(reset, std::string::npos);
    const std::size_t again = out.find(c.Set, reset);
    ASSERT_NE(again, std::string::npos);
    const std::size_t back = out.find("\x1b]2;back", again);
    ASSERT_NE(back, std::string::npos);
    EXPECT_NE(out.find(c.Reset, back), std::string::npos);
    // Nothing reset before the terminal was handed over.
    EXPECT_EQ(out.substr(0, handed).find(c.Reset), std::string::npos);
  }
}

}  // namespace
}  // namespace qor
