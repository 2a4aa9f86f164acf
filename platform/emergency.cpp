/*
 * Turns fatal signals into a fault kind and an address for one installed handler, and supplies the
 * file, clock and stack calls that handler can use. PrepareEmergency and PrepareEmergencyFile run
 * beforehand and leave their results in file-level variables and in the caller's EmergencyFile.
 * After a fault, OnFault enters the handler, and the later calls read those results instead of
 * looking up a time zone or resolving a path. Without that preparation times come out in UTC, a
 * stack overflow is reported as an access violation and the files do not open.
 */
#include "platform/emergency.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp866.h"
#include "platform/osfile.h"

namespace qor::os {
namespace {

FatalFaultHandler gHandler = nullptr;
long gUtcOffset = 0;
uintptr_t gStackLow = 0, gStackHigh = 0;

// How far below the stack's end a fault still counts as its overflow (the
// system keeps a gap of that order below a growing stack).
constexpr uintptr_t kStackGuard = 4u << 20;

// The alternate stack the fault handler runs on.
alignas(16) char gAltStack[256 * 1024];

// The instruction that faulted (where the processor's state is unknown,
// the address it touched).
uintptr_t FaultAddress(void* Context, [[maybe_unused]] const siginfo_t* Info) {
  [[maybe_unused]] const auto* uc = static_cast<const ucontext_t*>(Context);
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
  return reinterpret_cast<uintptr_t>(Info->si_addr);
#endif
}

FatalFault FaultOf(int Sig, const siginfo_t* Info) {
  if (Sig == SIGILL) return FatalFault::IllegalInstruction;
  if (Sig == SIGFPE) {
    switch (Info->si_code) {
      case FPE_INTDIV: return FatalFault::IntegerDivide;
      case FPE_INTOVF: return FatalFault::IntegerOverflow;
      case FPE_FLTDIV: return FatalFault::FloatDivide;
      case FPE_FLTOVF: return FatalFault::FloatOverflow;
      case FPE_FLTUND: return FatalFault::FloatUnderflow;
      case FPE_FLTRES: return FatalFault::FloatInexact;
      default: return FatalFault::FloatInvalid;
    }
  }
  const auto at = reinterpret_cast<uintptr_t>(Info->si_addr);
  // A zero gStackLow means the bounds are unknown. The window runs from 4 MiB below the lowest
  // stack address to 64 KiB above it; adding kStackGuard on the left avoids a subtraction that
  // could wrap below zero.
  if (Sig == SIGSEGV && gStackLow && at < gStackLow + 65536 && at + kStackGuard >= gStackLow)
    return FatalFault::StackOverflow;
  return FatalFault::AccessViolation;
}

void OnFault(int Sig, siginfo_t* Info, void* Context) {
  if (!gHandler) {
    signal(Sig, SIG_DFL);
    return;  // the fault comes again and ends the process
  }
  gHandler(FaultOf(Sig, Info), FaultAddress(Context, Info));
  // Reached only if the handler returns after all; SIGSEGV (11) then gives exit code 139, as a
  // shell would report it.
  _exit(128 + Sig);
}

}  // namespace

void InstallFatalFaultHandler(FatalFaultHandler H) {
  // Set before the signals are routed here, so a fault right after sigaction already finds its
  // handler.
  gHandler = H;
  stack_t ss{};
  ss.ss_sp = gAltStack;
  ss.ss_size = sizeof gAltStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_sigaction = OnFault;
  // A fault inside the handler reaches it again (which then ends at once).
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(s, &sa, nullptr);
}

bool PrepareEmergencyFile(std::string_view Name, EmergencyFile& F) {
  F.Ready = false;
  std::string host;
  // The path must leave room for its final zero byte, so 4095 characters is the longest accepted.
  if (ResolveHostPath(Name, host) != 0 || host.size() >= sizeof F.Host) return false;
  std::memcpy(F.Host, host.c_str(), host.size() + 1);
  F.Ready = true;
  return true;
}

void PrepareEmergency() {
  const time_t now = time(nullptr);
  tm local{};
  // Seconds east of UTC, so 10800 for UTC+3; kept because localtime_r is not async-signal-safe.
  if (localtime_r(&now, &local)) gUtcOffset = local.tm_gmtoff;
  pthread_attr_t attr;
  // These are the bounds of the calling thread, so this must run on the thread whose overflow is
  // to be recognised.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      gStackLow = reinterpret_cast<uintptr_t>(addr);
      gStackHigh = gStackLow + size;
    }
    pthread_attr_destroy(&attr);
  }
  // The first walk loads what the walker needs, which a walk after a fault
  // must not have to.
  void* frames[4];
  backtrace(frames, 4);
}

int EmergencyOpenAppend(const EmergencyFile& F) {
  if (!F.Ready) return -1;
  // O_NONBLOCK keeps the open from waiting for a reader when the name is a FIFO, and O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int fd = open(F.Host, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  // The check is on the open descriptor, not the path, so it describes the very file that will be
  // written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  if (st.st_uid == geteuid() && (st.st_mode & 07777) != 0600) fchmod(fd, 0600);
  return fd;
}

// Splits the host path at the last dot of its final component, or at its end if there is none.
// With process id 4711, "/var/log/app.log" becomes "/var/log/app-4711-1.log" and Suffix receives
// "-4711-1". F and Suffix change only on success.
int EmergencyCreateBeside(EmergencyFile& F, char* Suffix) {
  if (!F.Ready) return -1;
  const std::size_t len = std::strlen(F.Host);
  std::size_t slash = len;
  while (slash > 0 && F.Host[slash - 1] != '/') --slash;
  std::size_t dot = len;
  for (std::size_t i = len; i > slash; --i)
    if (F.Host[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  // "-<pid>-"
  char digits[16];
  int nd = 0;
  // The digits come out lowest first and are copied back in reverse below.
  for (auto pid = static_cast<unsigned long>(getpid()); pid > 0 || nd == 0; pid /= 10)
    digits[nd++] = static_cast<char>('0' + pid % 10);
  char suffix[32];
  std::size_t ns = 0;
  suffix[ns++] = '-';
  while (nd > 0) suffix[ns++] = digits[--nd];
  suffix[ns++] = '-';
  // The 2 covers the attempt digit and the final zero byte.
  if (len + ns + 2 > sizeof F.Host) return -1;
  for (char n = '1'; n <= '9'; ++n) {
    char name[sizeof F.Host];
    std::memcpy(name, F.Host, dot);
    std::memcpy(name + dot, suffix, ns);
    name[dot + ns] = n;
    std::memcpy(name + dot + ns + 1, F.Host + dot, len - dot + 1);
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
      // Only a taken name is worth another number; other errors end the search.
      if (errno == EEXIST) continue;
      return -1;
    }
    std::memcpy(F.Host, name, len + ns + 2);
    std::memcpy(Suffix, suffix, ns);
    Suffix[ns] = n;
    Suffix[ns + 1] = 0;
    return fd;
  }
  return -1;
}

void EmergencyWrite(int Fd, const void* Data, std::size_t Length) {
  const char* p = static_cast<const char*>(Data);
  // A write may take only part of the data, so the loop goes on from where it stopped. A negative
  // Fd does nothing, which lets a failed open's -1 be passed straight in.
  while (Fd >= 0 && Length > 0) {
    const ssize_t n = write(Fd, p, Length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    Length -= static_cast<std::size_t>(n);
  }
}

void EmergencyWriteGlyphs(int Fd, std::string_view Text) {
  char out[1024];
  std::size_t n = 0;
  for (char c : Text) {
    // A UTF-8 character takes at most 4 bytes, so the buffer is flushed before one might not fit.
    if (n + 4 > sizeof out) {
      EmergencyWrite(Fd, out, n);
      n = 0;
    }
    n += EncodeUtf8(Cp866Glyph(static_cast<uint8_t>(c)), out + n);
  }
  EmergencyWrite(Fd, out, n);
}

void EmergencyClose(int Fd) {
  if (Fd >= 0) close(Fd);
}

LocalDateTime EmergencyLocalTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t secs = static_cast<int64_t>(ts.tv_sec) + gUtcOffset;
  int64_t days = secs / 86400;
  int64_t rest = secs % 86400;
  // Division rounds toward zero, so a time before 1970 needs a borrow: -1 second becomes day -1,
  // second 86399.
  if (rest < 0) rest += 86400, --days;
  LocalDateTime t;
  t.Hour = static_cast<int>(rest / 3600);
  t.Minute = static_cast<int>(rest / 60 % 60);
  t.Second = static_cast<int>(rest % 60);
  t.Hundredths = static_cast<int>(ts.tv_nsec / 10000000);
  // Sunday is 0. Adding 11 keeps the sum positive for negative days: day 0 gives 4, day -1 gives
  // 3.
  t.DayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // The civil date of a day number (days since 1970-01-01).
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.Year = static_cast<int>(yoe + era * 400 + (t.Month <= 2));
  return t;
}

uint32_t EmergencyThreadId() { return static_cast<uint32_t>(gettid()); }

void EmergencyStackBounds(uintptr_t& Low, uintptr_t& High) {
  Low = gStackLow;
  High = gStackHigh;
}

int EmergencyCallFrames(uintptr_t* Frames, int Max) {
  static_assert(sizeof(uintptr_t) == sizeof(void*));
  return backtrace(reinterpret_cast<void**>(Frames), Max);
}

void EmergencyExit(int Code) { _exit(Code); }

}  // namespace qor::os
