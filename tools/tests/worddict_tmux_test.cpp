// The word dictionary in QOR on a real terminal (a tmux pane, a home of its
// own): opened from the Tools menu, a new dictionary and its language,
// words added through the window's menu line and found, the focused word
// to the clipboard (the clipboard file) and into the pattern, and the
// question before a modified dictionary closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor {
namespace {

using test::Quote;
using test::TmuxServer;
using test::WaitFor;

TEST(WordDictionary, IsOpenedFilledSearchedAndClosedInTmux) {
  test::RequireTmux();
  const std::string home = test::MakeTempDir("qor-home");
  TmuxServer tmux;
  // QOR starts in its home, where the new dictionary is made.
  const std::string run = "cd " + Quote(home) + " && HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET; echo rc=$?; exec sh";
  ASSERT_TRUE(tmux.Start("sh -c " + Quote(run), 80, 25)) << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return tmux.Capture().find(Text) != std::string::npos; };
  const auto keys = [&](const std::string& Keys, const std::string& Then) {
    tmux.Keys(Keys);
    return WaitFor([&] { return shows(Then); });
  };
  // The first start's about box.
  ASSERT_TRUE(WaitFor([&] { return shows("FREEWARE"); })) << tmux.Capture();
  tmux.Keys("Escape");
  ASSERT_TRUE(WaitFor([&] { return !shows("FREEWARE"); })) << tmux.Capture();
  ASSERT_TRUE(keys("M-t", "Word dictionary")) << tmux.Capture();
  ASSERT_TRUE(keys("w", "Regular expression")) << tmux.Capture();
  // A name that does not exist: a new dictionary of the language chosen.
  ASSERT_TRUE(keys("M-d", "Open or create")) << tmux.Capture();
  ASSERT_TRUE(keys("Enter", "*.DIC")) << tmux.Capture();
  ASSERT_TRUE(keys("words.dic Enter", "Dictionary language")) << tmux.Capture();
  ASSERT_TRUE(keys("Enter", "words.dic")) << tmux.Capture();
  for (const char* word : {"cat", "cut", "cart"}) {
    ASSERT_TRUE(keys("M-e", "Add a word...")) << tmux.Capture();
    ASSERT_TRUE(keys("Enter", "Word to add")) << tmux.Capture();
    tmux.Keys(std::string(word) + " Enter");
    ASSERT_TRUE(WaitFor([&] { return !shows("Word to add"); })) << tmux.Capture();
  }
  ASSERT_TRUE(WaitFor([&] { return shows("0/3*"); })) << tmux.Capture();
  // The pattern, and Enter presses the default button.
  ASSERT_TRUE(keys("c?t Enter", "Words found: 2")) << tmux.Capture();
  ASSERT_TRUE(keys("Enter", "2/3*")) << tmux.Capture();
  ASSERT_TRUE(shows("   cat ") && shows("   cut ")) << tmux.Capture();
  // Copy (21) puts the focused word on the clipboard; as the pattern (22)
  // it also fills the pattern line.
  ASSERT_TRUE(keys("M-e", "Copy the word")) << tmux.Capture();
  tmux.Keys("c");
  const auto clipboard = [&] { return access((home + "/qor.clp").c_str(), R_OK) == 0 ? test::ReadHostFile(home + "/qor.clp") : ""; };
  ASSERT_TRUE(WaitFor([&] { return clipboard() == "cat\r\n"; })) << tmux.Capture();
  ASSERT_TRUE(keys("M-e", "Copy as the pattern")) << tmux.Capture();
  tmux.Keys("p");
  // The pattern line is the window's fourth row.
  ASSERT_TRUE(WaitFor([&] {
    const auto lines = test::Lines(tmux.Capture());
    return lines.size() > 4 && lines[4].starts_with(U"\u2551   cat ");
  })) << tmux.Capture();
  // Quitting closes the window: it asks about the changed dictionary
  // first, and Yes saves it.
  ASSERT_TRUE(keys("M-x", "Do you really want to quit QOR?")) << tmux.Capture();
  ASSERT_TRUE(keys("Enter", "The dictionary has changed. Save it?")) << tmux.Capture();
  tmux.Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return shows("rc=0"); })) << tmux.Capture();
  const std::string saved = test::ReadHostFile(home + "/words.dic");
  EXPECT_EQ(saved.substr(0, 4), "SLOE");
  EXPECT_EQ(saved.size(), 4u + 12u + (2 + 4) + (2 + 1) + (2 + 2) + 1u) << "cart, cat, cut share their prefixes";
}

}  // namespace
}  // namespace qor
