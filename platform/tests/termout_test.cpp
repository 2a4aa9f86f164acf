// The terminal console's output on a pseudo-terminal of the test's own:
// nothing goes out while the program polls, the screen goes out when it
// waits; where the terminal answers the repeat probe, a run of one cell
// goes out as the cell and a count.
#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(TerminalOutput, ThePollsSendNothingTheWaitSendsTheScreen) {
  struct Case {
    const char* Report;  // the answer to the probe of a one-byte repeat
    std::string Row;     // how the forty cells went out
  };
  for (const Case& c : {Case{"\x1b[2;3R", "x\x1b[39b"}, Case{"\x1b[2;2R", std::string(40, 'x')}}) {
    SCOPED_TRACE(c.Report);
    const std::string dir = test::MakeTempDir("termout");
    test::PtyProgram p;
    p.Answers.emplace_back("\x1b[2;1Hx\x1b[1b\x1b[6n", c.Report);
    p.Answers.emplace_back("\x1b[c", "\x1b[?62;22c");
    ASSERT_TRUE(p.Start({QOR_TERMOUT}, {"TERM=xterm", "HOME=" + dir}, dir));
    ASSERT_EQ(p.Wait(), 0) << p.Output();
    const std::string& out = p.Output();
    const std::size_t polled = out.find("\x1b]2;polled\x07");
    ASSERT_NE(polled, std::string::npos);
    const std::size_t row = out.find(c.Row, polled);
    EXPECT_NE(row, std::string::npos);
    EXPECT_NE(out.find("drawn", polled), std::string::npos);
    EXPECT_EQ(out.substr(0, polled).find("drawn"), std::string::npos);
  }
}

}  // namespace
}  // namespace qor
