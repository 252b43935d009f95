"""What a line costs in the company of others: one build of satsweep on one CPU and on several,
family by family.

Each family is generated once; the program then runs on it under `taskset -c` with each CPU set
in turn (one CPU, then the others, round after round), so that all see the same load. Per family
and CPU set it prints, medians over the runs, the whole run's wall time, the sum of the report's
`Time :` values and the user plus system CPU time of the run, each also as a ratio to the first
CPU set's. Verdicts are checked against the generator's. Nothing here is asserted: the figures
are for reading.

    python3 bench/company.py build/bench/satsweep --runs 5 --cpus 0,0-7
"""

import argparse
import resource
import statistics
import sys
import tempfile
from pathlib import Path
from typing import List, Tuple

import run_families

DEFAULT_FAMILIES = ["HARD", "K7", "K5", "ADDER", "DISTRIB", "CMP", "MUX"]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", type=Path)
    parser.add_argument("--families", default=",".join(DEFAULT_FAMILIES))
    parser.add_argument("--cpus", default="0,0-7",
                        help="the CPU sets taskset -c gets, one per column, split by commas "
                             "outside ranges (default: 0,0-7)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--max-lines", type=int, default=-1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--long-tokens", type=int, default=100_000)
    return parser.parse_args()


def cpu_sets(text: str) -> List[str]:
    """"0,0-7" is two sets; a set of several single CPUs is written as a range or with "+"."""
    return [part.replace("+", ",") for part in text.split(",") if part]


def children_cpu_seconds() -> float:
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def one_run(program: Path, family: run_families.Family, cpus: str,
            timeout: float) -> Tuple[float, float, float, bool]:
    before = children_cpu_seconds()
    run = run_families.run_program(program, family.folder, timeout, prefix=["taskset", "-c", cpus])
    cpu = children_cpu_seconds() - before
    expected = [outcome.exists for outcome in family.expected]
    holds = not run.timed_out and [entry.exists for entry in run.entries] == expected
    return run.wall, sum(entry.seconds for entry in run.entries), cpu, holds


def measure_family(name: str, args, sets: List[str], scratch: Path) -> List[List[str]]:
    family = run_families.make_family(name, args, scratch / name, tokens=args.long_tokens)
    runs = {cpus: [] for cpus in sets}
    for _ in range(args.runs):
        for cpus in sets:
            runs[cpus].append(one_run(args.program, family, cpus, args.timeout))
    median = {cpus: [statistics.median(r[i] for r in runs[cpus]) for i in range(3)]
              for cpus in sets}
    first = median[sets[0]]
    rows = []
    for cpus in sets:
        wall, solving, cpu = median[cpus]
        verdicts = "yes" if all(r[3] for r in runs[cpus]) else "NO"
        rows.append([name, cpus, run_families.seconds(wall), run_families.seconds(solving),
                     f"{solving / first[1]:.2f}" if first[1] > 0 else "-",
                     run_families.seconds(cpu), f"{cpu / first[2]:.2f}" if first[2] > 0 else "-",
                     verdicts])
    return rows


def main() -> int:
    args = parse_args()
    if not args.program.is_file():
        sys.exit(f"company.py: no program at {args.program}")
    args.program = args.program.resolve()  # it runs in a scratch folder
    sets = cpu_sets(args.cpus)
    header = ["family", "CPUs", "wall", "Time :", "ratio", "CPU time", "ratio", "verdicts"]
    rows = []
    with tempfile.TemporaryDirectory(prefix="company_") as scratch:
        for name in filter(None, args.families.split(",")):
            for row in measure_family(name, args, sets, Path(scratch)):
                rows.append(row)
                print(" | ".join(row), flush=True)
    print()
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    return 0 if all(row[-1] == "yes" for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
