/*
 * Checks that packed blocks unpack to what went in, and that the unpacker keeps to the lengths it
 * is given. Hand-made token streams go straight to DepackBlock, while the Packer tests go through
 * PackerInit, PackBlock, PackOutput and PackerDone in that order, since the packer keeps its
 * set-up and its result between calls. The progress callback is global too, so the fixture sets it
 * before a test and restores it afterwards.
 */
#include "core/aplib.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/samples.h"

namespace qor {
namespace {

using test::Bytes;

// A non-zero answer lets PackBlock go on; StopAtSecond below shows that 0 ends it.
int32_t Quiet(int64_t, int64_t) { return 1; }

class Packer : public testing::Test {
 protected:
  void SetUp() override { PackProgress = &Quiet; }
  void TearDown() override {
    PackerDone();
    PackProgress = &PackTrace;
  }

  // Packs Data and unpacks it again.
  static void RoundTrip(const Bytes& Data, const std::string& What) {
    PackerInit(Data.size());
    const int64_t packed = PackBlock(Data.data(), Data.size());
    // A failed ASSERT leaves only this function, but it does so before a -1 is cast to a huge
    // unsigned length.
    ASSERT_GE(packed, 0) << What;
    EXPECT_LE(static_cast<std::size_t>(packed), PackBound(Data.size())) << What;
    Bytes out(Data.size());
    EXPECT_EQ(DepackBlock(PackOutput(), out.data(), static_cast<std::size_t>(packed), out.size()),
              static_cast<int64_t>(Data.size()))
        << What;
    EXPECT_TRUE(out == Data) << What;
  }
};

Bytes Of(std::initializer_list<int> V) { return Bytes(V.begin(), V.end()); }

TEST(Depack, ReadsTheFormatsTokens) {
  // In the first case 0x05 means offset 5 shr 1 = 2 and length 2 + 1 = 3. The match is longer than
  // its offset, so it reads a byte it has just written: "ab" grows by "aba", and the one-byte copy
  // adds the last "a".
  const struct {
    const char* What;
    Bytes In;
    std::string Out;
  } cases[] = {
      // literal "b", short match (offset 2, length 3), one-byte copy from
      // offset 1, end
      {"literal, short match, one-byte copy", Of({'a', 0x6E, 'b', 0x05, 0x38, 0x00}), "ababaa"},
      // literal "y", gamma-coded match (offset 2 below 128: length code 2
      // means 4), literal "z", repeat of offset 2 for 3 bytes, end
      {"match, literal, repeated offset", Of({'x', 0x50, 'y', 0x02, 'z', 0x8B, 0x00, 0x00}), "xyxyxyzyzy"},
  };
  for (const auto& c : cases) {
    std::string out(32, '\0');
    const int64_t n = DepackBlock(c.In.data(), out.data(), c.In.size(), out.size());
    ASSERT_EQ(n, static_cast<int64_t>(c.Out.size())) << c.What;
    EXPECT_EQ(out.substr(0, c.Out.size()), c.Out) << c.What;
  }
}

TEST(Depack, AnswersMinusOneOutsideItsBounds) {
  // These tokens unpack to ten bytes, so 10 is the exact fit and 9 is one short. An input of
  // length 0 answers 0 and not -1, while an output without room is refused as soon as there is a
  // byte to write.
  const Bytes good = Of({'x', 0x50, 'y', 0x02, 'z', 0x8B, 0x00, 0x00});
  const struct {
    const char* What;
    Bytes In;
    std::size_t InLen, OutLen;
    int64_t Expected;
  } cases[] = {
      {"whole", good, good.size(), 10, 10},
      {"input one byte short", good, good.size() - 1, 10, -1},
      {"output one byte short", good, good.size(), 9, -1},
      {"match before the start", Of({'x', 0xA0, 0x05}), 3, 10, -1},
      {"repeat before any match", Of({'x', 0x80}), 2, 10, -1},
      {"no end marker", Of({'a', 0x00, 'b'}), 3, 10, -1},
      {"no room for the first byte", good, good.size(), 0, -1},
      {"empty input", good, 0, 10, 0},
  };
  for (const auto& c : cases) {
    Bytes out(c.OutLen);  // exactly OutLen: a write beyond it is caught
    EXPECT_EQ(DepackBlock(c.In.data(), out.data(), c.InLen, c.OutLen), c.Expected) << c.What;
  }
}

TEST_F(Packer, RoundTripsEveryKindOfInput) {
  const struct {
    const char* What;
    Bytes Data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"two equal bytes", {0, 0}},
      {"text", test::SampleText(200000)},
      {"random, beyond the match window", test::RandomBytes(300000, 3)},
      {"zeros", Bytes(1 << 20, 0)},
      {"period 5", test::Periodic(50000, 5, 4)},
      {"period 300", test::Periodic(50000, 300, 5)},
      {"period 2000", test::Periodic(50000, 2000, 6)},
      {"period 40000", test::Periodic(200000, 40000, 7)},
  };
  for (const auto& c : cases) RoundTrip(c.Data, c.What);
}

TEST_F(Packer, PacksTextWell) {
  const Bytes text = test::SampleText(100000);
  PackerInit(text.size());
  const int64_t packed = PackBlock(text.data(), text.size());
  EXPECT_GT(packed, 0);
  EXPECT_LT(packed, static_cast<int64_t>(text.size() / 3));
}

TEST_F(Packer, NeedsItsSetUp) {
  const Bytes text = test::SampleText(1000);
  EXPECT_EQ(PackBlock(text.data(), text.size()), -1);
  PackerInit(999);
  EXPECT_EQ(PackBlock(text.data(), text.size()), -1);  // more than it was set up for
  PackerInit(text.size());
  EXPECT_GT(PackBlock(text.data(), text.size()), 0);
  PackerDone();
  EXPECT_EQ(PackOutput(), nullptr);
  EXPECT_EQ(PackBlock(text.data(), text.size()), -1);
  // Both values fit n + n / 8 + 64: 0 gives 64, and 1000 + 125 + 64 gives 1189.
  EXPECT_EQ(PackBound(0), 64u);
  EXPECT_EQ(PackBound(1000), 1189u);
}

// The callback has no context argument, so the calls collect in a global that has to be cleared
// before each run.
std::vector<std::pair<int64_t, int64_t>> gCalls;
int32_t Record(int64_t A, int64_t B) {
  gCalls.emplace_back(A, B);
  return 1;
}
int32_t StopAtSecond(int64_t A, int64_t B) {
  // Recorded before counting: the first call makes the size 1 and goes on, the second makes it 2
  // and answers 0.
  Record(A, B);
  return gCalls.size() < 2 ? 1 : 0;
}

TEST_F(Packer, ReportsProgressAndStopsWhenAsked) {
  const Bytes data = test::RandomBytes(20000, 9);  // one step per byte
  PackerInit(data.size());
  gCalls.clear();
  PackProgress = &Record;
  const int64_t packed = PackBlock(data.data(), data.size());
  ASSERT_GT(packed, 0);
  // 20000 / 256 is 78, the fewest reports accepted; the last one has to carry the whole input
  // length and the final packed size.
  EXPECT_GE(gCalls.size(), data.size() / 256);
  EXPECT_EQ(gCalls.back(), std::make_pair(static_cast<int64_t>(data.size()), packed));
  for (std::size_t i = 1; i < gCalls.size(); ++i) EXPECT_GE(gCalls[i].first, gCalls[i - 1].first);

  gCalls.clear();
  PackProgress = &StopAtSecond;
  EXPECT_EQ(PackBlock(data.data(), data.size()), -1);
  EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(Packer, DepackSurvivesDamagedData) {
  const Bytes text = test::SampleText(4000);
  PackerInit(text.size());
  const int64_t packed = PackBlock(text.data(), text.size());
  ASSERT_GT(packed, 0);
  // A copy, because PackOutput points to the packer's own buffer.
  const Bytes good(PackOutput(), PackOutput() + packed);
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    Bytes bad = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    // Two changes may hit the same byte or write the value it already had, so a block can come
    // through whole; that is why a length is accepted below as well as -1.
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    const std::size_t inLen = (round % 3 == 0) ? rng() % bad.size() : bad.size();
    Bytes out(text.size());
    const int64_t n = DepackBlock(bad.data(), out.data(), inLen, out.size());
    EXPECT_TRUE(n == -1 || (n >= 0 && n <= static_cast<int64_t>(out.size()))) << "round " << round;
  }
}

}  // namespace
}  // namespace qor
