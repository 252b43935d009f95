// Inputs of the micro-benchmarks: lines of the benchmark families read from the fixture files
// that gen_formulas.py wrote (bench/data), and small random CNF lines made here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace satsweep::bench {

// One formula line prepared as the driver prepares it, with the verdict it must get.
struct PreparedLine {
  std::string line;
  std::string postfix;
  std::int32_t count = 0;  // distinct letters
  bool exists = false;
};

// Lines of fixture `name` (data/name.txt with its verdicts in data/name.expect), prepared.
// Aborts with a message when the files are missing or disagree in length.
std::vector<PreparedLine> load_fixture(const std::string& name);

// An unsatisfiable random 3-CNF line over the first n letters (3 <= n <= 16), every letter
// occurring, 8n clauses, written as "(a+(!b)+c)*...". Same n, same line.
std::string unsatisfiable_cnf(std::int32_t n);

PreparedLine prepare(const std::string& line, bool exists);

}  // namespace satsweep::bench
