/*
 * Removes variables by prefix in two passes over the environment, first collecting names, then
 * unsetting them.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/environment.h"

extern char** environ;  // NOLINT: POSIX declares it nowhere

namespace satsweep::platform {

void remove_environment_variables(std::string_view prefix) {
  // Copied first, because unsetenv may shift the entries of the array being walked.
  std::vector<std::string> names;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(prefix)) names.emplace_back(variable.substr(0, variable.find('=')));
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
}

}  // namespace satsweep::platform
