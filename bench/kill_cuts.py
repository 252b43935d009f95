"""Cut entries after mid-run kills: how often a report ends inside an entry, builds side by side.

Each build runs on one file of short lines (`a*b`, `!a`, `a+b*!c`, ...; 1.5 million by default)
under `taskset -c CPUS` (two CPUs by default). Its whole run is timed first (median of three);
then, run after run, it is sent a signal at a random moment within that length and its
result.txt is checked: a whole number of three-line entries, each the input line with its
verdict, `Time : ` and a number, and 30 hyphens. The builds take their runs in turn, so that both
see the same load. A run that ends before the signal comes is counted apart, and is not a kill.

    # SIGKILL, an earlier build against this one, 1,000 kills each
    python3 bench/kill_cuts.py OLD/build/release/satsweep build/release/satsweep --kills 1000
    # the signals that wait for an entry, drawn at random (a real-time one as one of the draws)
    python3 bench/kill_cuts.py build/release/satsweep --kills 1000 --signals waiting

Prints a line every --every kills, then for each build: the kills (runs the signal ended), the
runs it ended otherwise (a signal that did not end the run by itself), the runs that finished
first, and the reports with a cut entry (and how many of those end on a 4,096-byte boundary).
Nothing is asserted: the figures are for reading.
"""

import argparse
import random
import re
import resource
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import List, Optional

SHAPES = ["{a}*{b}", "!{a}", "{a}+{b}*!{c}", "{a}*!{a}", "({a}+{b})*{c}", "{a}+!{b}", "!{a}*{b}",
          "{a}"]
LETTERS = "abcdefgh"

SEPARATOR = b"-" * 30
TIMES = re.compile(rb"(?:Time : [0-9]+(?:\.[0-9]+)?(?:e[+-][0-9]+)?\n)*")

# Every catchable signal that ends a process by default and comes from outside it.
WAITING = ["SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", "SIGALRM", "SIGUSR1", "SIGUSR2", "SIGVTALRM",
           "SIGPROF", "SIGXCPU", "SIGIO", "SIGPWR", "SIGSTKFLT"]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="+", type=Path, help="satsweep binaries, taken in turn")
    parser.add_argument("--kills", type=int, default=1000, help="kills per build (default 1000)")
    parser.add_argument("--signals", default="kill",
                        help="'kill' (SIGKILL), 'waiting' (those that wait for an entry), or "
                             "names separated by commas (SIGTERM,SIGRTMIN)")
    parser.add_argument("--lines", type=int, default=1_500_000)
    parser.add_argument("--cpus", default="0,1", help="what taskset -c gets (default 0,1)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--every", type=int, default=100, help="print progress every this many")
    parser.add_argument("--dir", type=Path, default=None, help="where the scratch folders go")
    return parser.parse_args()


def short_lines(count: int, rng: random.Random) -> bytes:
    lines = []
    for _ in range(count):
        shape = rng.choice(SHAPES)
        lines.append(shape.format(a=rng.choice(LETTERS), b=rng.choice(LETTERS),
                                  c=rng.choice(LETTERS)))
    return ("\n".join(lines) + "\n").encode()


def signal_number(name: str) -> int:
    if name.startswith("SIGRTMIN+"):
        return signal.SIGRTMIN + int(name[len("SIGRTMIN+"):])
    return int(getattr(signal, name))


def signal_name(number: int) -> str:
    if signal.SIGRTMIN <= number <= signal.SIGRTMAX:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"
    return signal.Signals(number).name


def signal_drawer(choice: str, rng: random.Random):
    """A function that gives the next signal to send."""
    if choice == "kill":
        return lambda: signal.SIGKILL
    if choice == "waiting":
        fixed = [signal_number(name) for name in WAITING]
        # One draw in len(fixed) + 1 is a real-time signal, any of its range.
        return lambda: rng.choice(fixed + [rng.randint(signal.SIGRTMIN, signal.SIGRTMAX)])
    chosen = [signal_number(name) for name in choice.split(",")]
    return lambda: rng.choice(chosen)


def child_setup():
    # A core file per SIGQUIT or SIGXCPU would cost more than the run; a signal ignored by whoever
    # started this script (nohup) would be ignored by the program too.
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for name in WAITING:
        signal.signal(signal_number(name), signal.SIG_DFL)
    for number in range(signal.SIGRTMIN, signal.SIGRTMAX + 1):
        signal.signal(number, signal.SIG_DFL)


def check_report(report: bytes, first_lines: List[bytes]) -> Optional[str]:
    """Why the report is not a whole number of right entries, or None when it is."""
    if not report:
        return None
    if not report.endswith(b"\n"):
        return "ends inside a line"
    lines = report[:-1].split(b"\n")
    if len(lines) % 3 != 0:
        return "ends inside an entry"
    entries = len(lines) // 3
    if entries > len(first_lines):
        return "more entries than input lines"
    if lines[0::3] != first_lines[:entries]:
        return "a line or its verdict is not the one expected"
    if lines[2::3].count(SEPARATOR) != entries:
        return "a separator line is wrong"
    if TIMES.fullmatch(b"\n".join(lines[1::3]) + b"\n") is None:
        return "a time line is wrong"
    return None


@dataclass
class Build:
    binary: Path
    folder: Path
    run_seconds: float = 0.0
    kills: int = 0
    ended_otherwise: int = 0
    finished_first: int = 0
    cut: int = 0
    cut_on_page: int = 0
    faults: List[str] = field(default_factory=list)


def start(build: Build, cpus: str) -> subprocess.Popen:
    report = build.folder / "result.txt"
    if report.exists():
        report.unlink()  # a run killed before it empties the report must not be judged by the last
    return subprocess.Popen(["taskset", "-c", cpus, str(build.binary.resolve())],
                            cwd=build.folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=child_setup)


def whole_run(build: Build, cpus: str) -> bytes:
    """Times three whole runs; the report of the last."""
    seconds = []
    for _ in range(3):
        began = time.monotonic()
        status = start(build, cpus).wait()
        seconds.append(time.monotonic() - began)
        if status != 0:
            sys.exit(f"{build.binary}: a whole run ended with status {status}")
    build.run_seconds = statistics.median(seconds)
    return (build.folder / "result.txt").read_bytes()


def kill_once(build: Build, cpus: str, sent: int, rng: random.Random,
              first_lines: List[bytes]) -> None:
    program = start(build, cpus)
    time.sleep(rng.uniform(0, build.run_seconds))
    program.send_signal(sent)
    status = program.wait()
    if status == 0:
        build.finished_first += 1
        return
    if status != -sent:
        build.ended_otherwise += 1
        build.faults.append(f"{signal_name(sent)}: status {status}")
        return
    build.kills += 1
    report_file = build.folder / "result.txt"
    report = report_file.read_bytes() if report_file.exists() else b""  # killed before it opened
    why = check_report(report, first_lines)
    if why is not None:
        build.cut += 1
        build.cut_on_page += len(report) % 4096 == 0
        build.faults.append(f"{signal_name(sent)}: {why} at {len(report)} bytes")


def summary(builds: List[Build]) -> None:
    print(f"{'build':<50} {'run s':>6} {'kills':>6} {'other':>6} {'done':>6} {'cut':>5} "
          f"{'on page':>7}")
    for b in builds:
        print(f"{str(b.binary):<50} {b.run_seconds:6.3f} {b.kills:6d} {b.ended_otherwise:6d} "
              f"{b.finished_first:6d} {b.cut:5d} {b.cut_on_page:7d}")
    for b in builds:
        for fault in b.faults[:20]:
            print(f"  {b.binary}: {fault}")


def main() -> None:
    args = parse_args()
    rng = random.Random(args.seed)
    draw = signal_drawer(args.signals, rng)
    scratch = Path(tempfile.mkdtemp(prefix="kill_cuts_", dir=args.dir))
    try:
        input_bytes = short_lines(args.lines, rng)
        builds = []
        for i, binary in enumerate(args.builds):
            folder = scratch / f"build{i}"
            folder.mkdir()
            (folder / "input_date.txt").write_bytes(input_bytes)
            builds.append(Build(binary, folder))
        first_lines = None
        for build in builds:
            lines = whole_run(build, args.cpus)[:-1].split(b"\n")[0::3]
            if first_lines is not None and lines != first_lines:
                sys.exit(f"{build.binary}: its verdicts differ from the first build's")
            first_lines = lines
            print(f"{build.binary}: a whole run takes {build.run_seconds:.3f} s", flush=True)
        print(f"signals: {args.signals}, lines: {args.lines}, CPUs: {args.cpus}, seed: {args.seed}",
              flush=True)
        try:
            while min(b.kills for b in builds) < args.kills:
                for build in builds:
                    if build.kills < args.kills:
                        kills = build.kills
                        kill_once(build, args.cpus, draw(), rng, first_lines)
                        if build.kills != kills and build.kills % args.every == 0:
                            print(f"{build.binary}: {build.kills} kills, {build.cut} cut",
                                  flush=True)
        except KeyboardInterrupt:
            print("interrupted: the figures so far", flush=True)
        summary(builds)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
