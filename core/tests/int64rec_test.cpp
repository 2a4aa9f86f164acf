/*
 * Checks 64-bit integer arithmetic on a record type: its byte order in memory, wrapping and
 * checked operations, run errors, and decimal text with group separators. Inputs are built from
 * native integers and results compared with native ones, so each expected value can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/int64rec.h"
#include "core/runerror.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

Int64Rec R(int64_t V) { return Int64Rec::Of(V); }
constexpr int64_t kMin = INT64_MIN;
constexpr int64_t kMax = INT64_MAX;

TEST(Int64Rec, LowHalfFirst) {
  const Int64Rec v = R(0x1122334455667788);
  unsigned char b[8];
  std::memcpy(b, &v, 8);
  EXPECT_EQ(b[0], 0x88);
  EXPECT_EQ(b[7], 0x11);
  EXPECT_EQ(IntToInt64(-1), R(-1));
  EXPECT_EQ(CardToInt64(0xFFFFFFFFu), R(0xFFFFFFFF));
}

TEST(Int64Rec, Arithmetic) {
  struct Case {
    const char* Name;
    Int64Rec Got;
    int64_t Want;
  };
  // Some of these have no defined native answer: a shift by 64 gives 0, and the most negative
  // value divided by -1 stays itself, because 2^63 does not fit. 2^62 times 4 is 2^64, whose low
  // 64 bits are 0. In the unsigned cases -1 stands for 2^64 - 1, so halving it gives the largest
  // signed value.
  const Case cases[] = {
      {"add wraps", Int64Add(R(kMax), R(1)), kMin},
      {"sub wraps", Int64Sub(R(kMin), R(1)), kMax},
      {"neg of the most negative", Int64Neg(R(kMin)), kMin},
      {"neg", Int64Neg(R(5)), -5},
      {"shl", Int64Shl(R(1), 63), kMin},
      {"shl by 64", Int64Shl(R(-1), 64), 0},
      {"or", Int64Or(R(0x10), R(0x01)), 0x11},
      {"unchecked product keeps the low bits", Int64Mul(R(int64_t{1} << 62), R(4), false), 0},
      {"checked product", Int64Mul(R(-3), R(7), true), -21},
      {"checked product at the most negative", Int64Mul(R(int64_t{1} << 62), R(-2), true), kMin},
      {"div rounds toward zero", Int64Div(R(-7), R(2)), -3},
      {"div, negative divisor", Int64Div(R(7), R(-2)), -3},
      {"div, both negative", Int64Div(R(-7), R(-2)), 3},
      {"most negative div -1", Int64Div(R(kMin), R(-1)), kMin},
      {"most negative div wide divisor", Int64Div(R(kMin), R(int64_t{1} << 40)), -(int64_t{1} << 23)},
      {"unsigned div", UInt64Div(R(-1), R(2)), kMax},
      {"unsigned mod", UInt64Mod(R(-1), R(10)), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Got.AsSigned(), c.Want);
  }
  EXPECT_FALSE(Int64NotEqual(R(3), R(3)));
  EXPECT_TRUE(Int64NotEqual(R(3), R(int64_t{3} << 32)));
}

TEST(Int64Rec, OverflowAndDivisionByZeroAreRunErrors) {
  EXPECT_RUN_ERROR(215, Int64Mul(R(int64_t{1} << 62), R(4), true));
  // This product is 2^63, one more than the largest value, while 2^62 times -2 in the test above
  // is -2^63 and just fits.
  EXPECT_RUN_ERROR(215, Int64Mul(R(int64_t{1} << 62), R(2), true));
  EXPECT_RUN_ERROR(215, Int64Mul(R(kMin), R(-1), true));
  EXPECT_RUN_ERROR(200, Int64Div(R(1), R(0)));
  EXPECT_RUN_ERROR(200, UInt64Div(R(1), R(0)));
  EXPECT_RUN_ERROR(200, UInt64Mod(R(1), R(0)));
}

TEST(Int64Rec, DecimalText) {
  struct Case {
    int64_t V;
    char Sep;
    const char* Signed;
    const char* Unsigned;
  };
  // A '?' as separator means no grouping. Read as unsigned, -1000 is 2^64 - 1000. The entries of
  // three and six digits show that no separator is put in front of the first group.
  const Case cases[] = {
      {1234567, ',', "1,234,567", "1,234,567"},
      {1234567, '?', "1234567", "1234567"},
      {0, ',', "0", "0"},
      {-1000, '.', "-1.000", "18.446.744.073.709.550.616"},
      {123456, ',', "123,456", "123,456"},
      {999, ',', "999", "999"},
      {kMin, ',', "-9,223,372,036,854,775,808", "9,223,372,036,854,775,808"},
      {-1, '?', "-1", "18446744073709551615"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.V);
    EXPECT_EQ(Int64ToStr(R(c.V), c.Sep), c.Signed);
    EXPECT_EQ(UInt64ToStr(R(c.V), c.Sep), c.Unsigned);
  }
}

}  // namespace
}  // namespace qor
