#!/usr/bin/env python3
"""Writes a seeded input_date.txt for one benchmark family of satsweep.

  gen_formulas.py --family NAME [--seed N] [--out FILE] [--lines N] [--tokens N] [--expect FILE]

Families (line counts are the defaults; --lines changes them):
  U26    20 unsatisfiable random 3-CNF lines over all 26 letters, 208 clauses each
  S26    20 satisfiable 26-letter lines whose first solution in search order is at 2^25 or later
         (a*b*...*z, its mirror, then random CNF with a planted late solution)
  R20    200 random 3-CNF lines over the letters a..t, 85 clauses (4.26 per letter)
  SMALL  100,000 small random formulas over 1 to 6 letters, about 1 to 40 characters
  SHORT  20,000 random formulas of 12 to 20 characters (about 16) over up to 8 letters
  SHORT_OPEN  120,000 lines such as "(a*b*c": 2 to 4 letters behind a "(" left open, each
         writing an error line per evaluation up to its first true assignment
  LONG   20 random formulas of about --tokens (100,000) characters over at most 10 letters
  OPEN   40 lines with a "(" left open, over up to 20 letters, that write error lines
         (about 18 million in all)
Structured lines over all 26 letters, unsatisfiable unless said (formula_trees.py writes them):
  MITER            8 lines (A)*(!(A')): A a random and/or/not tree of 512 leaves, A' the same
                   function with operands swapped and De Morgan rewrites
  MITER_OPEN       3 such miters behind a "(" left open: 2^26 error lines each
  XOR_MITER        8 miters of trees of 128 leaves with 30% xor nodes, xor written
                   (x*(!y))+((!x)*y) in A and in either spelling in A'
  PARITY2          8 lines (X)*(!(X')): X the parity of all letters as a balanced xor tree, X'
                   the same tree in the other xor spelling
  PARITY_SHUFFLED  5 lines (X)*(!(Y)): X and Y balanced xor trees over two orders of the letters
  CNF_NONROOT      12 random 3-CNF (208 clauses) written !(t1+...+tm), (CNF)+(CNF') or
                   CNF+(a*(!a)); half of them satisfiable
Lines for a search rather than for folding (the miters unsatisfiable):
  K7       4 random 7-literal clause sets over 26 letters, 2,340 clauses (90 per letter), in
           turn satisfiable and unsatisfiable
  K5       6 such 5-literal clause sets, 559 clauses (21.5 per letter)
  CARD     8 conjunctions of "at least j of these letters" over all 26, in turn satisfiable and
           unsatisfiable by one count
  MUX      5 lines (A)*(!(B)) over 20 letters: A a 16-way multiplexer as a tree of 2-way ones,
           B its sum of products
  ADDER    4 miters of a 12-bit ripple-carry adder against a carry-lookahead one (25 letters)
  CMP      4 miters of two spellings of a < b over 13-bit operands
  DISTRIB  6 miters of a random tree of 512 leaves against its distributive rewrite
  XOR_CNF  8 conjunctions over 20 letters of 4 parities of 5 letters each (balanced xor trees
           in random spellings, half of them negated) and 75 random 3-literal clauses
  OR_ROOT  8 "or"s of 3 parts over 20 letters, each part an "and" of 12 random trees of 3 or 4
           leaves; every other line behind a "(" left open, so that it writes error lines up to
           its first true assignment
Lines that only exhaustive evaluation decides (for the speed-up over CPUs):
  EXHAUSTIVE       1 parity miter over 26 letters whose sides share no structure: an xor tree
                   against the conjunction of 4 parities built without xor
  HARD             40 lines: in turn U26 and S26 lines and such parity miters over 22 and 21
                   letters

The same family, seed, --lines and --tokens always give the same file. --expect writes, per
line, what the program must report: "Exists N" or "Not Exists N", N being the number of error
lines the line writes (see formula_oracle.py).

Formula syntax: letters, "+" or, "*" and, "!" not (reaching to the end of its group, so a
negated literal is written "(!b)"), parentheses. A clause reads "(a+(!b)+c)".
"""

import argparse
import random
import sys
from typing import Callable, Dict, List, Optional, Sequence, Tuple

import formula_oracle as oracle
import formula_trees as trees
from formula_oracle import LETTERS, Clause, Outcome

Line = Tuple[str, Outcome]


def below(rng: random.Random, n: int) -> int:
    """Uniform in [0, n); built on getrandbits so that every Python 3 gives the same stream."""
    bits = max(1, (n - 1).bit_length())
    while True:
        r = rng.getrandbits(bits)
        if r < n:
            return r


def pick(rng: random.Random, items: Sequence):
    return items[below(rng, len(items))]


def sample_letters(rng: random.Random, k: int) -> str:
    pool = list(LETTERS)
    for i in range(k):
        j = i + below(rng, len(pool) - i)
        pool[i], pool[j] = pool[j], pool[i]
    return "".join(sorted(pool[:k]))


# --- CNF -----------------------------------------------------------------------------------


def random_clause(rng: random.Random, n: int, width: int = 3) -> Clause:
    """`width` distinct variables out of n, each negated with probability 1/2."""
    chosen: List[int] = []
    while len(chosen) < width:
        v = below(rng, n) + 1
        if v not in chosen:
            chosen.append(v)
    return tuple(v if rng.getrandbits(1) else -v for v in chosen)


def random_cnf(rng: random.Random, n: int, m: int, width: int = 3) -> List[Clause]:
    """m random clauses in which every one of the n variables occurs."""
    while True:
        clauses = [random_clause(rng, n, width) for _ in range(m)]
        if len({abs(lit) for c in clauses for lit in c}) == n:
            return clauses


def planted_cnf(rng: random.Random, n: int, m: int, hidden: Sequence[int]) -> List[Clause]:
    """m random clauses, each true under the assignment `hidden`, every variable occurring."""
    while True:
        clauses: List[Clause] = []
        while len(clauses) < m:
            c = random_clause(rng, n)
            if any((hidden[abs(lit) - 1] == 1) == (lit > 0) for lit in c):
                clauses.append(c)
        if len({abs(lit) for c in clauses for lit in c}) == n:
            return clauses


def cnf_text(letters: str, clauses: Sequence[Clause]) -> str:
    def literal(lit: int) -> str:
        c = letters[abs(lit) - 1]
        return c if lit > 0 else f"(!{c})"

    return "*".join("(" + "+".join(literal(lit) for lit in c) + ")" for c in clauses)


Solved = Tuple[List[Clause], Optional[List[int]]]  # clauses and their first solution


def cnf_line(letters: str, solved: Solved, open_parens: int = 0) -> Line:
    clauses, solution = solved
    text = "(" * open_parens + cnf_text(letters, clauses)
    return text, oracle.cnf_outcome(len(letters), solution, open_parens)


def solved_cnf(rng: random.Random, n: int, m: int) -> Solved:
    clauses = random_cnf(rng, n, m)
    return clauses, oracle.first_solution(n, clauses)


def unsatisfiable_cnf(rng: random.Random, n: int, m: int) -> Solved:
    while True:
        clauses, solution = solved_cnf(rng, n, m)
        if solution is None:
            return clauses, None


def late_cnf(rng: random.Random, n: int, m: int) -> Solved:
    """A satisfiable CNF whose first solution has the first letter at 1 (index >= 2^(n-1)):
    planted around an assignment with the first letter 1, kept when the solver confirms it."""
    while True:
        hidden = [1] + [rng.getrandbits(1) for _ in range(n - 1)]
        clauses = planted_cnf(rng, n, m, hidden)
        solution = oracle.first_solution(n, clauses)
        if solution is not None and solution[0] == 1:
            return clauses, solution


# --- Random formulas -----------------------------------------------------------------------


def random_formula(rng: random.Random, letters: str, tokens: int, p_open: float,
                   p_close: float, p_not: float) -> str:
    """A well-formed formula of about `tokens` characters, written left to right.

    Operands and operators alternate; before an operand come "!"s and "("s, after one come ")"s.
    Any "!" is well-formed here since it takes the rest of its group as its operand. Built in one
    loop with a depth counter, so deep nesting costs no recursion."""
    out: List[str] = []
    depth = 0
    while True:
        while rng.random() < p_not:
            out.append("!")
        while len(out) < tokens and rng.random() < p_open:
            out.append("(")
            depth += 1
            while rng.random() < p_not:
                out.append("!")
        out.append(pick(rng, letters))
        while depth > 0 and rng.random() < p_close:
            out.append(")")
            depth -= 1
        if len(out) >= tokens:
            break
        out.append("+" if rng.getrandbits(1) else "*")
    out.append(")" * depth)
    return "".join(out)


def formula_line(line: str) -> Line:
    return line, oracle.truth_table_outcome(line)


# --- Families ------------------------------------------------------------------------------
# Each takes the generator, the number of lines and the token budget (used by LONG only).


def family_u26(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [cnf_line(LETTERS, unsatisfiable_cnf(rng, 26, 208)) for _ in range(lines)]


def family_s26(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    last = Outcome(True, 0)  # all ones: the very last assignment
    fixed = [("*".join(LETTERS), last), ("*".join(reversed(LETTERS)), last)]
    out = fixed[:lines]
    while len(out) < lines:
        out.append(cnf_line(LETTERS, late_cnf(rng, 26, 130)))
    return out


def family_r20(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [cnf_line(LETTERS[:20], solved_cnf(rng, 20, 85)) for _ in range(lines)]


def family_small(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    out = []
    for _ in range(lines):
        letters = sample_letters(rng, 1 + below(rng, 6))
        size = 1 + below(rng, 40)
        out.append(formula_line(random_formula(rng, letters, size, 0.25, 0.35, 0.15)))
    return out


def short_formula(rng: random.Random, leaves: int) -> str:
    """A random tree of `leaves` leaves over the letters a..h, a fifth of them negated."""
    if leaves == 1:
        letter = pick(rng, LETTERS[:8])
        return f"(!{letter})" if below(rng, 5) == 0 else letter
    left = 1 + below(rng, leaves - 1)
    op = pick(rng, "+*")
    return f"({short_formula(rng, left)}{op}{short_formula(rng, leaves - left)})"


def family_short(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    out = []
    while len(out) < lines:
        line = short_formula(rng, 3 + below(rng, 2))
        if 12 <= len(line) <= 20:
            out.append(formula_line(line))
    return out


def family_short_open(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [formula_line("(" + "*".join(sample_letters(rng, 2 + below(rng, 3))))
            for _ in range(lines)]


# (p_open, p_close) per line in turn: shallow, moderate, balanced, and deepening nesting
# (depth in the tens of thousands).
LONG_SHAPES = [(0.1, 0.5), (0.3, 0.3), (0.4, 0.45), (0.5, 0.2)]


def family_long(rng: random.Random, lines: int, tokens: int) -> List[Line]:
    """Line i has the same letters and shape whatever `tokens` is: it draws from a generator of
    its own, seeded before any line is made, so lines of two lengths can be compared."""
    seeds = [rng.getrandbits(64) for _ in range(lines)]
    out = []
    for i, seed in enumerate(seeds):
        line_rng = random.Random(seed)
        k = 10 if i % 2 == 0 else 1 + below(line_rng, 10)
        p_open, p_close = LONG_SHAPES[i % len(LONG_SHAPES)]
        letters = sample_letters(line_rng, k)
        out.append(formula_line(random_formula(line_rng, letters, tokens, p_open, p_close, 0.1)))
    return out


def malformed_open_line(rng: random.Random) -> Line:
    """A random formula over up to 12 letters with a "(" inserted that nothing closes, and
    sometimes a leading operator that runs short of operands."""
    letters = sample_letters(rng, 1 + below(rng, 12))
    line = random_formula(rng, letters, 10 + below(rng, 200), 0.25, 0.35, 0.15)
    at = below(rng, len(line) + 1)
    line = line[:at] + "(" + line[at:]
    if below(rng, 3) == 0:
        line = pick(rng, "+*") + line
    return formula_line(line)


def family_open(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """In turn: unsatisfiable over 20 letters (2^20 evaluations), late over 20 letters (more
    than 2^19), early CNF over 4 to 20 letters behind 1 to 3 "(", and malformed lines."""
    out = []
    for i in range(lines):
        kind = i % 4
        if kind == 0:
            out.append(cnf_line(sample_letters(rng, 20), unsatisfiable_cnf(rng, 20, 160), 1))
        elif kind == 1:
            out.append(cnf_line(sample_letters(rng, 20), late_cnf(rng, 20, 120), 1))
        elif kind == 2:
            n = 4 + below(rng, 17)
            letters, solved = sample_letters(rng, n), solved_cnf(rng, n, 2 * n)
            out.append(cnf_line(letters, solved, 1 + below(rng, 3)))
        else:
            out.append(malformed_open_line(rng))
    return out


# --- Structured families: miters, parity, CNF not at the root --------------------------------
# Every line here is over all 26 letters. The miters and parity lines are unsatisfiable by
# construction; each is also evaluated, as the program reads its text, on random assignments,
# and must be false on all of them (a check of the text, not a proof).

SAMPLED_ASSIGNMENTS = 512


def shuffled(rng: random.Random, items: Sequence[str]) -> List[str]:
    pool = list(items)
    for i in range(len(pool) - 1):
        j = i + below(rng, len(pool) - i)
        pool[i], pool[j] = pool[j], pool[i]
    return pool


def random_leaves(rng: random.Random, count: int) -> List[str]:
    """`count` leaves in random order, every letter among them."""
    return shuffled(rng, list(LETTERS) + [pick(rng, LETTERS) for _ in range(count - 26)])


def never_true(line: str, letters: int = 26) -> Line:
    """An unsatisfiable line over `letters` letters, checked false on random assignments."""
    table, _, _ = oracle.sampled_values(line, SAMPLED_ASSIGNMENTS, len(line))
    if table != 0 or len(set(line) & set(LETTERS)) != letters:
        raise AssertionError(f"not an unsatisfiable {letters}-letter line: {line[:80]}...")
    return line, Outcome(False, 0)


def miter(rng: random.Random, leaves: int, p_xor: float) -> str:
    """(A)*(!(A')): A a random tree (xor nodes in the first spelling), A' its rewrite."""
    a = trees.random_tree(rng, below, random_leaves(rng, leaves), p_xor, 0.2)
    a2 = trees.rewrite(rng, a, lambda: 1 + rng.getrandbits(1))
    return trees.text(("*", a, trees.negate(a2)))


def family_miter(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [never_true(miter(rng, 512, 0.0)) for _ in range(lines)]


def family_miter_open(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Miters behind one "(" left open: a "(" token after the formula, one error line in each
    of the 2^26 evaluations."""
    out = []
    for _ in range(lines):
        line, _ = never_true(miter(rng, 512, 0.0))
        out.append(("(" + line, Outcome(False, 1 << 26)))
    return out


def family_xor_miter(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [never_true(miter(rng, 128, 0.3)) for _ in range(lines)]


def family_parity2(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """(X)*(!(X')): X the parity of all letters as a balanced xor tree, X' the same tree in the
    other spelling, on every other line also with the operands swapped."""
    out = []
    for i in range(lines):
        leaves = shuffled(rng, LETTERS)
        first, second = (1, 2) if i % 2 == 0 else (2, 1)
        x = trees.balanced_xor(leaves, lambda: first)
        if i % 4 < 2:
            x2 = trees.balanced_xor(leaves, lambda: second)
        else:
            x2 = trees.balanced_xor(leaves[::-1], lambda: second)
        out.append(never_true(trees.text(("*", x, trees.negate(x2)))))
    return out


def family_parity_shuffled(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """(X)*(!(Y)): X and Y the parity of all letters, each a balanced xor tree over its own
    order of the letters, each node in a random spelling."""
    out = []
    for _ in range(lines):
        def spelling() -> int:
            return 1 + rng.getrandbits(1)
        x = trees.balanced_xor(shuffled(rng, LETTERS), spelling)
        y = trees.balanced_xor(shuffled(rng, LETTERS), spelling)
        out.append(never_true(trees.text(("*", x, trees.negate(y)))))
    return out


def holds_under(line: str, ones: Sequence[str], letters: int = 26) -> Line:
    """A satisfiable line over `letters` letters, checked true, as the program reads it, where
    the letters `ones` are 1 and the others 0."""
    pattern = {c: int(c in ones) for c in LETTERS}
    value, _ = oracle.postfix_values(oracle.to_postfix(line), pattern, 1)
    if value != 1 or len(set(line) & set(LETTERS)) != letters:
        raise AssertionError(f"not a satisfiable {letters}-letter line: {line[:80]}...")
    return line, Outcome(True, 0)


def differs(x: trees.Tree, y: trees.Tree) -> trees.Tree:
    """True where x and y differ, (x*(!y))+((!x)*y): the miter of two spellings of one
    function, unsatisfiable when they agree everywhere."""
    return ("^", x, y, 1)


NONROOT_CLAUSES = 208


def satisfiable_cnf(rng: random.Random, n: int, m: int) -> Solved:
    """m clauses planted around a random assignment (so satisfiable), with their first
    solution."""
    hidden = [rng.getrandbits(1) for _ in range(n)]
    clauses = planted_cnf(rng, n, m, hidden)
    return clauses, oracle.first_solution(n, clauses)


def negated_terms_text(letters: str, clauses: Sequence[Clause]) -> str:
    """!(t1+...+tm), each term the negation of a clause: the CNF written as a negated DNF."""
    def literal(lit: int) -> str:  # of the negated clause
        c = letters[abs(lit) - 1]
        return f"(!{c})" if lit > 0 else c

    return "!(" + "+".join("(" + "*".join(literal(lit) for lit in c) + ")"
                           for c in clauses) + ")"


def family_cnf_nonroot(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Random 3-CNF over 26 letters, 208 clauses, not written as a conjunction at the root; in
    turn: !(t1+...+tm) unsatisfiable and satisfiable, (CNF)+(CNF') both unsatisfiable and one
    satisfiable, CNF+(a*(!a)) unsatisfiable and satisfiable."""
    out = []
    for i in range(lines):
        kind = i % 6
        solved = (unsatisfiable_cnf if kind % 2 == 0 else satisfiable_cnf)(rng, 26, NONROOT_CLAUSES)
        exists = solved[1] is not None
        if kind < 2:
            line = negated_terms_text(LETTERS, solved[0])
        elif kind < 4:
            other = unsatisfiable_cnf(rng, 26, NONROOT_CLAUSES)
            first, second = (solved, other) if rng.getrandbits(1) else (other, solved)
            line = "(" + cnf_text(LETTERS, first[0]) + ")+(" + cnf_text(LETTERS, second[0]) + ")"
        else:
            c = pick(rng, LETTERS)
            line = cnf_text(LETTERS, solved[0]) + f"+({c}*(!{c}))"
        out.append((line, Outcome(exists, 0)))
    return out


# --- Wide clauses near the threshold, counting, circuits ---------------------------------------
# Lines for a search rather than for folding: the circuit and rewrite miters compare spellings
# of one function that differ in more than operand order and De Morgan (MITER's rewrites), the
# counting lines need an argument over many letters at once, and the wide random clause sets
# near their threshold leave few solutions, if any.

# About 87 (7-SAT) and 21 (5-SAT) clauses per letter is where random clause sets turn from
# mostly satisfiable to mostly not for many letters; over 26 letters that turn comes a little
# later, about 90 and 21.5, where about half of the clause sets are satisfiable.
K7_CLAUSES = 2340
K5_CLAUSES = 559


def threshold_cnf(rng: random.Random, width: int, m: int, satisfiable: bool) -> Solved:
    """m random clauses of `width` literals over all 26 letters, drawn again until they are
    satisfiable or unsatisfiable as asked (about half of the draws are, at the ratios above)."""
    while True:
        clauses = random_cnf(rng, 26, m, width)
        solution = oracle.split_first_solution(26, clauses)
        if (solution is not None) == satisfiable:
            return clauses, solution


def family_k7(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Random 7-literal clauses, 90 per letter, in turn satisfiable and unsatisfiable."""
    return [cnf_line(LETTERS, threshold_cnf(rng, 7, K7_CLAUSES, i % 2 == 0))
            for i in range(lines)]


def family_k5(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Random 5-literal clauses, 21.5 per letter, in turn satisfiable and unsatisfiable."""
    return [cnf_line(LETTERS, threshold_cnf(rng, 5, K5_CLAUSES, i % 2 == 0))
            for i in range(lines)]


# Over 20 letters a truth table of the whole line settles each outcome, first true assignment
# and error lines included.
XOR_CNF_PARITIES = 4
XOR_CNF_CLAUSES = 75
OR_ROOT_PARTS = 3
OR_ROOT_TREES = 12


def pick_letters(rng: random.Random, letters: str, k: int) -> List[str]:
    return shuffled(rng, letters)[:k]


def xor_cnf_line(rng: random.Random) -> Line:
    """Parities of 5 letters each (a balanced xor tree, negated for odd parity) and random
    clauses; about half of the lines are satisfiable."""
    letters = LETTERS[:20]
    parities = []
    for _ in range(XOR_CNF_PARITIES):
        x = trees.balanced_xor(pick_letters(rng, letters, 5), lambda: 1 + rng.getrandbits(1))
        parities.append(trees.negate(x) if rng.getrandbits(1) else x)
    text = "*".join(trees.text(x) for x in parities)
    return formula_line(text + "*" + cnf_text(letters, random_cnf(rng, 20, XOR_CNF_CLAUSES)))


def or_root_line(rng: random.Random, open_paren: bool) -> Line:
    """An "or" of parts, each an "and" of small random trees over the 20 letters, so that each
    part has few true assignments, if any."""
    letters = LETTERS[:20]
    parts = []
    for _ in range(OR_ROOT_PARTS):
        small = [trees.random_tree(rng, below, pick_letters(rng, letters, 3 + rng.getrandbits(1)),
                                   0.0, 0.3) for _ in range(OR_ROOT_TREES)]
        parts.append(trees.chain("*", small))
    text = "+".join("(" + trees.text(x) + ")" for x in parts)
    return formula_line(("(" if open_paren else "") + text)


def family_xor_cnf(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [xor_cnf_line(rng) for _ in range(lines)]


def family_or_root(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [or_root_line(rng, i % 2 == 1) for i in range(lines)]


def letters_of(chosen: Sequence[str]) -> List[trees.Tree]:
    return [trees.letter(c) for c in chosen]


def negations_of(chosen: Sequence[str]) -> List[trees.Tree]:
    return [trees.negate(trees.letter(c)) for c in chosen]


def at_most(chosen: Sequence[str], j: int) -> trees.Tree:
    return trees.negate(trees.at_least(letters_of(chosen), j + 1))


def card_line(rng: random.Random, kind: int) -> Line:
    """Counting constraints over all 26 letters, each count over its own order of its letters;
    even kinds satisfiable (checked true on an assignment that meets every count), odd kinds
    one short of it:
      0, 1  at least 13 (14) of the letters and at least 13 of their negations
      2, 3  at least 7 and at most 7 (6) of the letters
      4, 5  at least 2 of each of four blocks of 6, 6, 7 and 7 letters, at most 8 (7) of all
      6, 7  sets S and T of 16 letters sharing 6: at least 6 of S and of T, at most 2 of the
            shared ones, at most 10 (9) of all; any 6 of S and 6 of T with at most 2 shared are
            10 letters at least."""
    order = shuffled(rng, LETTERS)

    def again(chosen: Sequence[str]) -> List[str]:
        return shuffled(rng, chosen)

    short = kind % 2
    if kind < 2:
        parts = [trees.at_least(letters_of(order), 13 + short),
                 trees.at_least(negations_of(again(order)), 13)]
        ones = order[:13]
    elif kind < 4:
        parts = [trees.at_least(letters_of(order), 7), at_most(again(order), 7 - short)]
        ones = order[:7]
    elif kind < 6:
        blocks = [order[:6], order[6:12], order[12:19], order[19:]]
        parts = [trees.at_least(letters_of(block), 2) for block in blocks]
        parts.append(at_most(again(order), 8 - short))
        ones = [c for block in blocks for c in block[:2]]
    else:
        s, t, shared = order[:16], order[10:], order[10:16]
        parts = [trees.at_least(letters_of(again(s)), 6), trees.at_least(letters_of(again(t)), 6),
                 at_most(again(shared), 2), at_most(again(order), 10 - short)]
        ones = order[:4] + shared[:2] + order[16:20]
    line = trees.text(trees.chain("*", parts))
    return never_true(line) if short else holds_under(line, ones)


def family_card(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [card_line(rng, i % 8) for i in range(lines)]


def family_mux(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """(A)*(!(B)) over 20 letters: A a 16-way multiplexer as a tree of 2-way ones (each written
    (s*x)+((!s)*y) or ((!s)+x)*(s+y)), its select bits in a random order from the root down, B
    its sum of products over the 16 select patterns; the letters' roles drawn for each line."""
    out = []
    for _ in range(lines):
        chosen = shuffled(rng, LETTERS)[:20]
        selects, data = chosen[:4], chosen[4:]
        order = [int(b) for b in shuffled(rng, "0123")]
        a = trees.mux_tree(selects, data, order, lambda: 1 + rng.getrandbits(1))
        b = trees.mux_sum_of_products(rng, selects, data, shuffled)
        out.append(never_true(trees.text(("*", a, trees.negate(b))), 20))
    return out


ADDER_BITS = 12


def family_adder(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Miters of a 12-bit ripple-carry adder against a carry-lookahead one, a + b + carry in
    over 25 letters (their roles drawn for each line); in turn the top sum bit, the carry out,
    and the OR of the miters of all 13 outputs twice, the ripple's carries propagated with a+b
    on the first and third lines and with a xor b on the others."""
    out = []
    for i in range(lines):
        chosen = shuffled(rng, LETTERS)
        a, b = letters_of(chosen[:ADDER_BITS]), letters_of(chosen[ADDER_BITS:2 * ADDER_BITS])
        carry = trees.letter(chosen[2 * ADDER_BITS])
        ripple = trees.ripple_carries(a, b, carry, i % 2 == 1)
        ahead = trees.lookahead_carries(a, b, carry)
        first = trees.sum_bits(a, b, ripple, False) + [ripple[-1]]
        second = trees.sum_bits(a, b, ahead, True) + [ahead[-1]]
        kind = i % 4
        if kind == 0:
            miter_tree = differs(first[ADDER_BITS - 1], second[ADDER_BITS - 1])
        elif kind == 1:
            miter_tree = differs(first[-1], second[-1])
        else:
            miter_tree = trees.chain("+", [differs(x, y) for x, y in zip(first, second)])
        out.append(never_true(trees.text(miter_tree), 2 * ADDER_BITS + 1))
    return out


# Per line in turn: how less_from_bottom and less_from_top write their bits' comparisons.
CMP_SPELLINGS = [(0, 1), (1, 2), (2, 0), (3, 3)]


def family_cmp(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """Miters of a < b over 13-bit operands (26 letters, their roles drawn for each line): a
    comparison rippled up from the least significant bit against one from the most significant
    (an equal prefix and a_i < b_i), each bit's comparison in one of several spellings."""
    out = []
    for i in range(lines):
        chosen = shuffled(rng, LETTERS)
        a, b = letters_of(chosen[:13]), letters_of(chosen[13:])
        bottom, top = CMP_SPELLINGS[i % len(CMP_SPELLINGS)]
        miter_tree = differs(trees.less_from_bottom(a, b, bottom), trees.less_from_top(a, b, top))
        out.append(never_true(trees.text(miter_tree)))
    return out


def family_distrib(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """(A)*(!(A')) and (A')*(!(A)) in turn: A a random tree of 512 leaves (every letter among
    them, a tenth of the nodes negated), A' it with the distributive laws applied at about half
    the nodes where they apply, a factor of up to 16 leaves written twice each time."""
    out = []
    for i in range(lines):
        a = trees.random_tree(rng, below, random_leaves(rng, 512), 0.0, 0.1)
        a2 = trees.distribute(rng, a, 0.5, 16)
        first, second = (a, a2) if i % 2 == 0 else (a2, a)
        out.append(never_true(trees.text(("*", first, trees.negate(second)))))
    return out


# --- Lines only exhaustive evaluation decides ------------------------------------------------


def parity_miter(rng: random.Random, letters: str, constructions: int = 1) -> Line:
    """(X)*(!(Y)): X the parity of the letters as a balanced xor tree over a shuffled order, each
    node in a random spelling; Y the same parity built of "*", "+" and "!" over three parts at a
    time, in no xor shape, or the conjunction of `constructions` such, each over its own order
    of the letters (a larger program, each one the same function). No prefix of an assignment
    decides a parity, and the sides share no structure, so neither folding nor pruning settles
    the line: every assignment is evaluated."""
    x = trees.balanced_xor(shuffled(rng, letters), lambda: 1 + rng.getrandbits(1))
    y = trees.parity_of_three_parts(shuffled(rng, letters))
    for _ in range(constructions - 1):
        y = ("*", y, trees.parity_of_three_parts(shuffled(rng, letters)))
    return never_true(trees.text(("*", x, trees.negate(y))), len(letters))


def family_exhaustive(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    return [parity_miter(rng, LETTERS, 4) for _ in range(lines)]


def family_hard(rng: random.Random, lines: int, _tokens: int) -> List[Line]:
    """In turn: a U26 line, an S26 line with a late planted solution, and two parity miters
    (see parity_miter) over 22 and 21 letters, unsatisfiable."""
    out = []
    for i in range(lines):
        kind = i % 4
        if kind == 0:
            out.append(cnf_line(LETTERS, unsatisfiable_cnf(rng, 26, 208)))
        elif kind == 1:
            out.append(cnf_line(LETTERS, late_cnf(rng, 26, 130)))
        else:
            out.append(parity_miter(rng, sample_letters(rng, 24 - kind)))
    return out


Family = Callable[[random.Random, int, int], List[Line]]
FAMILIES: Dict[str, Tuple[Family, int]] = {
    "U26": (family_u26, 20),
    "S26": (family_s26, 20),
    "R20": (family_r20, 200),
    "SMALL": (family_small, 100_000),
    "SHORT": (family_short, 20_000),
    "SHORT_OPEN": (family_short_open, 120_000),
    "LONG": (family_long, 20),
    "OPEN": (family_open, 40),
    "MITER": (family_miter, 8),
    "MITER_OPEN": (family_miter_open, 3),
    "XOR_MITER": (family_xor_miter, 8),
    "PARITY2": (family_parity2, 8),
    "PARITY_SHUFFLED": (family_parity_shuffled, 5),
    "CNF_NONROOT": (family_cnf_nonroot, 12),
    "K7": (family_k7, 4),
    "K5": (family_k5, 6),
    "CARD": (family_card, 8),
    "MUX": (family_mux, 5),
    "ADDER": (family_adder, 4),
    "CMP": (family_cmp, 4),
    "DISTRIB": (family_distrib, 6),
    "XOR_CNF": (family_xor_cnf, 8),
    "OR_ROOT": (family_or_root, 8),
    "HARD": (family_hard, 40),
    "EXHAUSTIVE": (family_exhaustive, 1),
}


def generate(family: str, seed: int, lines: int = -1, tokens: int = 100_000) -> List[Line]:
    make, default_lines = FAMILIES[family]
    # The family name is part of the seed, so families drawn with one seed are unrelated.
    rng = random.Random(f"{family}:{seed}")
    return make(rng, default_lines if lines < 0 else lines, tokens)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--family", required=True, choices=sorted(FAMILIES))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--out", default="input_date.txt")
    parser.add_argument("--lines", type=int, default=-1, help="number of lines (family default)")
    parser.add_argument("--tokens", type=int, default=100_000, help="tokens per LONG line")
    parser.add_argument("--expect", help="also write each line's expected verdict and error lines")
    args = parser.parse_args()
    generated = generate(args.family, args.seed, args.lines, args.tokens)
    with open(args.out, "w", encoding="ascii", newline="\n") as f:
        f.writelines(text + "\n" for text, _ in generated)
    if args.expect:
        with open(args.expect, "w", encoding="ascii", newline="\n") as f:
            f.writelines(outcome.as_text() + "\n" for _, outcome in generated)
    errors = sum(outcome.error_lines for _, outcome in generated)
    exist = sum(outcome.exists for _, outcome in generated)
    print(f"{args.family}: {len(generated)} lines, {exist} satisfiable, {errors} error lines",
          file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
