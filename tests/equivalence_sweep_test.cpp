// The proofs of equivalence: the gate graph they build, the simulation over a cut, and the sweep
// that merges a miter's equal nodes, each held to the meaning of the program it started from.

#include "formula/learn/equivalence_sweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/compile/program.h"
#include "formula/learn/cut_simulation.h"
#include "formula/learn/gate_graph.h"
#include "formula/learn/learning_search.h"
#include "tests/support/circuit_lines.h"
#include "tests/support/compiled_line.h"
#include "tests/support/program_value.h"

namespace satsweep {
namespace {

using test::both;
using test::differs;
using test::either;

// A miter of two adders of `bits` bits, a = letters a.., b = the next ones, the carry in the
// last: ripple-carry against carry-lookahead, the carry out compared, and every sum bit too with
// `every_output`. The ripple propagates a carry where a or b holds, or with `xor_propagates`
// where exactly one does. With `wrong`, the lookahead's carry out forgets the carry in, so that
// some assignment tells them apart.
std::string adder_miter(int bits, bool wrong, bool every_output = true,
                        bool xor_propagates = false) {
  const auto a = [](int i) { return std::string(1, static_cast<char>('a' + i)); };
  const auto b = [&](int i) { return std::string(1, static_cast<char>('a' + bits + i)); };
  const std::string carry_in(1, static_cast<char>('a' + 2 * bits));
  std::vector<std::string> ripple{carry_in}, ahead{carry_in};
  for (int i = 0; i < bits; ++i) {
    const std::string propagates = xor_propagates ? differs(a(i), b(i)) : either(a(i), b(i));
    ripple.push_back(either(both(a(i), b(i)), both(ripple.back(), propagates)));
    std::string carry = (wrong && i == bits - 1) ? "" : carry_in;
    for (int k = 0; k <= i && !carry.empty(); ++k) carry = both(carry, either(a(k), b(k)));
    for (int j = 0; j <= i; ++j) {
      std::string term = both(a(j), b(j));
      for (int k = j + 1; k <= i; ++k) term = both(term, either(a(k), b(k)));
      carry = carry.empty() ? term : either(carry, term);
    }
    ahead.push_back(carry);
  }
  std::string miter = differs(ripple.back(), ahead.back());
  for (int i = 0; i < bits && every_output; ++i) {
    const std::string half = differs(a(i), b(i));
    miter = either(miter, differs(differs(half, ripple[i]), differs(half, ahead[i])));
  }
  return miter;
}

// Every assignment of a program of few variables.
void expect_same_function(const Program& got, const Program& want, const std::string& what) {
  ASSERT_EQ(got.variables, want.variables) << what;
  ASSERT_LE(want.variables, 18) << what;
  for (std::uint64_t index = 0; index < (std::uint64_t{1} << want.variables); ++index) {
    ASSERT_EQ(test::program_value(got, index), test::program_value(want, index))
        << what << " at assignment " << index;
  }
}

TEST(GateGraph, FoldsConstantsAndMakesEachGateOnce) {
  GateGraph graph(3);
  const Edge x = GateGraph::variable(0), y = GateGraph::variable(1);
  struct Case {
    const char* what;
    Edge got, want;
  };
  const Edge x_and_y = graph.and_of(x, y);
  const Edge x_xor_y = graph.xor_of(x, y);
  const Case cases[] = {
      {"x and false", graph.and_of(x, kFalseEdge), kFalseEdge},
      {"x and true", graph.and_of(kTrueEdge, x), x},
      {"x and x", graph.and_of(x, x), x},
      {"x and not x", graph.and_of(x, negated(x)), kFalseEdge},
      {"x xor x", graph.xor_of(x, x), kFalseEdge},
      {"x xor not x", graph.xor_of(negated(x), x), kTrueEdge},
      {"x xor true", graph.xor_of(x, kTrueEdge), negated(x)},
      {"y and x, made before as x and y", graph.and_of(y, x), x_and_y},
      {"not x xor y, the negation of x xor y", graph.xor_of(negated(x), y), negated(x_xor_y)},
      {"not (not x and not y)", graph.or_of(x, y), negated(graph.and_of(negated(x), negated(y)))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(graph.nodes(), 4U + 3U) << "the constant, three variables, and, xor and or";

  // Once x and y is proved equal to z, a gate of x and y is z.
  const Edge z = GateGraph::variable(2);
  graph.redirect(node_of(x_and_y), z);
  EXPECT_EQ(graph.and_of(y, x), z);
}

TEST(GateGraph, WritesAProgramOfTheGraphsFunction) {
  std::mt19937_64 rng(7);
  for (int round = 0; round < 200; ++round) {
    constexpr std::int32_t kVariables = 6;
    GateGraph graph(kVariables);
    std::vector<Edge> edges{kFalseEdge, kTrueEdge};
    for (std::int32_t k = 0; k < kVariables; ++k) edges.push_back(GateGraph::variable(k));
    const auto any = [&] { return negated_if(edges[rng() % edges.size()], (rng() & 1U) != 0); };
    for (int g = 0; g < 12; ++g) {
      const Edge x = any(), y = any();
      edges.push_back((rng() % 3) == 0 ? graph.xor_of(x, y) : graph.and_of(x, y));
    }
    const Edge result = any();
    Program like;
    like.errors_per_evaluation = 3;
    const Program written = program_of(graph, result, like);
    EXPECT_EQ(written.errors_per_evaluation, 3U);
    // The graph's own value of each node, variable 0 the most significant bit of the index.
    for (std::uint64_t index = 0; index < 64; ++index) {
      std::vector<bool> value(graph.nodes(), false);
      for (std::uint32_t node = 1; node < graph.nodes(); ++node) {
        if (!graph.is_gate(node)) {
          value[node] = ((index >> (kVariables - node)) & 1U) != 0;
          continue;
        }
        const Gate& gate = graph.gate(node);
        const bool x = value[node_of(gate.x)] != is_negated(gate.x);
        const bool y = value[node_of(gate.y)] != is_negated(gate.y);
        value[node] = gate.is_xor ? x != y : x && y;
      }
      ASSERT_EQ(test::program_value(written, index), value[node_of(result)] != is_negated(result))
          << "round " << round << " assignment " << index;
    }
  }
}

TEST(CutSimulation, ProvesOverTheSharedNodesAndRefutesOnlyOverVariables) {
  // Variables v0..v4; the shared subformulas p and q stand for the parts already merged.
  GateGraph graph(5);
  const auto v = [](std::int32_t k) { return GateGraph::variable(k); };
  const Edge p = graph.xor_of(v(0), v(1)), q = graph.and_of(v(2), v(3));
  const Edge factored = graph.and_of(p, graph.or_of(q, v(4)));
  const Edge distributed = graph.or_of(graph.and_of(p, q), graph.and_of(p, v(4)));
  // v0 v1 and v0 !v1 are never both true, so their or and their xor are one function, which the
  // two taken as free inputs do not show.
  const Edge one = graph.and_of(v(0), v(1)), other = graph.and_of(v(0), negated(v(1)));
  const Edge joined = graph.or_of(one, other), parted = graph.xor_of(one, other);
  const Edge x_and_y = graph.and_of(v(0), v(1)), x_or_y = graph.or_of(v(0), v(1));
  CutSimulation cut;
  std::vector<bool> counterexample;
  const auto compare = [&](Edge a, Edge b) {
    return cut.compare(graph, node_of(a), node_of(b), is_negated(a) != is_negated(b),
                       counterexample);
  };
  EXPECT_EQ(compare(distributed, factored), CutSimulation::Verdict::kEqual);
  EXPECT_EQ(compare(parted, joined), CutSimulation::Verdict::kUnknown);
  ASSERT_EQ(compare(x_or_y, x_and_y), CutSimulation::Verdict::kDiffers);
  ASSERT_EQ(counterexample.size(), 5U);
  EXPECT_NE(counterexample[0] && counterexample[1], counterexample[0] || counterexample[1])
      << "the counterexample tells x and y from x or y";
}

// Every value of a cut is evaluated, at every width it may have: past the sixth input, an
// input's values are the bits of the words' numbers, not a lane pattern. The "and" of every
// input, against itself regrouped and against an "and" that is false everywhere: the two differ
// only where every input is 1, whichever input the cut takes last.
TEST(CutSimulation, EvaluatesEveryValueOfCutsOfEveryWidth) {
  const struct {
    std::int32_t inputs;
    CutSimulation::Verdict regrouped, never;
  } kCases[] = {
      {3, CutSimulation::Verdict::kEqual, CutSimulation::Verdict::kDiffers},
      {6, CutSimulation::Verdict::kEqual, CutSimulation::Verdict::kDiffers},
      {7, CutSimulation::Verdict::kEqual, CutSimulation::Verdict::kDiffers},
      {9, CutSimulation::Verdict::kEqual, CutSimulation::Verdict::kDiffers},
      {12, CutSimulation::Verdict::kEqual, CutSimulation::Verdict::kDiffers},
      {13, CutSimulation::Verdict::kUnknown, CutSimulation::Verdict::kUnknown},  // too wide
  };
  for (const auto& c : kCases) {
    GateGraph graph(c.inputs);
    const auto v = [](std::int32_t k) { return GateGraph::variable(k); };
    Edge all = v(0), regrouped = v(c.inputs - 1), never = negated(v(0));
    for (std::int32_t k = 1; k < c.inputs; ++k) all = graph.and_of(all, v(k));
    for (std::int32_t k = c.inputs - 2; k >= 0; --k) regrouped = graph.and_of(v(k), regrouped);
    for (std::int32_t k = c.inputs - 1; k >= 0; --k) never = graph.and_of(v(k), never);
    CutSimulation cut;
    std::vector<bool> counterexample;
    EXPECT_EQ(cut.compare(graph, node_of(all), node_of(regrouped), false, counterexample),
              c.regrouped)
        << c.inputs << " inputs";
    ASSERT_EQ(cut.compare(graph, node_of(all), node_of(never), false, counterexample), c.never)
        << c.inputs << " inputs";
    if (c.never == CutSimulation::Verdict::kDiffers) {
      EXPECT_EQ(counterexample, std::vector<bool>(static_cast<std::size_t>(c.inputs), true))
          << c.inputs << " inputs";
    }
  }
}

TEST(EquivalenceSweep, RunsOnMitersOfSeveralOutputsOnly) {
  struct Case {
    const char* what;
    std::string line;
    bool pays;
  };
  const Case cases[] = {
      {"adders compared on every output", adder_miter(4, false), true},
      {"adders compared on the carry out", adder_miter(4, false, false), false},
      {"a plain CNF", "(a+b)*(!a+c)*(b+!c)", false},
      {"an exclusive or of two letters", differs("a", "b") + "*" + differs("c", "d"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EquivalenceSweep::pays_for(test::compile_line(c.line)), c.pays) << c.what;
  }
}

TEST(EquivalenceSweep, FoldsAMiterOfEqualAddersToFalse) {
  const Program miter = test::compile_line(adder_miter(8, false));
  ASSERT_FALSE(miter.constant) << "the structure alone no longer leaves the miter to prove";
  EquivalenceSweep sweep(miter, nullptr);
  ASSERT_TRUE(sweep.run_until(EquivalenceSweep::Clock::time_point::max(), nullptr));
  ASSERT_TRUE(sweep.merged());
  const Program merged = sweep.result();
  EXPECT_TRUE(merged.constant);
  EXPECT_FALSE(merged.constant_result);
}

// Cut short again and again, a little later each time, the sweep takes each instruction once,
// from the registers as the instructions before it left them: what it merges is still the
// program's function. The adders propagate their carries with exclusive ors, whose instructions
// read their own register a second time differently. Past 12 inputs a carry's proof needs the
// solver, which the deadline cuts short.
TEST(EquivalenceSweep, KeepsTheFunctionWhenCutShort) {
  struct Case {
    int bits;
    bool wrong;
  };
  for (const Case c : {Case{8, false}, Case{8, true}, Case{12, false}}) {
    const std::string what = std::to_string(c.bits) + (c.wrong ? " bits, wrong" : " bits");
    const Program miter = test::compile_line(adder_miter(c.bits, c.wrong, true, true));
    EquivalenceSweep sweep(miter, nullptr);
    int calls = 1;
    for (auto turn = std::chrono::microseconds(1);
         !sweep.run_until(EquivalenceSweep::Clock::now() + turn, nullptr);
         turn += turn / 4 + std::chrono::microseconds(1)) {
      ++calls;
    }
    EXPECT_GT(calls, 1) << what << ": never cut short";
    const Program merged = sweep.result();
    if (c.bits <= 8) {
      expect_same_function(merged, miter, what);
    } else {
      EXPECT_TRUE(merged.constant && !merged.constant_result) << what;
    }
  }
}

// Through the learning search: the verdict, and the first true assignment of a miter that holds
// one.
TEST(EquivalenceSweep, LeavesTheLearningSearchsOutcomeExact) {
  for (const bool wrong : {false, true}) {
    const Program miter = test::compile_line(adder_miter(6, wrong));
    ASSERT_TRUE(EquivalenceSweep::pays_for(miter));
    const std::optional<std::uint64_t> first = test::first_true_evaluations(miter);
    ASSERT_EQ(first.has_value(), wrong);
    const SearchOutcome exact = learning_search(miter, true);
    EXPECT_EQ(exact.found, wrong);
    EXPECT_EQ(exact.evaluations, first.value_or(std::uint64_t{1} << miter.variables));
  }
}

}  // namespace
}  // namespace satsweep
