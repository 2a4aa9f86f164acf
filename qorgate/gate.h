// Inside libqorgate.so: what its parts share. The library is a deliverable
// of its own; it calls nothing of QOR and speaks to the system directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp866.h"

namespace qor::gate {

// The session mode, decided when the library is loaded (qorgate.h).
uint8_t SessionMode();
// Milliseconds of the monotonic clock.
int64_t NowMs();

// Writes Bytes to the controlling terminal, giving up after a short wait
// when it does not take them; false without a controlling terminal.
bool WriteTerminal(std::string_view Bytes);

// The desktop's text and the terminal's clipboard escape (platform/cp866.h,
// compiled into the library).
using os::ClipboardEscape;
using os::FromDesktopText;
using os::ToDesktopText;

}  // namespace qor::gate
