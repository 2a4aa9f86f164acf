/*
 * Packs a block into an LZ77 bit stream and unpacks it again. The packer finds earlier matches
 * through hash chains of three-byte strings, picks the token that saves the most bits, and looks
 * one byte ahead before it commits to a match. Packer and depacker must agree on two pieces of
 * state, the last match offset and whether the last token was a match, because these change how
 * offsets are coded. PackerInit must run before PackBlock, which reuses one work area and one
 * output buffer from block to block; DepackBlock needs neither.
 */
#include "core/aplib.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "platform/stdcon.h"

namespace qor {
namespace {

// ---------------------------------------------------------------- depacker

class BitReader {
 public:
  BitReader(const uint8_t* In, std::size_t Len) : In_(In), Len_(Len) {}

  // Past the end it gives zeros and sets Bad_, so the decoder can read on and test Bad() later.
  uint8_t Byte() {
    if (Pos_ < Len_) return In_[Pos_++];
    Bad_ = true;
    return 0;
  }
  unsigned Bit() {
    if (Bits_ == 0) {
      // A new tag byte is taken from the stream only when the next bit is asked for. BitWriter
      // reserves its tag byte at the same moment, which keeps tags and whole bytes in step.
      Tag_ = Byte();
      Bits_ = 8;
    }
    --Bits_;
    return (Tag_ >> Bits_) & 1;
  }
  // An Elias-gamma value (2 and up). Values beyond 32 bits are invalid
  // here: no block is that long.
  uint64_t Gamma() {
    // Each value bit is followed by a flag for more: the bits 0 1 1 0 make v 2, then 5.
    uint64_t v = 1;
    do {
      v = (v << 1) | Bit();
      if (v > UINT32_MAX) {
        Bad_ = true;
        return 0;
      }
    } while (Bit());
    return v;
  }
  bool Bad() const { return Bad_; }

 private:
  const uint8_t* In_;
  std::size_t Len_;
  std::size_t Pos_ = 0;
  unsigned Tag_ = 0;
  int Bits_ = 0;
  bool Bad_ = false;
};

// ---------------------------------------------------------------- packer

constexpr uint32_t kHashBits = 15;
constexpr uint32_t kWindow = 1u << 17;  // chain slots; also the largest offset + 1
constexpr uint32_t kWindowMask = kWindow - 1;
constexpr int kMaxChain = 48;
constexpr uint32_t kNiceLen = 128;
constexpr uint32_t kMaxMatch = 65536;
constexpr int kLiteralBits = 9;
static_assert(((1u << kHashBits) + kWindow) * sizeof(uint32_t) == PackWorkSize);

class BitWriter {
 public:
  explicit BitWriter(uint8_t* Out) : Out_(Out) {}

  void Byte(uint8_t V) { Out_[Pos_++] = V; }
  void Bit(unsigned B) {
    if (Bits_ == 0) {
      // The tag byte gets its place now and is filled by later bits, while whole bytes go in after
      // it.
      TagPos_ = Pos_++;
      Out_[TagPos_] = 0;
      Bits_ = 8;
    }
    --Bits_;
    Out_[TagPos_] = static_cast<uint8_t>(Out_[TagPos_] | (B << Bits_));
  }
  void Bits(unsigned V, int Count) {
    while (Count-- > 0) Bit((V >> Count) & 1);
  }
  // V >= 2: the bits below the top one, each followed by "more follow".
  void Gamma(uint32_t V) {
    for (int i = std::bit_width(V) - 2; i >= 0; --i) {
      Bit((V >> i) & 1);
      Bit(i > 0);
    }
  }
  std::size_t Size() const { return Pos_; }

 private:
  uint8_t* Out_;
  std::size_t Pos_ = 0;
  std::size_t TagPos_ = 0;
  int Bits_ = 0;
};

int GammaBits(uint32_t V) { return 2 * (std::bit_width(V) - 1); }

// What a normal match's length code leaves out, by offset.
uint32_t LenAdjust(uint32_t Offs) { return (Offs < 128 ? 2 : 0) + (Offs >= 1280) + (Offs >= 32000); }

enum class Token { Literal, Tiny, Short, Rep, Normal };

struct Choice {
  Token Kind = Token::Literal;
  uint32_t Len = 1;
  uint32_t Offs = 0;
  int Gain = 0;  // bits saved against literals
};

class Packer {
 public:
  Packer(const uint8_t* Src, uint32_t Len, void* Work, uint8_t* Out)
      : S_(Src), Len_(Len), Head_(static_cast<uint32_t*>(Work)), Prev_(Head_ + (1u << kHashBits)), W_(Out) {
    // Only the heads need clearing: a Prev_ slot is written by Insert before a chain leads to it.
    std::memset(Head_, 0, (std::size_t{1} << kHashBits) * sizeof(uint32_t));
  }

  int64_t Run() {
    if (Len_ > 0) {
      W_.Byte(S_[0]);
      Insert(0);
      uint32_t p = 1;
      Choice cur = Best(p, Lwm_);
      uint32_t steps = 0;
      while (p < Len_) {
        if (cur.Len >= 2 && p + 1 < Len_) {
          // One step of lazy matching: a literal now may buy a better match.
          Insert(p);
          // Lwm is false here because the token at p would then be a literal or a tiny one, and
          // neither counts as a match.
          const Choice next = Best(p + 1, false);
          if (next.Gain > cur.Gain) {
            Emit(Single(p), p);
            ++p;
            cur = next;
          } else {
            Emit(cur, p);
            // p itself is in the chains already; inserting it again would link its slot to itself.
            for (uint32_t k = 1; k < cur.Len; ++k) Insert(p + k);
            p += cur.Len;
            cur = Best(p, Lwm_);
          }
        } else {
          Emit(cur, p);
          for (uint32_t k = 0; k < cur.Len; ++k) Insert(p + k);
          p += cur.Len;
          cur = Best(p, Lwm_);
        }
        // Tokens are counted here, not bytes; a callback result of 0 stops the packing.
        if (++steps % 256 == 0 && PackProgress(p, static_cast<int64_t>(W_.Size())) == 0) return -1;
      }
      W_.Bits(0b110, 3);  // a short match with offset 0 ends the block
      W_.Byte(0);
    }
    if (PackProgress(Len_, static_cast<int64_t>(W_.Size())) == 0) return -1;
    return static_cast<int64_t>(W_.Size());
  }

 private:
  uint32_t Hash(uint32_t P) const {
    const uint32_t v = uint32_t{S_[P]} << 16 | uint32_t{S_[P + 1]} << 8 | S_[P + 2];
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  void Insert(uint32_t P) {
    // The hash reads three bytes, so the last two positions stay out of the chains.
    if (uint64_t{P} + 3 > Len_) return;
    const uint32_t h = Hash(P);
    Prev_[P & kWindowMask] = Head_[h];
    // Positions are stored plus one, which leaves 0 to mean no entry.
    Head_[h] = P + 1;
  }
  uint32_t Common(uint32_t From, uint32_t P, uint32_t Max) const {
    uint32_t n = 0;
    while (n < Max && S_[From + n] == S_[P + n]) ++n;
    return n;
  }

  // The longest earlier occurrence of the bytes at P (positions before P are
  // in the chains); Len 0 when none.
  Choice Longest(uint32_t P, uint32_t Max) const {
    Choice best;
    best.Len = 0;
    uint32_t cand = Head_[Hash(P)];
    for (int depth = kMaxChain; cand != 0 && depth > 0; --depth) {
      const uint32_t c = cand - 1;
      const uint32_t dist = P - c;
      // From this distance on, a newer position may have reused the slot of c, so the chain can't
      // be followed.
      if (dist >= kWindow) break;
      // A candidate can only win if it also matches at index best.Len, so that byte is tested
      // before the full comparison. best.Len is below Max here, as reaching Max ends the loop.
      if (S_[c + best.Len] == S_[P + best.Len]) {
        const uint32_t n = Common(c, P, Max);
        if (n > best.Len) {
          best.Len = n;
          best.Offs = dist;
          if (n >= std::min(kNiceLen, Max)) break;
        }
      }
      cand = Prev_[c & kWindowMask];
    }
    return best;
  }

  // The cheaper one-byte token at P.
  Choice Single(uint32_t P) const {
    // A tiny token costs 7 bits against 9 for a literal, hence the gain of 2; offset 0 stands for
    // a zero byte.
    if (S_[P] == 0) return {Token::Tiny, 1, 0, 2};
    for (uint32_t o = 1; o <= std::min<uint32_t>(15, P); ++o)
      if (S_[P - o] == S_[P]) return {Token::Tiny, 1, o, 2};
    return {};
  }

  // The token that saves most at P when the last token was (Lwm) or was
  // not a match. Only tokens that cost no more than literals are taken, so
  // the output stays within PackBound.
  Choice Best(uint32_t P, bool Lwm) const {
    if (P >= Len_) return {};
    Choice best = Single(P);
    const uint32_t max = std::min(Len_ - P, kMaxMatch);
    if (max < 2) return best;
    auto consider = [&best](Token Kind, uint32_t Len, uint32_t Offs, int Cost) {
      const int gain = kLiteralBits * static_cast<int>(Len) - Cost;
      if (gain > best.Gain) best = {Kind, Len, Offs, gain};
    };
    // A repeat is coded as offset code 2, which is free only when the last token was no match.
    if (!Lwm && R0_ != 0 && R0_ <= P) {
      const uint32_t n = Common(P - R0_, P, max);
      if (n >= 2) consider(Token::Rep, n, R0_, 4 + GammaBits(n));
    }
    if (max >= 3) {
      const Choice m = Longest(P, max);
      if (m.Len >= 2 && m.Offs < 128 && m.Len <= 3) {
        consider(Token::Short, m.Len, m.Offs, 11);
      } else if (m.Len >= 2 + LenAdjust(m.Offs)) {
        // Offset 300 and length 5 after a literal cost 2 + 4 + 8 + 4 = 18 bits against 45, a gain
        // of 27. A gamma value starts at 2, so the length must be at least 2 plus the adjustment.
        consider(Token::Normal, m.Len, m.Offs,
                 2 + GammaBits((m.Offs >> 8) + (Lwm ? 2 : 3)) + 8 + GammaBits(m.Len - LenAdjust(m.Offs)));
      }
    }
    return best;
  }

  void Emit(const Choice& C, uint32_t P) {
    switch (C.Kind) {
      case Token::Literal:
        W_.Bit(0);
        W_.Byte(S_[P]);
        Lwm_ = false;
        break;
      case Token::Tiny:
        W_.Bits(0b111, 3);
        W_.Bits(C.Offs, 4);
        Lwm_ = false;
        break;
      case Token::Short:
        W_.Bits(0b110, 3);
        // Offs is 1 to 127 here, so the byte can't be the 0 that ends a block.
        W_.Byte(static_cast<uint8_t>(C.Offs << 1 | (C.Len - 2)));
        R0_ = C.Offs;
        Lwm_ = true;
        break;
      case Token::Rep:
        W_.Bits(0b10, 2);
        W_.Gamma(2);
        W_.Gamma(C.Len);
        Lwm_ = true;
        break;
      case Token::Normal:
        W_.Bits(0b10, 2);
        W_.Gamma((C.Offs >> 8) + (Lwm_ ? 2 : 3));
        W_.Byte(static_cast<uint8_t>(C.Offs & 0xFF));
        W_.Gamma(C.Len - LenAdjust(C.Offs));
        R0_ = C.Offs;
        Lwm_ = true;
        break;
    }
  }

  const uint8_t* S_;
  uint32_t Len_;
  uint32_t* Head_;
  uint32_t* Prev_;
  BitWriter W_;
  bool Lwm_ = false;  // the last token was a match: no repeat of R0 next
  uint32_t R0_ = 0;
};

void* gWork = nullptr;
uint8_t* gOutput = nullptr;
std::size_t gMaxLen = 0;

}  // namespace

int64_t DepackBlock(const void* In, void* Out, std::size_t InLen, std::size_t OutLen) {
  if (InLen == 0) return 0;
  auto* out = static_cast<uint8_t*>(Out);
  BitReader r(static_cast<const uint8_t*>(In), InLen);
  std::size_t pos = 0;
  bool lwm = false;
  uint64_t r0 = 0;

  auto copy = [&](uint64_t Offs, uint64_t Len) {
    // pos never exceeds OutLen, so the subtraction can't wrap. Bad() is tested as well because a
    // failed Gamma returns 0, which spoils the offset or length.
    if (r.Bad() || Offs == 0 || Offs > pos || Len > OutLen - pos) return false;
    const uint8_t* from = out + pos - Offs;
    // Copied byte by byte, since the ranges may overlap: offset 1 and length 5 repeat the last
    // byte five times.
    for (uint64_t i = 0; i < Len; ++i) out[pos + i] = from[i];
    pos += Len;
    return true;
  };

  if (OutLen == 0) return -1;
  out[pos++] = r.Byte();
  for (;;) {
    if (r.Bad()) return -1;
    if (!r.Bit()) {
      if (pos >= OutLen) return -1;
      out[pos++] = r.Byte();
      lwm = false;
    } else if (!r.Bit()) {
      const uint64_t code = r.Gamma();
      uint64_t offs, len;
      if (!lwm && code == 2) {
        offs = r0;
        len = r.Gamma();
      } else {
        offs = ((code - (lwm ? 2 : 3)) << 8) + r.Byte();
        len = r.Gamma() + LenAdjust(offs > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offs));
        r0 = offs;
      }
      if (!copy(offs, len)) return -1;
      lwm = true;
    } else if (!r.Bit()) {
      const uint8_t b = r.Byte();
      // A truncated stream also reads as 0 here, so Bad() is checked once more before the size is
      // returned.
      if ((b >> 1) == 0) break;
      if (!copy(b >> 1, 2 + (b & 1))) return -1;
      r0 = b >> 1;
      lwm = true;
    } else {
      unsigned offs = 0;
      for (int i = 0; i < 4; ++i) offs = (offs << 1) | r.Bit();
      if (pos >= OutLen || offs > pos) return -1;
      out[pos] = offs ? out[pos - offs] : 0;
      ++pos;
      lwm = false;
    }
  }
  return r.Bad() ? -1 : static_cast<int64_t>(pos);
}

void PackerInit(std::size_t MaxLen) {
  // Releases the buffers of an earlier call, so a repeated set-up doesn't leak them.
  PackerDone();
  gWork = GetMem(PackWorkSize);
  gOutput = static_cast<uint8_t*>(GetMem(PackBound(MaxLen)));
  gMaxLen = MaxLen;
}

int64_t PackBlock(const void* Src, std::size_t Len) {
  // The hash heads keep a position plus one in 32 bits, so Len must stay below 2^32 - 1.
  if (!gWork || !gOutput || Len > gMaxLen || Len > UINT32_MAX - 1) return -1;
  return Packer(static_cast<const uint8_t*>(Src), static_cast<uint32_t>(Len), gWork, gOutput).Run();
}

void PackerDone() {
  FreeMem(gWork);
  FreeMem(gOutput);
  gWork = nullptr;
  gOutput = nullptr;
  gMaxLen = 0;
}

// The pointer holds until the next PackerInit or PackerDone; each block packed overwrites the
// bytes.
const uint8_t* PackOutput() { return gOutput; }

int32_t PackTrace(int64_t A, int64_t B) {
  // Two numbers of up to 20 characters, the arrow, the carriage return and the final zero take 46.
  char line[48];
  std::snprintf(line, sizeof line, "%8" PRId64 " -> %8" PRId64 "\r", B, A);
  os::StdOutWrite(line);
  return 1;
}

PackProgressProc PackProgress = &PackTrace;

}  // namespace qor
