"""Benchmark: what the engine's all-area scan of a 4 GiB QEMU disk costs the
emulator against a bare loop of the same READ VERIFY commands through the
same port code (and the same commands through the command layer alone), in
QEMU's process CPU time (user and system, from the kernel's account of the
ended child), not in time stamps taken in the guest, which measure the host's
scheduling as much as the guest.

Each boot of the check kernel runs one kind of scan ("check bench
engine|bare|layer N"): a first round behind the check kernel's port watch,
which counts the port accesses and keyboard checks a command, then N timed
rounds over the whole disk with nothing in front of the PC backend, as the
TALQ kernel reaches the ports.  The same kind booted with N = 0 is taken off,
so the boot, the drive's preparation, the counted round and the first
translation of the scan's code all fall out, and what is left is N rounds of
commands alone.  Runs alternate the kinds, so a slow stretch of a shared
machine slows them alike.  Prints each run and the best of each kind, the
ratio engine / bare and the accesses a command; measured and reported, never
asserted.

    python3 tests/bench/qemu_scan_bench.py build/pc/talq-check.elf [runs] [rounds]
"""

import os
import re
import resource
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

from qemu_driver import Disk, Guest  # noqa: E402

SECTORS_4GIB = 4 * 1024 * 1024 * 2
KINDS = ("bare", "layer", "engine")
COUNTED = re.compile(r"^bench (\w+) counted: (\d+) commands, (\d+) failed, ([\d.]+) port accesses, "
                     r"([\d.]+) key checks a command$", re.M)
ROUND = re.compile(r"^bench (\w+) round \d+: (\d+) commands, (\d+) failed$", re.M)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def boot(kernel, kind, rounds, disk):
    """One boot: QEMU's CPU seconds, the counted round's (port accesses,
    key checks) a command, and the commands of the timed rounds."""
    before = children_cpu()
    with Guest(kernel=kernel, append="bench %s %d" % (kind, rounds), disks=(disk,)) as guest:
        status = guest.exit_status(limit=900)
        serial = guest.serial()
    cpu = children_cpu() - before
    counted = COUNTED.search(serial)
    timed = [m for m in ROUND.finditer(serial) if m.group(1) == kind]
    failed = (int(counted.group(3)) if counted else 0) + sum(int(m.group(3)) for m in timed)
    if status != 0 or counted is None or len(timed) != rounds or failed:
        raise SystemExit("bench %s %d: status %d, %d failed:\n%s"
                         % (kind, rounds, status, failed, serial))
    accesses = (float(counted.group(4)), float(counted.group(5)))
    return cpu, accesses, sum(int(m.group(2)) for m in timed)


def main():
    kernel = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=SECTORS_4GIB)
    best = {}
    accesses = {}
    for run in range(1, runs + 1):
        per_command = {}
        for kind in KINDS:
            base, accesses[kind], _ = boot(kernel, kind, 0, disk)
            cpu, _, commands = boot(kernel, kind, rounds, disk)
            per_command[kind] = (cpu - base) / commands * 1e6
            best[kind] = min(best.get(kind, per_command[kind]), per_command[kind])
            print("run %d: %s %.3f s CPU without timed rounds, %.3f s with %d (%d commands): "
                  "%.2f us CPU a command" % (run, kind, base, cpu, rounds, commands,
                                             per_command[kind]))
        print("run %d: ratio engine / bare %.2f" % (run, per_command["engine"] / per_command["bare"]))
    print("best: bare %.2f us, command layer %.2f us, engine %.2f us CPU a command; "
          "ratio engine / bare %.2f" % (best["bare"], best["layer"], best["engine"],
                                        best["engine"] / best["bare"]))
    for kind in KINDS:
        print("a %s command: %.1f port accesses, %.1f keyboard checks" % ((kind,) + accesses[kind]))


if __name__ == "__main__":
    main()
