// Inside libqorgate.so: what its parts share. The library is a deliverable
// of its own; it calls nothing of QOR and speaks to the system directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::gate {

// The session mode, decided when the library is loaded (qorgate.h).
uint8_t SessionMode();
// Milliseconds of the monotonic clock.
int64_t NowMs();

// Writes Bytes to the controlling terminal, giving up after a short wait
// when it does not take them; false without a controlling terminal.
bool WriteTerminal(std::string_view Bytes);

// Code page 866 text with CR LF line ends as UTF-8 with LF line ends (zero
// bytes left out), and back; characters code page 866 cannot hold arrive
// as '?'.
std::string ToDesktopText(std::string_view Cp866);
std::string FromDesktopText(std::string_view Utf8);

// The terminal's clipboard escape (OSC 52) for UTF-8 Text.
std::string ClipboardEscape(std::string_view Utf8);

}  // namespace qor::gate
