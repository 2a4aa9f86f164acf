// The one way to the processor's registers for the identification: the
// installed probe answers CPUID, the time-stamp counter, the privilege of
// the running code, the machine status word, the floating-point unit and
// the model-specific registers. The program's probe asks the processor it
// runs on (platform/processor.h); tests install probes of their own that
// answer registers recorded from other processors.
#pragma once

#include <cstdint>

#include "platform/processor.h"

namespace qor {

class CpuProbeSource {
 public:
  virtual ~CpuProbeSource() = default;
  // Whether the processor has CPUID.
  virtual bool HasCpuid() = 0;
  // Leaf Leaf, sub-leaf Sub (in ECX).
  virtual os::CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub) = 0;
  // The time-stamp counter; 0 where there is none.
  virtual uint64_t TimeStampCounter() = 0;
  // The privilege level of the code segment (0 = most privileged).
  virtual uint32_t PrivilegeLevel() = 0;
  // For a processor without CPUID: the machine status word, and the
  // floating-point unit's status and control words after its
  // initialisation (false: no unit answered).
  virtual uint16_t MachineStatusWord() = 0;
  virtual bool FpuWords(uint16_t& Status, uint16_t& Control) = 0;
  // Model-specific register Index; false when it cannot be read or
  // written.
  virtual bool ReadMsr(uint32_t Index, uint64_t& Value) = 0;
  virtual bool WriteMsr(uint32_t Index, uint64_t Value) = 0;
};

// The installed probe; the processor's own unless SetCpuProbe installed
// another.
CpuProbeSource& CpuProbe();
// Installs P (not owned); nullptr puts the processor's own back.
void SetCpuProbe(CpuProbeSource* P);

}  // namespace qor
