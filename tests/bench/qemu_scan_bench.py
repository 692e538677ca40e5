"""Benchmark: what the engine's all-area scan of a 4 GiB QEMU disk costs the
emulator against a bare loop of the same READ VERIFY commands through the
same port code, in QEMU's process CPU time (user and system, from the
kernel's account of the ended child), not in time stamps taken in the guest,
which measure the host's scheduling as much as the guest.  Between the two:
the command layer's port accesses alone ("floor": the same accesses in the
same order with the same values as the engine's passing command, and
nothing else) and the command layer alone without the scan ("layer").  So
floor / bare is what the command layer's protocol costs against the bare
loop, and engine / floor what the program adds beyond its protocol.

Two kernels: the check kernel counts one round of each kind behind its port
watch ("check bench K": the port accesses a command by kind, the keyboard
checks and tick readings, and a digest of the access sequence, which must be
the same for floor, layer and engine, or the benchmark stops); the bench
kernel beside it (talq-bench.elf, target talq_pc_bench, built with the
rest) times them ("bench K N": N
rounds over the whole disk).  The bench kernel has no port watch, so the
compiler treats the PC backend as the one behind every port access, as in
the TALQ kernel; in the check kernel every access is a call through the
machine interface.  The same kind booted with N = 0 is taken off, so the
boot, the drive's preparation and the first translation of the scan's code
fall out, and what is left is N rounds of commands alone.  Runs alternate
the kinds, so a slow stretch of a shared machine slows them alike, and all
of them run on one processor (the first this process may use).  Prints
each run, the best and the median of each kind and of each run's ratios, and
the accesses a command; measured and reported, never asserted.

With "blocks" in place of the runs it counts instead of timing: the
translation blocks QEMU runs a command of each kind (`-d exec,nochain`, one
round of a 128 MiB disk against a boot without it), which do not depend on
the machine's load.  Only blocks that ran a whole number of times a command
are counted (the first pass of a loop may enter it apart, so within a
hundredth): the boot's timing loops run a different number of times in
every boot and fall out.

    python3 tests/bench/qemu_scan_bench.py build/pc/talq-check.elf [runs] [rounds]
    python3 tests/bench/qemu_scan_bench.py build/pc/talq-check.elf blocks
"""

import collections
import os
import re
import resource
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

from qemu_driver import Disk, Guest  # noqa: E402

SECTORS_4GIB = 4 * 1024 * 1024 * 2
BLOCKS_COMMANDS = 512  # the disk of the block count: 512 commands, 128 MiB
# QEMU's line for each translation block it runs: "Trace 0: HOST [CS/EIP/...]".
EXECUTED = re.compile(r"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/", re.M)
KINDS = ("bare", "floor", "layer", "engine")
# The ratios reported, numerator first.
RATIOS = (("floor", "bare"), ("engine", "floor"), ("layer", "floor"), ("engine", "bare"))
# Kinds whose port sequence must be the engine's.
SAME_SEQUENCE = ("floor", "layer", "engine")
COUNTED = re.compile(r"^bench (\w+) counted: (\d+) commands, (\d+) failed, ([\d.]+) port accesses, "
                     r"([\d.]+) key checks a command$", re.M)
ACCESSES = re.compile(r"^bench (\w+) accesses: (.*) a command; sequence ([0-9a-f]{8})$", re.M)
ROUND = re.compile(r"^bench (\w+) round \d+: (\d+) commands, (\d+) failed$", re.M)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def boot(kernel, append, disk):
    """One boot: QEMU's CPU seconds and the guest's serial output."""
    before = children_cpu()
    with Guest(kernel=kernel, append=append, disks=(disk,)) as guest:
        status = guest.exit_status(limit=900)
        serial = guest.serial()
    if status != 0:
        raise SystemExit("%s: status %d:\n%s" % (append, status, serial))
    return children_cpu() - before, serial


def counted(kernel, kind, disk):
    """What the check kernel's counted round saw a command: port accesses,
    key checks, the accesses by kind and the sequence digest."""
    _, serial = boot(kernel, "bench %s" % kind, disk)
    total = COUNTED.search(serial)
    by_kind = ACCESSES.search(serial)
    if total is None or by_kind is None or int(total.group(3)):
        raise SystemExit("bench %s counted:\n%s" % (kind, serial))
    return {"accesses": float(total.group(4)), "key checks": float(total.group(5)),
            "by kind": by_kind.group(2), "sequence": by_kind.group(3)}


def timed(kernel, kind, rounds, disk):
    """The bench kernel's CPU seconds for `rounds` rounds of `kind`, and the
    commands they sent."""
    cpu, serial = boot(kernel, "bench %s %d" % (kind, rounds), disk)
    done = [m for m in ROUND.finditer(serial) if m.group(1) == kind]
    if len(done) != rounds or any(int(m.group(3)) for m in done):
        raise SystemExit("bench %s %d:\n%s" % (kind, rounds, serial))
    return cpu, sum(int(m.group(2)) for m in done)


def executed_blocks(kernel, kind, rounds, disk):
    """How often each translation block ran in one boot, by its address."""
    guest = Guest(kernel=kernel, append="bench %s %d" % (kind, rounds), disks=(disk,))
    log = os.path.join(guest.workdir, "exec.log")
    guest.args += ["-d", "exec,nochain", "-D", log]
    with guest:
        status = guest.exit_status(limit=900)
        with open(log, errors="replace") as trace:
            blocks = collections.Counter(EXECUTED.findall(trace.read()))
    if status != 0:
        raise SystemExit("bench %s %d: status %d" % (kind, rounds, status))
    return blocks


def blocks_a_command(kernel, kind):
    """Translation blocks a command of `kind`: one round against none, the
    blocks that ran a whole number of times a command."""
    disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=BLOCKS_COMMANDS * 256)
    base = executed_blocks(kernel, kind, 0, disk)
    with_round = executed_blocks(kernel, kind, 1, disk)
    total = 0
    for address, count in with_round.items():
        per_command = (count - base[address]) / BLOCKS_COMMANDS
        if round(per_command) >= 1 and abs(per_command - round(per_command)) < 0.01:
            total += round(per_command)
    return total


def check_sequences(seen):
    """Stops unless the floor sent and saw what the engine did."""
    digests = {kind: seen[kind]["sequence"] for kind in SAME_SEQUENCE}
    if len(set(digests.values())) != 1:
        raise SystemExit("the port sequences differ: %s" % digests)


def one_processor():
    """Keeps this process and every QEMU it starts on one processor.  The
    processors of this virtual machine ran at speeds up to 1.8 times apart for
    minutes at a time, and QEMU's threads moved between them: unpinned, the
    same kind's CPU time a command doubled from one boot to the next."""
    allowed = os.sched_getaffinity(0)
    if len(allowed) > 1:
        os.sched_setaffinity(0, {min(allowed)})


def main():
    check_kernel = sys.argv[1]
    one_processor()
    bench_kernel = os.path.join(os.path.dirname(check_kernel), "talq-bench.elf")
    if not os.path.exists(bench_kernel):
        raise SystemExit("no %s: cmake --build BUILD --target talq_pc_bench" % bench_kernel)
    if len(sys.argv) > 2 and sys.argv[2] == "blocks":
        for kind in KINDS:
            print("a %s command: %d translation blocks" % (kind, blocks_a_command(bench_kernel, kind)))
        return
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=SECTORS_4GIB)
    per_run = {kind: [] for kind in KINDS}
    ratios = {pair: [] for pair in RATIOS}
    seen = {kind: counted(check_kernel, kind, disk) for kind in KINDS}
    check_sequences(seen)
    for run in range(1, runs + 1):
        per_command = {}
        for kind in KINDS:
            base, _ = timed(bench_kernel, kind, 0, disk)
            cpu, commands = timed(bench_kernel, kind, rounds, disk)
            per_command[kind] = (cpu - base) / commands * 1e6
            per_run[kind].append(per_command[kind])
            print("run %d: %s %.3f s CPU without timed rounds, %.3f s with %d (%d commands): "
                  "%.2f us CPU a command" % (run, kind, base, cpu, rounds, commands,
                                             per_command[kind]))
        for pair in RATIOS:
            ratios[pair].append(per_command[pair[0]] / per_command[pair[1]])
        print("run %d: %s" % (run, ", ".join("%s / %s %.2f" % (pair + (ratios[pair][-1],))
                                             for pair in RATIOS)))
    print("%d runs of %d rounds (%d commands a round)" % (runs, rounds, commands // max(rounds, 1)))
    for kind in KINDS:
        print("%s: best %.2f us, median %.2f us CPU a command"
              % (kind, min(per_run[kind]), statistics.median(per_run[kind])))
    for pair in RATIOS:
        print("%s / %s: best kinds %.2f, median of the runs' ratios %.2f"
              % (pair + (min(per_run[pair[0]]) / min(per_run[pair[1]]),
                         statistics.median(ratios[pair]))))
    for kind in KINDS:
        print("a %s command: %.1f port accesses (%s), %.1f keyboard checks; sequence %s"
              % (kind, seen[kind]["accesses"], seen[kind]["by kind"], seen[kind]["key checks"],
                 seen[kind]["sequence"]))


if __name__ == "__main__":
    main()
