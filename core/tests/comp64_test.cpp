/*
 * Checks 64-bit integer arithmetic, bit operations, radix texts, numbered conditions and rounding
 * against fixed results, most of them at the edges of the range. The integer cases are computed
 * while their table is built and compared afterwards, each under its own name.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/comp64.h"
#include "core/runerror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

TEST(Comp64, Integers) {
  struct Case {
    const char* Name;
    int64_t Got;
    int64_t Want;
  };
  // Shifts by the full width or more push out every bit, leaving 0 or the sign, while rotations
  // take the count modulo the width: RolByte by 9 is a rotation by 1, so 0x81 becomes 0x03.
  // Division truncates toward zero and the remainder has the sign of the dividend.
  const Case cases[] = {
      {"CompShl(1, 64)", CompShl(1, 64), 0},
      {"CompSar(-8, 100)", CompSar(-8, 100), -1},
      {"CompSar(-8, 2)", CompSar(-8, 2), -2},
      {"CompShr(-1, 60)", CompShr(-1, 60), 15},
      {"CompShr(-1, 64)", CompShr(-1, 64), 0},
      {"CompDiv(-7, 2)", CompDiv(-7, 2), -3},
      {"CompMod(-7, 2)", CompMod(-7, 2), -1},
      {"CompMod(7, -2)", CompMod(7, -2), 1},
      {"CompMul exact in 63 bits", CompMul(3037000499, 3037000499), 9223372030926249001},
      {"CompMul(-4, 5)", CompMul(-4, 5), -20},
      {"CompMul overflow gives the integer indefinite", CompMul(INT64_MAX, 2), INT64_MIN},
      {"CompDiv(min, -1) gives the integer indefinite", CompDiv(INT64_MIN, -1), INT64_MIN},
      {"CompDiv by 0 gives the integer indefinite", CompDiv(5, 0), INT64_MIN},
      {"CompNeg(min)", CompNeg(INT64_MIN), INT64_MIN},
      {"CompNot(0)", CompNot(0), -1},
      {"CompLowestBit(0)", CompLowestBit(0), -1},
      {"CompLowestBit(12)", CompLowestBit(12), 2},
      {"CompHighestBit(2^63)", CompHighestBit(INT64_MIN), 63},
      {"CompHighestBit(0)", CompHighestBit(0), -1},
      {"CompBitCount(-1)", CompBitCount(-1), 64},
      {"CompIsPowerOf2(2^63)", CompIsPowerOf2(INT64_MIN), 1},
      {"CompIsPowerOf2(0)", CompIsPowerOf2(0), 0},
      {"CompIsPowerOf2(6)", CompIsPowerOf2(6), 0},
      {"RolByte(0x81, 9)", RolByte(0x81, 9), 0x03},
      {"RorByte(0x03, 1)", RorByte(0x03, 1), 0x81},
      {"RolWord(0x8001, 17)", RolWord(0x8001, 17), 0x0003},
      {"RorLong(1, 33)", RorLong(1, 33), 0x80000000},
      {"CompRor(1, 1)", CompRor(1, 1), INT64_MIN},
      {"CompRol(min, 65)", CompRol(INT64_MIN, 65), 1},
      {"CompRol(5, 64)", CompRol(5, 64), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Got, c.Want);
  }
  uint32_t rem = 0;
  EXPECT_EQ(DivModU32(0xFFFFFFFFu, 10, rem), 429496729u);
  EXPECT_EQ(rem, 5u);
  // Unlike CompDiv, which returns a value for a zero divisor, this one stops with run error 200.
  EXPECT_RUN_ERROR(200, DivModU32(1, 0, rem));
}

TEST(Comp64, RadixTexts) {
  // Negative values are written as their 64-bit pattern, without a sign, and leading zeros are
  // left out.
  EXPECT_EQ(CompToBinStr(5), "101");
  EXPECT_EQ(CompToOctStr(8), "10");
  EXPECT_EQ(CompToHexStr(0), "0");
  EXPECT_EQ(CompToHexStr(-1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(CompToHexStr(0xABC), "ABC");
  EXPECT_EQ(CompToOctStr(-1), "1777777777777777777777");  // 64 bits, top digit 1
  EXPECT_EQ(CompToBinStr(INT64_MIN).size(), 64u);
}

TEST(Comp64, Conditions) {
  // As an unsigned number -1 is the largest value, so it is not below 1.
  EXPECT_FALSE(CompareByCondition(-1, 1, 2));  // below, unsigned
  EXPECT_TRUE(CompareByCondition(-1, 1, 12));  // less, signed
  EXPECT_TRUE(CompareByCondition(1, 1, 4));
  EXPECT_TRUE(CompareByCondition(INT32_MIN, 1, 0));  // the subtraction overflows
  EXPECT_TRUE(CompareByCondition(3, 0, 10));         // 3: two bits, even parity
  // 7 has three bits set, so its parity is odd.
  EXPECT_TRUE(CompareByCondition(7, 0, 11));
  EXPECT_TRUE(CompareByCondition(5, 3, 15));
  // As reals, below is the signed order.
  EXPECT_TRUE(CompCompareByCondition(-5, 3, 2));
  EXPECT_TRUE(CompCompareByCondition(3, 3, 6));
  EXPECT_TRUE(CompCompareByCondition(4, 3, 7));
  EXPECT_FALSE(CompCompareByCondition(3, 3, 5));
}

TEST(Comp64, Rounding) {
  // Must come first: rounding 2.5 is inexact, and an unmasked exception would trap.
  MaskFpuExceptions();
  EXPECT_EQ(RoundExtToComp(2.5L), 2.0L);  // to nearest even
  EXPECT_EQ(RoundExtToComp(-3.5L), -4.0L);
  // For -2.7 cutting off and rounding up agree; only the floor moves away from zero.
  EXPECT_EQ(TruncExt(-2.7L), -2.0L);
  EXPECT_EQ(CeilExt(-2.7L), -2.0L);
  EXPECT_EQ(FloorExt(-2.2L), -3.0L);
  // Divides as reals and keeps the fraction that CompDiv would drop.
  EXPECT_EQ(CompDivExt(1, 4), 0.25L);
}

}  // namespace
}  // namespace qor
