#include "games/cpuinfo.h"

#include <string>
#include <vector>

namespace qor {

String CompilerDefines() {
  std::vector<std::string> symbols;
#if defined(__x86_64__)
  symbols.emplace_back("CPUX86_64");
#elif defined(__i386__)
  symbols.emplace_back("CPU386");
#elif defined(__aarch64__)
  symbols.emplace_back("CPUAARCH64");
#else
  symbols.emplace_back("CPUUNKNOWN");
#endif
#if defined(__SSE2__)
  symbols.emplace_back("SSE2");
#else
  symbols.emplace_back("FPU");
#endif
#if defined(__linux__)
  symbols.emplace_back("LINUX");
#endif
#if defined(__GNUC__)
  symbols.emplace_back("GCC" + std::to_string(__GNUC__));
#endif
  std::string text = "[DEFINES";
  for (const auto& s : symbols) text += "/" + s;
  text += "]";
  return String(text);
}

}  // namespace qor
