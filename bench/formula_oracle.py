"""What satsweep must report for a line, computed independently of the program.

Two oracles, both giving the verdict and the number of error lines the line must write:
- truth_table_outcome: converts the line to postfix as the program's grammar says and evaluates
  it once over all assignments at the same time, one bit per assignment (for up to about 12
  letters; cost grows with 2^n);
- cnf_outcome: for CNF lines, from their first satisfying assignment in search order, which a
  small DPLL solver finds without enumerating the assignments before it (for up to 26 letters),
  or, for wide clauses near their threshold, where that search takes minutes,
  split_first_solution: truth tables of the last 16 variables, one per assignment of the
  others, each clause clearing its bits in the tables where it can be false.

Search order: the distinct letters sorted alphabetically, the first one the most significant
digit, the all-zeros assignment first.
"""

import random
from typing import Dict, List, NamedTuple, Optional, Sequence, Tuple

LETTERS = "abcdefghijklmnopqrstuvwxyz"
OPERANDS = LETTERS + "01"


class Outcome(NamedTuple):
    exists: bool
    error_lines: int

    def as_text(self) -> str:
        return f"{'Exists' if self.exists else 'Not Exists'} {self.error_lines}"


def to_postfix(line: str) -> List[str]:
    """The postfix tokens of a line: "+" and "*" share one rank and group from the left, "!"
    reaches to the end of its group, an open "(" stays as a token, a stray ")" is passed over."""
    out: List[str] = []
    stack: List[str] = []
    for s in line:
        if s in OPERANDS:
            out.append(s)
        elif s in "(!":
            stack.append(s)
        elif s == ")":
            while stack and stack[-1] != "(":
                out.append(stack.pop())
            if stack:
                stack.pop()
        elif s in "+*":
            while stack and stack[-1] in "+*":
                out.append(stack.pop())
            stack.append(s)
    out.extend(reversed(stack))
    return out


def _projection(n: int, k: int) -> int:
    """Bit i is the value of the k-th letter in assignment i (letter 0 the most significant)."""
    half = 1 << (n - 1 - k)
    period = 2 * half
    unit = ((1 << half) - 1) << half
    return unit * (((1 << (1 << n)) - 1) // ((1 << period) - 1))


def truth_table_outcome(line: str) -> Outcome:
    """Evaluates the line over all 2^n assignments at once and counts its error lines: one per
    "(" token met, plus one for an operator short of operands (which ends that evaluation with
    false), in each evaluation up to the first true one."""
    tokens = to_postfix(line)
    letters = sorted({t for t in tokens if t in LETTERS})
    n = len(letters)
    full = (1 << (1 << n)) - 1
    pattern = {c: _projection(n, k) for k, c in enumerate(letters)}
    table, per_evaluation = postfix_values(tokens, pattern, full)
    return _outcome(table != 0, _first_set_bit(table), n, per_evaluation)


def postfix_values(tokens: Sequence[str], pattern: Dict[str, int], full: int) -> Tuple[int, int]:
    """Postfix tokens evaluated on many assignments at once, bit i of pattern[c] being letter
    c's value in assignment i (every letter of the tokens needs one): the values, bit i for
    assignment i, and the error lines that each evaluation writes."""
    stack: List[int] = []
    res = 0
    per_evaluation = 0
    for t in tokens:
        if t in pattern:
            stack.append(pattern[t])
        elif t in "01":
            stack.append(full if t == "1" else 0)
        elif t in "!+*":
            if len(stack) < (1 if t == "!" else 2):
                return 0, per_evaluation + 1
            if t == "!":
                res = full & ~stack.pop()
            else:
                right, left = stack.pop(), stack.pop()
                res = (left & right) if t == "*" else (left | right)
            stack.append(res)
        else:
            per_evaluation += 1
            stack.append(res)
    return (stack[-1] if stack else 0), per_evaluation


def sampled_values(line: str, assignments: int, seed: int) -> Tuple[int, Dict[str, int], int]:
    """The line evaluated on `assignments` random assignments of its letters at once (for lines
    with too many letters for a truth table): its values, the letters' patterns and the mask of
    all assignments."""
    rng = random.Random(seed)
    tokens = to_postfix(line)
    full = (1 << assignments) - 1
    pattern = {c: rng.getrandbits(assignments) for c in sorted({t for t in tokens if t in LETTERS})}
    return postfix_values(tokens, pattern, full)[0], pattern, full


def _first_set_bit(table: int) -> int:
    return (table & -table).bit_length() - 1


def _outcome(exists: bool, first_index: int, n: int, per_evaluation: int) -> Outcome:
    evaluations = first_index + 1 if exists else 1 << n
    return Outcome(exists, per_evaluation * evaluations)


# A literal is +(k+1) for the k-th variable and -(k+1) for its negation.
Clause = Tuple[int, ...]


def _propagate(values: List[int], clauses: Sequence[Clause]) -> bool:
    """Assigns every literal that a clause forces; False on a clause with no literal left."""
    changed = True
    while changed:
        changed = False
        for clause in clauses:
            open_literal = 0
            open_count = 0
            for lit in clause:
                v = values[abs(lit) - 1]
                if v == -1:
                    open_literal = lit
                    open_count += 1
                elif (v == 1) == (lit > 0):
                    break
            else:
                if open_count == 0:
                    return False
                if open_count == 1:
                    values[abs(open_literal) - 1] = 1 if open_literal > 0 else 0
                    changed = True
    return True


def first_solution(n: int, clauses: Sequence[Clause]) -> Optional[List[int]]:
    """The first satisfying assignment in search order, or None.

    Branching always on the lowest unassigned variable, 0 before 1, finds the first one: a
    propagated value holds in every solution below the node, so it never skips an earlier one."""
    stack = [[-1] * n]
    while stack:
        values = stack.pop()
        if not _propagate(values, clauses):
            continue
        try:
            k = values.index(-1)
        except ValueError:
            return values
        one = values.copy()
        one[k] = 1
        values[k] = 0
        stack.append(one)
        stack.append(values)
    return None


# The variables split_first_solution evaluates at once, as one truth table per assignment of
# the others: tables of 2^16 bits (8 KB), whose "&" costs about a microsecond.
SPLIT_LOW = 16


def split_first_solution(n: int, clauses: Sequence[Clause]) -> Optional[List[int]]:
    """The same answer as first_solution, for CNFs too wide or too near the threshold for its
    search: the last SPLIT_LOW variables are evaluated at once, one bit per assignment, in a
    table for each assignment of the first ones. A clause clears, in each table where its
    literals over the first variables are all false, the bits where its other literals are
    false too; that is the subcube of tables with those variables fixed, so a clause with h
    literals among the first n - SPLIT_LOW variables costs 2^(n - SPLIT_LOW - h) "&"s. The
    first table with a bit left, and its lowest bit, give the first solution in search order."""
    high = max(0, n - SPLIT_LOW)
    low = n - high
    full = (1 << (1 << low)) - 1
    positive = [_projection(low, k) for k in range(low)]
    negative = [full & ~p for p in positive]
    tables = [full] * (1 << high)
    all_high = (1 << high) - 1
    for clause in clauses:
        mask = 0      # the low literals' values: bits where the clause holds whatever the high
        fixed = 0     # the high variables in the clause
        falsify = 0   # their values that make their literals false
        tautology = False
        for lit in clause:
            v = abs(lit) - 1
            if v < high:
                bit = 1 << (high - 1 - v)
                value = bit if lit < 0 else 0
                if fixed & bit and falsify & bit != value:
                    tautology = True
                fixed |= bit
                falsify |= value
            else:
                mask |= positive[v - high] if lit > 0 else negative[v - high]
        if tautology or mask == full:
            continue
        free = all_high & ~fixed
        sub = free
        while True:  # every assignment of the free high variables
            tables[falsify | sub] &= mask
            if sub == 0:
                break
            sub = (sub - 1) & free
    for h, table in enumerate(tables):
        if table:
            index = (h << low) | _first_set_bit(table)
            return [(index >> (n - 1 - k)) & 1 for k in range(n)]
    return None


def assignment_index(values: Sequence[int]) -> int:
    index = 0
    for v in values:
        index = 2 * index + v
    return index


def cnf_outcome(n: int, solution: Optional[Sequence[int]], open_parens: int = 0) -> Outcome:
    """Outcome of a CNF line over n distinct letters whose first solution is `solution`, with
    `open_parens` "(" left open before it. The CNF must hold two literals at least: its postfix
    text then ends with an operator, and every "(" token behind it pushes that operator's value,
    the formula's own, so only the count of error lines changes."""
    first = assignment_index(solution) if solution is not None else -1
    return _outcome(solution is not None, first, n, open_parens)
