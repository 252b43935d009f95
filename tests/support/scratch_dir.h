// A fresh, empty directory for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace satsweep::test {

class ScratchDir {
 public:
  // Creates a uniquely named directory under the system's temporary directory.
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Lets every user into the directory and create files in it, for a program run as another
  // user.
  void open_to_everyone() const;

  // Creates or replaces the file `name` with exactly `bytes` (no newline translation).
  void write_file(const std::string& name, std::string_view bytes) const;

  // Every byte of the regular file `name`, or nothing when there is no such file.
  std::optional<std::string> read_file(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace satsweep::test
