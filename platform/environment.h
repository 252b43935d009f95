// The process's own environment.
//
// environment_posix.cpp and environment_windows.cpp implement it.
#pragma once

#include <string_view>

namespace satsweep::platform {

// Removes from this process's environment every variable whose name starts with `prefix`. Call
// it before any thread starts: the environment is not safe to change beside a reader.
void remove_environment_variables(std::string_view prefix);

}  // namespace satsweep::platform
