// Micro-benchmarks of search_assignments on lines of every benchmark family, with the
// one-at-a-time reference search on the same kind of line where it finishes in reasonable time,
// so that the two rates stand side by side in one run. Error lines are counted, not written.
//
// Names: <search>/<family>/<line>, <search> one of "search" (the program's), "reference" (one
// assignment at a time) and "unpruned" (every block of lanes evaluated, no pruning); <family> a
// fixture of bench/data, <line> its line number or all_N for all of its N lines;
// <search>/cnf/<n> for an unsatisfiable random 3-CNF line over n letters, 8n clauses; and
// decide/<family> for the driver's whole timed step on every line of a fixture.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/search_unpruned.h"
#include "formula/formula.h"
#include "runtime/error_line.h"
#include "tests/support/reference_search.h"

namespace {

using satsweep::AssignmentSearch;
using satsweep::bench::PreparedLine;

bool decide(const PreparedLine& p, AssignmentSearch search) {
  bool flag = false;
  search(std::vector<std::int32_t>(static_cast<std::size_t>(p.count), 0), p.postfix, 0, p.count - 1,
         flag);
  return flag;
}

std::int64_t postfix_bytes(const std::vector<PreparedLine>& lines) {
  std::int64_t bytes = 0;
  for (const PreparedLine& p : lines) bytes += static_cast<std::int64_t>(p.postfix.size());
  return bytes;
}

// Decides every line of `lines` per iteration. A search that gets a verdict wrong is not timed.
void bm_lines(benchmark::State& state, const std::vector<PreparedLine>& lines,
              AssignmentSearch search) {
  for (const PreparedLine& p : lines) {
    if (decide(p, search) != p.exists) {
      state.SkipWithError("wrong verdict");
      return;
    }
  }
  for (auto _ : state) {
    for (const PreparedLine& p : lines) {
      bool flag = decide(p, search);
      benchmark::DoNotOptimize(flag);
    }
  }
  const auto n = static_cast<std::int64_t>(lines.size());
  state.SetItemsProcessed(state.iterations() * n);
  state.SetBytesProcessed(state.iterations() * postfix_bytes(lines));
}

// The driver's whole step for each line, as its timed span covers it: two conversions, the
// count, the values vector and the search.
void bm_decide(benchmark::State& state, const std::vector<PreparedLine>& lines) {
  for (auto _ : state) {
    for (const PreparedLine& p : lines) {
      const std::int32_t count = satsweep::count_variables(satsweep::infix_to_postfix(p.line));
      bool flag = false;
      std::vector<std::int32_t> S(static_cast<std::size_t>(count), 0);
      satsweep::search_assignments(S, satsweep::infix_to_postfix(p.line), 0, count - 1, flag);
      benchmark::DoNotOptimize(flag);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void register_decide(const std::string& family) {
  benchmark::RegisterBenchmark(("decide/" + family).c_str(), [lines = satsweep::bench::load_fixture(
                                                                  family)](
                                                                 benchmark::State& state) {
    bm_decide(state, lines);
  })->Unit(benchmark::kMicrosecond);
}

void register_lines(const std::string& name, std::vector<PreparedLine> lines,
                    AssignmentSearch search) {
  benchmark::RegisterBenchmark(name.c_str(), [lines = std::move(lines),
                                              search](benchmark::State& state) {
    bm_lines(state, lines, search);
  })->Unit(benchmark::kMicrosecond);
}

// Each selected line of a fixture is its own benchmark; `whole` adds one over all its lines.
void register_family(const std::string& search_name, AssignmentSearch search,
                     const std::string& family, const std::vector<std::size_t>& picks, bool whole) {
  const std::vector<PreparedLine> lines = satsweep::bench::load_fixture(family);
  for (std::size_t i : picks) {
    register_lines(search_name + "/" + family + "/" + std::to_string(i), {lines.at(i)}, search);
  }
  if (whole) {
    register_lines(search_name + "/" + family + "/all_" + std::to_string(lines.size()), lines,
                   search);
  }
}

// Unsatisfiable CNF over n letters: every one of the 2^n assignments is decided.
void bm_cnf(benchmark::State& state, AssignmentSearch search) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const PreparedLine line = satsweep::bench::prepare(satsweep::bench::unsatisfiable_cnf(n), false);
  bm_lines(state, {line}, search);
  state.counters["assignments"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(1 << n),
                         benchmark::Counter::kIsRate);
}

// The two searches on each size in turn, so that their rates print side by side.
void register_cnf(AssignmentSearch search, AssignmentSearch reference) {
  for (std::int64_t n = 4; n <= 14; n += 2) {
    for (const auto& named : {std::pair{"search/cnf", search}, {"reference/cnf", reference}}) {
      const AssignmentSearch fn = named.second;
      benchmark::RegisterBenchmark(named.first,
                                   [fn](benchmark::State& state) { bm_cnf(state, fn); })
          ->Arg(n)
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

void register_families() {
  const AssignmentSearch search = &satsweep::search_assignments;
  const AssignmentSearch reference = &satsweep::reference_search_assignments;
  register_family("search", search, "u26", {0, 1}, false);
  register_family("search", search, "s26", {0, 2, 3}, false);
  register_family("search", search, "r20", {0, 1, 2, 3}, true);
  register_decide("r20");
  register_family("search", search, "small", {}, true);
  register_family("reference", reference, "small", {}, true);
  register_decide("small");
  register_family("search", search, "long", {0, 1, 2, 3}, false);
  register_family("reference", reference, "long", {0}, false);
  register_family("search", search, "open", {0, 2, 3}, false);
  register_cnf(search, reference);
}

// The baseline of the U26 lines: all 2^26 assignments evaluated a block at a time, unpruned.
void register_unpruned() {
  const std::vector<PreparedLine> lines = satsweep::bench::load_fixture("u26");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string postfix = lines[i].postfix;
    benchmark::RegisterBenchmark(("unpruned/u26/" + std::to_string(i)).c_str(),
                                 [postfix](benchmark::State& state) {
                                   bool flag = false;
                                   for (auto _ : state) {
                                     flag = satsweep::bench::search_unpruned(postfix);
                                     benchmark::DoNotOptimize(flag);
                                   }
                                   if (flag) state.SkipWithError("wrong verdict");
                                   state.SetItemsProcessed(state.iterations());
                                 })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  satsweep::set_error_line_fd(-1);
  register_families();
  register_unpruned();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
