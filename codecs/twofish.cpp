/*
 * Encrypts and decrypts with Twofish, from single blocks up to strings under a password. The
 * key-independent tables are built once and then only read; key set-up uses them to fill the
 * subkeys and the four combined S-box tables in the context, and the block cipher works from those
 * alone. Chaining lives in the context's Register: block steps and byte feedback both move it on,
 * so the order of calls matters until a reset brings back the IV. The string functions hash the
 * password to a key, set up a context of their own and wipe it before they return.
 */
#include "codecs/twofish.h"

#include <algorithm>
#include <cstring>

#include "codecs/burn.h"
#include "codecs/sha1.h"

namespace qor {
namespace {

// The 4-bit permutations t0 to t3 that make q0 and q1.
constexpr uint8_t kQ0t[4][16] = {
    {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
    {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
    {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
    {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA},
};
constexpr uint8_t kQ1t[4][16] = {
    {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
    {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
    {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
    {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA},
};
// The MDS matrix (over GF(2^8) modulo x^8 + x^6 + x^5 + x^3 + 1) and the
// RS matrix of the key schedule (modulo x^8 + x^6 + x^3 + x^2 + 1).
constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};
constexpr uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};
constexpr uint32_t kMdsPoly = 0x169;
constexpr uint32_t kRsPoly = 0x14D;
constexpr uint32_t kRho = 0x01010101;

struct TTables {
  bool Ready = false;
  uint8_t Q[2][256] = {};
  // MdsColumn[j][y]: the word column j of the matrix gives for byte y.
  uint32_t MdsColumn[4][256] = {};
};
// Filled by InitTwofishUnit. H and QChain give wrong words while it is still zero, so key set-up
// runs that first.
TTables Tables;

constexpr uint32_t Rol(uint32_t X, int N) { return (X << N) | (X >> (32 - N)); }
constexpr uint32_t Ror(uint32_t X, int N) { return (X >> N) | (X << (32 - N)); }
constexpr uint8_t Ror4(uint8_t X) { return static_cast<uint8_t>(((X >> 1) | (X << 3)) & 0x0F); }

// Shift-and-add multiplication in GF(2^8): a doubles at each step and is reduced by Poly when bit
// 8 appears. For A = 0x80, B = 2 and Poly = 0x169, 0x100 becomes 0x69.
uint8_t GfMul(uint8_t A, uint8_t B, uint32_t Poly) {
  uint32_t a = A, r = 0;
  for (uint8_t b = B; b; b >>= 1) {
    if (b & 1) r ^= a;
    a <<= 1;
    if (a & 0x100) a ^= Poly;
  }
  return static_cast<uint8_t>(r);
}

uint8_t QPermute(const uint8_t (&T)[4][16], uint8_t X) {
  uint8_t a = X >> 4, b = X & 0x0F;
  for (int round = 0; round < 2; ++round) {
    const uint8_t a1 = a ^ b;
    // The mask keeps the low four bits of 8a, so the result still indexes a row of 16 entries.
    const uint8_t b1 = static_cast<uint8_t>((a ^ Ror4(b) ^ (a << 3)) & 0x0F);
    a = T[2 * round][a1];
    b = T[2 * round + 1][b1];
  }
  return static_cast<uint8_t>((b << 4) | a);
}

uint8_t ByteOf(uint32_t W, int I) { return static_cast<uint8_t>(W >> (8 * I)); }

uint32_t LittleEndian32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}
void PutLittleEndian32(uint8_t* P, uint32_t W) {
  for (int i = 0; i < 4; ++i) P[i] = ByteOf(W, i);
}

// The bytes of X through the q chains and the key words L (K of them),
// before the MDS matrix.
void QChain(uint32_t X, const uint32_t* L, int K, uint8_t (&Y)[4]) {
  const auto& q0 = Tables.Q[0];
  const auto& q1 = Tables.Q[1];
  for (int i = 0; i < 4; ++i) Y[i] = ByteOf(X, i);
  // Longer keys enter earlier: four key words run all the stages, three skip this one, two use
  // only the last lines. The order of q0 and q1 differs for each byte and is part of the cipher.
  if (K == 4) {
    Y[0] = q1[Y[0]] ^ ByteOf(L[3], 0);
    Y[1] = q0[Y[1]] ^ ByteOf(L[3], 1);
    Y[2] = q0[Y[2]] ^ ByteOf(L[3], 2);
    Y[3] = q1[Y[3]] ^ ByteOf(L[3], 3);
  }
  if (K >= 3) {
    Y[0] = q1[Y[0]] ^ ByteOf(L[2], 0);
    Y[1] = q1[Y[1]] ^ ByteOf(L[2], 1);
    Y[2] = q0[Y[2]] ^ ByteOf(L[2], 2);
    Y[3] = q0[Y[3]] ^ ByteOf(L[2], 3);
  }
  Y[0] = q1[q0[q0[Y[0]] ^ ByteOf(L[1], 0)] ^ ByteOf(L[0], 0)];
  Y[1] = q0[q0[q1[Y[1]] ^ ByteOf(L[1], 1)] ^ ByteOf(L[0], 1)];
  Y[2] = q1[q1[q0[Y[2]] ^ ByteOf(L[1], 2)] ^ ByteOf(L[0], 2)];
  Y[3] = q0[q1[q1[Y[3]] ^ ByteOf(L[1], 3)] ^ ByteOf(L[0], 3)];
}

// The matrix product as four table lookups: the word of each column for its byte, xored together.
uint32_t H(uint32_t X, const uint32_t* L, int K) {
  uint8_t y[4];
  QChain(X, L, K, y);
  uint32_t z = 0;
  for (int j = 0; j < 4; ++j) z ^= Tables.MdsColumn[j][y[j]];
  return z;
}

// Gives what H would give with the S-box key words, since SBoxes already combines the q chains
// with the matrix columns.
uint32_t G(const TTwofishContext& Ctx, uint32_t X) {
  return Ctx.SBoxes[0][ByteOf(X, 0)] ^ Ctx.SBoxes[1][ByteOf(X, 1)] ^ Ctx.SBoxes[2][ByteOf(X, 2)] ^
         Ctx.SBoxes[3][ByteOf(X, 3)];
}

// One block through the cipher.
void Encrypt(const TTwofishContext& Ctx, const uint8_t* In, uint8_t* Out) {
  const uint32_t* k = Ctx.SubKeys;
  uint32_t r[4];
  for (int i = 0; i < 4; ++i) r[i] = LittleEndian32(In + 4 * i) ^ k[i];
  for (int round = 0; round < 16; ++round) {
    const uint32_t t0 = G(Ctx, r[0]);
    const uint32_t t1 = G(Ctx, Rol(r[1], 8));
    // Subkeys 0 to 7 whiten the input and the output, so round 0 starts at 8 and round 15 ends at
    // 39.
    const uint32_t f0 = t0 + t1 + k[2 * round + 8];
    const uint32_t f1 = t0 + 2 * t1 + k[2 * round + 9];
    const uint32_t n0 = Ror(r[2] ^ f0, 1);
    const uint32_t n1 = Rol(r[3], 1) ^ f1;
    r[2] = r[0];
    r[3] = r[1];
    r[0] = n0;
    r[1] = n1;
  }
  // Taking r[2], r[3], r[0], r[1] undoes the swap of the last round.
  for (int i = 0; i < 4; ++i) PutLittleEndian32(Out + 4 * i, r[(i + 2) % 4] ^ k[i + 4]);
  BurnMemory(r, sizeof r);
}

void Cfb8(TTwofishContext& Ctx, const void* In, void* Out, uint32_t Len, bool Decrypt) {
  const auto* in = static_cast<const uint8_t*>(In);
  auto* out = static_cast<uint8_t*>(Out);
  uint8_t t[kTwofishBlock];
  for (uint32_t i = 0; i < Len; ++i) {
    // Both directions run the cipher forwards; only t[0] is used, so each byte costs a whole block
    // encryption.
    Encrypt(Ctx, Ctx.Register, t);
    // Read before out[i] is written, so that in-place decryption still has the cipher byte for the
    // register.
    const uint8_t c = in[i];
    const auto o = static_cast<uint8_t>(c ^ t[0]);
    out[i] = o;
    std::memmove(Ctx.Register, Ctx.Register + 1, kTwofishBlock - 1);
    Ctx.Register[kTwofishBlock - 1] = Decrypt ? c : o;
  }
  BurnMemory(t, sizeof t);
}

std::string StringCipher(std::string_view Password, std::string_view S, bool Decrypt) {
  uint8_t key[kPasswordKeyLen];
  PasswordKey(Password, key);
  auto* ctx = new TTwofishContext;
  TwofishInit(*ctx, key, kPasswordKeyLen, nullptr);
  BurnMemory(key, sizeof key);
  static constexpr uint8_t kZeroBlock[kTwofishBlock] = {};
  // Key set-up left the register zero, so this stores E(0) as the IV, and the reset starts the
  // feedback from it.
  TwofishEncryptBlock(*ctx, kZeroBlock, ctx->IV);
  TwofishReset(*ctx);
  std::string out(S.size(), '\0');
  if (!S.empty()) Cfb8(*ctx, S.data(), out.data(), static_cast<uint32_t>(S.size()), Decrypt);
  TwofishBurn(*ctx);
  delete ctx;
  return out;
}

}  // namespace

void InitTwofishUnit() {
  if (Tables.Ready) return;
  for (int x = 0; x < 256; ++x) {
    Tables.Q[0][x] = QPermute(kQ0t, static_cast<uint8_t>(x));
    Tables.Q[1][x] = QPermute(kQ1t, static_cast<uint8_t>(x));
  }
  for (int j = 0; j < 4; ++j)
    for (int y = 0; y < 256; ++y) {
      uint32_t w = 0;
      // Row i of the column lands in byte i, matching the little-endian words of the cipher.
      for (int i = 0; i < 4; ++i) w |= uint32_t{GfMul(kMds[i][j], static_cast<uint8_t>(y), kMdsPoly)} << (8 * i);
      Tables.MdsColumn[j][y] = w;
    }
  Tables.Ready = true;
}

void PasswordKey(std::string_view Password, uint8_t (&Key)[kPasswordKeyLen]) {
  THashContext c;
  Sha1Init(c);
  // The password is a short string: its length fits the 16-bit update.
  Sha1Update(c, Password.data(), static_cast<uint16_t>(std::min<std::size_t>(Password.size(), 0xFFFF)));
  Sha1Final20(c, Key);
}

void TwofishInit(TTwofishContext& Ctx, const void* Key, uint32_t KeyLen, const void* IV) {
  // The old key goes first, so a rejected length leaves the context all zero. Key and IV must not
  // point into Ctx, as this would wipe them before they are read.
  TwofishBurn(Ctx);
  if (KeyLen < 1 || KeyLen > 32 || !Key) return;
  InitTwofishUnit();
  const uint32_t padded = KeyLen <= 16 ? 16 : KeyLen <= 24 ? 24 : 32;
  uint8_t m[32] = {};
  std::memcpy(m, Key, KeyLen);
  // Counts the 8-byte pieces of the padded key: 20 bytes pad to 24, so k is 3.
  const int k = static_cast<int>(padded / 8);
  uint32_t even[4] = {}, odd[4] = {};
  for (int i = 0; i < k; ++i) {
    even[i] = LittleEndian32(m + 8 * i);
    odd[i] = LittleEndian32(m + 8 * i + 4);
    // The S-box key words come from the RS code, in reverse order.
    uint32_t s = 0;
    for (int row = 0; row < 4; ++row) {
      uint8_t v = 0;
      for (int col = 0; col < 8; ++col) v ^= GfMul(kRs[row][col], m[8 * i + col], kRsPoly);
      s |= uint32_t{v} << (8 * row);
    }
    // With k = 3, key bytes 0 to 7 fill SBoxKey[2] and bytes 16 to 23 fill SBoxKey[0].
    Ctx.SBoxKey[k - 1 - i] = s;
  }
  for (uint32_t i = 0; i < 20; ++i) {
    // Multiplying by kRho copies the number into all four bytes: i = 3 gives 0x06060606 here and
    // 0x07070707 for the odd words.
    const uint32_t a = H(2 * i * kRho, even, k);
    const uint32_t b = Rol(H((2 * i + 1) * kRho, odd, k), 8);
    Ctx.SubKeys[2 * i] = a + b;
    Ctx.SubKeys[2 * i + 1] = Rol(a + 2 * b, 9);
  }
  for (int x = 0; x < 256; ++x) {
    uint8_t y[4];
    // x stands in all four bytes, so one call yields the entry for each of the four byte
    // positions.
    QChain(static_cast<uint32_t>(x) * kRho, Ctx.SBoxKey, k, y);
    for (int j = 0; j < 4; ++j) Ctx.SBoxes[j][x] = Tables.MdsColumn[j][y[j]];
  }
  Ctx.KeyBits = padded * 8;
  if (IV) std::memcpy(Ctx.IV, IV, kTwofishBlock);
  TwofishReset(Ctx);
  BurnMemory(m, sizeof m);
  BurnMemory(even, sizeof even);
  BurnMemory(odd, sizeof odd);
}

void TwofishEncryptBlock(TTwofishContext& Ctx, const void* In, void* Out) {
  uint8_t block[kTwofishBlock];
  const auto* in = static_cast<const uint8_t*>(In);
  // The xored input goes to a local copy, so In may be the same buffer as Out.
  for (int i = 0; i < kTwofishBlock; ++i) block[i] = in[i] ^ Ctx.Register[i];
  Encrypt(Ctx, block, Ctx.Register);
  std::memcpy(Out, Ctx.Register, kTwofishBlock);
  BurnMemory(block, sizeof block);
}

void TwofishReset(TTwofishContext& Ctx) { std::memcpy(Ctx.Register, Ctx.IV, kTwofishBlock); }

void TwofishEncryptCFB8(TTwofishContext& Ctx, const void* In, void* Out, uint32_t Len) {
  Cfb8(Ctx, In, Out, Len, false);
}

void TwofishDecryptCFB8(TTwofishContext& Ctx, const void* In, void* Out, uint32_t Len) {
  Cfb8(Ctx, In, Out, Len, true);
}

void TwofishBurn(TTwofishContext& Ctx) { BurnMemory(&Ctx, sizeof Ctx); }

std::string TwofishEncryptStr(std::string_view Password, std::string_view S) {
  return StringCipher(Password, S, false);
}

std::string TwofishDecryptStr(std::string_view Password, std::string_view S) {
  return StringCipher(Password, S, true);
}

}  // namespace qor
