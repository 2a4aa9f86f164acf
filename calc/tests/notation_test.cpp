// The display formats: each kind with its marks and its range, the texts
// that read back, and the separators.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calc/notation.h"
#include "calc/numread.h"
#include "core/seams.h"

namespace qor {
namespace {

// Each test may change CalcWindowState, because the fixture copies it before the test and puts the
// copy back afterwards. The LangText stub answers one text number with "out of range" and the
// others with an empty string, so a refused value can be recognised by its text.
class FormatCalcValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreSeams.Ui.LangText = [](int32_t N) { return N == kCalcOutOfRangeText ? String("out of range") : String(); };
    saved_ = CalcWindowState;
  }
  void TearDown() override { CalcWindowState = saved_; }
  TCalcWindowState saved_;
};

struct FormatCase {
  long double Value;
  int32_t Kind;
  bool Marks;
  const char* Text;
};

TEST_F(FormatCalcValueTest, WritesEveryKind) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  // Kind 0 keeps 18 significant digits, so 2^63 ends in 810 instead of 808, and 1e-19 falls below
  // the last decimal and shows as 0. Kinds 0 and 4 spell out NAN and INF, while the integer and
  // time kinds refuse them. Hex shows -1 as 64-bit two's complement, and 5.9 is cut to 5 before it
  // becomes 101b. Time splits 3725.5 into 1 * 3600 + 2 * 60 + 5.5. The kind 7 rows set no base, so
  // they need a starting CustomBase of 7.
  const FormatCase cases[] = {
      {2.5L, 0, false, "2.5"},
      {1.0L / 3, 0, false, "0.333333333333333333"},
      {9223372036854775808.0L, 0, false, "9223372036854775810"},
      {-1234.5L, 0, false, "-1234.5"},
      {0, 0, false, "0"},
      {1e-19L, 0, false, "0"},
      {0.05L, 0, false, "0.05"},
      {1e40L, 0, false, "1.000000000000000000E+0040"},
      {nan, 0, false, "NAN"},
      {inf, 0, false, "INF"},
      {-inf, 4, false, "-INF"},
      {nan, 4, false, "NAN"},
      {1234.5L, 4, false, "1.234500000000000E+0003"},
      {-0.001L, 4, false, "-1.000000000000000E-0003"},
      {255, 1, false, "FF"},
      {255, 1, true, "$FF"},
      {-1, 1, false, "FFFFFFFFFFFFFFFF"},
      {0, 1, false, "0"},
      {5.9L, 2, true, "101b"},
      {255, 3, true, "377o"},
      {3725.5L, 5, false, "1:02:05.5"},
      {59, 5, false, "0:00:59"},
      {-61, 5, false, "-0:01:01"},
      {14, 6, true, "XIV[R]"},
      {9999, 6, false, "MMMMMMMMMCMXCIX"},
      {10000, 6, false, "out of range"},
      {0, 6, false, "out of range"},
      {9223372036854775808.0L, 1, false, "out of range"},
      {2147483648.0L, 5, false, "out of range"},
      {nan, 1, false, "out of range"},
      {nan, 2, false, "out of range"},
      {nan, 3, false, "out of range"},
      {nan, 5, false, "out of range"},
      {nan, 6, false, "out of range"},
      {nan, 7, false, "out of range"},
      {inf, 6, false, "out of range"},
      {-inf, 7, false, "out of range"},
      {5, 7, true, "5[7]"},
      {48, 7, false, "66"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FormatCalcValue(c.Value, c.Kind, c.Marks).view(), c.Text) << c.Value << " kind " << c.Kind;
}

// The base must be a whole number from 2 to 62. Bases 16, 2 and 8 take the usual marks, 10 takes
// none and others get the base in brackets. Unlike the hex kind, a custom base 16 keeps the sign,
// so -1 is "$-1". In base 62, 3843 is 61 * 62 + 61, hence "zz".
TEST_F(FormatCalcValueTest, TheCustomBaseComesFromTheWindowsText) {
  struct Case {
    const char* Base;
    long double Value;
    const char* Text;
  } cases[] = {
      {"16", -1, "$-1"},      {"16", 255, "$FF"},    {"2", 5, "101b"},        {"8", 8, "10o"},
      {"10", 42, "42"},       {"62", 3843, "zz[62]"}, {"36", 35, "Z[36]"},    {"1", 5, "out of range"},
      {"63", 5, "out of range"}, {"x", 5, "out of range"}, {"2.5", 5, "out of range"},
  };
  for (const Case& c : cases) {
    CalcWindowState.CustomBase = c.Base;
    EXPECT_EQ(FormatCalcValue(c.Value, kDisplayCustomBase, true).view(), c.Text) << c.Base;
  }
  // The value is cut towards zero, not rounded: -6.9 becomes -6, which is "-110".
  EXPECT_EQ(IntToRadixStr(2, -6.9L).view(), "-110");
  EXPECT_EQ(IntToRadixStr(62, 61).view(), "z");
  EXPECT_EQ(IntToRadixStr(16, 0).view(), "0");
}

TEST_F(FormatCalcValueTest, MarkedTextsReadBack) {
  const long double values[] = {255, -1, 0, 12345678901234.0L, 0.1L, 2.5e-7L, 1e300L, -7.25L, 9999};
  for (long double v : values) {
    for (int32_t kind = 0; kind <= 7; ++kind) {
      CalcWindowState.CustomBase = "7";
      const String text = FormatCalcValue(v, kind, true);
      // Refused values, such as 1e300 in the integer kinds, leave no number to read back, and
      // times are left out of the round trip.
      if (text.view() == "out of range" || kind == kDisplayTime || text.view().find(':') != std::string_view::npos) continue;
      if (kind == kDisplayRoman && !(v >= 1 && v <= 9999)) continue;
      long double back = 0;
      String upper = text;
      // The display writes the marks b and o in lower case, while the reader's notations use
      // capitals. Bracketed texts are left alone, since in large bases the case of a letter is
      // part of its value.
      if (upper.back() != ']') {
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      }
      ASSERT_TRUE(CalcReadNumber(upper.view(), back)) << text.view();
      // Kinds 0 and 4 keep the fraction; the others show a whole number, so -7.25 must come back
      // as -7.
      const long double expected = kind == 0 || kind == 4 ? v : std::trunc(v);
      // The tolerance is relative and follows the digits shown: 16 significant digits for kind 4
      // and 18 for kind 0. Integer kinds must match exactly.
      const long double tolerance = kind == 4 ? 1e-15L : kind == 0 ? 1e-17L : 0;
      if (kind == kDisplayHex || kind == kDisplayBinary || kind == kDisplayOctal) {
        if (v < 0) continue;  // two's complement reads back unsigned
      }
      EXPECT_LE(std::fabs(back - expected), tolerance * std::fabs(expected)) << text.view();
    }
  }
}

TEST_F(FormatCalcValueTest, SeparatorsAreLocalizedUnlessRpn) {
  // CalcSeparators is not part of the window state, so TearDown does not restore it and the test
  // has to.
  const TCalcSeparators saved = CalcSeparators;
  CalcSeparators = {',', '.'};
  EXPECT_EQ(FormatCalcValue(1.5L, 0, false).view(), "1,5");
  CalcWindowState.Open = true;
  CalcWindowState.RpnMode = true;
  EXPECT_EQ(FormatCalcValue(1.5L, 0, false).view(), "1.5");
  // The window is still open here, so it is RPN mode, not the open window, that keeps the point.
  CalcWindowState.RpnMode = false;
  EXPECT_EQ(FormatCalcValue(3725.5L, 5, false).view(), "1:02:05,5");
  CalcSeparators = saved;
}

}  // namespace
}  // namespace qor
