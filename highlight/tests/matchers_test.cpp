// The byte sets the colouring and the tracker look for: every position a
// set gives, sixteen at a time and byte by byte, at every start of a
// window of the text, for short texts and across the window's edges.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "highlight/matchers.h"
#include "highlight/tests/hglkit.h"

namespace qor {
namespace {

uint64_t NaiveBits(const TCharSet& Set, const std::string& S, int32_t From) {
  uint64_t bits = 0;
  for (int32_t i = 0; i < 64 && From + i < static_cast<int32_t>(S.size()); ++i)
    if (Set.Has(static_cast<uint8_t>(S[static_cast<std::size_t>(From + i)]))) bits |= uint64_t{1} << i;
  return bits;
}

TEST(ByteSet, GivesEveryMemberInBothForms) {
  std::mt19937 rng(160);
  const auto byte = [&](int Top) { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, Top)(rng)); };
  for (const bool vectors : {true, false}) {
    const test::TScanForm form(vectors);
    // No member, one, a few, many; sometimes from 0x80 on.
    for (const int members : {0, 1, 3, 8, 9, 40, 200}) {
      TCharSet a, b;
      const int top = members % 2 ? 0x7F : 0xFF;
      for (int k = 0; k < members; ++k) a.Add(byte(top));
      for (int k = 0; k < 4; ++k) b.Add(byte(0xFF));
      TByteSet sa, sb;
      sa.Assign(a);
      sb.Assign(b);
      for (const int len : {0, 1, 15, 16, 17, 63, 64, 65, 130}) {
        std::string s;
        for (int i = 0; i < len; ++i) s += static_cast<char>(byte(0xFF));
        const auto n = static_cast<int32_t>(s.size());
        for (int32_t from = 0; from <= n + 1; ++from) {
          SCOPED_TRACE(testing::Message() << "vectors " << vectors << ", members " << members << ", length " << len
                                          << ", from " << from);
          ASSERT_EQ(sa.Bits(s.data(), from, n), NaiveBits(a, s, from));
          uint64_t second = 0;
          ASSERT_EQ(TByteSet::BitsOfTwo(sa, sb, s.data(), from, n, second), NaiveBits(a, s, from));
          ASSERT_EQ(second, NaiveBits(b, s, from));
          int32_t next = from;
          while (next < n && !a.Has(static_cast<uint8_t>(s[static_cast<std::size_t>(next)]))) ++next;
          ASSERT_EQ(sa.Next(s.data(), from, n), from > n ? n : next);
        }
      }
    }
  }
}

}  // namespace
}  // namespace qor
