/*
 * Decides, for calls that ask before doing their work, whether a test wants them to fail. There
 * are two independent mechanisms: gArmed holds one countdown per call kind, and gWatch holds the
 * write rules, the log and the handles written. Changes to them go through Recount or Rewatch,
 * which refresh the two summary flags in detail.
 */
#include "platform/faults.h"

#include <unistd.h>

#include <cstdio>
#include <set>

#include "platform/internal/faults.h"
#include "platform/oserror.h"

namespace qor::os {
namespace {

struct Armed {
  int Errno = 0;
  int Times = 0;
  int After = 0;
};
Armed gArmed[static_cast<int>(FaultCall::Count)];

void Recount() {
  detail::gFaultsArmed = false;
  for (const Armed& a : gArmed) detail::gFaultsArmed |= a.Times > 0;
}

struct RuleState {
  WriteFaultRule Rule;
  int Seen = 0;
  bool Struck = false;
};

struct WriteWatch {
  std::vector<RuleState> Rules;
  bool Logging = false;
  bool CorruptPending = false;
  std::vector<WriteCallRecord> Log;
  std::set<int> Written;  // handles written while watched
};
WriteWatch gWatch;

void Rewatch() { detail::gWritesWatched = gWatch.Logging || !gWatch.Rules.empty() || !gWatch.Written.empty(); }

std::string HandlePath(int Handle) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", Handle);
  char buf[4096];
  // readlink adds no final zero byte, so the length comes from its result; a failure gives an
  // empty path, which matches no prefix.
  const ssize_t n = readlink(link, buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

namespace detail {
bool gFaultsArmed = false;
bool gWritesWatched = false;

// After is used up before Times. Armed with Times 2 and After 1, the first call passes, the next
// two fail and the fourth passes.
int32_t TakeInjectedFault(FaultCall Call) {
  Armed& a = gArmed[static_cast<int>(Call)];
  if (a.Times <= 0) return 0;
  if (a.After > 0) {
    --a.After;
    return 0;
  }
  const int e = a.Errno;
  --a.Times;
  Recount();
  return OsErrorFromErrno(e);
}

int32_t TakeWriteCall(WriteCall Kind, const std::string* HostPath, int Handle, int64_t Offset, int64_t Length,
                      bool& Short) {
  Short = false;
  // Noted before any rule is applied, so a write that is made to fail still marks its handle as
  // written.
  if (Handle >= 0 && (Kind == WriteCall::Write || Kind == WriteCall::Truncate)) gWatch.Written.insert(Handle);
  if (!gWatch.Logging && gWatch.Rules.empty()) return 0;
  const std::string path = HostPath ? *HostPath : HandlePath(Handle);
  // Logged before the rules are tried, so the log also holds calls that then fail.
  if (gWatch.Logging) gWatch.Log.push_back({Kind, path, Offset, Length});
  const WriteFaultRule* hit = nullptr;
  for (RuleState& s : gWatch.Rules) {
    const WriteFaultRule& r = s.Rule;
    if (r.Nth <= 0 || (s.Struck && !r.Every)) continue;
    if (r.Kind >= 0 && r.Kind != static_cast<int>(Kind)) continue;
    if (!r.HostPrefix.empty() && path.compare(0, r.HostPrefix.size(), r.HostPrefix) != 0) continue;
    // Seen counts matching calls only. With Nth 3 the third match strikes; with Every set, so do
    // the fourth and later ones.
    if (++s.Seen < r.Nth || (s.Seen > r.Nth && !r.Every)) continue;
    // A call another rule fails already is used up without effect.
    if (hit) continue;
    s.Struck = true;
    hit = &r;
  }
  if (!hit) return 0;
  const WriteFaultRule& r = *hit;
  switch (r.Action) {
    case FaultAction::Fail:
      return OsErrorFromErrno(r.Errno);
    case FaultAction::ShortWrite:
      // Only a write can be short; for another kind the rule is spent and the call proceeds
      // normally.
      Short = Kind == WriteCall::Write;
      return 0;
    case FaultAction::CorruptReadBack:
      gWatch.CorruptPending = true;
      return 0;
    case FaultAction::Kill:
      _exit(r.Errno ? r.Errno : 99);
  }
  return 0;
}

void TakeReadBack(int Handle, void* Buf, std::size_t Done) {
  (void)Handle;
  // An empty read has no byte to change, so the corruption waits for a later one.
  if (!gWatch.CorruptPending || Done == 0) return;
  gWatch.CorruptPending = false;
  static_cast<unsigned char*>(Buf)[0] ^= 0x5A;
}

// Removing the handle matters because the system reuses descriptor numbers: the next file with
// this number must start as unwritten.
void ForgetHandle(int Handle, bool& Written) {
  Written = gWatch.Written.erase(Handle) > 0;
  Rewatch();
}
}  // namespace detail

const char* WriteCallName(WriteCall Kind) {
  static const char* const kNames[] = {"create", "write", "sync",  "rename", "unlink", "rmdir",
                                       "mkdir",  "close", "attr", "time",   "ea",     "truncate"};
  const auto i = static_cast<std::size_t>(Kind);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

void FailNextCalls(FaultCall Call, int Errno, int Times, int After) {
  // Replaces whatever was armed for this call before; the counts do not add up.
  gArmed[static_cast<int>(Call)] = Errno ? Armed{Errno, Times, After} : Armed{};
  Recount();
}

void ArmWriteFault(const WriteFaultRule& Rule) {
  gWatch.Rules.push_back({Rule, 0, false});
  Rewatch();
}

bool WriteFaultStruck() {
  for (const RuleState& s : gWatch.Rules)
    if (s.Struck && !s.Rule.Every) return true;
  return false;
}

void StartWriteLog() {
  gWatch.Log.clear();
  gWatch.Logging = true;
  Rewatch();
}

std::vector<WriteCallRecord> WriteLog() { return gWatch.Log; }

void ClearInjectedFaults() {
  for (Armed& a : gArmed) a = Armed{};
  Recount();
  // A fresh WriteWatch also drops the written handles and a corruption still waiting, so nothing
  // carries over into the next test.
  gWatch = WriteWatch();
  Rewatch();
}

}  // namespace qor::os
