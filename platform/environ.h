// The one way to the environment variables. Values are code page 866 text;
// the real source converts from and to the host's UTF-8 and changes the
// process environment, so child processes see what the program set.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qor::os {

class EnvironmentSource {
 public:
  virtual ~EnvironmentSource() = default;
  virtual std::optional<std::string> Get(std::string_view Name) = 0;
  // The value as the host holds it (UTF-8 bytes, unconverted): for values
  // that are host paths. By default Get's value converted back.
  virtual std::optional<std::string> GetHost(std::string_view Name);
  virtual void Set(std::string_view Name, std::string_view Value) = 0;
  virtual void Unset(std::string_view Name) = 0;
  // Every variable, in the order the source keeps them.
  virtual std::vector<std::pair<std::string, std::string>> List() = 0;
};

EnvironmentSource& Environment();
// Installs E (not owned); nullptr puts the process environment back.
void SetEnvironment(EnvironmentSource* E);

// Shorthands on the installed source. GetEnv answers "" for a missing one.
std::string GetEnv(std::string_view Name);
bool HasEnv(std::string_view Name);
// GetHost on the installed source; "" for a missing one.
std::string GetHostEnv(std::string_view Name);

// An environment held in memory, for tests.
class MapEnvironment : public EnvironmentSource {
 public:
  MapEnvironment() = default;
  explicit MapEnvironment(const std::map<std::string, std::string>& Vars) : Vars_(Vars.begin(), Vars.end()) {}
  std::optional<std::string> Get(std::string_view Name) override;
  void Set(std::string_view Name, std::string_view Value) override;
  void Unset(std::string_view Name) override;
  std::vector<std::pair<std::string, std::string>> List() override;

 private:
  std::map<std::string, std::string, std::less<>> Vars_;
};

}  // namespace qor::os
