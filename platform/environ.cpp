/*
 * Routes each environment lookup through one replaceable source, gEnv, which starts as the process
 * environment. The shorthands ask whichever source is installed. The process source converts names
 * and values at the border with the C library, while the in-memory one keeps its strings as given.
 */
#include "platform/environ.h"

#include <cstdlib>

#include "platform/cp866.h"

extern char** environ;

namespace qor::os {
namespace {

class ProcessEnvironment : public EnvironmentSource {
 public:
  std::optional<std::string> Get(std::string_view Name) override {
    const char* v = std::getenv(Cp866ToUtf8(Name).c_str());
    if (!v) return std::nullopt;
    return Utf8ToCp866(v);
  }
  // The inherited version would pass the value through code page 866 and back, losing characters
  // that page lacks.
  std::optional<std::string> GetHost(std::string_view Name) override {
    const char* v = std::getenv(Cp866ToUtf8(Name).c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }
  void Set(std::string_view Name, std::string_view Value) override {
    setenv(Cp866ToUtf8(Name).c_str(), Cp866ToUtf8(Value).c_str(), 1);
  }
  void Unset(std::string_view Name) override { unsetenv(Cp866ToUtf8(Name).c_str()); }
  std::vector<std::pair<std::string, std::string>> List() override {
    std::vector<std::pair<std::string, std::string>> out;
    for (char** e = environ; e && *e; ++e) {
      std::string_view kv(*e);
      const auto eq = kv.find('=');
      // Splits at the first '=', so "A=b=c" gives "A" and "b=c"; entries with no name or no '='
      // are left out.
      if (eq == std::string_view::npos || eq == 0) continue;
      out.emplace_back(Utf8ToCp866(kv.substr(0, eq)), Utf8ToCp866(kv.substr(eq + 1)));
    }
    return out;
  }
};

ProcessEnvironment gProcess;
EnvironmentSource* gEnv = &gProcess;

}  // namespace

std::optional<std::string> EnvironmentSource::GetHost(std::string_view Name) {
  auto v = Get(Name);
  if (v) *v = Cp866ToUtf8(*v);
  return v;
}

EnvironmentSource& Environment() { return *gEnv; }
// Only the pointer is kept, so E must outlive its installation.
void SetEnvironment(EnvironmentSource* E) { gEnv = E ? E : &gProcess; }

std::string GetEnv(std::string_view Name) { return Environment().Get(Name).value_or(""); }
// Tells a variable set to an empty value from a missing one, which GetEnv cannot.
bool HasEnv(std::string_view Name) { return Environment().Get(Name).has_value(); }
std::string GetHostEnv(std::string_view Name) { return Environment().GetHost(Name).value_or(""); }

std::optional<std::string> MapEnvironment::Get(std::string_view Name) {
  auto it = Vars_.find(Name);
  if (it == Vars_.end()) return std::nullopt;
  return it->second;
}
void MapEnvironment::Set(std::string_view Name, std::string_view Value) {
  Vars_.insert_or_assign(std::string(Name), std::string(Value));
}
void MapEnvironment::Unset(std::string_view Name) {
  auto it = Vars_.find(Name);
  if (it != Vars_.end()) Vars_.erase(it);
}
std::vector<std::pair<std::string, std::string>> MapEnvironment::List() {
  return {Vars_.begin(), Vars_.end()};
}

}  // namespace qor::os
