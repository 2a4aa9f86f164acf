/*
 * Computes CRC-32C either by a byte table built at compile time or by the SSE4.2 instruction, with
 * callers going through the pointer ChecksumOf. InitChecksumRoutine switches that pointer once the
 * processor check has passed; on other architectures the hardware name simply calls the software
 * form.
 */
#include "core/crc32c.h"

#include <array>
#include <cstring>

namespace qor {
namespace {

// The reflected Castagnoli polynomial.
constexpr uint32_t kPoly = 0x82F63B78;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // Each step shifts out one bit, lowest first, and subtracts the polynomial when that bit was
    // 1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPoly : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32cSoftware(uint32_t Init, const void* Buf, std::size_t Len) {
  const auto* p = static_cast<const uint8_t*>(Buf);
  uint32_t c = Init;
  for (std::size_t i = 0; i < Len; ++i) c = kTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return Len > 0 ? ~c : c;
}

#if defined(__x86_64__) || defined(__i386__)

bool CpuHasSse42() { return __builtin_cpu_supports("sse4.2"); }

__attribute__((target("sse4.2"))) uint32_t Crc32cHardware(uint32_t Init, const void* Buf,
                                                          std::size_t Len) {
  const auto* p = static_cast<const uint8_t*>(Buf);
  uint32_t c = Init;
  std::size_t i = 0;
  for (; i + 4 <= Len; i += 4) {
    uint32_t w;
    // Copied because Buf may be unaligned. On little-endian x86 one 4-byte step equals four
    // single-byte steps.
    std::memcpy(&w, p + i, 4);
    c = __builtin_ia32_crc32si(c, w);
  }
  for (; i < Len; ++i) c = __builtin_ia32_crc32qi(c, p[i]);
  return Len > 0 ? ~c : c;
}

#else

bool CpuHasSse42() { return false; }
uint32_t Crc32cHardware(uint32_t Init, const void* Buf, std::size_t Len) { return Crc32cSoftware(Init, Buf, Len); }

#endif

ChecksumRoutine ChecksumOf = &Crc32cSoftware;

void InitChecksumRoutine() {
  if (CpuHasSse42()) ChecksumOf = &Crc32cHardware;
}

}  // namespace qor
