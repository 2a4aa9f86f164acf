// SHA-1 against the standard's messages and, for messages of every length
// around the block boundaries, against sha1sum.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "codecs/sha1.h"
#include "testkit/testkit.h"

namespace qor {
namespace {

std::string Hex(const uint8_t* P, std::size_t N) {
  std::string s;
  // Two hex digits and the terminating zero that snprintf writes.
  char b[3];
  for (std::size_t i = 0; i < N; ++i) {
    std::snprintf(b, sizeof b, "%02x", P[i]);
    s += b;
  }
  return s;
}

// Hashes the whole message in a single 32-bit update, the result the split updates are compared
// with.
std::string Sha1Hex(std::string_view Msg) {
  THashContext c;
  Sha1Init(c);
  Sha1UpdateXL(c, Msg.data(), static_cast<uint32_t>(Msg.size()));
  uint8_t d[kSha1DigestLen];
  Sha1Final20(c, d);
  return Hex(d, sizeof d);
}

TEST(Sha1, StandardMessages) {
  const struct {
    std::string Msg, Digest;
  } kCases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  // The 56-letter message pushes the length into a second block, and a million bytes are exactly
  // 15625 blocks, so there the padding gets a block of its own.
  for (const auto& c : kCases) EXPECT_EQ(Sha1Hex(c.Msg), c.Digest) << c.Msg.size();
}

TEST(Sha1, SplitUpdatesGiveTheDigestOfOneAndFinalClearsTheContext) {
  const std::string msg = "The quick brown fox jumps over the lazy dog, then over the lazy dog again and again.";
  const std::string whole = Sha1Hex(msg);
  // The message has 84 bytes, so the cuts fall on both sides of the 64-byte block and on its edge;
  // at the first and last cut one of the updates is empty.
  for (std::size_t cut = 0; cut <= msg.size(); ++cut) {
    THashContext c;
    Sha1Init(c);
    Sha1Update(c, msg.data(), static_cast<uint16_t>(cut));
    const THashContext before = c;
    Sha1Update(c, msg.data() + cut, 0);  // a zero length changes nothing
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
    Sha1Update(c, msg.data() + cut, static_cast<uint16_t>(msg.size() - cut));
    THashDigest d;
    Sha1Final(c, d);
    EXPECT_EQ(Hex(d.Bytes, kSha1DigestLen), whole) << cut;
    const THashContext zero{};
    EXPECT_EQ(std::memcmp(&zero, &c, sizeof c), 0) << cut;
  }
}

TEST(Sha1, AgreesWithSha1sumAroundTheBlockBoundaries) {
  const std::string dir = test::MakeTempDir("sha1");
  std::mt19937 random(106);
  // 55 bytes are the most that leave room for the 0x80 and the length in one block; 56 needs a
  // second. 119 and 120 repeat this one block later.
  for (std::size_t n : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 129u, 1000u}) {
    std::string msg(n, '\0');
    for (char& ch : msg) ch = static_cast<char>(random());
    test::WriteHostFile(dir + "/m", msg);
    std::string out;
    ASSERT_EQ(test::RunProgram({"sha1sum", "m"}, dir, out), 0);
    // sha1sum prints the 40 hex digits first, then the file name.
    EXPECT_EQ(Sha1Hex(msg), out.substr(0, 40)) << n;
  }
}

}  // namespace
}  // namespace qor
