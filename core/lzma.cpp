/*
 * Unpacks an LZMA stream into a buffer that also serves as the dictionary matches copy from. The
 * main loop reads one packet at a time, a literal byte or a match, and asks the range decoder for
 * each bit. Most bits are decoded with a probability from the model and adjust it, so decoding
 * them in another order, or with another table, garbles everything after. Model, state and the
 * four last distances start afresh with each call.
 */
#include "core/lzma.h"

#include <algorithm>
#include <array>

namespace qor {
namespace {

constexpr int kLc = 3;
constexpr int kPbMask = (1 << 2) - 1;
constexpr int kNumStates = 12;
constexpr int kPosStatesMax = 16;
constexpr int kMatchMinLen = 2;
constexpr int kEndPosModelIndex = 14;
constexpr int kNumFullDistances = 128;
constexpr int kNumAlignBits = 4;
constexpr uint16_t kProbInit = 1024;

using Prob = uint16_t;

class RangeDecoder {
 public:
  RangeDecoder(const uint8_t* In, std::size_t InLen) : In_(In), Len_(InLen) {
    for (int i = 0; i < 4; ++i) Code_ |= uint32_t{Next()} << (8 * i);
  }

  unsigned Bit(Prob& P) {
    // P is the chance of a 0 bit in 2048ths. From 1024 a 0 moves it to 1056, a 1 to 992. The
    // shifts by 5 keep it within 31 to 2017, so neither part of the range becomes empty.
    const uint32_t bound = (Range_ >> 11) * P;
    unsigned bit;
    if (Code_ < bound) {
      Range_ = bound;
      P = static_cast<Prob>(P + ((2048 - P) >> 5));
      bit = 0;
    } else {
      Range_ -= bound;
      Code_ -= bound;
      P = static_cast<Prob>(P - (P >> 5));
      bit = 1;
    }
    Normalize();
    return bit;
  }

  // Bits taken as equally likely: the range is halved and no probability is read or changed.
  uint32_t DirectBits(int Count) {
    uint32_t r = 0;
    while (Count-- > 0) {
      Range_ >>= 1;
      const uint32_t bit = Code_ >= Range_ ? 1 : 0;
      if (bit) Code_ -= Range_;
      r = (r << 1) | bit;
      Normalize();
    }
    return r;
  }

  // Decodes Bits bits through a tree of probabilities, most significant first.
  uint32_t Tree(Prob* Probs, int Bits) {
    // The leading 1 makes m the index of the tree node. Bits 1, 0, 1 give m = 3, 6, 13, and 13 - 8
    // = 5.
    uint32_t m = 1;
    for (int i = 0; i < Bits; ++i) m = (m << 1) | Bit(Probs[m]);
    return m - (uint32_t{1} << Bits);
  }

  // Walks the tree in the same way, but the first bit decoded is the lowest of the result: 1, 1, 0
  // gives 3.
  uint32_t ReverseTree(Prob* Probs, int Bits) {
    uint32_t m = 1, symbol = 0;
    for (int i = 0; i < Bits; ++i) {
      const unsigned bit = Bit(Probs[m]);
      m = (m << 1) | bit;
      symbol |= bit << i;
    }
    return symbol;
  }

  bool Overrun() const { return Overrun_; }
  std::size_t Consumed() const { return Pos_; }

 private:
  uint8_t Next() {
    if (Pos_ < Len_) return In_[Pos_++];
    // Past the end zeros are supplied, so decoding runs on without reading outside the input until
    // the caller tests the flag.
    Overrun_ = true;
    return 0;
  }
  void Normalize() {
    // One byte is enough: with P at least 31, a range of 2^24 shrinks to no less than 253952, and
    // 256 times that is above 2^24 again.
    if (Range_ < (1u << 24)) {
      Range_ <<= 8;
      Code_ = (Code_ << 8) | Next();
    }
  }

  const uint8_t* In_;
  std::size_t Len_;
  std::size_t Pos_ = 0;
  uint32_t Range_ = 0xFFFFFFFF;
  uint32_t Code_ = 0;
  bool Overrun_ = false;
};

struct LenDecoder {
  Prob Choice = kProbInit;
  Prob Choice2 = kProbInit;
  std::array<std::array<Prob, 8>, kPosStatesMax> Low;
  std::array<std::array<Prob, 8>, kPosStatesMax> Mid;
  std::array<Prob, 256> High;

  LenDecoder() {
    for (auto& a : Low) a.fill(kProbInit);
    for (auto& a : Mid) a.fill(kProbInit);
    High.fill(kProbInit);
  }

  uint32_t Decode(RangeDecoder& Rc, unsigned PosState) {
    // The three trees cover 0 to 7, 8 to 15 and 16 to 271; the caller adds kMatchMinLen.
    if (!Rc.Bit(Choice)) return Rc.Tree(Low[PosState].data(), 3);
    if (!Rc.Bit(Choice2)) return 8 + Rc.Tree(Mid[PosState].data(), 3);
    return 16 + Rc.Tree(High.data(), 8);
  }
};

// All probabilities of one decoding; about 16 KB.
struct Model {
  std::array<Prob, kNumStates * kPosStatesMax> IsMatch;
  std::array<Prob, kNumStates> IsRep, IsRepG0, IsRepG1, IsRepG2;
  std::array<Prob, kNumStates * kPosStatesMax> IsRep0Long;
  std::array<std::array<Prob, 64>, 4> PosSlot;
  std::array<Prob, 1 + kNumFullDistances - kEndPosModelIndex> PosDecoders;
  std::array<Prob, 1 << kNumAlignBits> Align;
  std::array<Prob, 0x300 << kLc> Literal;
  LenDecoder Len, RepLen;

  Model() {
    for (auto* a : {&IsMatch, &IsRep0Long}) a->fill(kProbInit);
    for (auto* a : {&IsRep, &IsRepG0, &IsRepG1, &IsRepG2}) a->fill(kProbInit);
    for (auto& a : PosSlot) a.fill(kProbInit);
    PosDecoders.fill(kProbInit);
    Align.fill(kProbInit);
    Literal.fill(kProbInit);
  }
};

// The distance less one; 0xFFFFFFFF is the end marker.
uint32_t DecodeDistance(RangeDecoder& Rc, Model& M, uint32_t Len) {
  const uint32_t slot = Rc.Tree(M.PosSlot[std::min<uint32_t>(Len, 3)].data(), 6);
  if (slot < 4) return slot;
  // Slot 10 has 4 further bits and the base 2 << 4 = 32, so it covers 32 to 47.
  const int direct = static_cast<int>(slot >> 1) - 1;
  uint32_t dist = (2 | (slot & 1)) << direct;
  // The tree's indices start at 1, so slot 4 begins at offset 0 and slot 13 (base 96) at 83,
  // ending at 114, the last element.
  if (slot < kEndPosModelIndex) return dist + Rc.ReverseTree(M.PosDecoders.data() + dist - slot, direct);
  dist += Rc.DirectBits(direct - kNumAlignBits) << kNumAlignBits;
  return dist + Rc.ReverseTree(M.Align.data(), kNumAlignBits);
}

}  // namespace

bool LzmaDecode(const uint8_t* In, std::size_t InLen, uint8_t* Out, std::size_t OutLen,
                std::size_t& Consumed) {
  Consumed = 0;
  RangeDecoder rc(In, InLen);
  Model m;
  unsigned state = 0;
  uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;
  std::size_t pos = 0;

  while (pos < OutLen) {
    if (rc.Overrun()) return false;
    const unsigned posState = pos & kPbMask;

    if (!rc.Bit(m.IsMatch[state * kPosStatesMax + posState])) {
      const unsigned prev = pos > 0 ? Out[pos - 1] : 0;
      // The top three bits of the previous byte choose one of eight tables of 0x300: 0x100 plain
      // entries, then 0x100 for each value of the match bit.
      Prob* probs = m.Literal.data() + 0x300 * (prev >> (8 - kLc));
      unsigned symbol = 1;
      if (state >= 7) {
        // After a match the byte at the last distance steers the first bits.
        unsigned matchByte = Out[pos - rep0 - 1];
        do {
          const unsigned matchBit = (matchByte >> 7) & 1;
          matchByte <<= 1;
          const unsigned bit = rc.Bit(probs[((1 + matchBit) << 8) + symbol]);
          symbol = (symbol << 1) | bit;
          // After the first difference the match byte predicts nothing more, and the plain entries
          // take over.
          if (matchBit != bit) break;
        } while (symbol < 0x100);
      }
      while (symbol < 0x100) symbol = (symbol << 1) | rc.Bit(probs[symbol]);
      Out[pos++] = static_cast<uint8_t>(symbol);
      // States below 7 mean the last packet was a literal, 7 and above a match. That makes the
      // read at rep0 above valid, as a match is checked before the next packet.
      state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
      continue;
    }

    uint32_t len;
    if (rc.Bit(m.IsRep[state])) {
      if (!rc.Bit(m.IsRepG0[state])) {
        if (!rc.Bit(m.IsRep0Long[state * kPosStatesMax + posState])) {
          // Needed before the copy: at pos 0 there is no byte to repeat.
          if (rep0 >= pos) return false;
          state = state < 7 ? 9 : 11;
          Out[pos] = Out[pos - rep0 - 1];
          ++pos;
          continue;
        }
      } else {
        uint32_t dist;
        if (!rc.Bit(m.IsRepG1[state])) {
          dist = rep1;
        } else {
          if (!rc.Bit(m.IsRepG2[state])) {
            dist = rep2;
          } else {
            dist = rep3;
            rep3 = rep2;
          }
          rep2 = rep1;
        }
        // The chosen distance moves to the front and those before it shift down: taking rep3 turns
        // 4, 5, 6, 7 into 7, 4, 5, 6.
        rep1 = rep0;
        rep0 = dist;
      }
      len = m.RepLen.Decode(rc, posState);
      state = state < 7 ? 8 : 11;
    } else {
      rep3 = rep2;
      rep2 = rep1;
      rep1 = rep0;
      len = m.Len.Decode(rc, posState);
      state = state < 7 ? 7 : 10;
      rep0 = DecodeDistance(rc, m, len);
    }

    // An end marker or a distance beyond what was produced ends in failure:
    // the container promises OutLen bytes.
    len += kMatchMinLen;
    if (rep0 >= pos || len > OutLen - pos) return false;
    const uint8_t* from = Out + pos - rep0 - 1;
    // Byte by byte and forwards, because the source may overlap the target: rep0 = 0 with len 5
    // repeats the last byte five times.
    for (uint32_t i = 0; i < len; ++i) Out[pos + i] = from[i];
    pos += len;
  }
  // The last packet may have run out of input after the test at the top of the loop.
  if (rc.Overrun()) return false;
  Consumed = rc.Consumed();
  return true;
}

}  // namespace qor
