// SIGTERM and SIGHUP as requests to end: noted, not fatal.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/console.h"

namespace qor::os {
namespace {

bool DefaultAction(int Sig) {
  struct sigaction sa {};
  sigaction(Sig, nullptr, &sa);
  return !(sa.sa_flags & SA_SIGINFO) && sa.sa_handler == SIG_DFL;
}

TEST(EndRequest, TheFirstSignalIsNotedUntilReset) {
  EXPECT_EQ(EndRequest(), 0);
  InstallEndRequest();
  raise(SIGHUP);
  raise(SIGTERM);
  EXPECT_EQ(EndRequest(), SIGHUP);
  ResetEndRequest();
  EXPECT_EQ(EndRequest(), 0);
  EXPECT_TRUE(DefaultAction(SIGTERM));
  EXPECT_TRUE(DefaultAction(SIGHUP));
}

}  // namespace
}  // namespace qor::os
