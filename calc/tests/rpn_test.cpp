// The RPN engine: its grammar where it differs from the infix engine, its
// word forms, and the first failure that wins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "calc/expr.h"
#include "calc/notation.h"
#include "calc/rpn.h"

namespace qor {
namespace {

struct ValueCase {
  const char* Text;
  long double Value;
};

TEST(RpnEvaluate, ComputesByItsOwnGrammar) {
  // Powers associate to the left, so "2^3^2" is 8^2 = 64, and a function name takes only the
  // operand next to it: "SIN 0 + 1" is 1. "==" compares truth values, so "2 == 3" is 1, while "="
  // compares numbers. Quoted text puts its first character in the lowest byte: 'AB' is 66 * 256 +
  // 65 = 16961. Rotations wrap at their width: "1 ROLB 9" turns 8 bits by 9, which equals 1, and
  // gives 2.
  const ValueCase cases[] = {
      {"2 + 3 * 4", 14},        {"2 ^ 3 * 2", 16},       {"2 * 3 ^ 2", 36},       {"2^3^2", 64},
      {"SIN 0 + 1", 1},         {"5 !", 120},            {"7 !!", 105},           {"~~0", 1},
      {"!SIN 0", 1},            {"!5", 0},               {"6 MUL 7", 42},         {"7 DIV 2", 3},
      {"2 == 3", 1},            {"0 == 3", 0},           {"3 = 3", 1},            {"3 <> 3", 0},
      {"3 != 4", 1},            {"BSF 10", 1},           {"BSR 10", 3},           {"1_000", 1000},
      {"4K", 4096},             {"'AB'", 16961},         {"MAX(2*3,4)", 6},       {"MAX(4,2*3)", 12},
      {"MAX(1+2,10)", 11},      {"MIN(MAX(1,2),3)", 2},  {"1 >< 1", 0},           {"0 =< 1", 1},
      {"1 => 0", 1},            {"1 && 0 + 1", 1},       {"1 || 0", 1},           {"3 \\\\ 3", 0},
      {"1 << 4", 16},           {"256 >> 4", 16},        {"-16 SAR 2", -4},       {"12 AND 10", 8},
      {"12 OR 1", 13},          {"5 XOR 3", 6},          {"5 | 3", 7},            {"7.9 % 2", 1},
      {"NOT 0", -1},            {"NEG 2", -2},           {"-(2)", -2},            {"+3", 3},
      {"0x1_F", 31},            {"$ff", 255},            {"0FFh", 255},           {"101b", 5},
      {"17o", 15},              {"17q", 15},             {"1e+3", 1000},          {"1E", 1152921504606846976.0L},
      {"FF[16]", 255},          {"zz[62]", 3843},        {"pi * 0", 0},           {"LOG(2,8)", 3},
      {"POW(2,10)", 1024},      {"ROOT(27,3)", 3},       {"GCD(12,18)", 6},       {"HYPOT(3,4)", 5},
      {"sqrt 16", 4},           {"FACT 5", 120},         {"1 ROLB 9", 2},         {"1 RORQ 1", -9223372036854775808.0L},
      {"BITCNT 255", 8},        {"ISPOWER 64", 1},       {"2.5", 2.5},            {"(1 + 2) * 3", 9},
  };
  for (const ValueCase& c : cases) {
    // The engine does not clear an earlier failure, so the flag has to be reset before each run.
    CalcFailed = false;
    long double v = -1;
    // The return value is true on failure, the opposite of CalcReadNumber.
    EXPECT_FALSE(RpnEvaluate(v, c.Text)) << c.Text << ": " << CalcErrorTexts[CalcErrorCode];
    EXPECT_EQ(v, c.Value) << c.Text;
  }
}

struct FailCase {
  const char* Text;
  int32_t Code;
};

TEST(RpnEvaluate, KeepsTheFirstFailure) {
  // The minus belongs to the base, so "-2 ^ 2" fails as a power of -2 instead of giving -4. "1 / 0
  // )" reports the syntax code 0 and not the division's 1, and "FOO / 0" reports the unknown name.
  // Nine quoted characters are too many, and "1.5K" is refused here although CalcReadNumber takes
  // it.
  const FailCase cases[] = {
      {"-2 ^ 2", 3},            {"1 / 0", 1},            {"5 MOD 0", 1},          {"MIN(1)", 0},
      {"FOO + 1", 16},          {"'ABCDEFGHI'", 15},     {"'AB", 15},             {"1\n2", 13},
      {"1 + 1 )", 0},           {"(1 + 2", 0},           {"1 +", 0},              {"- - 1", 0},
      {"+ -1", 0},              {"1 , 2", 0},            {"MAX 1", 0},            {"1 ` 2", 0},
      {"12X", 15},              {"0XG", 15},             {"1.5K", 15},            {"2B", 15},
      {"LN 0", 3},              {"1 / 0 )", 0},          {"FOO / 0", 16},         {"SQRT(-1)", 3},
      {"ARCSIN 2", 4},          {"ARCOTH 1", 15},        {"", 0},                 {"MAX(1,2,3)", 0},
  };
  for (const FailCase& c : cases) {
    CalcFailed = false;
    // Starting from 7 shows that a failure sets the result to 0 and does not just leave it alone.
    long double v = 7;
    EXPECT_TRUE(RpnEvaluate(v, c.Text)) << c.Text;
    EXPECT_EQ(v, 0) << c.Text;
    EXPECT_TRUE(CalcFailed) << c.Text;
    EXPECT_EQ(CalcErrorCode, c.Code) << c.Text << ": " << CalcErrorTexts[CalcErrorCode];
  }
  // A failure from before keeps its own message.
  CalcFailed = true;
  // On its own "FOO" would give 16, so a remaining 2 proves that the older code was kept.
  CalcErrorCode = 2;
  long double v = 0;
  EXPECT_TRUE(RpnEvaluate(v, "FOO"));
  EXPECT_EQ(CalcErrorCode, 2);
}

TEST(RpnEvaluate, LongAndDeepTextsAreRefusedNotRecursed) {
  CalcFailed = false;
  long double v = 0;
  // Nesting beyond the bound is a syntax error, not a stack overflow.
  EXPECT_TRUE(RpnEvaluate(v, std::string(100000, '(') + "1" + std::string(100000, ')')));
  EXPECT_EQ(CalcErrorCode, 0);
  CalcFailed = false;
  EXPECT_TRUE(RpnEvaluate(v, std::string(5000, '-') + "1"));
  CalcFailed = false;
  // Prefix operators count towards the nesting bound as parentheses do, and give the same syntax
  // code.
  EXPECT_TRUE(RpnEvaluate(v, std::string(600, '~') + "1"));
  EXPECT_EQ(CalcErrorCode, 0);
  // A long left-associated chain folds without recursion.
  std::string chain = "1";
  // This makes 1 + 5000 = 5001, far more operators than the nesting bound would allow if each one
  // went a level deeper.
  for (int i = 0; i < 5000; ++i) chain += "+1";
  CalcFailed = false;
  EXPECT_FALSE(RpnEvaluate(v, chain));
  EXPECT_EQ(v, 5001);
  // Beyond the work buffer.
  std::string huge = "1";
  // The text is 80001 characters long, and its length gives code 12, not the syntax code.
  for (int i = 0; i < 40000; ++i) huge += "+1";
  CalcFailed = false;
  EXPECT_TRUE(RpnEvaluate(v, huge));
  EXPECT_EQ(CalcErrorCode, 12);
  CalcFailed = false;
  // A single overlong word has a code of its own, 14.
  EXPECT_TRUE(RpnEvaluate(v, std::string(40000, 'A')));
  EXPECT_EQ(CalcErrorCode, 14);
}

TEST(RpnEvaluate, TheConversionOptionRoundsOrCuts) {
  const TCalcWindowState saved = CalcWindowState;
  long double v = 0;
  // One reset is enough for this test, because each ASSERT_FALSE ends it at the first failure.
  CalcFailed = false;
  ASSERT_FALSE(RpnEvaluate(v, "2.7 AND 7"));
  EXPECT_EQ(v, 2);  // no calculator: cut
  CalcWindowState.Open = true;
  // Rounding needs both flags: the calculator open and the option set.
  CalcWindowState.RoundToInteger = true;
  ASSERT_FALSE(RpnEvaluate(v, "2.7 AND 7"));
  EXPECT_EQ(v, 3);
  ASSERT_FALSE(RpnEvaluate(v, "2.5 OR 0"));
  EXPECT_EQ(v, 2);  // to even
  // Cut, 2.9 is 2, or binary 10, whose lowest set bit is 1. Rounded to 3 it would give 0.
  ASSERT_FALSE(RpnEvaluate(v, "BSF 2.9"));
  EXPECT_EQ(v, 1);  // always cut
  CalcWindowState.RoundToInteger = false;
  ASSERT_FALSE(RpnEvaluate(v, "2.7 AND 7"));
  EXPECT_EQ(v, 2);
  CalcWindowState = saved;
}

}  // namespace
}  // namespace qor
