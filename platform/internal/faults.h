// The check every call that can be made to fail (platform/faults.h) runs
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/faults.h"

namespace qor::os {

namespace detail {
extern bool gFaultsArmed;
extern bool gWritesWatched;
int32_t TakeInjectedFault(FaultCall Call);
int32_t TakeWriteCall(WriteCall Kind, const std::string* HostPath, int Handle, int64_t Offset, int64_t Length,
                      bool& Short);
void TakeReadBack(int Handle, void* Buf, std::size_t Done);
void ForgetHandle(int Handle, bool& Written);
}  // namespace detail

// 0, or the error number of an armed fault of Call, which it uses up.
inline int32_t InjectedFault(FaultCall Call) { return detail::gFaultsArmed ? detail::TakeInjectedFault(Call) : 0; }

// A write-type call on HostPath (or on the open Handle, whose path is
// found when needed): logged, counted, and 0 or the rule's error. Short is
// set when a write is to write half.
inline int32_t WriteCallFault(WriteCall Kind, const std::string& HostPath) {
  bool s = false;
  return detail::gWritesWatched ? detail::TakeWriteCall(Kind, &HostPath, -1, -1, -1, s) : 0;
}
inline int32_t HandleWriteFault(WriteCall Kind, int Handle, int64_t Offset, int64_t Length, bool& Short) {
  Short = false;
  return detail::gWritesWatched ? detail::TakeWriteCall(Kind, nullptr, Handle, Offset, Length, Short) : 0;
}
// After a read of Done bytes into Buf: a corruption the rule left waiting.
inline void ReadBackFault(int Handle, void* Buf, std::size_t Done) {
  if (detail::gWritesWatched) detail::TakeReadBack(Handle, Buf, Done);
}
// Before a handle is closed: 0, or the rule's error for closing a written
// handle.
inline int32_t CloseFault(int Handle) {
  if (!detail::gWritesWatched) return 0;
  bool written = false;
  detail::ForgetHandle(Handle, written);
  bool s = false;
  return written ? detail::TakeWriteCall(WriteCall::Close, nullptr, Handle, -1, -1, s) : 0;
}

}  // namespace qor::os
