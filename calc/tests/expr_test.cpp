// The infix engine: precedence and association, the operator recognition
// rules, the functions with their failures, and which message survives.
#include <gtest/gtest.h>

#include <cmath>

#include "calc/expr.h"

namespace qor {
namespace {

// An expression that must succeed, and its expected value.
struct ValueCase {
  const char* Text;
  long double Value;
};

// Checks values within a relative tolerance, along with the absence of a failure.
TEST(CalcEvaluate, ComputesByTheOperatorLevels) {
  // Some rows pin down rules that are easy to break. "2^3^2" is (2^3)^2 = 64, so powers go from
  // left to right. In "1E+3" the E is an exponent, but in "0X1E+1" and "$1E+1" a digit, giving 30
  // + 1. "1 ROLB 9" turns by 9 mod 8 = 1. "-1 SHR 60" shifts in zeros, while "-16 SAR 2" keeps the
  // sign. ROUND takes halves to the even neighbour, and "IF(0,1/0,3)" must not fail over the
  // branch not taken.
  const ValueCase cases[] = {
      {"2^3^2", 64},          {"2*3+4", 10},         {"2+3*4", 14},         {"2^-1", 0.5},
      {"2*-3", -6},           {"10-4-3", 3},         {"100/10/5", 2},       {"1E+3", 1000},
      {"0X1E+1", 31},         {"$1E+1", 31},         {"E+1", 2.71828182845904523536L + 1},
      {"5<>3", 1},            {"5!=3", 1},           {"3==3", 1},           {"1&&0", 0},
      {"1||0", 1},            {"2>1", 1},            {"2>=3", 0},           {"2<3", 1},
      {"3<=3", 1},            {"4#4", 0},            {"4=4", 1},            {"5*NOT3", -20},
      {"NOT 0", -1},          {"NEG 5", -5},         {"FLOOR(2.5)", 2},     {"5 XOR 3", 6},
      {"6 OR 1", 7},          {"6|1", 7},            {"5\\3", 6},           {"12&10", 8},
      {"1<<4", 16},           {"256>>4", 16},        {"1<<64", 0},          {"-7%3", -1},
      {"7 MUL 6", 42},        {"7.9 DIV 2", 3},      {"-7 MOD 3", -1},      {"-16 SAR 2", -4},
      {"1 SHL 3", 8},         {"-1 SHR 60", 15},     {"BSF 8", 3},          {"BSR 0", -1},
      {"1 ROLB 9", 2},        {"1 RORB 1", 128},     {"1 RORW 1", 32768},   {"1 RORD 1", -2147483648.0L},
      {"1 RORQ 1", -9223372036854775808.0L},         {"~0", -1},            {"!0", 1},
      {"!5", 0},              {"5!", 120},           {"7!!", 105},          {"-(2+3)", -5},
      {"'A'+1", 66},          {"'a'", 65},           {"1_0_1B", 5},         {"zz[62]", 3843},
      {"PI*0", 0},            {"FACT(5)", 120},      {"FACT(-1)", 1},       {"DFACT(7)", 105},
      {"DFACT(8)", 384},      {"IF(1,2,3)", 2},      {"IF(0,2)", 0},        {"IF(0,1/0,3)", 3},
      {"LOG(2,8)", 3},        {"LOG2(8)", 3},        {"LG 1000", 3},        {"LOG10(100)", 2},
      {"ROOT(-8,3)", -2},     {"ROOT(16,4)", 2},     {"SQRT 16", 4},        {"SQR 3", 9},
      {"ABS(-2)", 2},         {"MIN(2,3)", 2},       {"MAX(2,3)", 3},       {"GCD(12,18)", 6},
      {"LCM(4,6)", 12},       {"HYPOT(3,4)", 5},     {"HYP(3,4)", 5},       {"POW(2,10)", 1024},
      {"SIN30*0", 0},         {"SIN(0)", 0},         {"COS 0", 1},          {"SIGN(-3)", -1},
      {"SGN 0", 0},           {"INT(-2.5)", -2},     {"FRAC(2.25)", 0.25},  {"TRUNC(-2.7)", -2},
      {"ROUND(2.5)", 2},      {"ROUND(3.5)", 4},     {"CEIL(2.1)", 3},      {"FLOOR(-2.1)", -3},
      {"BIT(10)", 1024},      {"BITCNT(255)", 8},    {"ISPOWER(64)", 1},    {"ISPOWER(65)", 0},
      {"GAMMA(5)", 24},       {"DEGGON(90)", 100},   {"GONDEG(100)", 90},   {"ARCTAN 0", 0},
      {"SINH 0", 0},          {"COSH 0", 1},         {"TANH 0", 0},         {"ARSINH 0", 0},
      {"ARCOSH 1", 0},        {"ARTANH 0", 0},       {"4K", 4096},          {"(1+2)*(3+4)", 21},
      {"2^0", 1},             {"0^5", 0},            {"XIV[R]", 14},        {"ISPOWER 1E30", 0},
  };
  for (const ValueCase& c : cases) {
    const long double v = CalcEvaluate(c.Text);
    EXPECT_FALSE(CalcFailed) << c.Text << ": " << CalcErrorTexts[CalcErrorCode];
    // The tolerance scales with the expected value, so a row that expects 0 has to match exactly
    // once converted to double.
    EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.Value), 1e-15 * std::fabs(static_cast<double>(c.Value)))
        << c.Text;
  }
}

// Compares as long double without a tolerance. 9223372036854775807 needs 63 significant bits, more
// than the 53 of a double, so a detour through double would show up here.
TEST(CalcEvaluate, ComputesInExtendedPrecision) {
  EXPECT_EQ(CalcEvaluate("PI"), 3.14159265358979323846264338327950288L);
  EXPECT_EQ(CalcEvaluate("2^63"), 9223372036854775808.0L);
  EXPECT_EQ(CalcEvaluate("$7FFFFFFFFFFFFFFF AND (-1)"), 9223372036854775807.0L);
  // An integer operand beyond 64 bits reads as the largest one.
  EXPECT_EQ(CalcEvaluate("1E30 AND 1"), 1);
  // 2^63 rounded to 64 bits is out of range: the integer indefinite.
  EXPECT_EQ(CalcEvaluate("(2^63) OR 0"), -9223372036854775808.0L);
  EXPECT_EQ(CalcEvaluate("ARCCOS(-1)"), 3.14159265358979323846264338327950288L);
}

// An expression that must fail, and the CalcErrorCode it must leave.
struct FailCase {
  const char* Text;
  int32_t Code;
};

// What follows a failure can change the code: "LN(0)" and "LN(0)/2" leave 3, but "LN(0)+1" leaves
// 0.
TEST(CalcEvaluate, ReportsTheMessageThatSurvives) {
  const FailCase cases[] = {
      {"1/0", 1},          {"(1+2", 2},          {"1+2)", 2},         {"1+", 5},
      {"LN(0)", 3},        {"LN(0)+1", 0},       {"(-8)^(1/3)", 3},   {"-2^2", 3},
      {"0^0", 6},          {"ARCSIN(2)", 4},     {"ARCCOS(-2)", 4},   {"ARCSEC(1)", 8},
      {"ARCCSC(0)", 8},    {"ARCOSH(0)", 9},     {"ARTANH(1)", 10},   {"SQRT(-1)", 3},
      {"IF(1)", 0},        {"GCD(1.5,2)", 0},    {"GCD(4,0)", 0},     {"BIT(-1)", 0},
      {"5%0", 1},          {"5 DIV 0", 1},       {"5 MOD 0.5", 1},    {"GAMMA(-2)", 3},
      {"MIN(1)", 2},       {"MIN 1,2", 2},       {"1]2", 0},          {"ABC", 0},
      {"", 0},             {"*5", 0},            {"Q", 0},            {"FF[16]+1", 0},
      {"LN(0)/2", 3},
  };
  for (const FailCase& c : cases) {
    // Reset for every row, because some failures leave the code as it was; a value from the row
    // before could otherwise pass for this one's.
    CalcErrorCode = 11;
    CalcEvaluate(c.Text);
    EXPECT_TRUE(CalcFailed) << c.Text;
    EXPECT_EQ(CalcErrorCode, c.Code) << c.Text << ": " << CalcErrorTexts[CalcErrorCode];
  }
}

// Covers failures that set CalcFailed but leave CalcErrorCode alone.
TEST(CalcEvaluate, FailuresWithoutAMessageKeepThePreviousOne) {
  for (const char* text : {"LOG(MAX(1,2),8)", "ROOT(-4,2)", "ROOT(8,0)", "LOG(1,8)", "ARCOTH(1)", "COTH(0)"}) {
    // Puts a known code, 1, in place before the expression under test.
    CalcEvaluate("1/0");
    CalcEvaluate(text);
    EXPECT_TRUE(CalcFailed) << text;
  }
  CalcEvaluate("1/0");
  CalcEvaluate("LOG(1,8)");
  EXPECT_EQ(CalcErrorCode, 1);
  // A success clears CalcFailed and leaves the old code, so CalcErrorCode means something only
  // while CalcFailed is set.
  CalcEvaluate("2+2");
  EXPECT_FALSE(CalcFailed);
  EXPECT_EQ(CalcErrorCode, 1);
}

// Results beyond the range of long double come back as infinity or NaN, and CalcFailed stays clear
// where it is checked.
TEST(CalcEvaluate, OverflowIsAValueNotAFailure) {
  const long double big = CalcEvaluate("10^5000");
  EXPECT_FALSE(CalcFailed);
  EXPECT_TRUE(std::isinf(big));
  // 1754! is about 2E4930 and still fits the 80-bit format, whose limit is near 1.2E4932, so it is
  // the product that overflows.
  EXPECT_TRUE(std::isinf(CalcEvaluate("FACT(1754)*FACT(1754)")));
  EXPECT_FALSE(CalcFailed);
  // The most negative integer divided by -1 is computed, not trapped.
  EXPECT_EQ(CalcEvaluate("(0-2^63) DIV (-1)"), -9223372036854775808.0L);
  EXPECT_FALSE(CalcFailed);
  EXPECT_TRUE(std::isnan(CalcEvaluate("LNGAMMA(-1E30)")));
}

// Covers two kinds of long input: 120 nested parentheses, which must not hit a nesting limit, and
// a flat chain of operators.
TEST(CalcEvaluate, DeepNestingStaysWithinItsText) {
  std::string deep(120, '(');
  deep += "1";
  deep += std::string(120, ')');
  EXPECT_EQ(CalcEvaluate(deep), 1);
  EXPECT_FALSE(CalcFailed);
  // 120 subtractions at one level, taken from left to right: 1 - 120 = -119. Grouping from the
  // right would give a different value.
  std::string chain = "1";
  for (int i = 0; i < 120; ++i) chain += "-1";
  EXPECT_EQ(CalcEvaluate(chain), -119);
}

}  // namespace
}  // namespace qor
