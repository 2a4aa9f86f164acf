/*
 * Holds the software and SSE4.2 routines to the standard CRC-32C check value, then to each other
 * over random bytes, and last tests InitChecksumRoutine, which points ChecksumOf at one of them.
 * The hardware comparisons are skipped on a processor without SSE4.2.
 */
#include "core/crc32c.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace qor {
namespace {

constexpr char kCheck[] = "123456789";
constexpr uint32_t kCheckValue = 0xE3069283;  // the standard CRC-32C check value

TEST(Checksum, SoftwareGivesTheStandardCheckValue) {
  EXPECT_EQ(Crc32cSoftware(0xFFFFFFFF, kCheck, 9), kCheckValue);
  // A length of 0 gives the initial value back unchanged, without the final inversion that the
  // check value includes.
  EXPECT_EQ(Crc32cSoftware(0x12345678, kCheck, 0), 0x12345678u);
}

TEST(Checksum, HardwareGivesTheStandardCheckValue) {
  if (!CpuHasSse42()) GTEST_SKIP() << "no SSE4.2 on this processor";
  EXPECT_EQ(Crc32cHardware(0xFFFFFFFF, kCheck, 9), kCheckValue);
  EXPECT_EQ(Crc32cHardware(0x12345678, kCheck, 0), 0x12345678u);
}

TEST(Checksum, BothFormsAgreeOnEveryLengthAndAlignment) {
  if (!CpuHasSse42()) GTEST_SKIP() << "no SSE4.2 on this processor";
  std::mt19937 rng(7);
  // The largest offset, 7, plus the largest length, 64, reaches 71 of these 72 bytes.
  std::vector<uint8_t> buf(64 + 8);
  for (auto& b : buf) b = static_cast<uint8_t>(rng());
  for (uint32_t init : {0u, 0xFFFFFFFFu, 0x9E3779B9u}) {
    for (std::size_t align = 0; align < 8; ++align) {
      for (std::size_t len = 0; len <= 64; ++len) {
        const uint8_t* p = buf.data() + align;
        EXPECT_EQ(Crc32cSoftware(init, p, len), Crc32cHardware(init, p, len))
            << "init " << init << " align " << align << " len " << len;
      }
    }
  }
}

TEST(Checksum, StartUpChoiceKeepsTheValues) {
  // ChecksumOf is shared by the whole process, so the pointer found here is put back at the end.
  const ChecksumRoutine saved = ChecksumOf;
  InitChecksumRoutine();
  EXPECT_EQ(ChecksumOf(0xFFFFFFFF, kCheck, 9), kCheckValue);
  EXPECT_EQ(ChecksumOf == &Crc32cHardware, CpuHasSse42());
  ChecksumOf = saved;
}

}  // namespace
}  // namespace qor
