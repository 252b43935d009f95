// search_assignments: the text compiled once, then searched block by block.
//
// What the one-at-a-time search shows is its flag and its error lines. Every evaluation writes
// the same number of error lines (the program knows it before anything runs), so the lines owed
// are that number times the evaluations up to the first true assignment, written at once. Only
// then does the first true assignment need to be exact; a text that writes no error line only
// needs its verdict.
//
// Which search decides a program:
//   1. A result that is an "or" of several disjuncts (or a negated "and") is split: each disjunct
//      is its own program over the same variables, searched alone. The verdict is any
//      disjunct's; the first true assignment is the earliest of the disjuncts' first true
//      assignments, so the evaluations are their least (all 2^n when none is true). Without
//      the first true assignment, the first disjunct found true ends the search.
//   2. A program (or disjunct) whose result is an "and" of several conjuncts (or a negated "or")
//      is searched conjunct by conjunct; otherwise block by block.
//   3. The sweep (either walk, with its floor of plain blocks) runs under a budget of
//      instruction-words, counted per node: each evaluation adds its instructions times its
//      words, a three-valued one limits::kThreeValuedCost times that. A program whose plain sweep
//      (every block, no pruning: instructions x 2^variables / 64) costs less than
//      limits::kUnbudgetedSweep, or that has at most limits::kUnbudgetedVariables, is swept
//      without a budget; any other gets limits::kSweepBudget (runtime/limits.h holds the figures
//      that chose them). A program of more than limits::kMaxLearnedInstructions is swept without
//      a budget: its clauses would not fit in the memory a line of its length may take. A program
//      that is no plain CNF, searched for its verdict alone, has a limits::kEarlyLookShare of the
//      budget first, and the rest only where its rate says the sweep ends soon.
//   4. When the budget runs out, the learning search (which gives the same outcome and does not
//      care how many variables there are) and the sweep cut into slices take turns
//      (take_turns): the learning search limits::kFirstTurn at first, twice as long every round,
//      the sweep limits::kSweepTurnShare of that (limits::kDecidingSweepTurnShare while the
//      learning search's clauses are as short as on the lines it decides), each going on where it
//      stopped, the sweep from the first assignment the budgeted sweep had not passed. The learning
//      search wins by orders of magnitude where no prefix decides (two spellings of one function),
//      the sweep where nothing but exhaustive evaluation does (parities the learning search cannot
//      see as such) or where prefixes prune (dense random clauses, on which clause learning is
//      slow); taking turns, a program costs about 1.25 times what the learning search takes alone
//      where that wins, and about 1.3 times the sweep where the sweep does, since its rest is given
//      at once when its rate, or its unpassed blocks evaluated plainly, say it is near (sweep_rest;
//      a rest that leaves more than itself to go gives the learning search the next turn). Once the
//      clauses the learning search learns are long for its variables (the mark of dense random
//      clauses, limits::kLongClauseShare), or from the start for a plain CNF of wide clauses
//      (limits::kWideClause), its turns stop growing and the sweep's double, so that such a line
//      costs little more than its sweep.
//   5. When the line is decided beside other threads that may help (shared_work.h), step 4 goes
//      on as on one thread until the learning search has had limits::kSoloLearning (or
//      limits::kShortClauseSoloLearning while the clauses it learns are short, the mark of a line
//      it decides) and some thread waits for work; then the rest is shared_search: the rest of the
//      walk cut into slices for the idle threads, with the learning search going on beside it (up
//      to a limits::kLearningShare of the plain sweep's estimate, limits::kMinLearningTime at
//      least, in all), the first to settle the outcome ending the others. A line decided beside
//      other lines then costs what it costs alone, and one that the learning search decides
//      quickly takes no thread from the others. Once its solo learning is over, each of its turns
//      also ends as soon as some thread is idle: turns double, and a line that found every thread
//      busy with another line's slices would otherwise go on alone to the end of a turn of
//      hundreds of milliseconds after they were freed.

#include "formula/search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formula/compile/conjuncts.h"
#include "formula/compile/program.h"
#include "formula/formula.h"
#include "formula/learn/learning_search.h"
#include "formula/sweep/shared_search.h"
#include "formula/sweep/slice_walk.h"
#include "formula/sweep/small_search.h"
#include "formula/sweep/sweep.h"
#include "formula/text/characters.h"
#include "formula/text/one_at_a_time.h"
#include "formula/text/substitute.h"
#include "runtime/error_line.h"
#include "runtime/limits.h"
#include "runtime/release.h"
#include "runtime/shared_work.h"

namespace satsweep {
namespace {

// Maps the letters bound to entries current..last to the program's variables (entry `current` is
// variable 0). When the caller's entries bind other letters, writes them into `fixed_text`, a
// copy of the text, as every substitution of the one-at-a-time search would.
LetterVariables bind_letters(const std::vector<std::int32_t>& values, const std::string& text,
                             std::int32_t current, std::int32_t last,
                             std::optional<std::string>& fixed_text) {
  const LetterRanks ranks = rank_letters(text);
  LetterVariables var{};
  var.fill(-1);
  std::array<std::int32_t, 26> fixed_entry{};  // the caller's entry for a letter, or -1
  fixed_entry.fill(-1);
  bool any_fixed = false;
  for (std::size_t l = 0; l < var.size(); ++l) {
    const std::int32_t k = ranks.rank[l];
    if (k < 0 || static_cast<std::size_t>(k) >= values.size()) continue;  // unbound
    if (k >= current && k <= last) {
      var[l] = k - current;
    } else {
      fixed_entry[l] = k;
      any_fixed = true;
    }
  }
  if (any_fixed) fixed_text = substitute_entries(text, fixed_entry, values);
  return var;
}

// The evaluator reads a run of digits as one number, so a free letter next to a digit or to
// another free letter does not stand for one truth value. The conversion never writes such text.
bool free_letters_stand_alone(const std::string& text, const LetterVariables& var) {
  const std::size_t n = text.size();
  // The conversion's text has a space at every other byte, so that no two bytes stand side by
  // side: a test that costs a fraction of the one below.
  bool spaced = true;
  for (std::size_t i = 1; i < n; i += 2) spaced &= text[i] == ' ';
  if (spaced) return true;
  // 1: a free letter; 2: a byte a free letter may not touch (a digit or a free letter).
  std::array<std::uint8_t, 256> kind{};
  for (char d = '0'; d <= '9'; ++d) kind[static_cast<unsigned char>(d)] = 2;
  for (std::size_t l = 0; l < var.size(); ++l) {
    if (var[l] >= 0) kind[static_cast<unsigned char>(kLetters[l])] = 3;
  }
  auto at = [&](std::size_t i) { return kind[static_cast<unsigned char>(text[i])]; };
  // Without a branch per byte: the conversion's text has a free letter at every other byte.
  unsigned touching = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) touching |= (at(i) & 1U) & ((at(i - 1) | at(i + 1)) >> 1);
  if (n >= 2) {
    touching |= (at(0) & 1U) & (at(1) >> 1);
    touching |= (at(n - 1) & 1U) & (at(n - 2) >> 1);
  }
  return touching == 0;
}

// Writes what the one-at-a-time search would show of an outcome: the error lines owed, then the
// flag.
void write_error_lines_and_flag(const SearchOutcome& outcome, std::uint64_t errors_per_evaluation,
                                bool& flag) {
  if (errors_per_evaluation > 0) {
    write_error_lines(saturating_multiply(errors_per_evaluation, outcome.evaluations));
    flush_error_lines();
  }
  if (outcome.found) flag = true;
}

// What one program's search may spend, settled once from the program and the options.
struct LinePlan {
  SweepPlan sweep;
  std::uint64_t budget = UINT64_MAX;          // instruction-words before the learning search
  std::chrono::nanoseconds learning_time{0};  // beside the shared sweep
  std::chrono::nanoseconds first_turn{0};     // on one thread
  // Before idle threads take slices; nothing for the limits' choice, which depends on the
  // clauses learnt (SoloLearning).
  std::optional<std::chrono::nanoseconds> solo_learning;
  Searches searches = Searches::kTakingTurns;
};

// Instruction-words of the plain sweep: every block of 64 lanes, no pruning.
std::uint64_t plain_sweep_words(const Program& program) {
  return saturating_multiply(program.code.size() + 1,
                             saturating_power_of_two(std::max(program.variables - 6, 0)));
}

std::uint64_t budget_for(const Program& program, const SearchOptions& options) {
  if (program.code.size() > limits::kMaxLearnedInstructions) return UINT64_MAX;
  if (options.searches == Searches::kSweepAlone) return UINT64_MAX;
  if (options.searches == Searches::kLearningAlone) return 0;
  if (options.budget != 0) return options.budget;
  const bool cheap = plain_sweep_words(program) < limits::kUnbudgetedSweep ||
                     program.variables <= limits::kUnbudgetedVariables;
  return cheap ? UINT64_MAX : limits::kSweepBudget;
}

// A share of what the plain sweep would take, at about a nanosecond per instruction-word, and
// never less than the table's least learning time.
std::chrono::nanoseconds learning_time_for(const Program& program, const SearchOptions& options) {
  if (options.learning_time.count() != 0) return options.learning_time;
  const std::uint64_t share = plain_sweep_words(program) / limits::kLearningShare;
  const auto capped = std::min<std::uint64_t>(share, std::uint64_t{1} << 62);
  return std::max(std::chrono::nanoseconds(static_cast<std::int64_t>(capped)),
                  limits::kMinLearningTime);
}

LinePlan plan_for(const Program& program, const SearchOptions& options) {
  LinePlan plan;
  plan.sweep.words = options.words != 0 ? options.words : block_words_for(program);
  plan.sweep.floor_from = options.floor_from;
  plan.budget = budget_for(program, options);
  plan.learning_time = learning_time_for(program, options);
  plan.first_turn = options.learning_time.count() != 0 ? options.learning_time : limits::kFirstTurn;
  if (options.solo_learning.count() >= 0) plan.solo_learning = options.solo_learning;
  plan.searches = options.searches;
  return plan;
}

// Whether the walk above the block is long enough for the analysis of the root to pay.
bool worth_splitting(const Program& program, const SweepPlan& plan) {
  return program.variables >= plan.lane_bits() + limits::kMinHighToSplit &&
         plain_sweep_words(program) >= limits::kCheapSweepWords;
}

// What the sweep would still take: at the rate it has gone so far, and, with `plain` (in
// nanoseconds, for the whole walk) given, never more than every block it has not passed
// evaluated plainly, which is what it costs where nothing prunes. Early on the walk's rate is far
// below that (its first nodes are evaluated three-valued before it finds that nothing prunes
// there): a parity miter's rate said 14 ms after its first 0.1 ms, of a walk that took 3.8.
// Nothing while the walk has passed nothing and no bound is given.
std::optional<double> sweep_left(const SliceWalk& walk, std::chrono::nanoseconds swept,
                                 double plain) {
  const double done = walk.done();
  std::optional<double> left;
  if (done > 0) left = static_cast<double>(swept.count()) * (1 - done) / done;
  if (plain > 0) left = std::min(left.value_or(plain), plain * (1 - done));
  return left;
}

// The time that would let the sweep finish, with a margin, when what it has left (sweep_left) is
// within limits::kSweepRestReach of what the learning search has had: then the turn after is
// spared. 0 otherwise. The walk's rate is far from even where it prunes, so the estimate only
// lengthens a turn; it never shortens one.
double sweep_rest(const SliceWalk& walk, std::chrono::nanoseconds swept,
                  std::chrono::nanoseconds learnt, double plain) {
  const std::optional<double> rest = sweep_left(walk, swept, plain);
  const double reach = limits::kSweepRestReach * static_cast<double>(learnt.count());
  return rest && *rest <= reach ? limits::kSweepRestMargin * *rest : 0;
}

// Whether a plain CNF's clauses hold limits::kWideClause literals or more on average: clause
// learning learns long clauses from those (dense random clauses), as it shows after its first
// turns. A program written from its clauses holds one instruction per literal and an "and" for
// each clause but the first.
bool wide_clauses(const Program& program) {
  const std::uint64_t clauses = program.clauses.size();
  const std::uint64_t literals = program.code.size() + 1 - clauses;
  return clauses > 0 && literals >= limits::kWideClause * clauses;
}

// Whether the sweep, at the rate it has passed assignments within `spent` words, would end within
// limits::kEarlyLookReach times `budget`.
bool sweep_looks_short(const SliceWalk& walk, std::uint64_t spent, std::uint64_t budget) {
  const double done = walk.done();
  return done > 0 &&
         static_cast<double>(spent) / done <= limits::kEarlyLookReach * static_cast<double>(budget);
}

// What the learning search has on its own thread before idle threads may take slices: longer
// where its clauses say that it is the search that decides the line, so that they do not sweep
// beside it for nothing. Judged once, when it has had limits::kSoloLearning: the clauses that a
// parity miter teaches it grow shorter as it goes on, towards those of the lines it decides.
class SoloLearning {
 public:
  explicit SoloLearning(const LinePlan& plan)
      : time_(plan.solo_learning.value_or(limits::kSoloLearning)),
        judged_(plan.solo_learning.has_value()) {}
  bool over(std::chrono::nanoseconds learnt, const LearningRun& learning) {
    if (!judged_ && learnt >= time_) {
      judged_ = true;
      if (learning.learns_short_clauses()) time_ = limits::kShortClauseSoloLearning;
    }
    return learnt >= time_;
  }

 private:
  std::chrono::nanoseconds time_;
  bool judged_;
};

// The sweep's share of the learning search's time while their turns double: less once the
// learning search's clauses show that it is the search that decides the line.
double sweep_turn_share(const LearningRun& learning) {
  return learning.learns_deciding_clauses() ? limits::kDecidingSweepTurnShare
                                            : limits::kSweepTurnShare;
}

// The learning search and the sweep in turns of doubling length, each going on from where it
// stopped, until one settles the outcome: a program costs a small multiple of what the better of
// the two would alone, whichever kind it is. The solver looks at its deadline only now and then,
// so its turns run over; each sweep turn brings the sweep's time (`swept` before the first) to
// limits::kSweepTurnShare of the learning search's, or is its estimated rest once that is due
// (sweep_rest), in instruction-words at the rate the sweep has gone at so far.
// With `share` given, a thread waiting for work takes the rest over (shared_search), as soon as
// one waits once the solo learning is over.
SearchOutcome take_turns(const Program& program, const std::vector<Conjunct>& conjuncts,
                         SliceWalk& walk, bool first_true, const LinePlan& plan,
                         std::chrono::nanoseconds swept, SharedWork* share, bool wide) {
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> learning_cancel{false};
  LearningRun learning(program, first_true, &learning_cancel);
  std::chrono::nanoseconds turn = plan.first_turn;
  std::chrono::nanoseconds learnt{0};
  double words_per_nanosecond = limits::kSweepWordsPerNanosecond;
  SoloLearning solo(plan);
  // Set after a turn given as the sweep's rest that left it longer still to go than that turn:
  // its walk slows where it had gone quickly, and the learning search has the next turn.
  bool rest_wrong = false;
  for (;;) {
    // Once it may hand over, each turn also ends as soon as some thread is idle.
    const IdleThreads* until_idle =
        share != nullptr && solo.over(learnt, learning) ? &share->idle_threads() : nullptr;
    if (until_idle != nullptr && until_idle->any()) {
      // The learning search keeps what is left of the time it would have had beside the slices.
      const SharedStart start{static_cast<std::size_t>(walk.pieces_passed(limits::kSliceBits)),
                              &learning, &learning_cancel};
      return shared_search(program, conjuncts, first_true, plan.sweep, *share,
                           std::max(plan.learning_time - learnt, std::chrono::nanoseconds(0)),
                           start);
    }
    // Once the sweep's rest is due, the learning search's turn is spared. Once its clauses are
    // long, its turns go back to the first one's length and the sweep's double instead.
    // Then the sweep's rest is also due once it is no longer than what the sweep has had.
    const bool long_clauses = wide || learning.learns_long_clauses();
    const std::chrono::nanoseconds reach_base =
        long_clauses ? std::max(learnt, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            swept / limits::kSweepRestReach))
                     : learnt;
    // The plain bound only once the learnt clauses show that the learning search is not the
    // one that decides the line: a multiplexer tree's miter, which it decides in its second
    // turn, has a sweep of 0.6 ms, which the bound would have given it after the first.
    const bool bounded = learning.learns_clauses_longer_than_short();
    const auto plain_words = static_cast<double>(plain_sweep_words(program));
    const double plain =
        bounded ? plain_words / std::max(words_per_nanosecond, limits::kPlainWordsPerNanosecond)
                : 0;
    if (rest_wrong || sweep_rest(walk, swept, reach_base, plain) == 0) {
      const Clock::time_point start = Clock::now();
      if (auto learned = learning.run_until(start + turn, until_idle)) return *learned;
      learnt += Clock::now() - start;
      if (long_clauses) {
        turn = plan.first_turn;
      } else if (turn < limits::kLongestTurn) {
        turn *= 2;
      }
    }
    const auto learnt_time = static_cast<double>(learnt.count());
    const auto swept_time = static_cast<double>(swept.count());
    const double due =
        long_clauses
            ? std::max(limits::kLongClauseSweepShare * learnt_time - swept_time, swept_time)
            : sweep_turn_share(learning) * learnt_time - swept_time;
    const double rest = sweep_rest(walk, swept, reach_base, plain);
    const double time = std::max(due, rest);
    // A rest is never less than a first budget (below it a turn is mostly setting up a slice)
    // and, under the plain bound, never less than the words of the unpassed blocks: the bound's
    // rate is a floor, and where the machine is slower than it (under a sanitizer, or loaded), a
    // rest of its time would pass a sliver of what is left, turn after turn.
    const double rest_words =
        rest <= 0
            ? 0
            : std::max(static_cast<double>(limits::kSweepBudget),
                       bounded ? limits::kSweepRestMargin * plain_words * (1 - walk.done()) : 0.0);
    const double words = std::max(std::max(time, 1.0) * words_per_nanosecond, rest_words);
    const std::uint64_t given = words < 0x1p63 ? static_cast<std::uint64_t>(words) : UINT64_MAX;
    SweepBudget budget{given, nullptr, until_idle};
    const Clock::time_point start = Clock::now();
    if (auto outcome = walk.run(budget)) return *outcome;
    const std::chrono::nanoseconds sweep_turn = Clock::now() - start;
    swept += sweep_turn;
    rest_wrong = rest > due && sweep_left(walk, swept, plain).value_or(0) > time;
    // A short turn's time is mostly setting up a slice, which says nothing of the rate; nor does
    // a turn that a thread's idleness cut short.
    const bool cut = until_idle != nullptr && until_idle->any();
    if (!cut && given >= limits::kSweepBudget && sweep_turn.count() > 0) {
      words_per_nanosecond = static_cast<double>(given) / static_cast<double>(sweep_turn.count());
    }
  }
}

// A program that is no disjunction: conjunct by conjunct or block by block, within the budget,
// then by learning.
SearchOutcome search_part(Program& program, bool first_true, const LinePlan& plan) {
  if (program.constant) return constant_outcome(program);
  // Renumbering drops the clauses of a plain CNF: whether it is one is known only now.
  const bool look_early = !first_true && program.clauses.empty();
  const bool wide = wide_clauses(program);
  std::vector<Conjunct> conjuncts;
  if (worth_splitting(program, plan.sweep)) {
    std::vector<std::size_t> spine;
    conjuncts = split_conjuncts(program, &spine);
    for (std::size_t i : spine) program.code[i].spine = 1;
    if (!first_true && !conjuncts.empty()) renumber_variables(program, conjuncts);
  }
  if (plan.searches == Searches::kLearningAlone) return learning_search(program, first_true);
  if (plan.budget == UINT64_MAX) {
    SweepBudget unlimited;
    return *sweep(program, conjuncts, first_true, plan.sweep, unlimited);
  }
  SharedWork* work = installed_shared_work();
  if (work != nullptr && !worth_sharing(program, plan.sweep)) work = nullptr;
  // The first budget is the sweep's first turn: the turns go on from where it stopped.
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t first = look_early ? plan.budget / limits::kEarlyLookShare : plan.budget;
  SweepBudget budget{first};
  if (auto swept = sweep(program, conjuncts, first_true, plan.sweep, budget)) return *swept;
  const std::int32_t high = program.variables - plan.sweep.lane_bits();
  SliceWalk walk(program, conjuncts, first_true, plan.sweep,
                 std::clamp(high, 0, limits::kTurnSliceBits));
  walk.pass(budget.passed);
  if (walk.settled()) return *walk.settled();
  if (first < plan.budget && sweep_looks_short(walk, first, plan.budget)) {
    SweepBudget rest{plan.budget - first};
    if (auto outcome = walk.run(rest)) return *outcome;
  }
  return take_turns(program, conjuncts, walk, first_true, plan,
                    std::chrono::steady_clock::now() - start, work, wide);
}

}  // namespace

SearchOutcome search_program(Program& program, bool first_true, const SearchOptions& options) {
  if (program.constant) return constant_outcome(program);
  const LinePlan plan = plan_for(program, options);
  std::vector<Program> disjuncts;
  if (worth_splitting(program, plan.sweep)) disjuncts = split_disjuncts(program);
  if (disjuncts.empty()) return search_part(program, first_true, plan);
  SearchOutcome best{false, saturating_power_of_two(program.variables)};
  for (Program& d : disjuncts) {
    LinePlan part = plan_for(d, options);
    // Only a true assignment earlier than the best one found yet is of use: its sweep stops
    // once it has passed all assignments before that one.
    if (best.found) part.sweep.useful_before = best.evaluations - 1;
    const SearchOutcome o = search_part(d, first_true, part);
    if (!o.found) continue;
    if (!first_true) return o;
    if (!best.found || o.evaluations < best.evaluations) best = o;
  }
  return best;
}

void search_assignments(std::vector<std::int32_t> values, std::string text, std::int32_t current,
                        std::int32_t last, bool& flag) {
  search_assignments_with({}, std::move(values), std::move(text), current, last, flag);
}

void search_assignments_with(const SearchOptions& options, std::vector<std::int32_t> values,
                             std::string text, std::int32_t current, std::int32_t last,
                             bool& flag) {
  if (flag) return;
  current = std::max(current, 0);
  last = static_cast<std::int32_t>(std::min<std::int64_t>(last, std::ssize(values) - 1));
  std::optional<std::string> fixed_text;
  const LetterVariables var = bind_letters(values, text, current, last, fixed_text);
  const std::string& bound = fixed_text ? *fixed_text : text;
  if (!free_letters_stand_alone(bound, var)) {
    search_one_at_a_time(std::move(values), std::move(text), current, last, flag);
    return;
  }
  const std::int32_t variables = std::max(last - current + 1, 0);
  SmallOutcome small;
  if (small_search(bound, var, variables, small)) {
    write_error_lines_and_flag(small.outcome, small.errors_per_evaluation, flag);
    return;
  }
  Program program = compile_program(bound, var, variables);
  if (program.too_large) {
    search_one_at_a_time(std::move(values), std::move(text), current, last, flag);
    return;
  }
  fixed_text.reset();  // the program is all that is needed now
  release(text);
  const bool first_true = program.errors_per_evaluation > 0;
  write_error_lines_and_flag(search_program(program, first_true, options),
                             program.errors_per_evaluation, flag);
}

}  // namespace satsweep
