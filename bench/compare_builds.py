"""Two builds of satsweep side by side on one CPU, family by family.

Each family is generated once; the two programs then run on it in turn (A, B, A, B, ...) under
`taskset -c CPU`, so that both see the same load. Per family it prints, medians over the runs,
the whole run's wall time and the sum of the report's `Time :` values for each build, and the
ratio B / A of each, computed within each pair of runs and then the median. Verdicts of both
builds are checked against the generator's. Nothing here is asserted: the figures are for
reading.

    python3 bench/compare_builds.py OLD/satsweep build/bench/satsweep --runs 5
"""

import argparse
import statistics
import sys
import tempfile
from pathlib import Path
from typing import List

import run_families

DEFAULT_FAMILIES = ["U26", "S26", "R20", "SMALL", "LONG", "OPEN", "MITER", "XOR_MITER",
                    "PARITY2", "PARITY_SHUFFLED", "CNF_NONROOT", "K7", "K5", "CARD", "MUX",
                    "ADDER", "CMP", "DISTRIB", "XOR_CNF", "OR_ROOT", "HARD"]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before", type=Path, help="the build to compare against")
    parser.add_argument("after", type=Path, help="the build being measured")
    parser.add_argument("--families", default=",".join(DEFAULT_FAMILIES))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", default="0", help="what taskset -c gets (default: CPU 0)")
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--max-lines", type=int, default=-1)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--long-tokens", type=int, default=100_000)
    return parser.parse_args()


def solving_sum(run: run_families.Run) -> float:
    return sum(entry.seconds for entry in run.entries)


def verdicts_hold(family: run_families.Family, runs: List[run_families.Run]) -> bool:
    expected = [outcome.exists for outcome in family.expected]
    return all([entry.exists for entry in run.entries] == expected for run in runs)


def ratio(after: float, before: float) -> float:
    return after / before if before > 0 else float("nan")


def compare_family(name: str, args, scratch: Path) -> List[str]:
    family = run_families.make_family(name, args, scratch / name, tokens=args.long_tokens)
    prefix = ["taskset", "-c", args.cpu]
    before: List[run_families.Run] = []
    after: List[run_families.Run] = []
    for _ in range(args.runs):
        before.append(run_families.run_program(args.before, family.folder, args.timeout,
                                                prefix=prefix))
        after.append(run_families.run_program(args.after, family.folder, args.timeout,
                                               prefix=prefix))
    wall_ratio = statistics.median(ratio(b.wall, a.wall) for a, b in zip(before, after))
    time_ratio = statistics.median(
        ratio(solving_sum(b), solving_sum(a)) for a, b in zip(before, after))
    verdicts = "yes" if verdicts_hold(family, before) and verdicts_hold(family, after) else "NO"
    return [name, str(len(family.lines)),
            run_families.seconds(statistics.median(r.wall for r in before)),
            run_families.seconds(statistics.median(r.wall for r in after)),
            f"{wall_ratio:.2f}",
            run_families.seconds(statistics.median(solving_sum(r) for r in before)),
            run_families.seconds(statistics.median(solving_sum(r) for r in after)),
            f"{time_ratio:.2f}", verdicts]


def main() -> int:
    args = parse_args()
    # The programs run in a scratch folder, where a relative path would name nothing.
    for build in (args.before, args.after):
        if not build.is_file():
            sys.exit(f"compare_builds.py: no program at {build}")
    args.before, args.after = args.before.resolve(), args.after.resolve()
    header = ["family", "lines", "wall before", "wall after", "after / before",
              "Time : before", "Time : after", "after / before", "verdicts"]
    rows = []
    with tempfile.TemporaryDirectory(prefix="compare_builds_") as scratch:
        for name in filter(None, args.families.split(",")):
            rows.append(compare_family(name, args, Path(scratch)))
            print(" | ".join(rows[-1]), flush=True)
    print()
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(row) + " |")
    return 0 if all(row[-1] == "yes" for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
