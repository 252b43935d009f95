#!/usr/bin/env python3
"""Whole-run benchmarks of satsweep on the generated families, with the ratios of its targets.

Builds nothing. Build first, in the repository root:
    cmake --preset bench && cmake --build --preset bench
Then:
    python3 bench/run_families.py [BINARY] [--families U26,S26,...] [--runs 5]
        [--timeout SECONDS] [--max-lines N] [--reference-lines 5] [--seed 1]
        [--long-tokens 100000] [--keep DIR] [--no-compare] [--peer-python /usr/bin/python3]
        [--peer-timeout 60] [--peer-lines 1000] [--speedup] [--against REV]

BINARY defaults to build/bench/satsweep; report_only, reference_satsweep, unpruned_satsweep and
search_bench are taken from the same folder. Every family is generated into a scratch folder with
a fixed seed and run --runs times. Per family it prints the median wall time of the whole run, the
per-formula "Time : " values of result.txt (each formula's median over the runs, then their
median, mean and maximum), the bytes of standard output (sent to a file), the peak resident
memory, and whether every verdict and the count of error lines are the expected ones. Then the
ratios, each measured side by side in this run:
  U26    search vs the unpruned block search over all 2^26 assignments (from search_bench)
  R20    reference_satsweep, one assignment at a time, on the first --reference-lines lines,
         against satsweep on the same lines, per formula
  SMALL  the whole run against report_only, which writes the same report deciding nothing
  LONG   peak memory against 32 MiB + 8 x the longest line; time per byte of line, beside that
         of the same lines generated at a tenth of the length
  OPEN   error lines per second against plain 1 MiB writes of as many bytes, and the same
         run with standard output on /dev/null (counted, not written): the search's share
Every family, unless --no-compare: after each run of satsweep, z3 and picosat (peer_solvers.py,
run by --peer-python) and unpruned_satsweep decide the same lines (the first --peer-lines); the
sums of their solving times, medians over the runs, and the ratios satsweep / best solver and
satsweep / unpruned, each a median of the runs' ratios. A markdown table of them ends the output.
--speedup adds whole runs on 1, 2, 4 and 8 CPUs (taskset) of HARD, SMALL and EXHAUSTIVE.
--against REV builds commit REV of this repository (its release preset, in a scratch worktree)
and runs it after each run of satsweep on the same lines: per family the sums of "Time : " of
the two, medians over the runs, and here / REV, a median of the runs' ratios; a markdown table of
them ends the output. Pin the whole script to one CPU (taskset -c N python3 ...) to compare
the engines alone.
A run that passes --timeout is killed; its finished lines still count, and the family's other
runs are skipped.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path
from typing import List, NamedTuple, Optional, Sequence

BENCH_DIR = Path(__file__).resolve().parent
sys.path.insert(0, str(BENCH_DIR))
sys.dont_write_bytecode = True  # keep the source folder clean
import gen_formulas  # noqa: E402
import side_by_side  # noqa: E402
import speedup  # noqa: E402
from formula_oracle import Outcome  # noqa: E402

FAMILY_ORDER = ["U26", "S26", "R20", "SMALL", "LONG", "OPEN", "MITER", "MITER_OPEN", "XOR_MITER",
                "PARITY2", "PARITY_SHUFFLED", "CNF_NONROOT", "K7", "K5", "CARD", "MUX", "ADDER",
                "CMP", "DISTRIB", "XOR_CNF", "OR_ROOT"]
OTHER_FAMILIES = ["HARD", "EXHAUSTIVE"]  # run by --speedup; also by name
ERROR_LINE_BYTES = 9
GNU_TIME = Path("/usr/bin/time")
REPO = BENCH_DIR.parent
MIB = 1 << 20


class Entry(NamedTuple):
    exists: bool
    seconds: float


class Run(NamedTuple):
    wall: float
    peak_kib: Optional[int]
    timed_out: bool
    stdout_bytes: int
    entries: List[Entry]


class Family(NamedTuple):
    name: str
    folder: Path
    lines: List[str]
    expected: List[Outcome]


# --- Running one program ---------------------------------------------------------------------


def read_report(path: Path) -> List[Entry]:
    """The complete three-line entries of a report; a torn last entry is dropped."""
    if not path.exists():
        return []
    rows = path.read_bytes().decode("latin-1").split("\n")
    entries = []
    for i in range(0, len(rows) - 2, 3):
        head, timing, separator = rows[i : i + 3]
        if not timing.startswith("Time : ") or separator != "-" * 30:
            break
        entries.append(Entry(head.endswith("  :  Exists"), float(timing[len("Time : ") :])))
    return entries


def peak_from_gnu_time(path: Path) -> Optional[int]:
    if not path.exists():
        return None
    for row in path.read_text(errors="replace").splitlines():
        if "Maximum resident set size" in row:
            return int(row.rsplit(":", 1)[1])
    return None


def run_program(binary: Path, folder: Path, timeout: float, to_null: bool = False,
                prefix: Sequence[str] = ()) -> Run:
    """Runs `binary` in `folder` (which holds input_date.txt), standard output to a file, or
    with `to_null` to /dev/null (which the program only counts into).

    Peak memory comes from /usr/bin/time -v where it exists, else from the rusage of the
    child. The program runs in a process group of its own, so a timeout kills it whole. `prefix`
    goes before the program's name (taskset)."""
    out_path, time_path = folder / "stdout.bin", folder / "time.txt"
    time_path.unlink(missing_ok=True)
    (folder / "result.txt").unlink(missing_ok=True)
    command = list(prefix) + [str(binary)]
    if GNU_TIME.exists():
        command = [str(GNU_TIME), "-v", "-o", str(time_path)] + command
    with open(os.devnull if to_null else out_path, "wb") as out:
        start = time.monotonic()
        process = subprocess.Popen(command, cwd=folder, stdout=out, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        fired = threading.Event()
        killer = threading.Timer(timeout, kill_group, (process.pid, fired))
        if timeout > 0:
            killer.start()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        killer.cancel()
        process.returncode = os.waitstatus_to_exitcode(status)  # reaped here, not by Popen
    timed_out = fired.is_set()
    peak = peak_from_gnu_time(time_path) if GNU_TIME.exists() else usage.ru_maxrss
    stdout_bytes = 0 if to_null else out_path.stat().st_size
    out_path.unlink(missing_ok=True)
    return Run(wall, peak, timed_out, stdout_bytes, read_report(folder / "result.txt"))


def kill_group(pid: int, fired: threading.Event) -> None:
    fired.set()
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run_many(binary: Path, folder: Path, runs: int, timeout: float) -> List[Run]:
    done = []
    for _ in range(runs):
        done.append(run_program(binary, folder, timeout))
        if done[-1].timed_out:
            break
    return done


# --- Figures ---------------------------------------------------------------------------------


def per_formula_times(runs: Sequence[Run]) -> List[float]:
    """Each formula's median "Time : " over the runs that finished it."""
    longest = max((len(r.entries) for r in runs), default=0)
    times = []
    for i in range(longest):
        times.append(statistics.median(r.entries[i].seconds for r in runs if len(r.entries) > i))
    return times


def check_outcomes(family: Family, runs: Sequence[Run]) -> str:
    """Verdicts of every run against the expected ones, and standard output's bytes for each
    complete run against the error lines the lines must write."""
    for n, run in enumerate(runs):
        for i, entry in enumerate(run.entries):
            if entry.exists != family.expected[i].exists:
                return f"WRONG verdict in run {n + 1}, line {i + 1}"
        if len(run.entries) == len(family.lines):
            owed = ERROR_LINE_BYTES * sum(o.error_lines for o in family.expected)
            if run.stdout_bytes != owed:
                return f"WRONG stdout in run {n + 1}: {run.stdout_bytes} bytes, {owed} owed"
    finished = min(len(r.entries) for r in runs)
    return "ok" if finished == len(family.lines) else f"ok for the {finished} lines finished"


def seconds(value: float) -> str:
    if value >= 0.1:
        return f"{value:.4g} s"
    return f"{value * 1e3:.4g} ms" if value >= 1e-4 else f"{value * 1e6:.4g} us"


def print_family(family: Family, runs: Sequence[Run]) -> None:
    times = per_formula_times(runs)
    walls = [r.wall for r in runs]
    peaks = [r.peak_kib for r in runs if r.peak_kib is not None]
    finished = min(len(r.entries) for r in runs)
    print(f"{family.name}: {len(family.lines)} lines, {len(runs)} run(s)"
          + (f", TIMED OUT: {finished} lines finished" if runs[-1].timed_out else ""))
    print(f"  whole run, median wall   {seconds(statistics.median(walls))}"
          f"  (min {seconds(min(walls))}, max {seconds(max(walls))})")
    if times:
        print(f"  per formula, Time :      median {seconds(statistics.median(times))},"
              f" mean {seconds(statistics.fmean(times))}, max {seconds(max(times))}")
    print(f"  stdout bytes             {runs[0].stdout_bytes}"
          + ("" if len({r.stdout_bytes for r in runs}) == 1 else " (differs between runs)"))
    print(f"  peak memory              "
          + (f"{max(peaks) / 1024:.1f} MiB" if peaks else "not known (run killed)"))
    print(f"  verdicts and stdout      {check_outcomes(family, runs)}")


# --- The ratios ------------------------------------------------------------------------------


def ratio_small(family: Family, args, binary: Path, report_only: Path) -> None:
    """The whole run against report_only, run alternately so that both see the same load."""
    mine, floor = [], []
    for _ in range(args.runs):
        mine.append(run_program(binary, family.folder, args.timeout).wall)
        floor.append(run_program(report_only, family.folder, args.timeout).wall)
    a, b = statistics.median(mine), statistics.median(floor)
    print(f"  SMALL vs report_only     {seconds(a)} / {seconds(b)} = {a / b:.2f}"
          f"  (target <= 1.5; medians of alternate runs; of their minima"
          f" {min(mine) / min(floor):.2f})")


def ratio_r20(family: Family, args, runs: Sequence[Run], reference: Path) -> None:
    slice_lines = min(args.reference_lines, len(family.lines))
    sliced = Family(family.name, family.folder / "reference", family.lines[:slice_lines],
                    family.expected[:slice_lines])
    write_input(sliced)
    ref_runs = run_many(reference, sliced.folder, 1, args.timeout)
    ref_times = per_formula_times(ref_runs)
    mine = per_formula_times(runs)
    done = min(len(ref_times), len(mine))
    if done == 0:
        print("  R20 vs reference         no line finished by both within the timeout")
        return
    ref_times = ref_times[:done]
    ref_mean = statistics.fmean(ref_times)
    mine_mean = statistics.fmean(mine[:done])
    scope = "all lines" if done == len(family.lines) else f"a slice: the first {done} lines"
    print(f"  R20 vs reference         on {scope}, per formula: reference {seconds(ref_mean)},"
          f" satsweep {seconds(mine_mean)}, ratio {ref_mean / mine_mean:.3g}  (target >= 1e4)")
    if done < len(family.lines):
        print(f"                           reference scaled to all {len(family.lines)} lines:"
              f" {seconds(ref_mean * len(family.lines))}")
    print(f"  R20 mean per formula     {seconds(statistics.fmean(mine))} over {len(mine)} lines"
          "  (target < 0.1 ms)")
    agree = check_outcomes(sliced, ref_runs)
    print(f"  reference verdicts       {agree}")


def nanoseconds_per_byte(family: Family, runs: Sequence[Run]) -> List[float]:
    return [t / len(line) * 1e9 for t, line in zip(per_formula_times(runs), family.lines)]


def ratio_long(family: Family, args, runs: Sequence[Run], binary: Path) -> None:
    """Peak memory against its bound, and the time per byte of line beside that of the same
    family's lines at a tenth of the length: equal figures mean time linear in the length."""
    longest = max(len(line) for line in family.lines)
    bound = 32 * MIB + 8 * longest
    peaks = [r.peak_kib for r in runs if r.peak_kib is not None]
    if peaks:
        peak = max(peaks) * 1024
        print(f"  LONG peak memory         {peak / MIB:.1f} MiB vs 32 MiB + 8 x {longest} B ="
              f" {bound / MIB:.1f} MiB: {'within' if peak <= bound else 'OVER'}")
    short = make_family("LONG", args, family.folder / "short", tokens=args.long_tokens // 10)
    short_runs = run_many(binary, short.folder, args.runs, args.timeout)
    full, tenth = nanoseconds_per_byte(family, runs), nanoseconds_per_byte(short, short_runs)
    if full and tenth:
        a, b = statistics.median(full), statistics.median(tenth)
        print(f"  LONG time per byte       median {a:.3g} ns (range {min(full):.3g} to"
              f" {max(full):.3g}); at a tenth of the length {b:.3g} ns; ratio {a / b:.2f}"
              " (1: linear)")


def plain_write_seconds(folder: Path, total: int) -> float:
    chunk = (b"\xce\xf8\xe8\xe1\xea\xe0 !\n" * (MIB // ERROR_LINE_BYTES + 1))[:MIB]
    path = folder / "plain.bin"
    start = time.monotonic()
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    try:
        left = total
        while left > 0:
            left -= os.write(fd, chunk[: min(left, MIB)])
    finally:
        os.close(fd)
    elapsed = time.monotonic() - start
    path.unlink()
    return elapsed


def ratio_open(family: Family, args, runs: Sequence[Run], binary: Path) -> None:
    """The run's speed of output against plain writes of as many bytes; the same run with
    standard output on /dev/null, which the program only counts into, gives the share of the
    search, so that the rest is the cost of writing."""
    complete = [r for r in runs if len(r.entries) == len(family.lines)]
    if not complete:
        print("  OPEN write speed         no complete run")
        return
    wall = statistics.median(r.wall for r in complete)
    total = complete[0].stdout_bytes
    plain = statistics.median(plain_write_seconds(family.folder, total) for _ in range(3))
    counted = statistics.median(
        run_program(binary, family.folder, args.timeout, to_null=True).wall
        for _ in range(args.runs))
    print(f"  OPEN error lines         {total // ERROR_LINE_BYTES} in {seconds(wall)}:"
          f" {total / wall / MIB:.0f} MiB/s; plain 1 MiB writes of as many bytes"
          f" {seconds(plain)}, {total / plain / MIB:.0f} MiB/s")
    print(f"  OPEN without writing     {seconds(counted)} with stdout on /dev/null; writing"
          f" costs {seconds(wall - counted)}, {(wall - counted) / plain:.2f} x plain writes")


def ratio_u26(search_bench: Path, timeout: float) -> None:
    if not search_bench.exists():
        print(f"  U26 vs unpruned          {search_bench} not built")
        return
    command = [str(search_bench), "--benchmark_filter=^(search|unpruned)/u26/",
               "--benchmark_format=json", "--benchmark_min_time=0.2"]
    try:
        done = subprocess.run(command, capture_output=True, text=True,
                              timeout=timeout if timeout > 0 else None)
    except subprocess.TimeoutExpired:
        print(f"  U26 vs unpruned          search_bench timed out after {timeout:g} s")
        return
    times = {b["name"]: b["real_time"] * unit_seconds(b["time_unit"])
             for b in json.loads(done.stdout)["benchmarks"] if "error_occurred" not in b}
    pairs = sorted(n.split("/")[-1] for n in times if n.startswith("unpruned/"))
    if not pairs:
        print("  U26 vs unpruned          this build has no unpruned block search")
        return
    for line in pairs:
        fast, slow = times.get(f"search/u26/{line}"), times[f"unpruned/u26/{line}"]
        if fast is None:
            print(f"  U26 line {line}: search gave no figure (wrong verdict?)")
            continue
        print(f"  U26 line {line} vs unpruned   {seconds(fast)} vs {seconds(slow)}:"
              f" {slow / fast:.0f} times faster  (target >= 500)")


def unit_seconds(unit: str) -> float:
    return {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]


# --- Driver ----------------------------------------------------------------------------------


def write_input(family: Family) -> None:
    family.folder.mkdir(parents=True, exist_ok=True)
    with open(family.folder / "input_date.txt", "w", encoding="ascii", newline="\n") as f:
        f.writelines(line + "\n" for line in family.lines)


def make_family(name: str, args, folder: Path, tokens: int = 100_000) -> Family:
    generated = gen_formulas.generate(name, args.seed, tokens=tokens)
    if args.max_lines >= 0:
        generated = generated[: args.max_lines]
    family = Family(name, folder, [t for t, _ in generated], [o for _, o in generated])
    write_input(family)
    return family


# --- Side by side with the general solvers and the unpruned search ---------------------------


def comparison_family(family: Family, args) -> Family:
    """The lines the solvers and the unpruned search take: the first --peer-lines of the
    family, in a folder of their own when that is fewer than all."""
    if len(family.lines) <= args.peer_lines:
        return family
    sliced = Family(family.name, family.folder / "compare", family.lines[: args.peer_lines],
                    family.expected[: args.peer_lines])
    write_input(sliced)
    return sliced


def as_solved(run: Run, count: int) -> side_by_side.Lines:
    decided = [side_by_side.Solved(e.exists, e.seconds) for e in run.entries[:count]]
    return decided + [None] * (count - len(decided))


class Others:
    """The solvers' and the unpruned search's results of every run of one family."""

    def __init__(self) -> None:
        self.peers: List[dict] = []
        self.unpruned: List[Optional[side_by_side.Lines]] = []
        self.unpruned_timed_out = False


def run_others(sliced: Family, args, unpruned: Path, others: Others) -> None:
    count = len(sliced.lines)
    path = sliced.folder / "input_date.txt"
    others.peers.append({solver: side_by_side.run_peer(args.peer_python, solver, path, count,
                                                       args.peer_timeout)
                         for solver in side_by_side.PEERS})
    if not unpruned.exists() or others.unpruned_timed_out:
        others.unpruned.append(None)
        return
    run = run_program(unpruned, sliced.folder, args.timeout)
    others.unpruned_timed_out = run.timed_out
    others.unpruned.append(as_solved(run, count))


def print_side_by_side(sliced: Family, runs: Sequence[Run], others: Others):
    count = len(sliced.lines)
    comparisons = [side_by_side.compare(as_solved(run, count), peers, unpruned)
                   for run, peers, unpruned in zip(runs, others.peers, others.unpruned)]
    summary = side_by_side.summarise(sliced.name, count, comparisons)
    side_by_side.print_summary(summary, seconds)
    expected = [o.exists for o in sliced.expected]
    checks = [f"{solver} {side_by_side.check_verdicts(expected, peers[solver])}"
              for peers in others.peers[:1] for solver in side_by_side.PEERS]
    last_unpruned = next((u for u in reversed(others.unpruned) if u is not None), None)
    if last_unpruned is not None:
        checks.append(f"unpruned {side_by_side.check_verdicts(expected, last_unpruned)}")
    print(f"    verdicts: {', '.join(checks)}")
    return summary


# --- Driver ----------------------------------------------------------------------------------


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    repo = BENCH_DIR.parent
    parser.add_argument("binary", nargs="?", type=Path, default=repo / "build/bench/satsweep")
    parser.add_argument("--families", default=",".join(FAMILY_ORDER),
                        help="comma-separated subset of " + ",".join(FAMILY_ORDER + OTHER_FAMILIES)
                        + "; empty for none")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=300,
                        help="seconds per run before it is killed (0: none)")
    parser.add_argument("--max-lines", type=int, default=-1,
                        help="only the first N lines of each family (default: all)")
    parser.add_argument("--reference-lines", type=int, default=5,
                        help="R20 lines run with the one-at-a-time reference")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--long-tokens", type=int, default=100_000, help="LONG's line length")
    parser.add_argument("--keep", type=Path, help="generate and run in this folder, keep it")
    parser.add_argument("--no-compare", action="store_true",
                        help="leave out z3, picosat and the unpruned search")
    parser.add_argument("--peer-python", type=Path, default=Path("/usr/bin/python3"),
                        help="interpreter with z3 and pycosat")
    parser.add_argument("--peer-timeout", type=float, default=60,
                        help="seconds per solver call before it is stopped (0: none)")
    parser.add_argument("--peer-lines", type=int, default=1000,
                        help="lines of a family compared side by side (the first N)")
    parser.add_argument("--against", metavar="REV",
                        help="also run a release build of this commit, alternately")
    parser.add_argument("--speedup", action="store_true",
                        help="also the table of 1, 2, 4 and 8 CPUs on HARD, SMALL, EXHAUSTIVE")
    args = parser.parse_args()
    args.families = [f.strip().upper() for f in args.families.split(",") if f.strip()]
    unknown = [f for f in args.families if f not in FAMILY_ORDER + OTHER_FAMILIES]
    if unknown:
        parser.error(f"unknown families: {','.join(unknown)}")
    return args


def build_against(rev: str, scratch: Path) -> Path:
    """The program at commit `rev`, built with its release preset in a worktree under
    `scratch` (removed by remove_against)."""
    tree = scratch / "against"
    quiet = {"check": True, "stdout": subprocess.DEVNULL}
    subprocess.run(["git", "-C", str(REPO), "worktree", "add", "--detach", str(tree), rev], **quiet)
    build = tree / "build" / "against"
    subprocess.run(["cmake", "--preset", "release", "-B", str(build)], cwd=tree, **quiet)
    subprocess.run(["cmake", "--build", str(build), "--target", "satsweep", "-j",
                    str(os.cpu_count() or 1)], **quiet)
    return build / "satsweep"


def remove_against(scratch: Path) -> None:
    tree = scratch / "against"
    if tree.exists():
        subprocess.run(["git", "-C", str(REPO), "worktree", "remove", "--force", str(tree)],
                       check=False)


def solving_sum(run: Run) -> float:
    return sum(e.seconds for e in run.entries)


def print_against(family: Family, rev: str, runs: Sequence[Run], theirs: Sequence[Run]):
    """This build's and REV's sums of "Time : ", and their ratio; returns the table's row."""
    here = statistics.median(solving_sum(r) for r in runs)
    there = statistics.median(solving_sum(r) for r in theirs)
    ratio = statistics.median(solving_sum(a) / solving_sum(b) if solving_sum(b) > 0
                              else float("nan") for a, b in zip(runs, theirs))
    verdicts = check_outcomes(family, theirs)
    print(f"  against {rev}: Time : {seconds(here)} here, {seconds(there)} there,"
          f" here / there {ratio:.2f} ({verdicts} there)")
    return [family.name, seconds(there), seconds(here), f"{ratio:.2f}"]


def run_family(name: str, args, binary: Path, scratch: Path, against: Optional[Path],
               against_rows: List[List[str]]):
    """The family's runs, each one satsweep's and, beside it, the solvers' and the unpruned
    search's, and the build of --against's; then its figures. Returns its side-by-side summary,
    if any."""
    tools = binary.parent
    family = make_family(name, args, scratch / name, args.long_tokens)
    sliced = comparison_family(family, args)
    runs: List[Run] = []
    theirs: List[Run] = []
    others = Others()
    for _ in range(args.runs):
        runs.append(run_program(binary, family.folder, args.timeout))
        if against is not None:
            theirs.append(run_program(against, family.folder, args.timeout))
        if not args.no_compare:
            run_others(sliced, args, tools / "unpruned_satsweep", others)
        if runs[-1].timed_out:
            break
    print_family(family, runs)
    if theirs:
        against_rows.append(print_against(family, args.against, runs, theirs))
    if name == "U26":
        ratio_u26(tools / "search_bench", args.timeout)
    elif name == "R20":
        ratio_r20(family, args, runs, tools / "reference_satsweep")
    elif name == "SMALL":
        ratio_small(family, args, binary, tools / "report_only")
    elif name == "LONG":
        ratio_long(family, args, runs, binary)
    elif name == "OPEN":
        ratio_open(family, args, runs, binary)
    summary = None if args.no_compare else print_side_by_side(sliced, runs, others)
    sys.stdout.flush()
    return summary


def run_speedup(args, binary: Path, scratch: Path) -> None:
    print(f"speed-up over CPUs: {args.runs} rounds, CPU lists {speedup.cpu_lists()}")
    rows = []
    for name in ("HARD", "SMALL", "EXHAUSTIVE"):
        family = make_family(name, args, scratch / f"speedup-{name}")

        def run_on(cpus: str, folder: Path = family.folder) -> Run:
            return run_program(binary, folder, args.timeout, prefix=speedup.taskset_prefix(cpus))

        rows.append(speedup.measure(name, family, args.runs, run_on, check_outcomes))
        speedup.print_row(rows[-1], seconds)
        sys.stdout.flush()
    print("\n" + speedup.markdown_table(rows, seconds))


def main() -> int:
    args = parse_args()
    binary = args.binary.resolve()
    if not binary.exists():
        sys.exit(f"{binary} not found; build with: cmake --preset bench && cmake --build --preset"
                 " bench")
    scratch = args.keep or Path(tempfile.mkdtemp(prefix="satsweep-bench-"))
    print(f"binary {binary}; {args.runs} runs per family; timeout {args.timeout:g} s per run;"
          f" seed {args.seed}; load average {os.getloadavg()[0]:.2f}")
    summaries = []
    against_rows: List[List[str]] = []
    try:
        against = build_against(args.against, scratch) if args.against else None
        for name in args.families:
            summary = run_family(name, args, binary, scratch, against, against_rows)
            if summary is not None:
                summaries.append(summary)
        if summaries:
            print("\n" + side_by_side.markdown_table(summaries, seconds))
        if against_rows:
            header = ["family", f"Time : {args.against}", "Time : here", "here / there"]
            print("\n| " + " | ".join(header) + " |\n|" + "---|" * len(header))
            for row in against_rows:
                print("| " + " | ".join(row) + " |")
        if args.speedup:
            run_speedup(args, binary, scratch)
    finally:
        remove_against(scratch)
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
