// The table of limits: every number that tunes the program, with its unit, what it trades and the
// figure that chose it. Figures are from the bench families (bench/README.md) on one CPU unless
// they say otherwise; change a number here and measure it there, side by side with the build
// before.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace satsweep::limits {

// --- the search's policy (formula/search.cpp) ----------------------------------------------

// Instruction-words, and variables. A program whose plain sweep (every block, no pruning) costs
// less than kUnbudgetedSweep (a quarter of a millisecond), or that has at most
// kUnbudgetedVariables (64 words of lanes an instruction), is swept without a budget: the
// learning search's encoding alone costs about as much. A long line over ten letters is one of
// these.
inline constexpr std::uint64_t kUnbudgetedSweep = std::uint64_t{1} << 18;
inline constexpr std::int32_t kUnbudgetedVariables = 12;

// Instruction-words, about an eighth of a millisecond: what the sweep may spend before the
// learning search takes its first turn. Random 3-CNF over 26 letters takes a fraction of that;
// the learning search decides miters of two implementations of one function in a fraction of a
// millisecond (a 4-level multiplexer against its sum of products over 20 letters: 0.2 ms, where
// the sweep needs 2 ms), so a larger budget only adds to those. With 2^21 words MUX took 13 ms,
// ADDER 37 ms and CMP 8.6 ms; with 2^18, 1.8, 18 and 3.1 ms. With 2^17 and a first turn of
// 125 us against 2^18 and 250 us (one CPU, medians of 9): MUX 0.70 of the time, every other
// family within noise.
inline constexpr std::uint64_t kSweepBudget = std::uint64_t{1} << 17;

inline constexpr std::chrono::nanoseconds kFirstTurn = std::chrono::microseconds(125);
inline constexpr std::chrono::nanoseconds kLongestTurn = std::chrono::seconds(1000);
inline constexpr double kSweepWordsPerNanosecond = 1.0;
// Instruction-words per nanosecond of the plain evaluation of blocks, two words at a time: a
// 21-letter parity miter's 5.7 million words in 1.9 ms. What the sweep has left is never taken
// for more than its unpassed blocks evaluated plainly at this rate (or the rate measured, when
// faster). HARD, whose parity miters the walk cannot prune, took 1.45 to 1.6 times the sweep
// alone with the walk's early rate alone, which said 14 ms after 0.1 ms of a 3.8 ms walk.
inline constexpr double kPlainWordsPerNanosecond = 3.0;

// A program that is no plain CNF, searched for its verdict alone, is swept within a
// kEarlyLookShare of the budget first; the rest of the budget follows only where the rate at
// which that passed assignments says the whole sweep ends within kEarlyLookReach budgets. A
// multiplexer tree against its sum of products passes a hundredth of its walk in that quarter,
// parities conjoined with clauses (XOR_CNF) three quarters or all of it. With a kSweepTurnShare
// of 0.5, one CPU, alternated, medians of 7: MUX 0.72 of the time and CMP 0.90 against that share
// alone, XOR_CNF 1.02 to 1.05.
inline constexpr std::uint64_t kEarlyLookShare = 4;
inline constexpr double kEarlyLookReach = 4.0;

// Once the sweep's rate says its rest takes no longer than kSweepRestReach times what the learning
// search has had, its next turn is that rest times kSweepRestMargin, sparing the turns between:
// on parities, which only the sweep decides and at an even rate, a line then costs about 1.5 times
// the sweep alone, not 2. A reach of 3 against 1, one CPU, medians of 5: dense random clauses
// (K7, K5) 0.72 to 0.73 of the time, HARD 0.77, CMP 0.71, other families within noise; a reach of
// 4 or 6 gave little more on those and cost DISTRIB (which the learning search decides while the
// sweep's early slices look quick) 1.12 to 1.21. With the sweep's turns at a quarter of the
// learning search's (kSweepTurnShare), it reaches its rest later: a reach of 6 against 3 then
// gave HARD 0.88 of the time (its parity miters had cost 1.5 times the sweep alone), DISTRIB
// 0.96, and every other family of the two searches, EXHAUSTIVE included, within noise; 4 gave
// HARD 1.06. The walk's share passed lags its time (on EXHAUSTIVE's one line, 7.8% passed after
// a tenth of the time), so 6 still gave the learning search one turn too many there: 1.45 to 1.5
// times the sweep alone. 8 against 6: EXHAUSTIVE 0.96, HARD 0.91, CARD 0.91, every other family
// within noise; EXHAUSTIVE and HARD then cost 1.25 times the sweep alone. DISTRIB's first line
// passes its first pieces quickly and then slows: turns of its supposed rest took 0.5, 2.4 and 13
// ms before the learning search's last 0.3 ms (4 to 20 ms in all, 2.0 to 2.8 for the learning
// search alone). A rest turn after which the sweep has longer still to go than the turn now
// gives the learning search the next turn: that line 4.5 ms against 17.1 (medians of 11), the
// other families on one CPU within noise, also sharing their CPU with a busy loop (HARD,
// EXHAUSTIVE, K5, K7, ADDER, XOR_CNF; DISTRIB 22 to 34 ms against 26 to 106). Halving the reach
// after such a turn as well, or after any rest turn that does not finish, made HARD 1.3 to 1.5
// times as slow under load, which puts the sweep's measured rate off: its parity miters then
// missed their rests too.
inline constexpr double kSweepRestReach = 8.0;

// Until its rest is due, the sweep's turns bring its time to this share of the learning search's:
// where the learning search decides, the sweep's turns are what a line pays beyond it, and where
// the sweep does, its rest comes at once by the reach above. With the early look, against equal
// turns (a0094c3), one CPU, medians of 3 (`bench/compare_builds.py`): MUX 0.67 of the time, ADDER
// 0.74, CMP 0.82, DISTRIB 0.81, CARD 0.97 (medians of 7), every other family within noise. A
// share of 0.5 gave MUX 0.63, ADDER 0.74, CMP 0.92 and DISTRIB 0.96; 0.25 against 0.5: CMP 0.93,
// ADDER 0.95, CARD 0.91, EXHAUSTIVE 0.98. An eighth made EXHAUSTIVE, which only the sweep
// decides, 1.29 times as slow as a quarter, for 0.98 on CMP and ADDER.
inline constexpr double kSweepTurnShare = 0.25;

// Once the learning search has learnt kLongClauseSample clauses whose mean length is at least
// kLongClauseShare of its variables, its turns go back to kFirstTurn, each sweep turn is given
// kLongClauseSweepShare times the learning search's time or as long as the sweep has had so far,
// whichever is more, and the sweep's rest is given once it is no longer than that. Dense random
// clauses teach clause learning little: over 26 letters its clauses hold 8.5 literals on average
// on 7-literal clauses and 5.5 to 7 on 5-literal ones (a fifth to a third of the variables),
// where it decides the miters and counts with clauses of 2 to 15 literals over 40 to 400
// variables (a fiftieth to a fourteenth). One CPU, medians of 7 to 9, against the turns as
// before: K7 0.72 of the time with the learning search's turns kept at their length, 0.5 to 0.76
// with them back at the first one's (about f7ed7c1's, which swept first), HARD 1.00.
inline constexpr std::uint64_t kLongClauseSample = 32;
inline constexpr double kLongClauseShare = 0.15;
inline constexpr double kLongClauseSweepShare = 3.0;
inline constexpr double kSweepRestMargin = 1.5;

// Literals per clause, on average, from which a plain CNF is taken to teach clause learning long
// clauses from the start, before its learnt clauses show it: random 5- and 7-literal clauses do.
// Against waiting for the learnt clauses, one CPU, medians of 9: K5 0.91 of the time (1.37 times
// the sweep alone, against 1.5), K7 0.99, the 3-literal families within noise.
inline constexpr std::uint64_t kWideClause = 5;

// High variables fixed by the pieces the sweep is cut into for its turns, each of which sets its
// registers up again: 4 and 6 measured the same on K7, 8 took 1.6 times as long. A turn that runs
// out inside a piece goes on from the first piece kResumeBits finer that it had not passed, so it
// loses at most that finer piece's work, a 256th of the walk.
inline constexpr std::int32_t kTurnSliceBits = 4;
inline constexpr std::int32_t kResumeBits = 4;

// Beside the shared sweep's slices, the learning search may take this share (1/8) of the plain
// sweep's estimate, at about a nanosecond per instruction-word, before the sweep runs to the end: a
// line no prefix decides then costs at most about 1.1 times the plain sweep.
inline constexpr std::uint64_t kLearningShare = 8;

// What the learning search has on its line's own thread, taking turns with the sweep, before
// threads that wait for work take slices of the rest of the walk. Measured on 8 CPUs (whole runs,
// medians of 7 to 15 taken in turn) against the build before, which shared every line's walk at
// once and gave its own thread to the learning search first: the HARD family, whose lines keep
// every thread busy, took 0.045 s against 0.078 s, and 246 ms of `Time :` against 516 (one
// CPU: 245). Against handing over as soon as a thread waits (0 here), the families that the
// learning search decides spent less CPU time for the same `Time :` (ADDER 34 against 46 ms,
// DISTRIB 40 against 52), and K5, which either search decides, 1.16 times the `Time :` (0.87 of
// one CPU's). 2 and 4 ms saved more CPU time still but took ADDER's `Time :` to 1.11 and 1.41.
inline constexpr std::chrono::nanoseconds kSoloLearning = std::chrono::milliseconds(1);

// Where the learning search's clauses are short once it has had kSoloLearning (at least
// kShortClauseSample of them, below kShortClauseShare of its variables on average), it has
// kShortClauseSoloLearning on its own thread instead. At that point its clauses held 0.015 to
// 0.052 of the variables on the lines that it decides (miters of two adders, comparators,
// distributive rewrites, counts) and 0.11 to 0.17 on parity miters (HARD, EXHAUSTIVE), which
// only the sweep decides; on these they fall to 0.063 to 0.07 after seconds, so the share is
// judged once. Idle threads that swept slices beside the former spent CPU time for no outcome:
// on 8 CPUs (4-11, medians of 15 taken in turn) ADDER took 18 ms of CPU time against 31 and
// DISTRIB 29 against 44, for the same `Time :`; EXHAUSTIVE, HARD and CARD within noise.
inline constexpr std::uint64_t kShortClauseSample = 16;
inline constexpr double kShortClauseShare = 0.08;
// Clauses. The sweep's plain bound (kPlainWordsPerNanosecond) counts once this many learnt
// clauses hold kShortClauseShare of the variables or more: judged on 16, a multiplexer tree's
// miter sometimes showed such clauses after its first turn of learning, and its sweep was given
// its 0.6 ms rest where the learning search's next turn decides it in 0.25 ms.
inline constexpr std::uint64_t kNotShortClauseSample = 32;
inline constexpr std::chrono::nanoseconds kShortClauseSoloLearning = std::chrono::milliseconds(8);

// On one thread, while the learning search's clauses are shorter still (below
// kDecidingClauseShare of its variables, on at least kShortClauseSample of them), the sweep's
// turns bring it to kDecidingSweepTurnShare of the learning search's time, not kSweepTurnShare.
// Measured after each turn: 0.018 to 0.057 on ADDER, CMP and DISTRIB; 0.092 to 0.20 on HARD's
// parity miters and 0.070 to 0.123 on EXHAUSTIVE, MUX 0.087. Against a quarter throughout, one
// CPU, medians of 7: ADDER 0.92 of the time, DISTRIB 0.94, every other family within noise.
inline constexpr double kDecidingClauseShare = 0.06;
inline constexpr double kDecidingSweepTurnShare = 0.1;

// The least time the learning search is given: below it, the solver's start-up is most of it.
inline constexpr std::chrono::nanoseconds kMinLearningTime = std::chrono::milliseconds(20);

// Instructions. The learning search's clauses take about 300 bytes per instruction, against the
// eight the line itself stands for; past this a program is swept to the end without a budget,
// since its clauses would need more memory than the line may take.
inline constexpr std::size_t kMaxLearnedInstructions = std::size_t{1} << 16;

// The proofs of equivalence before the learning search (formula/learn/equivalence_sweep.h).
//
// Exclusive ors and words. The proofs run on a program with at least kMiterOutputs exclusive ors
// whose operands are equal (or opposite) on kMiterOutputWords words of random assignments: a
// miter of several outputs. On the ADDER family's line of 13 outputs they take 0.55 of the time
// of the learning search alone (1.06 against 1.95 ms); on its lines of one output, and on CMP,
// MUX and DISTRIB, they took 1.1 to 3 times as long, which is why those are left to the search.
inline constexpr std::size_t kMiterOutputs = 2;
inline constexpr std::size_t kMiterOutputWords = 2;
// Instructions. The proofs take about 500 bytes per instruction (the graph, its signatures, the
// solver's clauses), against the search's 300: up to this size they stay within what the search
// alone may take at kMaxLearnedInstructions.
inline constexpr std::size_t kMaxSweptInstructions = std::size_t{1} << 14;
// Words of random assignments in each gate's signature, and words kept for counterexamples:
// once those are full the sweep proves nothing more. On the 13-output adder line 2, 8, 16 and 32
// random words left 16, 4, 4 and 1 counterexamples to find and took 1.39, 1.19, 1.08 and 1.06 ms.
inline constexpr std::size_t kSignatureRandomWords = 16;
inline constexpr std::size_t kSignatureCounterexampleWords = 2;
// Inputs and gates. A pair is compared by simulation over the cut where the two cones meet when
// the cut has at most kCutInputs nodes and each cone at most kCutConeNodes gates (a few words per
// gate, where a solver call takes tens of microseconds); else the solver proves it. On the
// 13-output adder line the simulation settles 4 of its 16 merges and saves 0.11 of its time.
inline constexpr std::size_t kCutInputs = 12;
inline constexpr std::size_t kCutConeNodes = 256;
// A proof is given kProofConflicts, and a gate is tried against kProofsPerGate classes at most.
// Proofs stop once the failed ones outnumber the merges by kProofFailuresOverMerges.
inline constexpr int kProofConflicts = 100;
inline constexpr int kProofsPerGate = 4;
inline constexpr std::size_t kProofFailuresOverMerges = 8;

// High variables. A walk above the block shorter than this is cheap without the analysis of the
// root into conjuncts or disjuncts, which costs more than it saves there.
inline constexpr std::int32_t kMinHighToSplit = 3;

// --- compiling (formula/compile/) ------------------------------------------------------------

// Distinct nodes of the structure; also operands, where a text has more than twice as many as
// binary operators (one letter repeated). Past either the program is written straight from the
// text, since the structure's tables would cost more memory than the bound a line may take. A
// longer text whose subformulas repeat keeps its structure: a miter of two spellings written out
// in full over 22 letters, 2 MB long (290,000 operators), took 14 to 18 s swept as written and
// 0.03 s from its structure, in which it folds to false.
inline constexpr std::size_t kMaxStructureOperators = std::size_t{1} << 18;

// Variables and binary operators. Below kStructureVariables the sweep evaluates at most eight
// blocks, which costs less than hashing a long text: there only texts of at most
// kSmallStructureOperators (a few microseconds of hashing) are built.
inline constexpr std::int32_t kStructureVariables = 12;

// Instruction-words, some tens of microseconds. A text whose plain sweep (every block, no
// pruning) would cost less than this is compiled as written and swept without the analysis of
// its root: the structure's hashing and canonical form, the split into conjuncts or disjuncts and
// the renumbering cost more than they could save there. 10,000 lines of 14 letters and 14 to 30
// leaves: 0.16 s of solving time with both, 0.095 s without.
inline constexpr std::uint64_t kCheapSweepWords = std::uint64_t{1} << 16;
inline constexpr std::size_t kSmallStructureOperators = 4096;

// Operands. A small "and" read plainly by another, even where it is shared, joins its reader's
// set, so that a subformula written twice and regrouped in one place still meets itself; its
// instructions are repeated in each reader, which this keeps cheap.
inline constexpr std::size_t kMaxOpenedSet = 8;

// Operands. Exclusive or sets stop growing here: a bigger nested one stays an input of its own.
inline constexpr std::size_t kMaxXorInputs = 1024;

// Instructions. The analysis into conjuncts takes about a hundred bytes per instruction at most:
// at this size about 13 MB, well inside what any line may take. Past it the walk prunes on the
// program without a spine, which costs little on the long lines this cuts off (a long
// conjunction is decided at a shallow depth).
inline constexpr std::size_t kMaxAnalysedInstructions = std::size_t{1} << 17;

// Nodes a clause may be gathered from before a conjunct is taken as a whole instead.
inline constexpr std::size_t kMaxClauseNodes = 128;

// --- the sweep (formula/sweep/) --------------------------------------------------------------

// log2 of the most words per block: blocks of up to 8 words, 512 lanes.
inline constexpr int kMaxWordsLog2 = 3;

// Bytes of three-valued registers a block width may take; a deep formula gets narrower blocks.
inline constexpr std::size_t kRegisterBudget = std::size_t{64} << 20;

// A three-valued evaluation costs this many times a two-valued one (measured on the families).
inline constexpr std::uint64_t kThreeValuedCost = 2;

// Subtrees. The walk judges whether pruning pays at a depth after this many subtrees there, and
// walks every kRejudge-th subtree all the same, so that a depth where pruning begins to pay
// further on is walked again.
inline constexpr std::uint64_t kSubtreesToJudge = 4;
inline constexpr std::uint64_t kRejudge = 16;

// High variables fixed by a slice of a shared sweep: 64 slices, enough for a few per thread.
inline constexpr std::int32_t kSliceBits = 6;

// Bytes. Each slice builds its own registers, so a program whose registers would take more than
// this per slice is left to one thread.
inline constexpr std::size_t kMostSliceBytes = std::size_t{1} << 20;

// Stack entries of the small path's evaluation (texts over at most six variables); a deeper text
// goes to the compiler.
inline constexpr std::size_t kMaxSmallDepth = 256;

// --- writing (runtime/, driver/) -------------------------------------------------------------

// Error lines per write: about 1 MiB of whole lines.
inline constexpr std::size_t kErrorLinesPerWrite = 116508;

// Error lines that the entries committed beside them may wait for: a pipe's worth (64 KiB), so
// that their write does not block on a pipe its reader has emptied. 120,000 lines that write
// eight error lines each, into a pipe (whole runs, medians of seven): 0.121 s on 8 CPUs against
// 0.418 s when each line's error lines left alone, before the held entries; 0.317 s on one CPU.
inline constexpr std::uint64_t kHeldErrorLines = (std::uint64_t{64} << 10) / 10;

// Bytes of entries the report takes together at most: the entries decided in a row leave at one
// flush, so short lines cost two writes for each page of the file (driver/files.h, write_end)
// instead of one each, while the signals held off until the last of them is whole wait no longer
// than a few pages' copy. An entry larger than this leaves alone. 1.5 million short lines on two
// CPUs, whole runs alternated: 0.48 of the time of one write per entry (medians of 15), and 1.02
// of one write per flush (medians of 25), which a kill cut more often.
inline constexpr std::size_t kReportBatchBytes = std::size_t{64} << 10;

// Bytes read from the input at a time.
inline constexpr std::size_t kInputPiece = std::size_t{1} << 16;

// Bytes an entry adds to its line: "  :  Not Exists", "Time : ", the seconds (at most 12
// characters), the separator line and three line ends.
inline constexpr std::size_t kEntryRoom = 80;

// Bytes. A buffer that grew by doubling may hold twice its line; above this much spare room it
// is fitted to the line, which costs one copy of a line that is already large.
inline constexpr std::size_t kMostSpareRoom = std::size_t{1} << 20;

// --- deciding lines on several threads (driver/) ---------------------------------------------

// Lines in flight per worker: enough that a worker finding its neighbours' lines still undecided
// has others to take, and that lines decided ahead of a committer that writes slowly (error lines
// into a pipe) keep it busy while the threads that read and decide are woken. 64 against 4, on 8
// CPUs, whole runs alternated (medians of 5 to 7): 20,000 lines of 16 bytes 42 against 77 ms,
// SMALL 167 against 186 ms, 120,000 lines that write error lines 187 against 214 ms (standard
// output on /dev/null) and 0.88 against 1.34 s (into a pipe), HARD the same; 16 gave about half
// of that, 256 a little more.
inline constexpr std::size_t kLinesPerWorker = 64;

// Lines the reader publishes together where its reads never wait (a file): each publication is a
// store to a counter that every idle worker reads, and one per line was most of what the reader
// spent on a short one. 8 against 1, on 8 CPUs, whole runs alternated (medians of nine): 20,000
// lines of 16 bytes 11.2 against 19.1 ms, 120,000 lines that write error lines 53 against 108 ms
// (standard output on /dev/null), SMALL 46 against 94 ms; 4 and 16 gave 0.55 to 0.68 of the time.
// From a pipe or a terminal a line read waits for nothing: it is published before the next read.
inline constexpr std::uint64_t kReadsPerPublish = 8;

// Lines a worker takes at once where they are all light (kLightLine), so that taking lines one by
// one, a contended compare-and-swap each, does not cost more than deciding them; a longer line is
// taken alone, so that no worker holds a line that another could decide beside it. 4 against 1,
// on 8 CPUs with kReadsPerPublish, whole runs alternated (medians of nine): 20,000 lines of 16
// bytes 9.7 against 11.3 ms, 120,000 lines that write error lines 42 against 49 ms, SMALL 35
// against 42 ms, HARD and the U26 and S26 lines the same; 2 took 1.06 to 1.09 times as long as
// 4, and 8 0.92 to 1.07.
inline constexpr std::uint64_t kClaimRun = 4;
// Bytes. Lines this short are nearly all decided in microseconds (with an operator between
// letters they hold 16 at most); the lines taken with one that is not wait for nothing more than
// its entry, which comes before theirs.
inline constexpr std::size_t kLightLine = 32;

// Bytes of lines in flight. A decision needs a few times its line's length, so all decisions in
// flight together stay within about eight times this; a longer line is decided alone.
inline constexpr std::size_t kWindowBytes = std::size_t{4} << 20;

// Bytes. A slot's buffer above this is given back after its entry is committed, so that the
// slots (kLinesPerWorker for each worker) keep at most a few MiB however long the lines were.
inline constexpr std::size_t kKeptBufferBytes = std::size_t{4} << 10;

// Looks a thread takes before it sleeps, yielding its CPU between them: short lines are decided
// in about a microsecond, and looking again a few times is cheaper than being woken. Sleeping at
// once on the condition variable was measured (whole runs on 8 CPUs, medians of five): 20,000
// lines of 16 bytes took 0.51 s against 0.087 s with these looks, 120,000 lines that write error
// lines 3.5 s against 0.47 s (standard output on /dev/null) and 3.2 s against 1.5 s (into a
// pipe); the HARD family, whose lines are long, the same 0.096 s either way. Measured again
// later, alternated with the same build and medians of seven: 0.77 s against 0.058 s, 3.0 s
// against 0.35 s and 2.7 s against 0.94 s. Looking 4,096 times without yielding took 0.17 s and
// 1.66 s (/dev/null) on the first two: the looks only pay when they give the CPU to the thread
// that is about to hand the work over. (pipeline.cpp has the figures of a pipeline under one
// mutex, which these looks did not save.)
inline constexpr int kSpinsBeforeSleep = 64;

// Bytes of stack each worker thread is started with under a memory limit, and counted for when
// the threads are fitted under it: the engine recurses nowhere, and a run was seen to hold up
// with stacks of 24 KiB.
inline constexpr std::size_t kThreadStackBytes = std::size_t{1} << 20;

// The share of a memory limit that the threads' stacks may take, and that the lines read ahead
// may (a window smaller than kWindowBytes): what a run on several CPUs holds beside the line it
// decides, and a run on one CPU does not, stays a small part of the limit. Under a limit too small
// for a second thread's stack, the lines are decided as on one CPU. Six lines of 1.9 MB needed
// 24.4 MB of address space on one CPU; with a quarter of the limit for stacks and the whole window
// they needed 28.3 MB on 2 CPUs and 29.5 MB on 5.
inline constexpr std::uint64_t kThreadShareOfLimit = 16;
inline constexpr std::uint64_t kWindowShareOfLimit = 16;

// Bytes of address space the allocator reserves for an arena of a thread's own (glibc's heaps are
// 64 MiB), and the share of a memory limit that such reservations may take: past it the threads
// share the allocator's first arena, so that a line that fits in the rest of the limit on one CPU
// fits on any number. Sharing one arena always, every thread took its lock at each allocation:
// 200 multiplexer lines (MUX forty times over) under `ulimit -v` took 20 times the `Time :` of one
// CPU on 8 CPUs (259 to 266 ms against 12.9) and three times the wall time.
inline constexpr std::uint64_t kArenaBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kArenaShareOfLimit = 16;

// Bytes. Under a memory limit, a block this large or larger is mapped on its own and goes back to
// the system when it is freed. Left to itself the allocator raises this bound to the largest
// block freed so far (up to 32 MiB), and from then on takes such blocks from its heap, whose free
// room no later mapping can use: six lines of 1.9 MB, decided side by side on 2 CPUs, needed
// 30.6 MB of address space against 24.4 MB on one CPU, where the blocks of each line are freed
// before the next line's are taken.
inline constexpr std::size_t kMappedBlockBytes = std::size_t{128} << 10;

// --- the progress line on a terminal (driver/progress_line.cpp) ------------------------------

// How long a run goes before its progress line appears on standard error, when that is a
// terminal: most runs end sooner and leave the terminal as they found it.
inline constexpr std::chrono::milliseconds kProgressDelay = std::chrono::seconds(1);

// How often the line is rewritten, from a timer, so that it moves on while a line takes minutes:
// four times a second reads as live, and each rewrite is one write of less than a hundred bytes.
inline constexpr std::chrono::milliseconds kProgressInterval = std::chrono::milliseconds(250);

// Columns. The width taken for a terminal that does not tell its own: the line stays shorter, 79
// columns at most, so that it never wraps on the narrowest common terminal.
inline constexpr std::size_t kAssumedTerminalColumns = 80;

}  // namespace satsweep::limits
