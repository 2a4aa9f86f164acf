#include <gtest/gtest.h>

#include <regex>

#include "games/cpuinfo.h"

namespace qor {
namespace {

TEST(CpuInfo, DefinesLineNamesTheBuildsSymbols) {
  EXPECT_TRUE(std::regex_match(CompilerDefines().str(), std::regex(R"(\[DEFINES(/\w+)+\])")));
}

}  // namespace
}  // namespace qor
