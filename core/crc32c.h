// CRC-32C (Castagnoli), the 32-bit checksum behind ChecksumOf.
//
// Every form continues the CRC register from Init (no inversion on entry)
// and answers the register inverted when Len > 0, Init itself for Len = 0.
// The standard CRC-32C of a buffer is therefore ChecksumOf(0xFFFFFFFF, ...).
// The software and the hardware forms give identical values, so checksums
// may be stored and compared across runs and machines.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor {

using ChecksumRoutine = uint32_t (*)(uint32_t Init, const void* Buf, std::size_t Len);

// Table-driven form; works everywhere.
uint32_t Crc32cSoftware(uint32_t Init, const void* Buf, std::size_t Len);

// True when the processor has SSE4.2 and with it the CRC32 instruction.
bool CpuHasSse42();

// The form that uses the CRC32 instruction; call only when CpuHasSse42().
uint32_t Crc32cHardware(uint32_t Init, const void* Buf, std::size_t Len);

// The current checksum routine: the software form until
// InitChecksumRoutine picks the hardware form on a processor that has it.
extern ChecksumRoutine ChecksumOf;

// Run once at start-up.
void InitChecksumRoutine();

}  // namespace qor
