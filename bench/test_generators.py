#!/usr/bin/env python3
"""Checks of what the generator relies on but does not check line by line: that the split
solver finds the DPLL solver's first solution, and that the circuit and counting trees compute
what their families say (a miter of two wrong adders would still be unsatisfiable).

    python3 bench/test_generators.py
"""

import random
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import formula_oracle as oracle  # noqa: E402
import formula_trees as trees  # noqa: E402
import gen_formulas as gen  # noqa: E402

LETTERS = oracle.LETTERS
SAMPLES = 512


def letters(chosen):
    return [trees.letter(c) for c in chosen]


class Sample:
    """Random assignments of all letters, one bit per assignment, and numbers read off them."""

    def __init__(self, seed: int) -> None:
        rng = random.Random(seed)
        self.full = (1 << SAMPLES) - 1
        self.patterns = {c: rng.getrandbits(SAMPLES) for c in LETTERS}

    def value(self, tree) -> int:
        return trees.values(tree, self.patterns, self.full)

    def number(self, chosen, i: int) -> int:  # chosen[0] the least significant bit
        return sum((self.patterns[c] >> i & 1) << k for k, c in enumerate(chosen))


class SplitSolver(unittest.TestCase):
    def test_first_solution_as_dpll(self):
        # Fewer letters than the table holds (no branching), a few branched on, and 26, on
        # both sides of each threshold and with wide clauses.
        rng = random.Random(1)
        for n, m, width in [(6, 26, 3), (16, 68, 3), (20, 85, 3), (22, 220, 4), (26, 110, 3),
                            (26, 559, 5)]:
            for _ in range(6):
                clauses = gen.random_cnf(rng, n, m, width)
                self.assertEqual(oracle.split_first_solution(n, clauses),
                                 oracle.first_solution(n, clauses), (n, m, width))

    def test_clause_with_both_signs_of_a_variable(self):
        # (a+(!a)+(!t)) holds everywhere; the other clauses force a and t to 1.
        clauses = [(1, -1, -20), (-19,), (19, 20, 21), (-21,), (-20, 1)]
        self.assertEqual(oracle.split_first_solution(22, clauses),
                         oracle.first_solution(22, clauses))


class Circuits(unittest.TestCase):
    def test_adders_add(self):
        sample = Sample(2)
        a, b, carry = LETTERS[:12], LETTERS[12:24], "y"
        x, y, c = letters(a), letters(b), trees.letter(carry)
        spellings = {
            "ripple": trees.ripple_carries(x, y, c, False),
            "ripple, xor propagate": trees.ripple_carries(x, y, c, True),
            "lookahead": trees.lookahead_carries(x, y, c),
        }
        for name, carries in spellings.items():
            outputs = trees.sum_bits(x, y, carries, name == "lookahead") + [carries[-1]]
            values = [sample.value(t) for t in outputs]
            for i in range(SAMPLES):
                total = (sample.number(a, i) + sample.number(b, i)
                         + (sample.patterns[carry] >> i & 1))
                self.assertEqual([v >> i & 1 for v in values],
                                 [total >> k & 1 for k in range(13)], name)

    def test_comparators_compare(self):
        sample = Sample(3)
        a, b = LETTERS[:13], LETTERS[13:]
        rng = random.Random(3)
        for ca, cb in zip(a, b):  # long equal prefixes, or a < b is settled by the top bits
            sample.patterns[cb] = sample.patterns[ca] ^ (rng.getrandbits(SAMPLES)
                                                         & rng.getrandbits(SAMPLES)
                                                         & rng.getrandbits(SAMPLES))
        for spelling in range(4):
            for build in (trees.less_from_bottom, trees.less_from_top):
                value = sample.value(build(letters(a), letters(b), spelling))
                for i in range(SAMPLES):
                    self.assertEqual(value >> i & 1,
                                     int(sample.number(a, i) < sample.number(b, i)),
                                     (build.__name__, spelling))

    def test_multiplexers_select(self):
        sample = Sample(4)
        selects, data = list("abcd"), list(LETTERS[4:20])
        rng = random.Random(4)
        for tree in (trees.mux_tree(selects, data, [2, 0, 3, 1], lambda: 1 + rng.getrandbits(1)),
                     trees.mux_sum_of_products(rng, selects, data, gen.shuffled)):
            value = sample.value(tree)
            for i in range(SAMPLES):
                chosen = data[sample.number(selects, i)]
                self.assertEqual(value >> i & 1, sample.patterns[chosen] >> i & 1)


class Counting(unittest.TestCase):
    def test_at_least_counts(self):
        # Every count over 11 letters (odd, so both halves of the complement rule are met) and
        # over their negations.
        sample = Sample(5)
        chosen = LETTERS[:11]
        for negated in (False, True):
            xs = [trees.negate(t) for t in letters(chosen)] if negated else letters(chosen)
            for j in range(1, len(chosen) + 1):
                value = sample.value(trees.at_least(xs, j))
                for i in range(SAMPLES):
                    ones = sum(sample.patterns[c] >> i & 1 for c in chosen)
                    self.assertEqual(value >> i & 1,
                                     int((len(chosen) - ones if negated else ones) >= j),
                                     (negated, j))

    def test_distribute_keeps_the_function_and_applies(self):
        sample = Sample(6)
        rng = random.Random(6)
        tree = trees.random_tree(rng, gen.below, gen.random_leaves(rng, 512), 0.0, 0.1)
        rewritten = trees.distribute(rng, tree, 0.5, 16)
        self.assertEqual(sample.value(rewritten), sample.value(tree))
        self.assertGreater(trees.leaf_count(rewritten), trees.leaf_count(tree) * 5 // 4)


if __name__ == "__main__":
    unittest.main()
