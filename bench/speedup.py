"""Whole runs of satsweep on 1, 2, 4 and 8 CPUs (taskset on the first k CPUs of this process's
affinity mask), side by side: the CPU counts take turns within every round of runs, so that all of
them see the same load. Works whatever the binary does with the CPUs it is given."""

import os
import statistics
from pathlib import Path
from typing import Callable, Dict, List, NamedTuple, Sequence

CPU_COUNTS = (1, 2, 4, 8)


class Row(NamedTuple):
    case: str
    lines: int
    walls: Dict[int, float]  # median whole-run wall time per CPU count
    checks: Dict[int, str]


def lines(count: int) -> str:
    return f"{count:,} line" + ("" if count == 1 else "s")


def cpu_lists() -> Dict[int, str]:
    """The taskset CPU list for each count that this process's affinity mask can give."""
    mine = sorted(os.sched_getaffinity(0))
    return {k: ",".join(str(c) for c in mine[:k]) for k in CPU_COUNTS if k <= len(mine)}


def measure(case: str, family, runs: int, run_on: Callable, check: Callable) -> Row:
    """`run_on(cpu_list)` runs the program once on the family's folder; `check(runs)` says
    whether their verdicts and output are the expected ones."""
    lists = cpu_lists()
    done: Dict[int, List] = {k: [] for k in lists}
    for _ in range(runs):
        for k, cpus in lists.items():
            done[k].append(run_on(cpus))
    walls = {k: statistics.median(r.wall for r in done[k]) for k in lists}
    return Row(case, len(family.lines), walls, {k: check(family, done[k]) for k in lists})


def print_row(row: Row, seconds: Callable[[float], str]) -> None:
    one = row.walls.get(1)
    print(f"  {row.case} ({lines(row.lines)}), median whole-run wall per CPU count:")
    for k, wall in row.walls.items():
        gain = f", {one / wall:.2f} x the speed of 1 CPU" if one else ""
        print(f"    {k} CPU{'s' if k > 1 else ' '}  {seconds(wall)}{gain}  (verdicts {row.checks[k]})")


def markdown_table(rows: Sequence[Row], seconds: Callable[[float], str]) -> str:
    counts = [k for k in CPU_COUNTS if any(k in r.walls for r in rows)]
    head = "| Input | " + " | ".join(f"{k} CPU{'s' if k > 1 else ''}" for k in counts) + " |"
    out = [head, "|---|" + "---|" * len(counts)]
    for r in rows:
        one = r.walls.get(1)
        cells = []
        for k in counts:
            wall = r.walls.get(k)
            if wall is None:
                cells.append("-")
            elif k == 1 or not one:
                cells.append(seconds(wall))
            else:
                cells.append(f"{seconds(wall)} ({one / wall:.2f}x)")
        out.append(f"| {r.case} ({lines(r.lines)}) | " + " | ".join(cells) + " |")
    return "\n".join(out)


def taskset_prefix(cpus: str) -> List[str]:
    return [str(Path("/usr/bin/taskset")), "-c", cpus]
