"""Long lines under a limit on memory, on one CPU and on several: the same status, report (times
masked) and standard output, or not.

Each case is a file of long lines of three-literal clauses, run under `ulimit -v` at a given
limit on each CPU set. A run on several CPUs reads lines ahead and decides them side by side, so
it holds more at once; the program decides a line that ran out of memory beside others again
alone, and keeps the lines read ahead within a share of the limit. Printed per case and CPU set:
the exit status, the message on standard error and whether the run shows what the first CPU set
showed. With --least, the least limit under which each CPU set gives status 0 is found instead
(to 256 KiB), which says how much more several CPUs need. Nothing is asserted.

    python3 bench/memory_beside.py build/release/satsweep --cpus 0,0-1,0-4
    python3 bench/memory_beside.py build/release/satsweep --cases six --least
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

UNIT = "(a+(!b)+c)*(d+e+(!f))*(g+h+(!i)+j)*"


def long_line(length: int) -> str:
    return UNIT * (length // len(UNIT)) + "a\n"


# name: (lines, limit in KiB)
CASES = {
    "two100": (lambda: long_line(100_000_000) * 2 + "b*!b\n", 870_400),
    "two116": (lambda: long_line(116_000_000) * 2, 983_040),
    "six": (lambda: long_line(1_900_000) * 6 + "b*!b\n", 28_672),
    "six114": (lambda: long_line(1_900_000) * 6 + long_line(114_000_000) + "b*!b\n", 972_800),
}


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", type=Path)
    parser.add_argument("--cases", default=",".join(CASES))
    parser.add_argument("--cpus", default="0,0-1,0-4", help="CPU sets for taskset, the first the reference")
    parser.add_argument("--least", action="store_true", help="find the least limit per CPU set")
    return parser.parse_args()


def run(program: Path, folder: Path, cpus: str, limit_kib: int):
    command = f"ulimit -v {limit_kib}; exec taskset -c {cpus} {program.resolve()}"
    done = subprocess.run(["bash", "-c", command], cwd=folder, capture_output=True)
    report = (folder / "result.txt").read_bytes() if (folder / "result.txt").exists() else b""
    masked = re.sub(rb"Time : [^\r\n]*", b"Time : T", report)
    return done.returncode, done.stderr.decode(errors="replace").strip(), masked, done.stdout


def least_limit(program: Path, folder: Path, cpus: str, high_kib: int) -> int:
    low, high = 1024, high_kib
    while run(program, folder, cpus, high)[0] != 0:
        low, high = high, high * 2
    while high - low > 256:
        middle = (low + high) // 2
        if run(program, folder, cpus, middle)[0] == 0:
            high = middle
        else:
            low = middle
    return high


def main() -> int:
    args = parse_args()
    cpu_sets = args.cpus.split(",")
    for name in args.cases.split(","):
        make, limit = CASES[name]
        with tempfile.TemporaryDirectory() as scratch:
            folder = Path(scratch)
            (folder / "input_date.txt").write_text(make())
            if args.least:
                for cpus in cpu_sets:
                    print(f"{name:8} cpus {cpus:6} least limit {least_limit(args.program, folder, cpus, limit)} KiB",
                          flush=True)
                continue
            first = None
            for cpus in cpu_sets:
                shown = run(args.program, folder, cpus, limit)
                first = first or shown
                same = "same as " + cpu_sets[0] if shown == first else "DIFFERS from " + cpu_sets[0]
                print(f"{name:8} limit {limit} KiB cpus {cpus:6} status {shown[0]} "
                      f"{shown[1] or '-':34} {same}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
