// Input files of any bytes: each line gets its entry, the error lines are exactly those its
// search owes, and the program ends normally. Expectations come from the cases themselves or
// from formulas generated as trees and evaluated here, never from the program's own engine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/batch_run.h"
#include "tests/support/report_check.h"

namespace satsweep::test {
namespace {

using namespace std::string_literals;

struct HostileCase {
  const char* name;
  std::string input;
  std::vector<ExpectedEntry> entries;
  std::uint64_t error_lines;
};

// Each case fails if a byte outside the formula's classes is taken for one of them, or if a line
// is split or merged anywhere but at a line feed.
const HostileCase kHostileCases[] = {
    {"NulBytes", "a\0*\0!a\n\0\nb\0"s, {{"a\0*\0!a"s, false}, {"\0"s, false}, {"b\0"s, true}}, 0},
    // 0xE1 and 0xB1 are "a" and "1" with the high bit set.
    {"HighBytes",
     "\x80\xff"
     "a+\xce\xf8"
     "b\n\xe1\n\xb1\n",
     {{"\x80\xff"
       "a+\xce\xf8"
       "b",
       true},
      {"\xe1", false},
      {"\xb1", false}},
     0},
    {"CarriageReturnWithoutLineFeed",
     "1\r0\n0\r1\na*!a\r\n",
     {{"1\r0", false}, {"0\r1", true}, {"a*!a\r", false}},
     0},
    {"Tabs", "\ta\t*\t!\ta\t\n\t\n", {{"\ta\t*\t!\ta\t", false}, {"\t", false}}, 0},
    // "B+b" is "+b": the "+" is short of an operand in both evaluations.
    {"UpperCase", "A\nB+b\nZz*!z", {{"A", false}, {"B+b", false}, {"Zz*!z", false}}, 2},
    // "a*2*!a" is "a**!a": the first "*" is short of an operand in both evaluations.
    {"DigitsTwoToNine",
     "2\n9a\na*2*!a\n3456789\n",
     {{"2", false}, {"9a", true}, {"a*2*!a", false}, {"3456789", false}},
     2},
    // Every letter: true only when all are 1, or never.
    {"AllLetters",
     "a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t*u*v*w*x*y*z\n"
     "Zz*y*x*w*v*u*t*s*r*q*p*o*n*m*l*k*j*i*h*g*f*e*d*c*(!b)*b*a\n",
     {{"a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t*u*v*w*x*y*z", true},
      {"Zz*y*x*w*v*u*t*s*r*q*p*o*n*m*l*k*j*i*h*g*f*e*d*c*(!b)*b*a", false}},
     0},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileBytes : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileBytes, EachLineGetsItsEntry) {
  const HostileCase& c = GetParam();
  const ScratchDir dir;
  write_input(dir, c.input);

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << describe(status);
  const ReportMatch match = match_report(read_output(dir, "result.txt"), c.entries);
  EXPECT_TRUE(is_whole_report(match, c.entries))
      << match.fault << "; whole entries: " << match.whole_entries;
  EXPECT_EQ(read_output(dir, "stdout.txt"), error_lines(c.error_lines));
}

INSTANTIATE_TEST_SUITE_P(Bytes, HostileBytes, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           return std::string(info.param.name);
                         });

// A formula as a tree, written out with a parenthesis around every operation so that the
// program's unusual ranks do not matter, and evaluated here on its own.
struct Node {
  char kind;  // a letter, '0', '1', '!', '*' or '+'
  int left = -1;
  int right = -1;
};

class RandomFormula {
 public:
  RandomFormula(std::mt19937& rng, const std::string& letters) : rng_(rng), letters_(letters) {
    root_ = grow(std::uniform_int_distribution<int>(0, 5)(rng_));
  }

  // The formula written out, with bytes of no formula class strewn between its characters.
  std::string text() {
    std::string plain;
    write(root_, plain);
    std::string noisy;
    std::uniform_int_distribution<int> chance(0, 3);
    for (char c : plain) {
      if (chance(rng_) == 0) noisy.push_back(noise_byte());
      noisy.push_back(c);
    }
    return noisy;
  }

  // Whether some assignment is true, and how many assignments come before and including the
  // first true one in search order (all of them when none is): the distinct letters in
  // alphabetical order, the first the most significant digit.
  bool search(std::uint64_t& evaluations) const {
    std::string distinct;
    collect(root_, distinct);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const std::uint64_t count = std::uint64_t{1} << distinct.size();
    for (std::uint64_t index = 0; index < count; ++index) {
      std::array<bool, 26> value{};
      for (std::size_t k = 0; k < distinct.size(); ++k) {
        value[static_cast<std::size_t>(distinct[k] - 'a')] =
            ((index >> (distinct.size() - 1 - k)) & 1U) != 0;
      }
      if (evaluate(root_, value)) {
        evaluations = index + 1;
        return true;
      }
    }
    evaluations = count;
    return false;
  }

  // Makes the root an operation, so that a "(" left open before the formula stands for its value.
  void make_root_an_operation() {
    if (is_leaf(root_)) root_ = add({'*', root_, add({'1'})});
  }

 private:
  bool is_leaf(int n) const {
    const char k = nodes_[static_cast<std::size_t>(n)].kind;
    return k != '!' && k != '*' && k != '+';
  }
  int add(Node n) {
    nodes_.push_back(n);
    return static_cast<int>(nodes_.size()) - 1;
  }
  int grow(int depth) {
    std::uniform_int_distribution<int> pick(0, 9);
    const int p = pick(rng_);
    if (depth == 0 || p < 2) {
      if (letters_.empty() || p == 0) return add({pick(rng_) < 5 ? '0' : '1'});
      std::uniform_int_distribution<std::size_t> letter(0, letters_.size() - 1);
      return add({letters_[letter(rng_)]});
    }
    if (p < 4) return add({'!', grow(depth - 1)});
    const int left = grow(depth - 1);
    const int right = grow(depth - 1);
    return add({p < 7 ? '*' : '+', left, right});
  }
  void write(int n, std::string& out) const {
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    if (is_leaf(n)) {
      out.push_back(node.kind);
    } else if (node.kind == '!') {
      out += "(!";
      write(node.left, out);
      out += ")";
    } else {
      out += "(";
      write(node.left, out);
      out.push_back(node.kind);
      write(node.right, out);
      out += ")";
    }
  }
  void collect(int n, std::string& letters) const {
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    if (node.kind >= 'a' && node.kind <= 'z') letters.push_back(node.kind);
    if (node.left >= 0) collect(node.left, letters);
    if (node.right >= 0) collect(node.right, letters);
  }
  bool evaluate(int n, const std::array<bool, 26>& value) const {
    const Node& node = nodes_[static_cast<std::size_t>(n)];
    switch (node.kind) {
      case '0':
        return false;
      case '1':
        return true;
      case '!':
        return !evaluate(node.left, value);
      case '*':
        return evaluate(node.left, value) && evaluate(node.right, value);
      case '+':
        return evaluate(node.left, value) || evaluate(node.right, value);
      default:
        return value[static_cast<std::size_t>(node.kind - 'a')];
    }
  }
  // Any byte but the line feed and the formula's own: letters, "0", "1", "(", ")", "!", "+", "*".
  char noise_byte() {
    static const std::string kFormula = "abcdefghijklmnopqrstuvwxyz01()!+*\n";
    std::uniform_int_distribution<int> any(0, 255);
    for (;;) {
      const char b = static_cast<char>(any(rng_));
      if (kFormula.find(b) == std::string::npos) return b;
    }
  }

  std::mt19937& rng_;
  std::string letters_;
  std::vector<Node> nodes_;
  int root_ = -1;
};

// Up to ten distinct letters drawn from the whole alphabet.
std::string random_letters(std::mt19937& rng) {
  std::string all = "abcdefghijklmnopqrstuvwxyz";
  std::shuffle(all.begin(), all.end(), rng);
  return all.substr(0, std::uniform_int_distribution<std::size_t>(0, 10)(rng));
}

// Random formulas with hostile bytes between their characters; some with up to three "(" left
// open before them, which write that many error lines in every evaluation up to the first true.
TEST(HostileBytes, RandomFormulasGetTheirVerdictsAndErrorLines) {
  constexpr unsigned kSeed = 20240601;
  std::mt19937 rng(kSeed);
  std::string input;
  std::vector<ExpectedEntry> entries;
  std::uint64_t error_count = 0;
  for (int i = 0; i < 400; ++i) {
    RandomFormula formula(rng, random_letters(rng));
    const int open = std::uniform_int_distribution<int>(-3, 3)(rng);
    if (open > 0) formula.make_root_an_operation();
    const std::string line =
        std::string(static_cast<std::size_t>(std::max(open, 0)), '(') + formula.text();
    std::uint64_t evaluations = 0;
    entries.push_back({line, formula.search(evaluations)});
    if (open > 0) error_count += static_cast<std::uint64_t>(open) * evaluations;
    input += line + "\n";
  }
  const ScratchDir dir;
  write_input(dir, input);

  const RunResult status = run_with_stdout_file(dir, dir / "stdout.txt");

  ASSERT_TRUE(status.exited_with(0)) << "seed " << kSeed << ": " << describe(status);
  const ReportMatch match = match_report(read_output(dir, "result.txt"), entries);
  EXPECT_TRUE(is_whole_report(match, entries))
      << "seed " << kSeed << ": " << match.fault << "; whole entries: " << match.whole_entries;
  const std::string out = read_output(dir, "stdout.txt");
  EXPECT_EQ(out.size(), error_count * kErrorLineSize) << "seed " << kSeed;
  EXPECT_TRUE(out == error_lines(error_count)) << "error lines garbled";
}

}  // namespace
}  // namespace satsweep::test
