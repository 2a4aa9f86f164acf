// The games in QOR itself on a real terminal: this build's qor in tmux
// (80 x 25, a home of its own), its first start's about box closed and the
// menu bar's Games menu opened.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testkit/testkit.h"
#include "testkit/tmux.h"

namespace qor::test {

// Tools, Games by their hot letters; a failure carries the screen.
inline testing::AssertionResult OpenGamesMenu(TmuxServer& Tmux) {
  const std::string home = MakeTempDir("qor-home");
  const std::string run = "HOME=" + Quote(home) + " QOR=" + Quote(home) + " XDG_CONFIG_HOME=" + Quote(home) + " " +
                          Quote(QOR_BUILD_DIR "/bin/qor") + " /QUIET";
  if (!Tmux.Start("sh -c " + Quote(run), 80, 25)) return testing::AssertionFailure() << "tmux cannot start";
  const auto shows = [&](const std::string& Text) { return Tmux.Capture().find(Text) != std::string::npos; };
  const auto next = [&](const char* Keys, const std::function<bool()>& Ready) {
    if (Keys) Tmux.Keys(Keys);
    return WaitFor(Ready);
  };
  if (!next(nullptr, [&] { return shows("FREEWARE"); }) || !next("Escape", [&] { return !shows("FREEWARE"); }) ||
      !next("F10", [&] { return shows("Files"); }) || !next("t", [&] { return shows("Games"); }) ||
      !next("g", [&] { return shows("Gomoku") && shows("2048"); }))
    return testing::AssertionFailure() << Tmux.Capture();
  return testing::AssertionSuccess();
}

}  // namespace qor::test
