// The calculator's number reader: every notation with the kind it reports,
// the size suffixes, the explicit bases and the configured separators.
#include <gtest/gtest.h>

#include "calc/numread.h"

namespace qor {
namespace {

TEST(CalcReadNumber, ReadsEveryNotation) {
  struct Case {
    const char* Text;
    long double Value;
    int32_t Kind;
  };
  // A trailing E with no digits after it is a size suffix, so "1E" is 2^60, while "1E3" is an
  // exponent. Fractions work in other bases too: "1.8H" is 1 + 8/16 = 1.5. Bracketed bases and
  // Roman numerals report the decimal kind.
  const Case cases[] = {
      {"0FFH", 255, kNotationHex},          {"$FF", 255, kNotationHex},
      {"0XFF", 255, kNotationHex},          {"377O", 255, kNotationOctal},
      {"377Q", 255, kNotationOctal},        {"11111111B", 255, kNotationBinary},
      {"255", 255, kNotationDecimal},       {"2.55E2", 255, kNotationExponent},
      {"1E3", 1000, kNotationExponent},     {"-12.5", -12.5, kNotationDecimal},
      {"1K", 1024, kNotationDecimal},       {"1.5K", 1536, kNotationDecimal},
      {"2M", 2097152, kNotationDecimal},    {"1E", 1152921504606846976.0L, kNotationDecimal},
      {"1.8H", 1.5, kNotationHex},          {"0.1B", 0.5, kNotationBinary},
      {"-10B", -2, kNotationBinary},        {"0H", 0, kNotationHex},
      {"FF[16]", 255, kNotationDecimal},    {"zz[62]", 3843, kNotationDecimal},
      {"-11[2]", -3, kNotationDecimal},     {"XIV[R]", 14, kNotationDecimal},
  };
  for (const Case& c : cases) {
    // No row expects -7, so a reader that returns true without storing a value is caught.
    long double v = -7;
    int32_t kind = -9;
    EXPECT_TRUE(CalcReadNumber(c.Text, v, &kind)) << c.Text;
    EXPECT_EQ(v, c.Value) << c.Text;
    EXPECT_EQ(kind, c.Kind) << c.Text;
  }
}

TEST(CalcReadNumber, RefusesWhatIsNoNumber) {
  // "FFH" fails for want of a leading digit, where "0FFH" is read. Bracketed bases stop at 2 and
  // 62, and lower-case letters are no digits in base 16. A digit must fit its base, as in "19O"
  // and "12B", and a mark or suffix alone is no number.
  for (const char* text : {"FFH", "ff[16]", "12[1]", "12[63]", "12]", "", "1E+", "1.2.3H", "19O", "12B",
                           "0XG", "ABC[R]", "1 2", "E", "Q", "O", "B", "-B", "$", "$.", "0X."}) {
    long double v = 42;
    int32_t kind = 0;
    EXPECT_FALSE(CalcReadNumber(text, v, &kind)) << text;
    // A refusal leaves the caller's value untouched but still sets the kind to kNotationNone.
    EXPECT_EQ(v, 42) << text;
    EXPECT_EQ(kind, kNotationNone) << text;
  }
}

TEST(CalcReadNumber, TakesTheConfiguredSeparators) {
  // The separators are global, so they are put back at the end for the tests that follow.
  const TCalcSeparators saved = CalcSeparators;
  CalcSeparators = {',', '.'};
  long double v = 0;
  EXPECT_TRUE(CalcReadNumber("1,5", v));
  EXPECT_EQ(v, 1.5);
  String shown = "1.5";
  LocalizeNumber(shown, true);
  EXPECT_EQ(shown.view(), "1,5");
  // Swapped separators pass each other.
  String both = "1.234,5";
  // Replacing one separator after the other would merge them: "1.234,5" would become "1.234.5" and
  // then "1,234,5". Each character has to be mapped once.
  LocalizeNumber(both, false);
  EXPECT_EQ(both.view(), "1,234.5");
  CalcSeparators = saved;
}

}  // namespace
}  // namespace qor
