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

// Standard input and output are one terminal (the full-screen program
// can run).
bool StdioIsTerminal();
// Asks the terminal of standard input and output where its cursor stands
// (the cursor-position report, waiting at most TimeoutMs for the answer):
// Row counts from 1, Rows is the terminal's height. False without a
// terminal or an answer. What else arrives meanwhile is dropped.
bool QueryTerminalCursor(int& Row, int& Rows, int TimeoutMs);

}  // namespace qor::os
