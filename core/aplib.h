// The aPLib-format block depacker and packer ("PAQ" 0x1A containers).
//
// The format: the first byte is stored as it is; then a stream of tag bits
// (taken from tag bytes most significant bit first, each tag byte fetched
// when the previous one is used up) and data bytes selects literals, short
// one-byte copies, short matches, matches with gamma-coded lengths and
// offsets, and repeats of the last offset; a short match with offset 0 ends
// the block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

// Unpacks InLen bytes of In into Out; the unpacked length, or -1 when the
// data is invalid, would read beyond InLen bytes, write beyond OutLen bytes
// or copy from before the start of Out. Empty input unpacks to nothing.
int64_t DepackBlock(const void* In, void* Out, std::size_t InLen, std::size_t OutLen);

// The packer's work area: its match finder's hash heads and chains.
inline constexpr std::size_t PackWorkSize = 655360;

// The largest packed size of Len bytes.
constexpr std::size_t PackBound(std::size_t Len) { return Len + Len / 8 + 64; }

// Allocates the work area and PackOutput for blocks of up to MaxLen bytes
// (run-time error 203 when the heap cannot give them). A second call
// replaces the buffers.
void PackerInit(std::size_t MaxLen);
// Packs Len bytes at Src into PackOutput(); the packed length, or -1 when
// PackerInit has not run, Len is more than it was set up for, or the
// progress procedure asked to stop.
int64_t PackBlock(const void* Src, std::size_t Len);
// Frees both buffers.
void PackerDone();
// The packer's output buffer; nullptr outside PackerInit ... PackerDone.
const uint8_t* PackOutput();

// Called about every 256 packing steps and once at the end with the input
// bytes consumed (A) and the packed bytes produced (B); 0 stops the packer.
using PackProgressProc = int32_t (*)(int64_t A, int64_t B);
extern PackProgressProc PackProgress;
// The default: B right-aligned in 8 places, " -> ", A in 8 places and a
// carriage return on the console; answers 1.
int32_t PackTrace(int64_t A, int64_t B);

}  // namespace qor
