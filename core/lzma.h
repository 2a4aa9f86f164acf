// The LZMA decoder of the "QPCK"/"KPCK" containers.
//
// The properties are fixed (lc = 3, lp = 0, pb = 2) and the stream carries
// no header of its own. The range decoder starts with Code = the first four
// bytes as one little-endian number, where a standard LZMA stream has a zero
// byte and then those four bytes most significant first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Decodes exactly OutLen bytes from In into Out. Consumed := the bytes the
// range decoder took from In. False when the data would read past InLen,
// refers back beyond the bytes produced so far, runs a match past OutLen or
// ends with an end marker before OutLen bytes.
bool LzmaDecode(const uint8_t* In, std::size_t InLen, uint8_t* Out, std::size_t OutLen,
                std::size_t& Consumed);

}  // namespace qor
