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


# --- Builders for the circuit and counting families ------------------------------------------


def chain(op: str, xs: Sequence[Tree]) -> Tree:
    """x1 op x2 op ... op xn, grouped from the left."""
    out = xs[0]
    for x in xs[1:]:
        out = (op, out, x)
    return out


def balanced(op: str, xs: Sequence[Tree]) -> Tree:
    """x1 op ... op xn as a balanced tree (depth log2 n)."""
    if len(xs) == 1:
        return xs[0]
    half = len(xs) // 2
    return (op, balanced(op, xs[:half]), balanced(op, xs[half:]))


def complement(x: Tree) -> Tree:
    """The negation of x, a double negation dropped (for literals)."""
    return x[1] if x[0] == "!" else negate(x)


def at_least(xs: Sequence[Tree], j: int) -> Tree:
    """At least j of xs true (1 <= j <= len(xs)), built by halves: the OR over j1 of "at least
    j1 of the first half and at least j - j1 of the second". A text has no shared subterms, so
    above half the count it is written as "not at least len - j + 1 of the complements", which
    keeps every count at or below half its set: 26 letters take 20 KB at most."""
    n = len(xs)
    if not 1 <= j <= n:
        raise ValueError(f"at least {j} of {n}")
    if j == 1:
        return balanced("+", xs)
    if j == n:
        return balanced("*", xs)
    if 2 * j > n + 1:
        return complement(at_least([complement(x) for x in xs], n - j + 1))
    half = n // 2
    first, second = xs[:half], xs[half:]
    terms = []
    for j1 in range(max(0, j - len(second)), min(j, len(first)) + 1):
        if j1 == 0:
            terms.append(at_least(second, j))
        elif j1 == j:
            terms.append(at_least(first, j))
        else:
            terms.append(("*", at_least(first, j1), at_least(second, j - j1)))
    return balanced("+", terms)


def mux(select: Tree, low: Tree, high: Tree, spelling: int) -> Tree:
    """high if select else low: (s*high)+((!s)*low), or ((!s)+high)*(s+low)."""
    if spelling == 1:
        return ("+", ("*", select, high), ("*", negate(select), low))
    return ("*", ("+", negate(select), high), ("+", select, low))


def mux_tree(selects: Sequence[str], data: Sequence[str], order: Sequence[int],
             spelling: Callable[[], int]) -> Tree:
    """data[i] where i is the number whose bit b is selects[b], as a tree of 2-way muxes, the
    root on select bit order[0], the leaves' parents on order[-1]."""
    def node(level: int, index: int) -> Tree:
        if level == len(order):
            return letter(data[index])
        bit = order[level]
        low, high = node(level + 1, index), node(level + 1, index | 1 << bit)
        return mux(letter(selects[bit]), low, high, spelling())

    return node(0, 0)


def mux_sum_of_products(rng: random.Random, selects: Sequence[str], data: Sequence[str],
                        shuffle: Callable[[random.Random, list], list]) -> Tree:
    """The same function as mux_tree: the OR over the select patterns i of their select
    literals and data[i], the terms and the factors of each in an order that `shuffle` picks."""
    terms = []
    for i in range(len(data)):
        factors = [letter(s) if i >> b & 1 else negate(letter(s)) for b, s in enumerate(selects)]
        terms.append(chain("*", shuffle(rng, factors + [letter(data[i])])))
    return chain("+", shuffle(rng, terms))


def ripple_carries(a: Sequence[Tree], b: Sequence[Tree], carry: Tree,
                   propagate_xor: bool) -> List[Tree]:
    """The carries c_0..c_n of a + b + carry, each from the one below:
    c_(i+1) = (a_i*b_i)+(c_i*(a_i+b_i)), or with a_i xor b_i for a_i+b_i."""
    carries = [carry]
    for x, y in zip(a, b):
        either = ("^", x, y, 1) if propagate_xor else ("+", x, y)
        carries.append(("+", ("*", x, y), ("*", carries[-1], either)))
    return carries


def lookahead_carries(a: Sequence[Tree], b: Sequence[Tree], carry: Tree) -> List[Tree]:
    """The same carries, each from the operands alone: c_i is the OR over j < i of g_j and
    every p_l for j < l < i (g_j = a_j*b_j, p_l = a_l+b_l; the carry in is g_-1)."""
    generates = [carry] + [("*", x, y) for x, y in zip(a, b)]
    propagates = [None] + [("+", x, y) for x, y in zip(a, b)]
    carries = []
    for i in range(len(a) + 1):
        terms = [chain("*", [generates[j]] + propagates[j + 1:i + 1]) for j in range(i + 1)]
        carries.append(chain("+", terms[::-1]))
    return carries


def sum_bits(a: Sequence[Tree], b: Sequence[Tree], carries: Sequence[Tree],
             lookahead: bool) -> List[Tree]:
    """Sum bit i, a_i xor b_i xor c_i: (a^b)^c in the first xor spelling, or a^(b^c) in the
    second."""
    if lookahead:
        return [("^", x, ("^", y, c, 2), 2) for x, y, c in zip(a, b, carries)]
    return [("^", ("^", x, y, 1), c, 1) for x, y, c in zip(a, b, carries)]


def equal_bit(x: Tree, y: Tree, spelling: int) -> Tree:
    """x == y: (x*y)+((!x)*(!y)), ((!x)+y)*(x+(!y)), or !(x xor y)."""
    if spelling == 1:
        return ("+", ("*", x, y), ("*", negate(x), negate(y)))
    if spelling == 2:
        return ("*", ("+", negate(x), y), ("+", x, negate(y)))
    return negate(("^", x, y, 1))


def less_from_bottom(a: Sequence[Tree], b: Sequence[Tree], equal_spelling: int) -> Tree:
    """a < b (bit 0 the least significant), rippled up from bit 0:
    l_(i+1) = ((!a_i)*b_i)+(k_i*l_i), k_i being a_i <= b_i, (!a_i)+b_i (spelling 0), or a_i ==
    b_i in equal_bit's spelling."""
    less = None
    for x, y in zip(a, b):
        here = ("*", negate(x), y)
        if less is None:
            less = here
            continue
        keep = ("+", negate(x), y) if equal_spelling == 0 else equal_bit(x, y, equal_spelling)
        less = ("+", here, ("*", keep, less))
    return less


def less_from_top(a: Sequence[Tree], b: Sequence[Tree], equal_spelling: int) -> Tree:
    """a < b from the most significant bit: the OR over i of (!a_i)*b_i and a_j == b_j for
    every j above i; spelling 0 writes the equal prefix as !(OR of a_j xor b_j)."""
    n = len(a)
    terms = []
    for i in range(n - 1, -1, -1):
        above = list(range(n - 1, i, -1))
        factors: List[Tree] = []
        if above and equal_spelling == 0:
            factors.append(negate(chain("+", [("^", a[j], b[j], 2) for j in above])))
        else:
            factors.extend(equal_bit(a[j], b[j], equal_spelling) for j in above)
        terms.append(chain("*", factors + [negate(a[i]), b[i]]))
    return chain("+", terms)


def distribute(rng: random.Random, x: Tree, p: float, max_factor: int) -> Tree:
    """The same function with x*(y+z) made (x*y)+(x*z), and x+(y*z) made (x+y)*(x+z), at about
    a share p of the nodes where a child is of the dual operator, bottom up, the factor x (of at
    most max_factor leaves, which bounds the growth) written twice; each new node's operands in
    either order."""
    op = x[0]
    if op == "v":
        return x
    if op == "!":
        return negate(distribute(rng, x[1], p, max_factor))
    left, right = distribute(rng, x[1], p, max_factor), distribute(rng, x[2], p, max_factor)
    dual = "+" if op == "*" else "*"
    if rng.random() >= p:
        return (op, left, right)
    if right[0] == dual and leaf_count(left) <= max_factor:
        factor, spread = left, right
    elif left[0] == dual and leaf_count(right) <= max_factor:
        factor, spread = right, left
    else:
        return (op, left, right)

    def product(y: Tree) -> Tree:
        return (op, factor, y) if rng.getrandbits(1) else (op, y, factor)

    return (dual, product(spread[1]), product(spread[2]))
