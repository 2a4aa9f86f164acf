/*
 * Keeps the command line twice, index for index: as code page 866 text for ParamStr and as the
 * host's bytes for HostParamStr. Both setters replace the two lists together and put in "qor" when
 * there are no arguments, so index 0 exists and ParamCount does not go below 0.
 */
#include "platform/args.h"

#include <unistd.h>

#include <climits>

#include "platform/cp866.h"

namespace qor::os {
namespace {
std::vector<std::string> gArgs{"qor"}, gHostArgs{"qor"};
}

void SetProgramArgs(int Argc, const char* const* Argv) {
  std::vector<std::string> a, host;
  for (int i = 0; i < Argc; ++i) {
    a.push_back(Utf8ToCp866(Argv[i]));
    host.emplace_back(Argv[i]);
  }
  if (a.empty()) a.emplace_back("qor"), host.emplace_back("qor");
  gArgs = std::move(a);
  gHostArgs = std::move(host);
}

void SetProgramArgs(std::vector<std::string> Args) {
  if (Args.empty()) Args.emplace_back("qor");
  gHostArgs.clear();
  // Converted before Args is moved away below, which leaves it without its strings.
  for (const std::string& a : Args) gHostArgs.push_back(Cp866ToUtf8(a));
  gArgs = std::move(Args);
}

int ParamCount() { return static_cast<int>(gArgs.size()) - 1; }

std::string ParamStr(int I) {
  if (I < 0 || I >= static_cast<int>(gArgs.size())) return {};
  return gArgs[static_cast<std::size_t>(I)];
}

std::string HostParamStr(int I) {
  if (I < 0 || I >= static_cast<int>(gHostArgs.size())) return {};
  return gHostArgs[static_cast<std::size_t>(I)];
}

std::string ExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no ending zero, so the length it returns bounds the string.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace qor::os
