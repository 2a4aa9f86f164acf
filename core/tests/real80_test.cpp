// The 10-byte extended real: exact encodings of doubles, the rounding of
// the wider type down to double, and what is no number.
#include "core/real80.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace qor {
namespace {

// The bytes as two hex digits each, lowest first.
std::string Hex(const TReal80& R) {
  std::string s;
  for (uint8_t b : R.Bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

TReal80 FromHex(const std::string& S) {
  TReal80 r;
  // Each byte takes two digits and a blank, so byte i starts at 3 * i. The text must hold all ten
  // bytes, or substr or stoul throws.
  for (std::size_t i = 0; i < 10; ++i) r.Bytes[i] = static_cast<uint8_t>(std::stoul(S.substr(3 * i, 2), nullptr, 16));
  return r;
}

double Bits(uint64_t B) { return std::bit_cast<double>(B); }

TEST(Real80, EveryDoubleEncodesExactlyAndComesBack) {
  struct Case {
    const char* What;
    double Value;
    const char* Bytes;
  };
  // The first eight bytes are the mantissa with its leading 1 stored, and the last two hold the
  // sign and an exponent biased by 16383. So -2.5 is -1.25 * 2^1: the mantissa begins with A0, and
  // 4000 with the sign bit is C000. The wider exponent turns subnormal doubles into normal values:
  // 2^-1074 gets 16383 - 1074 = 3BCD hex.
  const Case cases[] = {
      {"zero", 0.0, "00 00 00 00 00 00 00 00 00 00"},
      {"negative zero", -0.0, "00 00 00 00 00 00 00 00 00 80"},
      {"one", 1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {"-2.5", -2.5, "00 00 00 00 00 00 00 A0 00 C0"},
      {"0.1", 0.1, "00 D0 CC CC CC CC CC CC FB 3F"},
      {"the largest double", std::numeric_limits<double>::max(), "00 F8 FF FF FF FF FF FF FE 43"},
      {"the smallest normal double", std::numeric_limits<double>::min(), "00 00 00 00 00 00 00 80 01 3C"},
      {"a subnormal double", Bits(0x000F000000000000), "00 00 00 00 00 00 00 F0 00 3C"},
      {"the smallest double", std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00 00 80 CD 3B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const TReal80 r = DoubleToReal80(c.Value);
    EXPECT_EQ(Hex(r), c.Bytes);
    const double back = Real80ToDouble(r);
    // The bits are compared because == would accept 0.0 for -0.0.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(c.Value));
  }
}

TEST(Real80, WiderValuesRoundToTheNearestDouble) {
  constexpr double kMax = std::numeric_limits<double>::max();
  struct Case {
    const char* What;
    const char* Bytes;
    double Value;
  };
  // The wide mantissa has 11 bits more than a double, so one step of a double near 1 is 0x800 here
  // and half a step is 0x400. Low bytes "00 04" are therefore a tie that goes down to even, "00
  // 06" lies above the half, and "00 0C" is a tie that goes up to even. Values too large for a
  // double stop at the largest one instead of becoming infinite. Infinity, NaN and a clear integer
  // bit under an exponent give a plain 0.
  const Case cases[] = {
      {"1 + 2^-53, a tie: to even", "00 04 00 00 00 00 00 80 FF 3F", 1.0},
      {"1 + 3 * 2^-54: up", "00 06 00 00 00 00 00 80 FF 3F", 1.0 + std::ldexp(1.0, -52)},
      {"1 + 2^-52 + 2^-53, a tie: up to even", "00 0C 00 00 00 00 00 80 FF 3F", 1.0 + std::ldexp(1.0, -51)},
      {"just below 2^1024: rounds above the range", "FF FF FF FF FF FF FF FF FE 43", kMax},
      {"above the double range", "00 00 00 00 00 00 00 80 FE 7F", kMax},
      {"far above, negative", "00 00 00 00 00 00 00 80 00 C4", -kMax},
      {"2^-1075, a tie: to 0", "00 00 00 00 00 00 00 80 CC 3B", 0.0},
      {"1.5 * 2^-1075: up to the smallest double", "00 00 00 00 00 00 00 C0 CC 3B",
       std::numeric_limits<double>::denorm_min()},
      {"below the double range", "00 00 00 00 00 00 00 80 01 00", 0.0},
      {"a denormal of the wide type", "00 00 00 00 00 00 00 40 00 00", 0.0},
      {"a subnormal rounding up into the normal range", "00 F8 FF FF FF FF FF FF 00 3C",
       std::numeric_limits<double>::min()},
      {"infinity", "00 00 00 00 00 00 00 80 FF 7F", 0.0},
      {"a NaN", "00 00 00 00 00 00 00 C0 FF FF", 0.0},
      {"the integer bit clear under an exponent", "00 00 00 00 00 00 00 40 FF 3F", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const double v = Real80ToDouble(FromHex(c.Bytes));
    EXPECT_EQ(v, c.Value);
    // EXPECT_EQ does not tell the two zeros apart, so the sign is checked on its own.
    EXPECT_EQ(std::signbit(v), std::signbit(c.Value));
  }
  // The sign of a value that rounds to 0 stays.
  EXPECT_TRUE(std::signbit(Real80ToDouble(FromHex("00 00 00 00 00 00 00 80 01 80"))));
}

}  // namespace
}  // namespace qor
