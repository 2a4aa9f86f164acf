#include "platform/stdcon.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/cp866.h"

namespace qor::os {

void StdOutWrite(std::string_view Text) {
  const std::string s = Cp866ToUtf8(Text);
  std::fwrite(s.data(), 1, s.size(), stdout);
}

void StdOutLine(std::string_view Text) {
  StdOutWrite(Text);
  std::fputc('\n', stdout);
}

void StdErrLine(std::string_view Text) {
  std::fflush(stdout);
  const std::string s = Cp866ToUtf8(Text) + "\n";
  std::fwrite(s.data(), 1, s.size(), stderr);
}

bool StdOutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

}  // namespace qor::os
