// SHA-1 (FIPS 180-4) on the shared hash context.
#pragma once

#include <cstdint>

#include "codecs/hash.h"

namespace qor {

inline constexpr uint16_t kSha1DigestLen = 20;
inline constexpr uint16_t kSha1BlockLen = 64;

// The context zero-filled, then the initial state set.
void Sha1Init(THashContext& Context);
// Len bytes of the message; Update takes a 16-bit length, UpdateXL a
// 32-bit one.
void Sha1Update(THashContext& Context, const void* Msg, uint16_t Len);
void Sha1UpdateXL(THashContext& Context, const void* Msg, uint32_t Len);
// The digest into its first 20 bytes; the context is zero-filled after.
void Sha1Final(THashContext& Context, THashDigest& Digest);
// The same into a 20-byte buffer.
void Sha1Final20(THashContext& Context, uint8_t (&Digest)[kSha1DigestLen]);

}  // namespace qor
