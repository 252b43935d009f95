"""Formula trees for the structured families: random and/or/not/xor trees, balanced xor trees,
rewrites that keep the function, and their text in the program's grammar.

A tree is a tuple: ("v", letter), ("!", x), ("*", x, y), ("+", x, y) or ("^", x, y, spelling).
The program's grammar has no xor: an xor node is written out in one of two spellings,
  1: (x*(!y))+((!x)*y)        2: (x+y)*(!(x*y))
each operand written twice, so every xor doubles the text below it.

Text: "!" reaches to the end of its parenthesised group and "+" and "*" share one rank and group
from the left, so every subtree other than a letter is written as a group of its own:
"(!x)", "(x*y)", "(x+y)", with x and y themselves a letter or a group.
"""

import random
from typing import Callable, Dict, List, Sequence

Tree = tuple
Below = Callable[[random.Random, int], int]


def letter(c: str) -> Tree:
    return ("v", c)


def negate(x: Tree) -> Tree:
    return ("!", x)


def random_tree(rng: random.Random, below: Below, leaves: Sequence[str], p_xor: float,
                p_not: float, spelling: int = 1) -> Tree:
    """A tree over the leaves in their order: each inner node an xor with probability p_xor,
    else "*" or "+" alike; any node negated with probability p_not. Each split leaves a quarter
    to three quarters of the leaves on either side, so the depth stays near log2 of their count
    (an xor doubles the text below it)."""
    n = len(leaves)
    if n == 1:
        node = letter(leaves[0])
    else:
        k = max(1, n // 4) + below(rng, max(1, n // 2))
        left = random_tree(rng, below, leaves[:k], p_xor, p_not, spelling)
        right = random_tree(rng, below, leaves[k:], p_xor, p_not, spelling)
        if rng.random() < p_xor:
            node = ("^", left, right, spelling)
        else:
            node = ("*" if rng.getrandbits(1) else "+", left, right)
    return negate(node) if rng.random() < p_not else node


def balanced_xor(leaves: Sequence[str], spelling: Callable[[], int]) -> Tree:
    """The parity of the leaves as a balanced xor tree; `spelling` picks each node's."""
    if len(leaves) == 1:
        return letter(leaves[0])
    half = len(leaves) // 2
    left, right = balanced_xor(leaves[:half], spelling), balanced_xor(leaves[half:], spelling)
    return ("^", left, right, spelling())


def rewrite(rng: random.Random, x: Tree, spelling: Callable[[], int]) -> Tree:
    """The same function written otherwise: the operands of every node swapped, about half the
    "*" and "+" nodes turned by De Morgan into the negated dual of negated operands, negations
    pushed through "*", "+" and xor nodes or dropped in pairs, xor nodes in the spelling that
    `spelling` picks."""
    op = x[0]
    if op == "v":
        return x
    if op == "!":
        return rewrite_negation(rng, x[1], spelling)
    left, right = x[1], x[2]
    if op == "^":
        return ("^", rewrite(rng, right, spelling), rewrite(rng, left, spelling), spelling())
    if rng.getrandbits(1):
        dual = "+" if op == "*" else "*"
        return negate((dual, rewrite_negation(rng, right, spelling),
                       rewrite_negation(rng, left, spelling)))
    return (op, rewrite(rng, right, spelling), rewrite(rng, left, spelling))


def rewrite_negation(rng: random.Random, x: Tree, spelling: Callable[[], int]) -> Tree:
    """A rewrite of the negation of x."""
    op = x[0]
    if op == "!":
        return rewrite(rng, x[1], spelling)
    if op == "v" or not rng.getrandbits(1):
        return negate(rewrite(rng, x, spelling))
    left, right = x[1], x[2]
    if op == "^":  # !(p ^ q) is (!q) ^ p
        return ("^", rewrite_negation(rng, right, spelling), rewrite(rng, left, spelling),
                spelling())
    dual = "+" if op == "*" else "*"
    return (dual, rewrite_negation(rng, right, spelling), rewrite_negation(rng, left, spelling))


def text(x: Tree) -> str:
    """The tree in the program's grammar (see the module's note)."""
    op = x[0]
    if op == "v":
        return x[1]
    if op == "!":
        return "(!" + text(x[1]) + ")"
    a, b = text(x[1]), text(x[2])
    if op != "^":
        return "(" + a + op + b + ")"
    if x[3] == 1:
        return "((" + a + "*(!" + b + "))+((!" + a + ")*" + b + "))"
    return "((" + a + "+" + b + ")*(!(" + a + "*" + b + ")))"


def values(x: Tree, patterns: Dict[str, int], full: int) -> int:
    """The tree evaluated on many assignments at once: bit i of patterns[c] is letter c's value
    in assignment i, bit i of the result the tree's."""
    op = x[0]
    if op == "v":
        return patterns[x[1]]
    if op == "!":
        return full & ~values(x[1], patterns, full)
    a, b = values(x[1], patterns, full), values(x[2], patterns, full)
    if op == "*":
        return a & b
    return a | b if op == "+" else a ^ b


def leaf_count(x: Tree) -> int:
    if x[0] == "v":
        return 1
    return sum(leaf_count(child) for child in x[1:] if isinstance(child, tuple))


def letters_in(x: Tree, out: List[str]) -> List[str]:
    if x[0] == "v":
        out.append(x[1])
    else:
        for child in x[1:]:
            if isinstance(child, tuple):
                letters_in(child, out)
    return out


def parity_of_three_parts(leaves: Sequence[str]) -> Tree:
    """The parity of the leaves with no xor shape in it: split into three parts P, Q, R, it is
    (P*Q*R)+(P*!Q*!R)+(!P*Q*!R)+(!P*!Q*R), each part written four times (two parts:
    (P*!Q)+(!P*Q))."""
    n = len(leaves)
    if n == 1:
        return letter(leaves[0])
    if n == 2:
        p, q = letter(leaves[0]), letter(leaves[1])
        return ("+", ("*", p, negate(q)), ("*", negate(p), q))
    a, b = n // 3, n - n // 3 - (n - n // 3) // 2
    p = parity_of_three_parts(leaves[:a])
    q = parity_of_three_parts(leaves[a:a + b])
    r = parity_of_three_parts(leaves[a + b:])
    np_, nq, nr = negate(p), negate(q), negate(r)
    terms = [("*", ("*", p, q), r), ("*", ("*", p, nq), nr), ("*", ("*", np_, q), nr),
             ("*", ("*", np_, nq), r)]
    return ("+", ("+", terms[0], terms[1]), ("+", terms[2], terms[3]))
