// Plain console output before and after the full-screen program: code page
// 866 text converted for the terminal.
#pragma once

#include <string_view>

namespace qor::os {

void StdOutWrite(std::string_view Text);
void StdOutLine(std::string_view Text);
void StdErrLine(std::string_view Text);
// Standard output is a terminal (a person may be reading it).
bool StdOutIsTerminal();

}  // namespace qor::os
