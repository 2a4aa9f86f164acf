/*
 * Checks a set of 16-bit command numbers kept as a bit map, changed one command at a time or by
 * lists, and then an unsigned comparison chosen by number. The calls that change the set answer
 * whether they changed anything, so the tests repeat a call and expect false the second time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/cmdset.h"

namespace qor {
namespace {

TEST(CommandSet, IncludeAndExcludeAnswerWhetherTheSetChanged) {
  auto set = std::make_unique<TCommandSet>();
  EXPECT_TRUE(CmdSetInclude(*set, 33));
  EXPECT_FALSE(CmdSetInclude(*set, 33));
  EXPECT_EQ(set->Bits[1], 1u << 1);  // command C is bit C and 31 of word C shr 5
  EXPECT_TRUE(CmdSetTest(*set, 33));
  EXPECT_FALSE(CmdSetTest(*set, 32));
  EXPECT_TRUE(CmdSetExclude(*set, 33));
  EXPECT_FALSE(CmdSetExclude(*set, 33));
  // 65535 ends a list but is an ordinary command for the single routines.
  EXPECT_TRUE(CmdSetInclude(*set, 65535));
  // 65535 shr 5 is 2047, and 65535 and 31 is 31: the highest bit of the last word.
  EXPECT_EQ(set->Bits[2047], 1u << 31);
}

TEST(CommandSet, ListsEndWithFFFF) {
  auto set = std::make_unique<TCommandSet>();
  const uint16_t empty[] = {kCmdListEnd};
  EXPECT_FALSE(CmdSetIncludeList(*set, empty));
  const uint16_t list[] = {0, 300, 0, kCmdListEnd, 7};
  EXPECT_TRUE(CmdSetIncludeList(*set, list));
  EXPECT_FALSE(CmdSetIncludeList(*set, list));
  EXPECT_TRUE(CmdSetTest(*set, 0));
  EXPECT_TRUE(CmdSetTest(*set, 300));
  EXPECT_FALSE(CmdSetTest(*set, 7));
  EXPECT_FALSE(CmdSetTest(*set, 65535));
  const uint16_t some[] = {300, 5, kCmdListEnd};
  // One change is enough for true: 5 was not in the set, but 300 was.
  EXPECT_TRUE(CmdSetExcludeList(*set, some));
  EXPECT_FALSE(CmdSetExcludeList(*set, some));
  EXPECT_TRUE(CmdSetTest(*set, 0));
}

TEST(UnsignedCompare, OpSelectsTheComparison) {
  // 0xFFFFFFFF is -1 signed but the largest value unsigned.
  const uint32_t big = 0xFFFFFFFFu, one = 1;
  struct Case {
    uint32_t Op;
    bool BigOne, OneBig, OneOne;
  };
  // By these results 0 to 5 stand for <, <=, =, <>, >= and >, and 99 shows a number beyond them
  // acting like 5.
  const Case cases[] = {
      {0, false, true, false}, {1, false, true, true}, {2, false, false, true},
      {3, true, true, false},  {4, true, false, true}, {5, true, false, false},
      {99, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Op);
    EXPECT_EQ(UCompare(c.Op, big, one), c.BigOne);
    EXPECT_EQ(UCompare(c.Op, one, big), c.OneBig);
    EXPECT_EQ(UCompare(c.Op, one, one), c.OneOne);
  }
}

}  // namespace
}  // namespace qor
