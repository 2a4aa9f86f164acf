// The shapes every digest shares: the context the caller owns and the
// digest buffer. The Merkle-Damgard digests keep one layout in the
// context: sixteen 32-bit state words, the message length in bits as four
// 32-bit words (least significant first), a 128-byte block buffer and the
// count of bytes in it.
#pragma once

#include <cstdint>

namespace qor {

struct TMdState {
  uint32_t State[16];
  uint32_t BitCount[4];
  uint8_t Buffer[128];
  uint32_t Index;
};

// 448 bytes, opaque to the caller.
union THashContext {
  TMdState Md;
  uint8_t Bytes[448];
};
static_assert(sizeof(THashContext) == 448);

// A Final writes the digest into the first bytes; the rest carries no
// meaning.
struct THashDigest {
  uint8_t Bytes[64];
};

}  // namespace qor
