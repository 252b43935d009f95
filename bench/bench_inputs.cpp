/*
 * Produces benchmark inputs in two ways. Fixture lines are read beside a verdict file, matched by
 * position and converted to postfix. Random CNF lines are drawn as clauses, turned to text, and
 * returned once a brute-force check on the clauses themselves finds no satisfying assignment, so
 * that verdict does not come from the search being timed. A fixture that cannot be read or matched
 * ends the process with status 2.
 */
#include "bench/bench_inputs.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "formula/formula.h"

#ifndef SATSWEEP_BENCH_DATA_DIR
#error "SATSWEEP_BENCH_DATA_DIR must name the folder of the fixture files"
#endif

namespace satsweep::bench {
namespace {

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    std::cerr << "cannot read " << path << "\n";
    std::exit(2);
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A clause over three distinct variables: variable and sign of each literal.
struct Clause {
  std::array<std::int32_t, 3> var{};
  std::array<bool, 3> negated{};
};

bool satisfies(std::uint32_t assignment, std::int32_t n, const Clause& c) {
  for (std::size_t i = 0; i < 3; ++i) {
    // Letter 0 is the most significant digit of the assignment's index.
    const bool value = (assignment >> (n - 1 - c.var[i])) & 1U;
    // A literal holds when value and sign differ. With n = 3 and assignment 4 (binary 100), letter
    // 0 is true, and a negated letter 1 holds because its digit is 0.
    if (value != c.negated[i]) return true;
  }
  return false;
}

bool satisfiable(const std::vector<Clause>& clauses, std::int32_t n) {
  // Up to 2^n assignments are tried, and the shift needs n below 32.
  for (std::uint32_t a = 0; a < (1U << n); ++a) {
    bool all = true;
    for (const Clause& c : clauses) all = all && satisfies(a, n, c);
    if (all) return true;
  }
  return false;
}

std::vector<Clause> random_clauses(std::mt19937& rng, std::int32_t n) {
  std::uniform_int_distribution<std::int32_t> letter(0, n - 1);
  // A clause rules out one assignment in eight, so 8n of them leave about 2^n * (7/8)^(8n), or
  // 0.69^n, satisfying assignments on average: 0.22 for n = 4. Few draws are therefore rejected as
  // satisfiable.
  std::vector<Clause> clauses(static_cast<std::size_t>(8 * n));
  for (Clause& c : clauses) {
    for (std::size_t i = 0; i < 3; ++i) {
      // Redraws until the letter is new to the clause, which would never end with fewer than three
      // letters.
      do c.var[i] = letter(rng);
      while ((i > 0 && c.var[i] == c.var[0]) || (i > 1 && c.var[i] == c.var[1]));
      c.negated[i] = (rng() & 1U) != 0;
    }
  }
  return clauses;
}

std::string cnf_text(const std::vector<Clause>& clauses) {
  std::string text;
  for (const Clause& c : clauses) {
    if (!text.empty()) text += '*';
    text += '(';
    for (std::size_t i = 0; i < 3; ++i) {
      if (i > 0) text += '+';
      const char letter = static_cast<char>('a' + c.var[i]);
      text += c.negated[i] ? std::string("(!") + letter + ")" : std::string(1, letter);
    }
    text += ')';
  }
  return text;
}

}  // namespace

PreparedLine prepare(const std::string& line, bool exists) {
  PreparedLine p;
  p.line = line;
  p.postfix = infix_to_postfix(line);
  p.count = count_variables(p.postfix);
  p.exists = exists;
  return p;
}

std::vector<PreparedLine> load_fixture(const std::string& name) {
  const std::string base = std::string(SATSWEEP_BENCH_DATA_DIR) + "/" + name;
  const std::vector<std::string> lines = read_lines(base + ".txt");
  const std::vector<std::string> expected = read_lines(base + ".expect");
  if (lines.size() != expected.size()) {
    std::cerr << base << ": .txt and .expect differ in length\n";
    std::exit(2);
  }
  std::vector<PreparedLine> prepared;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    prepared.push_back(prepare(lines[i], expected[i].starts_with("Exists")));
  }
  return prepared;
}

std::string unsatisfiable_cnf(std::int32_t n) {
  // Seeded outside the loop: reseeding on each attempt would redraw the same rejected clauses
  // forever.
  std::mt19937 rng(static_cast<std::mt19937::result_type>(n));
  while (true) {
    const std::vector<Clause> clauses = random_clauses(rng, n);
    const std::string text = cnf_text(clauses);
    // A letter that no clause drew makes the count smaller than n. This cheaper test runs before
    // the sweep over assignments.
    if (count_variables(infix_to_postfix(text)) == n && !satisfiable(clauses, n)) return text;
  }
}

}  // namespace satsweep::bench
