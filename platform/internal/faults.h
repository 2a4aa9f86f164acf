// The check every call that can be made to fail (platform/faults.h) runs
// first.
#pragma once

#include <cstdint>

#include "platform/faults.h"

namespace qor::os {

namespace detail {
extern bool gFaultsArmed;
int32_t TakeInjectedFault(FaultCall Call);
}  // namespace detail

// 0, or the error number of an armed fault of Call, which it uses up.
inline int32_t InjectedFault(FaultCall Call) { return detail::gFaultsArmed ? detail::TakeInjectedFault(Call) : 0; }

}  // namespace qor::os
