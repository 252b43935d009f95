// Feeds arbitrary bytes, as one formula line, through conversion, count and search, and checks the
// search against the one-assignment-at-a-time reference: the flag and the number of error lines
// must agree whenever the line has few enough letters for the reference to finish quickly.
//
// Besides the call the batch makes (all entries, from 0), a second call per line searches only a
// suffix of a shorter values vector with the entries before it fixed, which the search's contract
// also covers. Both the suffix and the fixed entries are derived from the line's bytes, so every
// input replays exactly.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/error_line.h"
#include "formula/formula.h"
#include "tests/support/reference_search.h"

namespace {

// The reference evaluates 2^12 assignments one by one, which keeps an input well under a second.
constexpr std::int32_t kMaxCheckedLetters = 12;

using Search = void (*)(std::vector<std::int32_t>, std::string, std::int32_t, std::int32_t, bool&);

struct Outcome {
  bool flag = false;
  std::uint64_t error_lines = 0;
};

Outcome run(Search search, const std::vector<std::int32_t>& values, const std::string& text,
            std::int32_t current, std::int32_t last) {
  const std::uint64_t before = satsweep::error_lines_written();
  Outcome out;
  search(values, text, current, last, out.flag);
  out.error_lines = satsweep::error_lines_written() - before;
  return out;
}

[[noreturn]] void fail(const char* what, const std::string& line) {
  std::fprintf(stderr, "%s for a line of %zu bytes\n", what, line.size());
  std::abort();
}

// Every token is one byte of the known set followed by one space.
bool is_postfix_form(const std::string& text) {
  if (text.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const char c = text[i];
    const bool known = (c >= 'a' && c <= 'z') || c == '0' || c == '1' || c == '(' || c == '!' ||
                       c == '+' || c == '*';
    if (!known || text[i + 1] != ' ') return false;
  }
  return true;
}

// FNV-1a: a fixed function of the bytes, so the derived call is the same on every replay.
std::uint64_t line_hash(const std::string& line) {
  std::uint64_t h = 14695981039346656037ULL;
  for (char c : line) {
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  return h;
}

void compare(const std::string& line, const std::vector<std::int32_t>& values,
             const std::string& text, std::int32_t current, std::int32_t last) {
  const Outcome fast = run(satsweep::search_assignments, values, text, current, last);
  const Outcome reference =
      run(satsweep::reference_search_assignments, values, text, current, last);
  if (fast.flag != reference.flag) fail("flag differs from the reference", line);
  if (fast.error_lines != reference.error_lines)
    fail("error lines differ from the reference", line);
}

// A search entered with the flag already set evaluates nothing.
void check_entered_found(const std::vector<std::int32_t>& values, const std::string& text,
                         std::int32_t last, const std::string& line) {
  const std::uint64_t before = satsweep::error_lines_written();
  bool flag = true;
  satsweep::search_assignments(values, text, 0, last, flag);
  if (!flag || satsweep::error_lines_written() != before) fail("search ran with flag set", line);
}

// A values vector of `count` or fewer entries whose leading entries are fixed to hash bits, and
// the search started after them.
void compare_suffix(const std::string& line, const std::string& text, std::int32_t count) {
  std::uint64_t h = line_hash(line);
  const auto size = static_cast<std::int32_t>(h % static_cast<std::uint64_t>(count + 1));
  h /= static_cast<std::uint64_t>(count + 1);
  const auto current = static_cast<std::int32_t>(h % static_cast<std::uint64_t>(size + 1));
  h /= static_cast<std::uint64_t>(size + 1);
  std::vector<std::int32_t> values(static_cast<std::size_t>(size), 0);
  for (std::int32_t k = 0; k < current; ++k) {
    values[static_cast<std::size_t>(k)] = static_cast<std::int32_t>((h >> k) & 1U);
  }
  compare(line, values, text, current, size - 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  satsweep::set_error_line_fd(-1);  // count error lines, write none
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string text = satsweep::infix_to_postfix(line);
  if (!is_postfix_form(text) || text.size() > 2 * line.size()) fail("malformed postfix text", line);
  if (satsweep::infix_to_postfix(line) != text) fail("conversion not repeatable", line);
  const std::int32_t count = satsweep::count_variables(text);
  if (count < 0 || count > 26) fail("letter count out of range", line);

  const std::vector<std::int32_t> values(static_cast<std::size_t>(count), 0);
  check_entered_found(values, text, count - 1, line);
  if (count > kMaxCheckedLetters) {
    bool flag = false;
    satsweep::search_assignments(values, text, 0, count - 1, flag);
    return 0;
  }
  compare(line, values, text, 0, count - 1);
  compare_suffix(line, text, count);
  return 0;
}
