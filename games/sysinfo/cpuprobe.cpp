#include "games/sysinfo/cpuprobe.h"

namespace qor {

namespace {

class ProcessorProbe : public CpuProbeSource {
 public:
  bool HasCpuid() override { return os::CpuidPresent(); }
  os::CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub) override { return os::Cpuid(Leaf, Sub); }
  uint64_t TimeStampCounter() override {
    uint64_t v = 0;
    os::ReadTimeStampCounter(v);
    return v;
  }
  uint32_t PrivilegeLevel() override { return os::CodePrivilegeLevel(); }
  uint16_t MachineStatusWord() override { return os::MachineStatusWord(); }
  bool FpuWords(uint16_t& Status, uint16_t& Control) override { return os::ProbeFpu(Status, Control); }
  bool ReadMsr(uint32_t Index, uint64_t& Value) override { return os::ReadModelSpecificRegister(Index, Value); }
  // A user program cannot write model-specific registers, and the file
  // manager does not offer to through the msr driver.
  bool WriteMsr(uint32_t, uint64_t) override { return false; }
};

ProcessorProbe gProcessor;
CpuProbeSource* gProbe = &gProcessor;

}  // namespace

CpuProbeSource& CpuProbe() { return *gProbe; }

void SetCpuProbe(CpuProbeSource* P) { gProbe = P ? P : &gProcessor; }

}  // namespace qor
