#include "platform/faults.h"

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

}  // namespace

namespace detail {
bool gFaultsArmed = false;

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
}  // namespace detail

void FailNextCalls(FaultCall Call, int Errno, int Times, int After) {
  gArmed[static_cast<int>(Call)] = Errno ? Armed{Errno, Times, After} : Armed{};
  Recount();
}

void ClearInjectedFaults() {
  for (Armed& a : gArmed) a = Armed{};
  Recount();
}

}  // namespace qor::os
