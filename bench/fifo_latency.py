"""How long an entry waits for its line when `input_date.txt` is a FIFO and only one thread can
be started beside the main one (`prlimit --nproc=2`, run as the unprivileged user "nobody",
which must have no other process; run this as root).

Lines are written one at a time with a pause after each; for each, the time from its write to its
entry in `result.txt` is taken. Printed: the worst of those waits, in milliseconds (cut off at 3 s)
and the exit status. Nothing is asserted.

    python3 bench/fifo_latency.py build/release/satsweep
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

LINES = ["a*!b", "(a+b)*c", "b*!b", "a+b+c+d", "(a+b", "c*!c"] * 3
GIVE_UP = 3.0


def entries(folder: str) -> int:
    try:
        with open(os.path.join(folder, "result.txt"), encoding="latin-1") as report:
            return report.read().count("\n") // 3
    except FileNotFoundError:
        return 0


def main() -> int:
    program = sys.argv[1]
    folder = tempfile.mkdtemp()
    try:
        os.chmod(folder, 0o777)
        shutil.copy(program, os.path.join(folder, "satsweep"))
        os.chmod(os.path.join(folder, "satsweep"), 0o755)
        fifo = os.path.join(folder, "input_date.txt")
        os.mkfifo(fifo)
        os.chmod(fifo, 0o666)
        run = subprocess.Popen(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                "prlimit", "--nproc=2", "./satsweep"],
                               cwd=folder, stdout=subprocess.DEVNULL)
        worst = 0.0
        with open(fifo, "w", encoding="ascii") as writer:
            for written, line in enumerate(LINES, start=1):
                writer.write(line + "\n")
                writer.flush()
                start = time.monotonic()
                while entries(folder) < written and time.monotonic() - start < GIVE_UP:
                    time.sleep(0.001)
                worst = max(worst, time.monotonic() - start)
                time.sleep(0.05)
        status = run.wait()
        print(f"{program}: {len(LINES)} lines, worst wait for an entry {worst * 1000:.0f} ms, "
              f"status {status}")
    finally:
        shutil.rmtree(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
