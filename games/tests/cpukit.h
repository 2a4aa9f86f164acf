// Recorded processors for the identification's tests: a probe that answers
// CPUID from a table of leaves (leaves it does not hold answer zeros), a
// time-stamp counter that runs with the virtual clock, and the registers
// of a processor without CPUID.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "games/sysinfo/cpuprobe.h"
#include "platform/clock.h"

namespace qor::test {

// A sub-leaf entry that answers every sub-leaf of its leaf.
inline constexpr uint32_t kAnySub = 0xFFFFFFFF;

using CpuLeaves = std::map<std::pair<uint32_t, uint32_t>, os::CpuidResult>;

inline uint32_t WordOf(std::string_view S, std::size_t At) {
  uint32_t w = 0;
  for (std::size_t i = 0; i < 4 && At + i < S.size(); ++i) w |= static_cast<uint32_t>(static_cast<uint8_t>(S[At + i])) << (8 * i);
  return w;
}

// Leaf 0: the maximum basic leaf and the vendor's 12 characters.
inline os::CpuidResult VendorLeaf(uint32_t Max, std::string_view Vendor) {
  return {Max, WordOf(Vendor, 0), WordOf(Vendor, 8), WordOf(Vendor, 4)};
}

// Leaves 0x80000002-0x80000004: the 48 bytes of Brand, zeros after it.
inline void AddBrand(CpuLeaves& L, std::string_view Brand) {
  for (uint32_t i = 0; i < 3; ++i) {
    const std::size_t at = i * 16;
    L[{0x80000002u + i, 0}] = {WordOf(Brand, at), WordOf(Brand, at + 4), WordOf(Brand, at + 8), WordOf(Brand, at + 12)};
  }
}

class TableProbe : public CpuProbeSource {
 public:
  explicit TableProbe(CpuLeaves L = {}) : Leaves(std::move(L)) {}

  CpuLeaves Leaves;
  bool Present = true;
  uint32_t Privilege = 3;
  uint16_t Msw = 0;
  bool HasFpu = false;
  uint16_t FpuStatus = 0;
  uint16_t FpuControl = 0;
  // The counter: the virtual clock's milliseconds times this.
  uint64_t TicksPerMs = 0;
  std::map<uint32_t, uint64_t> Msrs;
  bool MsrWritable = false;
  // How often each leaf and sub-leaf was asked.
  std::map<std::pair<uint32_t, uint32_t>, int> Asked;

  bool HasCpuid() override { return Present; }
  os::CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub) override {
    ++Asked[{Leaf, Sub}];
    if (!Present) return {};
    auto it = Leaves.find({Leaf, Sub});
    if (it == Leaves.end()) it = Leaves.find({Leaf, kAnySub});
    return it == Leaves.end() ? os::CpuidResult() : it->second;
  }
  uint64_t TimeStampCounter() override { return static_cast<uint64_t>(os::Clock().MonotonicMs()) * TicksPerMs; }
  uint32_t PrivilegeLevel() override { return Privilege; }
  uint16_t MachineStatusWord() override { return Msw; }
  bool FpuWords(uint16_t& Status, uint16_t& Control) override {
    if (!HasFpu) return false;
    Status = FpuStatus;
    Control = FpuControl;
    return true;
  }
  bool ReadMsr(uint32_t Index, uint64_t& Value) override {
    const auto it = Msrs.find(Index);
    if (it == Msrs.end()) return false;
    Value = it->second;
    return true;
  }
  bool WriteMsr(uint32_t Index, uint64_t Value) override {
    if (!MsrWritable || !Msrs.count(Index)) return false;
    Msrs[Index] = Value;
    return true;
  }
};

// Recorded processors.

// An Intel Core i7-8700K: family 6, extended model 9, model 14, stepping
// 10; a time-stamp counter; caches by leaf 4.
inline CpuLeaves CoffeeLake() {
  CpuLeaves l;
  l[{0, 0}] = VendorLeaf(0x16, "GenuineIntel");
  l[{1, 0}] = {0x000906EA, 0x00100800, 0x7FFAFBFF, 0xBFEBFBFF};
  l[{2, 0}] = {0x00FEFF01, 0x000000F0, 0x00000000, 0x00000000};
  l[{4, 0}] = {0x1C004121, 0x01C0003F, 0x0000003F, 0};
  l[{4, 1}] = {0x1C004122, 0x01C0003F, 0x0000003F, 0};
  l[{4, 2}] = {0x1C004143, 0x00C0003F, 0x000003FF, 0};
  l[{4, 3}] = {0x1C03C163, 0x03C0003F, 0x00002FFF, 0x00000006};
  l[{6, 0}] = {0x000027F7, 0x00000002, 0x00000009, 0};
  l[{7, 0}] = {0x00000000, 0x029C67AF, 0x40000000, 0xBC000400};
  l[{0xD, 1}] = {0x0000000F, 0, 0, 0};
  l[{0x80000000u, 0}] = {0x80000008, 0, 0, 0};
  l[{0x80000001u, 0}] = {0, 0, 0x00000121, 0x2C100800};
  AddBrand(l, "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz");
  l[{0x80000008u, 0}] = {0x00003027, 0, 0, 0};
  return l;
}

}  // namespace qor::test
