// Feeds bytes, as one formula line, through conversion, count and search, and checks the search.
//
// An input is taken as it is, as one line, unless its first byte selects a mode:
//  - 0xF5, structured: the next bytes choose the number of letters (1 to 26), a shape (clauses,
//    conjuncts that are not clauses, a random tree, exclusive ors, a miter of a tree and a
//    rewrite of it or of a tree one edit away), whether the parts are joined by "and" or "or",
//    and "(" left open before it; the rest seeds the choices. This reaches 26 letters, the
//    conjunct search, the structure's folding and the split into disjuncts, which random bytes
//    rarely do.
//  - 0xF6, long: the rest is repeated into a line of up to 256 KB.
//
// Lines whose one-at-a-time search is cheap (at most 14 letters, a bounded number of character
// evaluations) are checked against it: the same verdict and the same number of error lines, both
// for the whole search and for a search over a suffix of the values (entries before it fixed,
// derived from the line's bytes, so every input replays exactly). Larger lines are checked
// against the evaluation of single assignments: a "(" token appended to the text makes the search
// count its evaluations up to the first true assignment, which must then evaluate to true, with
// the same verdict as the line itself.
//
// Every line is also compiled and searched as a program with a budget of one instruction-word,
// so that the learning search decides it, in both modes: the verdict must be the sweep's, and
// with the first true assignment asked for, so must the count of evaluations.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/search.h"
#include "formula/text/characters.h"
#include "runtime/error_line.h"
#include "tests/support/reference_search.h"
#include "tests/support/rewrites.h"

namespace {

// The reference evaluates every assignment one by one: at most 2^14 of them, and at most this many
// characters in all, keep an input well under a second.
constexpr std::int32_t kMaxCheckedLetters = 14;
constexpr std::uint64_t kMaxReferenceWork = std::uint64_t{1} << 20;
constexpr std::size_t kMaxLongLine = 256 * 1024;
// Bytes. Exclusive ors are written with their operands twice, so nested ones double a tree's
// text: past this, the checks of the line would take minutes under the sanitizers.
constexpr std::uint64_t kMaxWrittenTree = 512 * 1024;
constexpr std::uint8_t kStructuredMode = 0xF5;
constexpr std::uint8_t kLongMode = 0xF6;

struct Outcome {
  bool flag = false;
  std::uint64_t error_lines = 0;
};

Outcome run(satsweep::AssignmentSearch search, const std::vector<std::int32_t>& values,
            const std::string& text, std::int32_t current, std::int32_t last) {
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

// --- lines built from the input's bytes -------------------------------------------------------

// Choices drawn from the input's bytes, then from a generator seeded with them.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
    for (std::size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 1099511628211ULL;
  }
  std::uint32_t next(std::uint32_t bound) {
    if (pos_ < size_) return data_[pos_++] % bound;
    state_ += 0x9E3779B97F4A7C15ULL;  // splitmix64
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) % bound);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::uint64_t state_ = 14695981039346656037ULL;
};

std::string literal(Choices& c, std::uint32_t letters) {
  const char letter = static_cast<char>('a' + c.next(letters));
  return c.next(2) == 0 ? std::string(1, letter) : std::string("(!") + letter + ")";
}

// A tree with a parenthesis around every operation, so that the unusual ranks do not matter.
std::string tree(Choices& c, std::uint32_t letters, int depth) {
  const std::uint32_t pick = c.next(8);
  if (depth == 0 || pick < 2) return pick == 0 && c.next(4) == 0 ? "1" : literal(c, letters);
  if (pick < 3) return "(!" + tree(c, letters, depth - 1) + ")";
  const std::string left = tree(c, letters, depth - 1);
  return "(" + left + (pick < 6 ? "*" : "+") + tree(c, letters, depth - 1) + ")";
}

std::string clause(Choices& c, std::uint32_t letters) {
  std::string text = "(" + literal(c, letters);
  for (std::uint32_t n = c.next(3); n > 0; --n) text += "+" + literal(c, letters);
  return text + ")";
}

std::string exclusive_or(Choices& c, std::uint32_t letters) {
  const std::string x = literal(c, letters);
  const std::string y = literal(c, letters);
  return "((" + x + "*(!" + y + "))+((!" + x + ")*" + y + "))";
}

// At least as many bytes as write_tree writes for `t`, in any of its spellings.
std::uint64_t written_length_bound(const satsweep::testing::Tree& t) {
  std::vector<std::uint64_t> length(t.nodes.size());
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    const satsweep::testing::Tree::Node& n = t.nodes[i];
    const std::uint64_t x = n.left >= 0 ? length[static_cast<std::size_t>(n.left)] : 0;
    const std::uint64_t y = n.right >= 0 ? length[static_cast<std::size_t>(n.right)] : 0;
    const std::uint64_t operands = n.op == '^' ? 2 * (x + y) : x + y;
    length[i] = std::min<std::uint64_t>(operands + 32, kMaxWrittenTree + 1);
  }
  return length.back();
}

// "A and not A'" for a random tree A and A' a rewrite of it (unsatisfiable, and folded by the
// structure when it meets the rewrites) or a rewrite of a tree one edit away from it.
std::string miter_of_rewrites(Choices& c, std::uint32_t letters) {
  std::mt19937_64 rng(c.next(1U << 30));
  const int leaves = 2 + static_cast<int>(c.next(64));
  const int xor_percent = static_cast<int>(c.next(4)) * 15;
  const auto n = static_cast<int>(letters);
  const bool changed = c.next(4) == 0;
  satsweep::testing::Tree t = satsweep::testing::random_tree(rng, n, leaves, xor_percent);
  if (written_length_bound(t) > kMaxWrittenTree / 2) {
    t = satsweep::testing::random_tree(rng, n, leaves, 0);  // without exclusive or: linear
  }
  const satsweep::testing::Tree other = changed ? satsweep::testing::changed_once(t, rng, n) : t;
  return satsweep::testing::miter(satsweep::testing::write_tree(t, rng, c.next(2) == 0),
                                  satsweep::testing::write_tree(other, rng, true));
}

// A conjunction or a disjunction (or for trees, one formula) over `letters` letters, each of
// which appears.
std::string structured_line(Choices& c) {
  const std::uint32_t letters = 1 + c.next(26);
  const std::uint32_t shape = c.next(5);
  const std::uint32_t open = c.next(8) < 5 ? 0 : 1 + c.next(3);
  const std::uint32_t parts = 1 + c.next(shape == 4 ? 4 : 4 * letters + 1);
  const char* join = c.next(4) == 0 ? "+" : "*";
  std::string line(open, '(');
  line += "(";
  for (std::uint32_t i = 0; i < parts; ++i) {
    if (i > 0) line += join;
    if (shape == 0) line += clause(c, letters);
    if (shape == 1) line += tree(c, letters, 2);
    if (shape == 2) line += tree(c, letters, 5);
    if (shape == 3) line += exclusive_or(c, letters);
    if (shape == 4) line += "(" + miter_of_rewrites(c, letters) + ")";
  }
  // A letter no part drew still counts: a tautology over it keeps the verdict.
  for (std::uint32_t l = 0; l < letters; ++l) {
    const char letter = static_cast<char>('a' + l);
    if (line.find(letter) == std::string::npos)
      line += std::string("*(") + letter + "+(!" + letter + "))";
  }
  return line + ")";
}

std::string long_line(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::size_t length = std::min(kMaxLongLine, std::size_t{1024} << (data[0] % 9));
  const std::string unit(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string line;
  if (unit.empty()) return line;
  line.reserve(length + unit.size());
  while (line.size() < length) line += unit;
  return line;
}

// --- checks of lines too large for the reference ------------------------------------------------

// The value of one assignment (index in search order) by substitution and stack evaluation.
bool evaluate_at(const std::string& text, std::int32_t count, std::uint64_t index) {
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  for (std::int32_t k = 0; k < count; ++k) {
    values[static_cast<std::size_t>(k)] =
        static_cast<std::int32_t>((index >> (count - 1 - k)) & 1U);
  }
  std::string substituted = text;
  satsweep::substitute_values(values, substituted);
  return satsweep::evaluate_postfix(substituted);
}

bool ends_with_operator(const std::string& text) {
  if (text.size() < 2) return false;
  const char c = text[text.size() - 2];
  return c == '!' || c == '*' || c == '+';
}

// With a "(" token appended, a text that writes no error line writes one per evaluation, and the
// "(" stands for the value of the last operator, the text's own value: same verdict, and the
// error lines count the evaluations up to the first true assignment.
void check_by_assignments(const std::string& line, const std::string& text, std::int32_t count) {
  const std::vector<std::int32_t> values(static_cast<std::size_t>(count), 0);
  const Outcome plain = run(satsweep::search_assignments, values, text, 0, count - 1);
  if (plain.error_lines != 0 || !ends_with_operator(text)) return;
  const Outcome counted = run(satsweep::search_assignments, values, text + "( ", 0, count - 1);
  if (counted.flag != plain.flag) fail("verdict differs once evaluations are counted", line);
  const std::uint64_t all = std::uint64_t{1} << count;
  if (!plain.flag) {
    if (counted.error_lines != all) fail("not every assignment evaluated", line);
    if (evaluate_at(text, count, line_hash(line) % all)) fail("a true assignment was missed", line);
    return;
  }
  if (counted.error_lines == 0 || counted.error_lines > all) fail("evaluations out of range", line);
  const std::uint64_t first = counted.error_lines - 1;
  if (!evaluate_at(text, count, first)) fail("the first true assignment is false", line);
  if (first > 0 && evaluate_at(text, count, line_hash(line) % first)) {
    fail("a true assignment before the first", line);
  }
}

// The program of `text` searched under `options`.
satsweep::SearchOutcome search_compiled(const std::string& text, bool first_true,
                                        const satsweep::SearchOptions& options) {
  const satsweep::LetterRanks ranks = satsweep::rank_letters(text);
  satsweep::Program program = satsweep::compile_program(text, ranks.rank, ranks.count);
  if (program.too_large) return {};
  return satsweep::search_program(program, first_true, options);
}

// The learning search (the sweep's budget spent at once) against the sweep, in both modes.
void check_learning(const std::string& line, const std::string& text) {
  satsweep::SearchOptions learn;
  learn.budget = 1;
  const satsweep::SearchOutcome swept = search_compiled(text, true, {});
  const satsweep::SearchOutcome learnt = search_compiled(text, true, learn);
  if (learnt.found != swept.found) fail("learning verdict differs from the sweep's", line);
  if (learnt.evaluations != swept.evaluations) {
    fail("learning first true assignment differs from the sweep's", line);
  }
  if (search_compiled(text, false, learn).found != swept.found) {
    fail("learning verdict alone differs from the sweep's", line);
  }
}

void check_line(const std::string& line) {
  const std::string text = satsweep::infix_to_postfix(line);
  if (!is_postfix_form(text) || text.size() > 2 * line.size()) fail("malformed postfix text", line);
  if (satsweep::infix_to_postfix(line) != text) fail("conversion not repeatable", line);
  // A CNF written clause by clause is converted from its shape; behind a blank, which takes no
  // part, the same line goes through the conversion that takes any line.
  if (satsweep::infix_to_postfix(" " + line) != text) fail("conversion moved by a blank", line);
  const std::int32_t count = satsweep::count_variables(text);
  if (count < 0 || count > 26) fail("letter count out of range", line);

  const std::vector<std::int32_t> values(static_cast<std::size_t>(count), 0);
  check_entered_found(values, text, count - 1, line);
  if (satsweep::rank_letters(text).count == count) check_learning(line, text);
  const std::uint64_t work = (std::uint64_t{1} << count) * (text.size() + 1);
  if (count > kMaxCheckedLetters || work > kMaxReferenceWork) {
    check_by_assignments(line, text, count);
    return;
  }
  compare(line, values, text, 0, count - 1);
  compare_suffix(line, text, count);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  satsweep::set_error_line_fd(-1);  // count error lines, write none
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == kStructuredMode) {
    Choices choices(data + 1, size - 1);
    check_line(structured_line(choices));
  } else if (size > 0 && data[0] == kLongMode) {
    check_line(long_line(data + 1, size - 1));
  } else {
    check_line(std::string(reinterpret_cast<const char*>(data), size));
  }
  return 0;
}
