// The Twofish cipher against the published known-answer values, the
// string cipher's mode and its edge cases, and Base64 strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/sha1.h"
#include "codecs/twofish.h"

namespace qor {
namespace {

// Reads two hex digits for each byte; an odd digit at the end is dropped.
std::vector<uint8_t> Bytes(std::string_view Hex) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(Hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// A new context for each call, with no IV, keeps the calls from chaining into each other.
std::vector<uint8_t> EncryptEcb(const std::vector<uint8_t>& Key, const std::vector<uint8_t>& Plain) {
  TTwofishContext c;
  TwofishInit(c, Key.data(), static_cast<uint32_t>(Key.size()), nullptr);
  std::vector<uint8_t> out(kTwofishBlock);
  // With the register zero, one block step is the bare cipher.
  TwofishEncryptBlock(c, Plain.data(), out.data());
  return out;
}

TEST(Twofish, KnownAnswersForEachKeyLength) {
  const struct {
    const char* Key;
    const char* Cipher;
  } kCases[] = {
      {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
      {"0123456789ABCDEFFEDCBA98765432100011223344556677", "CFD1D2E5A9BE9CDF501F13B892BD2248"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "37527BE0052334B89F0CFCCAE87CFA20"},
  };
  // The plain text is 16 zero bytes; the keys of 16, 24 and 32 bytes take the three paths through
  // the key schedule.
  for (const auto& c : kCases)
    EXPECT_EQ(EncryptEcb(Bytes(c.Key), std::vector<uint8_t>(16)), Bytes(c.Cipher)) << c.Key;
}

// The published table that chains 49 encryptions: each round's key is the
// last plain text followed by the start of the last key, its plain text
// the last cipher text.
TEST(Twofish, ChainedTableOfFortyNineRounds) {
  // Second is the cipher text after round 2, which already depends on the key chaining; Last is
  // the one after round 49, which depends on all the rounds before it.
  const struct {
    std::size_t KeyLen;
    const char* Second;
    const char* Last;
  } kCases[] = {
      {16, "D491DB16E7B1C39E86CB086B789F5419", "5D9D4EEFFA9151575524F115815A12E0"},
      {24, "88B2B2706B105E36B446BB6D731A1E88", "E75449212BEEF9F4A390BD860A640941"},
      {32, "D43BB7556EA32E46F2A282B7D45B4E0D", "37FE26FF1CF66175F5DDF4C33B97A205"},
  };
  for (const auto& c : kCases) {
    // Round 1 starts from an all-zero key and plain text.
    std::vector<uint8_t> key(c.KeyLen), plain(16), cipher;
    for (int round = 1; round <= 49; ++round) {
      cipher = EncryptEcb(key, plain);
      if (round == 2) {
        EXPECT_EQ(cipher, Bytes(c.Second)) << c.KeyLen;
      }
      // For a 24-byte key this gives the 16 plain bytes and the first 8 key bytes; for a 16-byte
      // key, the plain text alone. It must be built before plain is overwritten below.
      std::vector<uint8_t> next(plain);
      next.insert(next.end(), key.begin(), key.begin() + static_cast<std::ptrdiff_t>(c.KeyLen - 16));
      key = next;
      plain = cipher;
    }
    EXPECT_EQ(cipher, Bytes(c.Last)) << c.KeyLen;
  }
}

TEST(Twofish, KeysArePaddedWithZerosAndOutOfRangeLengthsLeaveNoKey) {
  const std::vector<uint8_t> plain(16, 0x5A);
  const std::vector<uint8_t> key20 = Bytes("000102030405060708090A0B0C0D0E0F10111213");
  // 20 bytes pad to 24 and 5 bytes to 16, so a short key and its zero-filled form must encrypt
  // alike.
  std::vector<uint8_t> key24 = key20;
  key24.resize(24);
  EXPECT_EQ(EncryptEcb(key20, plain), EncryptEcb(key24, plain));
  const std::vector<uint8_t> key5 = Bytes("0102030405");
  std::vector<uint8_t> key16 = key5;
  key16.resize(16);
  EXPECT_EQ(EncryptEcb(key5, plain), EncryptEcb(key16, plain));
  TTwofishContext c;
  // A valid key goes in first, so the zeros below show that a rejected length also drops the key
  // set before it.
  TwofishInit(c, key24.data(), 24, nullptr);
  EXPECT_EQ(c.KeyBits, 192u);
  for (uint32_t len : {0u, 33u}) {
    TwofishInit(c, key24.data(), len, nullptr);
    EXPECT_EQ(c.KeyBits, 0u) << len;
  }
}

TEST(Twofish, BlockStepsChainAndResetAndBurn) {
  const std::vector<uint8_t> key = Bytes("00112233445566778899AABBCCDDEEFF");
  const std::vector<uint8_t> iv = Bytes("0F0E0D0C0B0A09080706050403020100");
  TTwofishContext c;
  TwofishInit(c, key.data(), 16, iv.data());
  EXPECT_EQ(std::memcmp(c.Register, iv.data(), 16), 0);
  const std::vector<uint8_t> p(16, 0x33);
  uint8_t first[16], second[16];
  TwofishEncryptBlock(c, p.data(), first);
  EXPECT_EQ(std::memcmp(c.Register, first, 16), 0);
  TwofishEncryptBlock(c, p.data(), second);
  // The plain text is the same, but the register held the first cipher text instead of the IV.
  EXPECT_NE(std::memcmp(first, second, 16), 0);
  TwofishReset(c);
  // Back at the IV, the step gives the first cipher text again.
  TwofishEncryptBlock(c, p.data(), second);
  EXPECT_EQ(std::memcmp(first, second, 16), 0);
  TwofishBurn(c);
  const TTwofishContext zero{};
  EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
}

TEST(TwofishString, CipherFeedbackOfEightBitsFromTheEncryptedZeroBlock) {
  // By hand: the key is the password's SHA-1, the register E(0); each
  // byte is xored with E(register)[0] and enters the register.
  const std::string password = "secret", text = "Attack at dawn";
  uint8_t key[kPasswordKeyLen];
  THashContext h;
  Sha1Init(h);
  Sha1Update(h, password.data(), static_cast<uint16_t>(password.size()));
  Sha1Final20(h, key);
  uint8_t derived[kPasswordKeyLen];
  PasswordKey(password, derived);
  EXPECT_EQ(std::memcmp(key, derived, sizeof key), 0);
  TTwofishContext c;
  // The 20-byte digest is padded to a 24-byte key, so the cipher runs with 192 bits.
  TwofishInit(c, key, sizeof key, nullptr);
  uint8_t reg[16] = {};
  // This gives E(0), as both the context's register and reg are zero. The output may overwrite the
  // input because the step works on its own copy of it.
  TwofishEncryptBlock(c, reg, reg);
  std::string want;
  for (char ch : text) {
    uint8_t t[16];
    TwofishReset(c);  // the register zero: one block step is E(reg)
    TwofishEncryptBlock(c, reg, t);
    const auto o = static_cast<uint8_t>(static_cast<uint8_t>(ch) ^ t[0]);
    want += static_cast<char>(o);
    // Drop the oldest byte, then append the cipher byte; the ranges overlap, hence memmove.
    std::memmove(reg, reg + 1, 15);
    reg[15] = o;
  }
  EXPECT_EQ(TwofishEncryptStr(password, text), want);
}

TEST(TwofishString, EdgeCases) {
  EXPECT_EQ(TwofishEncryptStr("pw", ""), "");
  EXPECT_EQ(TwofishDecryptStr("pw", ""), "");
  EXPECT_EQ(Base64EncodeStr(""), "");
  // One byte becomes four Base64 characters, two of them padding.
  const std::string one = Base64EncodeStr(TwofishEncryptStr("pw", "x"));
  EXPECT_EQ(one.size(), 4u);
  EXPECT_EQ(one.substr(2), "==");
  std::string s;
  for (int n = 0; n < 300; ++n) {
    const std::string c = TwofishEncryptStr("pass word", s);
    ASSERT_EQ(c.size(), s.size());
    EXPECT_EQ(TwofishDecryptStr("pass word", c), s) << n;
    const std::string wrong = TwofishDecryptStr("pass worD", c);
    EXPECT_EQ(wrong.size(), s.size());
    // A wrong password can hit the right bytes by chance, about one time in 256 for a single byte,
    // so very short strings are not compared.
    if (n >= 4) {
      EXPECT_NE(wrong, s) << n;
    }
    // 37 is odd, so the bytes run through all 256 values before one repeats.
    s += static_cast<char>(n * 37 + 11);
  }
  // Equal strings under one password give equal cipher texts; a longer one
  // begins with the shorter one's.
  EXPECT_EQ(TwofishEncryptStr("k", "same line"), TwofishEncryptStr("k", "same line"));
  EXPECT_EQ(TwofishEncryptStr("k", "same line and more").substr(0, 9), TwofishEncryptStr("k", "same line"));
}

TEST(Base64, EncodesAndDecodesAsTheStandardSays) {
  // The lengths cover one, two and no padding characters; the bytes 00 FF FE give the indexes 0,
  // 15, 63 and 62, which reach the last two characters of the alphabet.
  const struct {
    std::string Plain, Coded;
  } kCases[] = {
      {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Base64EncodeStr(c.Plain), c.Coded);
    EXPECT_EQ(Base64DecodeStr(c.Coded), c.Plain);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Base64DecodeStr(Base64EncodeStr(all)), all);
  // Only lengths that are multiples of 4 decode; other characters are 63.
  EXPECT_EQ(Base64DecodeStr("Zm9vY"), "");
  EXPECT_EQ(Base64DecodeStr("Zm9"), "");
  // Four times 63 is 24 one bits, which make three bytes of FF.
  EXPECT_EQ(Base64DecodeStr("...."), "\xFF\xFF\xFF");
}

}  // namespace
}  // namespace qor
