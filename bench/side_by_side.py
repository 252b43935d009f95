"""satsweep beside the general solvers and beside the unpruned search, line by line.

The solvers, z3 and picosat, run in a child process under an interpreter that has them
(peer_solvers.py, by default with /usr/bin/python3), which times the solver call alone; the
unpruned search runs as the program unpruned_satsweep, timed by its own report. Every figure is a
sum of per-line solving times over a family's lines.
"""

import json
import os
import select
import signal
import statistics
import subprocess
import time
from pathlib import Path
from typing import Callable, Dict, List, NamedTuple, Optional, Sequence

BENCH_DIR = Path(__file__).resolve().parent
PEERS = ("z3", "picosat")


class Solved(NamedTuple):
    exists: Optional[bool]  # None when the solver ran out of time on the line
    seconds: float


Lines = List[Optional[Solved]]  # per line; None: not decided (failed, or not reached)


def run_peer(python: Path, solver: str, input_path: Path, count: int, timeout: float) -> Lines:
    """Every line of `input_path` decided by `solver`. A line whose solver call passes `timeout`
    seconds is stopped and counts as Solved(None, timeout); a line that fails stays None. Either
    way the next line starts in a fresh process."""
    results: Lines = [None] * count
    first = 0
    while first < count:
        command = [str(python), str(BENCH_DIR / "peer_solvers.py"), solver, str(input_path),
                   str(first)]
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        stuck = read_peer(process, results, timeout, first)
        if stuck is None:
            break
        if stuck[1]:
            results[stuck[0]] = Solved(None, timeout)
        first = stuck[0] + 1
    return results


def read_peer(process: subprocess.Popen, results: Lines, timeout: float, first: int):
    """Collects the child's results. None when it decided every line it was given; else (line,
    timed_out) for the line it stopped on, having been killed or having failed."""
    fd = process.stdout.fileno()
    pending = b""
    current, since = None, None
    next_line = None
    try:
        while True:
            wait = None
            if since is not None and timeout > 0:
                wait = max(0.0, since + timeout - time.monotonic())
            ready, _, _ = select.select([fd], [], [], wait)
            if not ready:
                os.killpg(process.pid, signal.SIGKILL)
                return current, True
            chunk = os.read(fd, 1 << 16)
            if not chunk:
                break
            pending += chunk
            while b"\n" in pending:
                row, pending = pending.split(b"\n", 1)
                message = json.loads(row)
                if message.get("solving"):
                    current, since = message["line"], time.monotonic()
                else:
                    results[message["line"]] = Solved(message["exists"], message["seconds"])
                    next_line, current, since = message["line"] + 1, None, None
    finally:
        process.stdout.close()
        process.wait()
    if process.returncode == 0:
        return None
    if current is not None:
        return current, False
    # It failed before it started solving a line: that line is the one after the last result.
    start = next_line if next_line is not None else first
    return (start, False) if start < len(results) else None


class Comparison(NamedTuple):
    """One run's sums over the lines both sides of a ratio decided."""
    satsweep: float  # over every line satsweep decided
    peers: Dict[str, float]  # per solver, over the lines that satsweep and both solvers decided
    peer_lines: int
    peer_bound: bool  # a solver ran out of time on some line: its sum is a lower bound
    satsweep_on_peer_lines: float
    unpruned: Optional[float]  # over the lines that satsweep and the unpruned search decided
    satsweep_on_unpruned_lines: float
    unpruned_lines: int


def compare(mine: Lines, peers: Dict[str, Lines], unpruned: Optional[Lines]) -> Comparison:
    count = len(mine)
    decided = [i for i in range(count) if mine[i] is not None]
    both = [i for i in decided if all(p[i] is not None for p in peers.values())]
    bound = any(peers[s][i].exists is None for s in peers for i in both)
    sums = {s: sum(peers[s][i].seconds for i in both) for s in peers}
    beside = [i for i in decided if unpruned is not None and unpruned[i] is not None]
    return Comparison(
        satsweep=sum(mine[i].seconds for i in decided),
        peers=sums, peer_lines=len(both), peer_bound=bound,
        satsweep_on_peer_lines=sum(mine[i].seconds for i in both),
        unpruned=sum(unpruned[i].seconds for i in beside) if unpruned is not None else None,
        satsweep_on_unpruned_lines=sum(mine[i].seconds for i in beside),
        unpruned_lines=len(beside))


def check_verdicts(expected: Sequence[bool], decided: Lines) -> str:
    timed_out = sum(1 for d in decided if d is not None and d.exists is None)
    missing = sum(1 for d in decided if d is None)
    for i, d in enumerate(decided):
        if d is not None and d.exists is not None and d.exists != expected[i]:
            return f"WRONG verdict on line {i + 1}"
    notes = ([f"{timed_out} timed out"] if timed_out else []) + (
        [f"{missing} not decided"] if missing else [])
    return "ok" + (f" ({', '.join(notes)})" if notes else "")


class Summary(NamedTuple):
    family: str
    lines: int
    runs: int
    satsweep: float
    peers: Dict[str, float]
    best_peer: str
    over_peer: float
    peer_lines: int
    peer_bound: bool
    unpruned: Optional[float]
    over_unpruned: Optional[float]
    unpruned_lines: int


def summarise(family: str, lines: int, comparisons: Sequence[Comparison]) -> Summary:
    """Medians over the runs of every sum and of every run's ratios."""
    median = statistics.median
    peers = {s: median(c.peers[s] for c in comparisons) for s in PEERS}
    best = min(PEERS, key=lambda s: peers[s])

    def ratio(a: float, b: float) -> float:
        return a / b if b > 0 else float("inf")

    over_peer = median(ratio(c.satsweep_on_peer_lines, min(c.peers.values()))
                       for c in comparisons)
    with_unpruned = [c for c in comparisons if c.unpruned is not None]
    return Summary(
        family, lines, len(comparisons), median(c.satsweep for c in comparisons), peers, best,
        over_peer, min(c.peer_lines for c in comparisons),
        any(c.peer_bound for c in comparisons),
        median(c.unpruned for c in with_unpruned) if with_unpruned else None,
        median(ratio(c.satsweep_on_unpruned_lines, c.unpruned) for c in with_unpruned)
        if with_unpruned else None,
        min((c.unpruned_lines for c in with_unpruned), default=0))


def print_summary(s: Summary, seconds: Callable[[float], str]) -> None:
    bound = " (a solver timed out: its sum a lower bound)" if s.peer_bound else ""
    print(f"  side by side             medians of {s.runs} run(s), solving time summed over"
          f" {s.lines} lines{bound}")
    unpruned = seconds(s.unpruned) if s.unpruned is not None else "not run"
    print(f"    satsweep {seconds(s.satsweep)}, z3 {seconds(s.peers['z3'])},"
          f" picosat {seconds(s.peers['picosat'])}, unpruned {unpruned}")
    peer_scope = "" if s.peer_lines == s.lines else f" on the {s.peer_lines} lines all decided"
    at_most = "at most " if s.peer_bound else ""
    print(f"    satsweep / best peer ({s.best_peer}) {at_most}{s.over_peer:.3g}{peer_scope}"
          "  (target <= 1)")
    if s.over_unpruned is not None:
        scope = "" if s.unpruned_lines == s.lines else f" on the {s.unpruned_lines} lines both decided"
        print(f"    satsweep / unpruned {s.over_unpruned:.3g}{scope}  (target <= 1)")


def markdown_table(summaries: Sequence[Summary], seconds: Callable[[float], str]) -> str:
    rows = ["| Family | Lines | satsweep | z3 | picosat | unpruned | satsweep / best peer |"
            " satsweep / unpruned |", "|---|---|---|---|---|---|---|---|"]
    for s in summaries:
        bound = ">= " if s.peer_bound else ""
        unpruned = seconds(s.unpruned) if s.unpruned is not None else "-"
        over_unpruned = f"{s.over_unpruned:.3g}" if s.over_unpruned is not None else "-"
        at_most = "<= " if s.peer_bound else ""
        rows.append(f"| {s.family} | {s.lines} | {seconds(s.satsweep)} |"
                    f" {bound}{seconds(s.peers['z3'])} | {bound}{seconds(s.peers['picosat'])} |"
                    f" {unpruned} | {at_most}{s.over_peer:.3g} ({s.best_peer}) |"
                    f" {over_unpruned} |")
    return "\n".join(rows)
