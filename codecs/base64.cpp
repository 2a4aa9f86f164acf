/*
 * Converts between bytes and Base64 text by gathering each group in the low 24 bits of an integer;
 * the decoder's table is built from the encoder's alphabet at compile time, so the two cannot
 * drift apart.
 */
#include "codecs/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace qor {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<uint8_t, 256> kValues = [] {
  std::array<uint8_t, 256> v{};
  v.fill(63);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) v[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return v;
}();

}  // namespace

std::string Base64EncodeStr(std::string_view S) {
  std::string out;
  out.reserve((S.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < S.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, S.size() - i);
    uint32_t group = 0;
    for (std::size_t j = 0; j < 3; ++j)
      group = group << 8 | (j < n ? static_cast<uint8_t>(S[i + j]) : 0u);
    // n bytes fill n + 1 characters and "=" fills the rest: "A" gives "QQ==".
    for (std::size_t j = 0; j < 4; ++j)
      out += j <= n ? kAlphabet[(group >> (18 - 6 * j)) & 0x3F] : '=';
  }
  return out;
}

std::string Base64DecodeStr(std::string_view S) {
  if (S.empty() || S.size() % 4 != 0) return {};
  std::string out;
  out.reserve(S.size() / 4 * 3);
  for (std::size_t i = 0; i < S.size(); i += 4) {
    uint32_t group = 0;
    for (std::size_t j = 0; j < 4; ++j) group = group << 6 | kValues[static_cast<uint8_t>(S[i + j])];
    std::size_t n = 3;
    // Padding is looked for in the last group only. There "=" has added 63 to the group like other
    // foreign characters, and the smaller n drops those bits.
    if (i + 4 == S.size()) n = S[i + 2] == '=' ? 1 : S[i + 3] == '=' ? 2 : 3;
    for (std::size_t j = 0; j < n; ++j) out += static_cast<char>((group >> (16 - 8 * j)) & 0xFF);
  }
  return out;
}

}  // namespace qor
