// The processor's own registers, as far as a user process may read them:
// the identification instruction CPUID, the time-stamp counter, the
// privilege of the running code, the machine status word, the
// floating-point unit's status and control words, and model-specific
// registers. Where the host gives a user process no way to one of them,
// the call answers as a processor without it.
#pragma once

#include <cstdint>

namespace qor::os {

// The four result registers of one CPUID leaf.
struct CpuidResult {
  uint32_t Eax = 0;
  uint32_t Ebx = 0;
  uint32_t Ecx = 0;
  uint32_t Edx = 0;
};

// Whether the processor has CPUID: always on x86-64; on 32-bit x86 when
// bit 21 (ID) of the flags register can be toggled (the flags are put
// back); never on other processors.
bool CpuidPresent();
// Leaf Leaf with sub-leaf Sub in ECX; all four zero without CPUID.
CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub);
// The time-stamp counter into Value; false (Value untouched) on a
// processor that has none.
bool ReadTimeStampCounter(uint64_t& Value);
// The privilege level of the running code, the low two bits of the code
// segment selector: 3 for every program on Linux, and so elsewhere.
uint32_t CodePrivilegeLevel();
// The machine status word (the low word of CR0). A 64-bit Linux program
// must not execute the instruction that reads it (the kernel refuses it
// with a fault where the processor guards it), and other processors have
// none: 0 there.
uint16_t MachineStatusWord();
// The floating-point unit initialised, then its status word and control
// word; the unit's state is put back afterwards. False without an x87 unit.
bool ProbeFpu(uint16_t& Status, uint16_t& Control);
// Model-specific register Index of the first processor, read through
// /dev/cpu/0/msr when this process may read that file (it needs the msr
// driver and, normally, root); false otherwise. There is no writing.
bool ReadModelSpecificRegister(uint32_t Index, uint64_t& Value);

}  // namespace qor::os
