"""Benchmark: the engine's all-area scan of a 4 GiB QEMU disk against a bare
loop of the same READ VERIFY commands through the same port code, and the
same commands through the command layer alone, in rounds of one boot of the
check kernel, timed by the time-stamp counter.  Prints the check kernel's
lines; measured and reported, never asserted.

    python3 tests/bench/qemu_scan_bench.py build/pc/talq-check.elf [runs]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

from qemu_driver import Disk, Guest  # noqa: E402

SECTORS_4GIB = 4 * 1024 * 1024 * 2


def main():
    kernel = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=SECTORS_4GIB)
    for run in range(1, runs + 1):
        with Guest(kernel=kernel, append="bench", disks=(disk,)) as guest:
            guest.exit_status(limit=600)
            for line in guest.serial().splitlines():
                if line.startswith("bench ") or line.startswith("TALQ: clock"):
                    print("run %d: %s" % (run, line))


if __name__ == "__main__":
    main()
