/*
 * Unpacks a container held in a stream, or tells the caller to read the stream as a plain file.
 * UnpackStream reads the header and picks a route by tag: the LZMA forms are read again whole from
 * position 0 and pass through QpckDecodeBlock and the branch filter, while the aPLib form is read
 * on from behind the header. Both routes decode into a heap buffer of the claimed size and write
 * to Dest only once the whole block has decoded.
 */
#include "core/packed.h"

#include <memory>

#include "core/aplib.h"
#include "core/lzma.h"
#include "core/memory.h"
#include "core/streams.h"

namespace qor {
namespace {

constexpr uint32_t kTagQpck = 0x4B435051;  // "QPCK"
constexpr uint32_t kTagKpck = 0x4B43504B;  // "KPCK"
constexpr uint32_t kTagPaq = 0x1A514150;   // "PAQ" 0x1A
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kTrailerSize = 5;
// No container needs more input than its largest unpacked size packed.
constexpr std::size_t kMaxPackedSize = PackBound(kMaxUnpackedSize) + kHeaderSize + kTrailerSize;

uint32_t Le32(const uint8_t* P) {
  return uint32_t{P[0]} | uint32_t{P[1]} << 8 | uint32_t{P[2]} << 16 | uint32_t{P[3]} << 24;
}

using HeapBytes = std::unique_ptr<uint8_t, void (*)(void*)>;

HeapBytes NewBytes(std::size_t N) { return HeapBytes(static_cast<uint8_t*>(GetMem(N)), &FreeMem); }

// The whole stream from position 0; empty when it cannot be read.
HeapBytes ReadWhole(TStream& Src, std::size_t& Len) {
  const int64_t size = Src.GetSize();
  // The signed test comes first and also turns away a negative size, so the cast in the second
  // test sees only real lengths.
  if (size < static_cast<int64_t>(kHeaderSize) || static_cast<uint64_t>(size) > kMaxPackedSize)
    return HeapBytes(nullptr, &FreeMem);
  Len = static_cast<std::size_t>(size);
  HeapBytes in = NewBytes(Len);
  Src.Seek(0);
  Src.Read(in.get(), Len);
  if (Src.Status != stOk) in.reset();
  return in;
}

bool UnpackQpck(TStream& Src, uint32_t Size, uint32_t Skip, TStream& Dest) {
  std::size_t inLen = 0;
  HeapBytes in = ReadWhole(Src, inLen);
  if (!in) return false;
  HeapBytes out = NewBytes(Size);
  if (!QpckDecodeBlock(in.get(), inLen, out.get(), Size)) return false;
  Dest.Write(out.get() + Skip, Size - Skip);
  return true;
}

bool UnpackPaq(TStream& Src, uint32_t Size, uint32_t PackedSize, uint32_t Skip, TStream& Dest) {
  // The header left Src behind it.
  if (PackedSize > Src.GetSize() - static_cast<int64_t>(kHeaderSize)) return false;
  HeapBytes in = NewBytes(PackedSize);
  Src.Read(in.get(), PackedSize);
  if (Src.Status != stOk) return false;
  HeapBytes out = NewBytes(Size);
  if (DepackBlock(in.get(), out.get(), PackedSize, Size) != Size) return false;
  Dest.Write(out.get() + Skip, Size - Skip);
  return true;
}

}  // namespace

// AllowJC only widens what is recognised as "JC", and with no JCALG1 decoder
// a "JC" block is read plain either way.
bool UnpackStream(TStream& Src, uint32_t Skip, bool /*AllowJC*/, TStream& Dest) {
  if (Src.Status != stOk) return false;
  Src.Seek(0);
  uint8_t header[kHeaderSize];
  Src.Read(header, sizeof header);
  if (Src.Status == stReadError) {
    // Shorter than any container: a plain file, still to be read.
    Src.Reset();
    Src.Seek(0);
    return false;
  }
  if (Src.Status != stOk) return false;

  const uint32_t tag = Le32(header);
  const uint32_t size = Le32(header + 4);
  bool done = false;
  // Both tests must precede the decoders: the first bounds the buffer they allocate, the second
  // keeps their Size - Skip from wrapping round.
  if (size <= kMaxUnpackedSize && Skip <= size) {
    if (tag == kTagQpck || tag == kTagKpck) {
      done = UnpackQpck(Src, size, Skip, Dest);
    } else if (tag == kTagPaq) {
      done = UnpackPaq(Src, size, Le32(header + 8), Skip, Dest);
    }
  }
  if (!done) Src.Seek(0);
  return done;
}

bool QpckDecodeBlock(const uint8_t* Src, std::size_t SrcLen, uint8_t* Dst, std::size_t DstLen) {
  if (SrcLen < kHeaderSize) return false;
  const uint32_t size = Le32(Src + 4);
  const uint32_t flags = Le32(Src + 8);
  // Flags 0x41 gives method 1 with filter 1, 0x81 gives filter 2, and 0xC1 gives 3, which is
  // refused.
  const uint32_t filter = (flags >> 6) & 3;
  if ((flags & 0x3F) != 1 || filter == 3 || size > DstLen) return false;
  std::size_t used = 0;
  if (!LzmaDecode(Src + kHeaderSize, SrcLen - kHeaderSize, Dst, size, used)) return false;
  if (filter != 0) {
    // The trailer is found from where the LZMA data ended, not from the end of Src, so bytes after
    // it are ignored.
    const std::size_t at = kHeaderSize + used;
    if (SrcLen - at < kTrailerSize) return false;
    UnfilterX86Branches(Dst, size, filter == 2, Le32(Src + at), Src[at + 4]);
  }
  return true;
}

void UnfilterX86Branches(uint8_t* Data, std::size_t Size, bool WithJcc, uint32_t Count, uint8_t Marker) {
  std::size_t i = 0;
  for (uint32_t done = 0; done < Count && i < Size;) {
    std::size_t op;
    if (Data[i] == 0xE8 || Data[i] == 0xE9) {
      op = 1;
    } else if (WithJcc && Data[i] == 0x0F && i + 1 < Size && (Data[i + 1] & 0xF0) == 0x80) {
      op = 2;
    } else {
      ++i;
      continue;
    }
    // No later site has room for its four bytes either.
    if (Size - i < op + 4) break;
    uint8_t* a = Data + i + op;
    if (a[0] != Marker) {
      // Steps one byte only, since a converted site may begin inside the bytes after this opcode.
      ++i;
      continue;
    }
    const uint32_t target = uint32_t{a[1]} << 16 | uint32_t{a[2]} << 8 | a[3];
    // An E8 at offset 0x10 with target 0x100 gives 0x100 - 0x15 = 0xEB, stored as EB 00 00 00 over
    // the marker and the target. A target before the site wraps to the negative displacement that
    // is wanted: target 0 gives 0xFFFFFFEB.
    const uint32_t rel = target - static_cast<uint32_t>(i + op + 4);
    for (int k = 0; k < 4; ++k) a[k] = static_cast<uint8_t>(rel >> (8 * k));
    // Jumps past the restored displacement, whose bytes could otherwise be taken for opcodes.
    i += op + 4;
    ++done;
  }
}

}  // namespace qor
