#include "core/progutil.h"

#include <gtest/gtest.h>

#include "platform/args.h"

namespace qor {
namespace {

TEST(SwitchPos, PrefixMatchIgnoresCaseAndAcceptsDash) {
  // "/\xAF" is a switch with a small Cyrillic letter: matched as its capital.
  os::SetProgramArgs({"qor", "file.txt", "-nomouse", "/forcesave", "/\xAF"});
  EXPECT_EQ(SwitchPos("/NOMOUSE"), 2);
  EXPECT_EQ(SwitchPos("/FORCE"), 3);
  EXPECT_EQ(SwitchPos("/\x8F"), 4);
  EXPECT_EQ(SwitchPos("/QUIET"), 0);
  EXPECT_EQ(SwitchPos("FILE"), 1);
  os::SetProgramArgs({"qor"});
}

}  // namespace
}  // namespace qor
