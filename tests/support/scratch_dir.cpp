/*
 * Makes a directory with mkdtemp, reads and writes whole files in it as raw bytes, and deletes the
 * tree in the destructor. The constructor sets path_, on which the other methods build.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace satsweep::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "satsweep-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it gets a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  // The overload with an error code reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::open_to_everyone() const {
  std::filesystem::permissions(path_, std::filesystem::perms::all);
}

void ScratchDir::write_file(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings out buffered write errors; a failed open shows here too.
  if (!out.flush()) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::optional<std::string> ScratchDir::read_file(const std::string& name) const {
  const std::filesystem::path file = path_ / name;
  if (!std::filesystem::is_regular_file(file)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace satsweep::test
