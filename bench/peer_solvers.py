#!/usr/bin/env python3
"""Decides formula lines with a general solver, timing the solver call alone.

  peer_solvers.py z3|picosat FILE [FIRST_LINE]

Run by run_families.py with an interpreter that has python3-z3 and python3-pycosat (Debian's
/usr/bin/python3). Each line of FILE, from FIRST_LINE (0-based, default 0), is read by the
program's grammar (formula_oracle.to_postfix) into a graph in which identical subformulas are one
node, then:
  z3       the graph as one z3 expression; the time is that of Solver.check() alone;
  picosat  the graph Tseitin-encoded to CNF (one variable per letter and per "*" or "+" node,
           "!" a negated literal); the time is that of pycosat.solve() alone.
Per line it prints two JSON lines, flushed: {"line": i, "solving": true} just before the solver
call, so that the caller can time it out, then {"line": i, "exists": bool, "seconds": float}.

The graph follows the program's evaluation: a "(" token left open stands for the value of the
operator applied last (false before any), an operator short of operands makes the line false,
the line's value is the top of the stack (false when empty).
"""

import json
import os
import sys
import time
from pathlib import Path
from typing import Dict, List, Tuple

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from formula_oracle import LETTERS, to_postfix  # noqa: E402

Node = Tuple  # ("v", letter) | ("c", bool) | ("!", id) | ("*", id, id) | ("+", id, id)


class Graph:
    """Formula nodes numbered in the order made, so operands come before their users."""

    def __init__(self) -> None:
        self.nodes: List[Node] = []
        self.index: Dict[Node, int] = {}

    def node(self, key: Node) -> int:
        found = self.index.get(key)
        if found is None:
            found = self.index[key] = len(self.nodes)
            self.nodes.append(key)
        return found


def parse(line: str) -> Tuple[Graph, int]:
    """The line's graph and the node of its value."""
    graph = Graph()
    false = graph.node(("c", False))
    stack: List[int] = []
    last = false
    for t in to_postfix(line):
        if t in LETTERS:
            stack.append(graph.node(("v", t)))
        elif t in "01":
            stack.append(graph.node(("c", t == "1")))
        elif t in "!+*":
            if len(stack) < (1 if t == "!" else 2):
                return graph, false
            if t == "!":
                last = graph.node(("!", stack.pop()))
            else:
                right, left = stack.pop(), stack.pop()
                last = graph.node((t, left, right))
            stack.append(last)
        else:
            stack.append(last)
    return graph, (stack[-1] if stack else false)


def solve_z3(graph: Graph, root: int) -> Tuple[bool, float]:
    """The graph built through z3's C interface, about four times as fast as its Python
    operators on lines of 100,000 nodes (building is not timed; this only shortens the run)."""
    import z3

    ctx = z3.main_ctx()
    pair = z3.Ast * 2
    made: List[z3.BoolRef] = []
    for key in graph.nodes:
        op = key[0]
        if op == "v":
            made.append(z3.Bool(key[1]))
        elif op == "c":
            made.append(z3.BoolVal(key[1]))
        elif op == "!":
            made.append(z3.BoolRef(z3.Z3_mk_not(ctx.ref(), made[key[1]].as_ast()), ctx))
        else:
            operands = pair(made[key[1]].as_ast(), made[key[2]].as_ast())
            make = z3.Z3_mk_and if op == "*" else z3.Z3_mk_or
            made.append(z3.BoolRef(make(ctx.ref(), 2, operands), ctx))
    solver = z3.Solver()
    solver.add(made[root])
    start = time.perf_counter()
    verdict = solver.check()
    elapsed = time.perf_counter() - start
    if verdict == z3.unknown:
        raise RuntimeError("z3 gave up")
    return verdict == z3.sat, elapsed


def tseitin(graph: Graph, root: int) -> List[List[int]]:
    """Clauses true exactly when every node variable holds its node's value and the root is
    true; variable 1 is the constant true."""
    literal: List[int] = []
    clauses: List[List[int]] = [[1]]
    count = 1
    for key in graph.nodes:
        op = key[0]
        if op == "c":
            literal.append(1 if key[1] else -1)
        elif op == "!":
            literal.append(-literal[key[1]])
        else:
            count += 1
            g = count
            literal.append(g)
            if op == "v":
                continue
            a, b = literal[key[1]], literal[key[2]]
            if op == "*":
                clauses += [[-g, a], [-g, b], [g, -a, -b]]
            else:
                clauses += [[g, -a], [g, -b], [-g, a, b]]
    clauses.append([literal[root]])
    return clauses


def solve_picosat(graph: Graph, root: int) -> Tuple[bool, float]:
    import pycosat

    clauses = tseitin(graph, root)
    start = time.perf_counter()
    model = pycosat.solve(clauses)
    elapsed = time.perf_counter() - start
    if model == "UNKNOWN":
        raise RuntimeError("picosat gave up")
    return model != "UNSAT", elapsed


SOLVERS = {"z3": solve_z3, "picosat": solve_picosat}


def main() -> int:
    solver = SOLVERS[sys.argv[1]]
    lines = Path(sys.argv[2]).read_text(encoding="latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    for i in range(first, len(lines)):
        graph, root = parse(lines[i])
        print(json.dumps({"line": i, "solving": True}), flush=True)
        exists, seconds = solver(graph, root)
        print(json.dumps({"line": i, "exists": exists, "seconds": seconds}), flush=True)
    return 0


if __name__ == "__main__":
    status = main()
    sys.stdout.flush()
    # Tearing down z3's context after a deeply nested line can take longer than every line
    # together: nothing is left to release that the system does not.
    os._exit(status)
