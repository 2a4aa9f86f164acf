// Packed containers: data files (dialogs, language and hint files, editor
// and help files) may lie on disk packed or plain, and are read through
// UnpackStream either way.
//
// A container starts with a 12-byte header of little-endian fields: the tag,
// the unpacked size and a third field. The forms:
//   "QPCK", "KPCK"  LZMA data (core/lzma.h); the third field is Flags:
//                   bits 0-5 the method (1 = LZMA, the only one), bit 6 the
//                   x86 branch filter over E8/E9, bit 7 the filter over
//                   E8/E9 and 0F 80..8F; after the LZMA data the filter's
//                   trailer: the count of converted targets (4 bytes) and
//                   the marker byte
//   "PAQ" 0x1A      the third field is the packed size, then that many
//                   bytes of aPLib data (core/aplib.h)
// The BCM forms ("BCM!", "!BCM") and JCALG1 blocks ("JC") have no decoder
// here; such files are read as they are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

class TStream;

// The largest unpacked size a header may claim. A plain text whose sixth
// byte is printable always claims more, so text that happens to start like a
// container is never taken for one.
inline constexpr uint32_t kMaxUnpackedSize = 256u << 20;

// Recognises a container at the start of Src. On success the unpacked bytes
// from offset Skip on go to Dest at its position and the answer is true.
// Otherwise Src is back at position 0, Dest is untouched and the answer is
// false: the caller reads Src as a plain file. A container is taken only
// when it decodes cleanly to exactly the size it claims, within
// kMaxUnpackedSize and not below Skip. AllowJC admits the "JC" form for the
// callers that accept it.
bool UnpackStream(TStream& Src, uint32_t Skip, bool AllowJC, TStream& Dest);

// Decodes a "QPCK"/"KPCK" container of SrcLen bytes, header included (its
// tag is not checked), into the header's size of bytes at Dst and undoes the
// filter that Flags names. False for another method, both filter bits, a
// size beyond DstLen, or data that does not decode cleanly.
bool QpckDecodeBlock(const uint8_t* Src, std::size_t SrcLen, uint8_t* Dst, std::size_t DstLen);

// Undoes the x86 branch filter over Size bytes of Data: an E8 or E9 (with
// WithJcc also a 0F 80..0F 8F pair) followed by Marker and a 24-bit absolute
// target, most significant byte first, gets the target as a little-endian
// 32-bit displacement from the end of those four bytes. Stops after Count
// conversions.
void UnfilterX86Branches(uint8_t* Data, std::size_t Size, bool WithJcc, uint32_t Count, uint8_t Marker);

}  // namespace qor
