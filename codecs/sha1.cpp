/*
 * Turns a message fed in pieces into a 160-bit SHA-1 digest. Init sets the starting state, the
 * updates gather bytes in the context's 64-byte buffer and compress it each time it fills, and the
 * final step pads, compresses what is left and writes the state out big-endian. Between calls
 * Index stays below 64 and BitCount holds the message length in bits. The final step wipes the
 * context, so Init must run again before the next message.
 */
#include "codecs/sha1.h"

#include <algorithm>
#include <cstring>

#include "codecs/burn.h"

namespace qor {
namespace {

constexpr uint32_t Rol(uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }

uint32_t BigEndian32(const uint8_t* P) {
  return uint32_t{P[0]} << 24 | uint32_t{P[1]} << 16 | uint32_t{P[2]} << 8 | uint32_t{P[3]};
}

void Compress(uint32_t* H, const uint8_t* Block) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = BigEndian32(Block + 4 * t);
  for (int t = 16; t < 80; ++t) w[t] = Rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  uint32_t a = H[0], b = H[1], c = H[2], d = H[3], e = H[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const uint32_t temp = Rol(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = temp;
  }
  H[0] += a;
  H[1] += b;
  H[2] += c;
  H[3] += d;
  H[4] += e;
  // The schedule starts with the raw message words, so it is wiped before the function returns.
  BurnMemory(w, sizeof w);
}

// The bit counter grows by Len bytes, carrying into the upper words.
void CountBits(TMdState& S, uint32_t Len) {
  // The sum needs 64 bits: Len << 3 alone can take 35, and what passes 32 carries into the next
  // word.
  const uint64_t low = uint64_t{S.BitCount[0]} + (uint64_t{Len} << 3);
  S.BitCount[0] = static_cast<uint32_t>(low);
  uint64_t carry = low >> 32;
  for (int i = 1; i < 4 && carry; ++i) {
    const uint64_t w = uint64_t{S.BitCount[i]} + carry;
    S.BitCount[i] = static_cast<uint32_t>(w);
    carry = w >> 32;
  }
}

}  // namespace

void Sha1Init(THashContext& Context) {
  BurnMemory(&Context, sizeof Context);
  static constexpr uint32_t kInitial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::memcpy(Context.Md.State, kInitial, sizeof kInitial);
}

void Sha1Update(THashContext& Context, const void* Msg, uint16_t Len) { Sha1UpdateXL(Context, Msg, Len); }

void Sha1UpdateXL(THashContext& Context, const void* Msg, uint32_t Len) {
  TMdState& s = Context.Md;
  if (Len == 0 || !Msg) return;
  CountBits(s, Len);
  const auto* p = static_cast<const uint8_t*>(Msg);
  while (Len > 0) {
    // With Index 60 and Len 10, the first pass copies 4 bytes and compresses, the second copies
    // the other 6.
    const uint32_t n = std::min<uint32_t>(Len, kSha1BlockLen - s.Index);
    std::memcpy(s.Buffer + s.Index, p, n);
    s.Index += n;
    p += n;
    Len -= n;
    if (s.Index == kSha1BlockLen) {
      Compress(s.State, s.Buffer);
      s.Index = 0;
    }
  }
}

void Sha1Final(THashContext& Context, THashDigest& Digest) {
  TMdState& s = Context.Md;
  // The 1 bit, zeros up to 56 bytes of the block, the 64-bit length.
  s.Buffer[s.Index++] = 0x80;
  // The length needs the last 8 bytes. With 55 message bytes in the block Index is now 56 and it
  // fits; with 56 it is 57, so this block is zero-filled and the length goes into another.
  if (s.Index > 56) {
    std::memset(s.Buffer + s.Index, 0, kSha1BlockLen - s.Index);
    Compress(s.State, s.Buffer);
    s.Index = 0;
  }
  std::memset(s.Buffer + s.Index, 0, 56 - s.Index);
  for (int i = 0; i < 4; ++i) {
    s.Buffer[56 + i] = static_cast<uint8_t>(s.BitCount[1] >> (24 - 8 * i));
    s.Buffer[60 + i] = static_cast<uint8_t>(s.BitCount[0] >> (24 - 8 * i));
  }
  Compress(s.State, s.Buffer);
  std::memset(&Digest, 0, sizeof Digest);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) Digest.Bytes[4 * i + j] = static_cast<uint8_t>(s.State[i] >> (24 - 8 * j));
  BurnMemory(&Context, sizeof Context);
}

void Sha1Final20(THashContext& Context, uint8_t (&Digest)[kSha1DigestLen]) {
  THashDigest d;
  Sha1Final(Context, d);
  std::memcpy(Digest, d.Bytes, kSha1DigestLen);
  BurnMemory(&d, sizeof d);
}

}  // namespace qor
