/*
 * Reads processor state, with the method mostly chosen at compile time: inline instructions on
 * x86, fixed answers elsewhere. Model-specific registers are the exception, going through a device
 * file that may fail at run time. The functions share no state, so they can be called in any
 * order.
 */
#include "platform/processor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define QOR_X86 1
#else
#define QOR_X86 0
#endif

namespace qor::os {

bool CpuidPresent() {
#if defined(__x86_64__)
  return true;
#elif defined(__i386__)
  uint32_t before = 0, after = 0;
  // The flags are pushed twice: one copy is toggled and loaded, the other stays on the stack for
  // the last popfl to restore.
  __asm__ volatile(
      "pushfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl $0x200000, %0\n\t"
      "pushl %0\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "popfl"
      : "=&r"(after), "=&r"(before)
      :
      : "cc");
  return ((after ^ before) & 0x200000) != 0;
#else
  return false;
#endif
}

CpuidResult Cpuid(uint32_t Leaf, uint32_t Sub) {
  CpuidResult r;
#if QOR_X86
  if (CpuidPresent()) __cpuid_count(Leaf, Sub, r.Eax, r.Ebx, r.Ecx, r.Edx);
#else
  (void)Leaf;
  (void)Sub;
#endif
  return r;
}

bool ReadTimeStampCounter(uint64_t& Value) {
#if QOR_X86
  Value = __rdtsc();
  return true;
#else
  (void)Value;
  return false;
#endif
}

uint32_t CodePrivilegeLevel() {
#if QOR_X86
  uint16_t cs = 0;
  __asm__ volatile("mov %%cs, %0" : "=r"(cs));
  // For example, selector 0x33 gives 3.
  return cs & 3u;
#else
  return 3;
#endif
}

uint16_t MachineStatusWord() {
#if defined(__i386__)
  // A 32-bit program's reading is answered by the kernel where the
  // processor guards it.
  uint16_t msw = 0;
  __asm__ volatile("smsw %0" : "=r"(msw));
  return msw;
#else
  return 0;
#endif
}

bool ProbeFpu(uint16_t& Status, uint16_t& Control) {
#if QOR_X86
  // 28 bytes of environment in 32-bit form; the unit's registers are not
  // touched by the probe.
  alignas(4) unsigned char env[28];
  uint16_t status = 0, control = 0;
  // fnstenv must come first, because fninit overwrites the control, status and tag words that
  // fldenv later reloads. The caller therefore gets the values after initialisation, status 0 and
  // control 0x037F, not those in use before.
  __asm__ volatile(
      "fnstenv %2\n\t"
      "fninit\n\t"
      "fnstsw %0\n\t"
      "fnstcw %1\n\t"
      "fldenv %2"
      : "=m"(status), "=m"(control), "+m"(env));
  Status = status;
  Control = control;
  return true;
#else
  (void)Status;
  (void)Control;
  return false;
#endif
}

bool ReadModelSpecificRegister(uint32_t Index, uint64_t& Value) {
  const int fd = ::open("/dev/cpu/0/msr", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  uint64_t v = 0;
  ssize_t n;
  do {
    // The file offset selects the register, and one read returns its 8 bytes.
    n = ::pread(fd, &v, sizeof v, static_cast<off_t>(Index));
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  // An error or short read leaves Value untouched.
  if (n != static_cast<ssize_t>(sizeof v)) return false;
  Value = v;
  return true;
}

}  // namespace qor::os
