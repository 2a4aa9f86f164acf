// The terminal's colours on a pseudo-terminal of the test's own: a terminal
// that answers the start-up's question for a colour (OSC 4) gets a changed
// colour register at once, the colours are reset when the program hands
// the terminal over and when it ends, and sent again when it takes the
// terminal back; a terminal that does not answer, whatever its name, gets
// none of it, and the registers are not offered as settable there.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(TerminalColours, ChangedColoursAreResetOnLeavingAndSentAgainOnComingBack) {
  struct Case {
    const char* Term;
    bool Answers;            // the terminal answers the colour query
    std::string Set, Reset;  // empty: the terminal gets no colours
  };
  for (const Case& c : {Case{"xterm-256color", true, "\x1b]4;4;rgb:ff/00/00\x1b\\", "\x1b]104\x1b\\"},
                        Case{"dumb", true, "\x1b]4;4;rgb:ff/00/00\x1b\\", "\x1b]104\x1b\\"},
                        Case{"xterm-256color", false, "", ""}}) {
    SCOPED_TRACE(std::string(c.Term) + (c.Answers ? " answers" : " silent"));
    const std::string dir = test::MakeTempDir("palcheck");
    test::PtyProgram p;
    p.Answers.emplace_back("\x1b[c", "\x1b[?62;22c");
    if (c.Answers) p.Answers.emplace_back("\x1b]4;1;?\x1b\\", "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\");
    ASSERT_TRUE(p.Start({QOR_PALCHECK, dir + "/log"}, {std::string("TERM=") + c.Term, "HOME=" + dir}, dir));
    ASSERT_EQ(p.Wait(), 0) << p.Output();
    const std::string& out = p.Output();
    EXPECT_EQ(test::ReadHostFile(dir + "/log"), c.Set.empty() ? "can 0\n" : "can 1\n");
    if (c.Set.empty()) {
      EXPECT_EQ(out.find("\x1b]4;4;"), std::string::npos);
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
