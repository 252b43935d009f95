#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.h"

namespace satsweep::platform {

// The C runtime's copy of the environment is what getenv reads; "NAME=" removes NAME from it.
void remove_environment_variables(std::string_view prefix) {
  std::vector<std::string> names;
  for (char** entry = _environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(prefix)) names.emplace_back(variable.substr(0, variable.find('=')));
  }
  for (const std::string& name : names) ::_putenv((name + "=").c_str());
}

}  // namespace satsweep::platform
