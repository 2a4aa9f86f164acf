// Inside the platform: the parts of the runner that its tests and the
// benchmarks reach below the public interface (platform/runner.h).
#pragma once

#include "platform/runner.h"

namespace qor::os {

struct ChildAccess {
  // The pseudo-terminal's master side of a started child (-1: none).
  static int Master(const ChildProcess& C) { return C.Master_; }
  // Wait, relaying to the terminal descriptors In and Out instead of the
  // terminal console's (a benchmark's stand-ins).
  static RunResult WaitRelayedTo(ChildProcess& C, int In, int Out);
};

namespace runimpl {
// Tests: children start as if no pseudo-terminal could be opened.
extern bool NoPtyForTests;
}  // namespace runimpl

}  // namespace qor::os
