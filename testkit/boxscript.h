// A scripted answerer for the boxes of the core's seams: each message box,
// input box and system-error box is recorded, and answered from the queue
// of answers given (else by its default button, an input box by Cancel,
// a hard error by abort). Install puts it in place; the shared test main
// puts the seams back before the next test.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qor::test {

struct BoxSeen {
  std::string Text;    // with its parameters filled in
  uint32_t Options = 0;
  int32_t Answer = 0;
};

struct BoxScript {
  std::deque<int32_t> Answers;       // for message boxes, in order
  std::deque<int32_t> HardErrors;    // for system-error boxes
  std::vector<BoxSeen> Seen;         // message boxes
  std::vector<int32_t> HardSeen;     // the codes of the system-error boxes
  // The boxes whose text holds Part.
  int CountHolding(std::string_view Part) const;
};
// The script every box of the seams now goes to (until the next test).
BoxScript& InstallBoxScript();

}  // namespace qor::test
