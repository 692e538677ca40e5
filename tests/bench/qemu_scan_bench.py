"""Benchmark: what the engine's all-area scan of a 4 GiB QEMU disk costs the
emulator against a bare loop of the same READ VERIFY commands through the
same port code (and the same commands through the command layer alone), in
QEMU's process CPU time (user and system, from the kernel's account of the
ended child), not in time stamps taken in the guest, which measure the host's
scheduling as much as the guest.

Each boot of the check kernel runs one kind of scan three times over the
whole disk ("check bench engine|bare|layer"); a boot that only prepares the
drive ("check bench idle") gives what a boot costs without a scan, which is
taken off the others.  Runs alternate the kinds, so a slow stretch of a
shared machine slows them alike.  Prints each run and the best of each kind,
the ratio engine / bare and the port accesses a command (counted by the
check kernel's media watch); measured and reported, never asserted.

    python3 tests/bench/qemu_scan_bench.py build/pc/talq-check.elf [runs]
"""

import os
import re
import resource
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

from qemu_driver import Disk, Guest  # noqa: E402

SECTORS_4GIB = 4 * 1024 * 1024 * 2
KINDS = ("idle", "bare", "layer", "engine")
ROUND = re.compile(r"^bench (\w+) round \d+: (\d+) commands, (\d+) failed, ([\d.]+) port accesses",
                   re.M)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def boot(kernel, kind, disk):
    """One boot running `kind`: QEMU's CPU seconds and the guest's rounds
    as (commands, failed, port accesses a command)."""
    before = children_cpu()
    with Guest(kernel=kernel, append="bench " + kind, disks=(disk,)) as guest:
        status = guest.exit_status(limit=900)
        serial = guest.serial()
    cpu = children_cpu() - before
    if status != 0:
        raise SystemExit("bench %s ended with status %d:\n%s" % (kind, status, serial))
    rounds = [(int(m.group(2)), int(m.group(3)), float(m.group(4))) for m in ROUND.finditer(serial)
              if m.group(1) == kind]
    return cpu, rounds


def main():
    kernel = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=SECTORS_4GIB)
    best = {}
    ports = {}
    for run in range(1, runs + 1):
        cpu = {}
        for kind in KINDS:
            cpu[kind], rounds = boot(kernel, kind, disk)
            if kind == "idle":
                print("run %d: idle boot %.3f s CPU" % (run, cpu[kind]))
                continue
            commands = sum(r[0] for r in rounds)
            failed = sum(r[1] for r in rounds)
            ports[kind] = rounds[-1][2]
            per_command = (cpu[kind] - cpu["idle"]) / commands * 1e6
            best[kind] = min(best.get(kind, per_command), per_command)
            print("run %d: %s %.3f s CPU, %d commands (%d failed), %.1f us CPU a command, "
                  "%.1f port accesses a command"
                  % (run, kind, cpu[kind], commands, failed, per_command, ports[kind]))
        print("run %d: ratio engine / bare %.2f"
              % (run, (cpu["engine"] - cpu["idle"]) / (cpu["bare"] - cpu["idle"])))
    print("best: bare %.1f us, command layer %.1f us, engine %.1f us CPU a command; "
          "ratio engine / bare %.2f; port accesses a command: bare %.1f, engine %.1f"
          % (best["bare"], best["layer"], best["engine"], best["engine"] / best["bare"],
             ports["bare"], ports["engine"]))


if __name__ == "__main__":
    main()
