"""The check kernel in QEMU: the PC backend's tick counter against the
host's clock, the engine's own media steps on QEMU's drive, and the scan
benchmark's protocol floor against the engine.

Run by ctest with TALQ_PC_CHECK_KERNEL set; by hand:
TALQ_PC_CHECK_KERNEL=build/pc/talq-check.elf python3 -m unittest test_checks
"""

import os
import re
import time
import unittest

from qemu_driver import Disk, Guest

CHECK_KERNEL = os.environ.get("TALQ_PC_CHECK_KERNEL")

RANDOM_READ_SECTORS = 64
SEEKS = 1000
READS = 1000


def random_read_lbas(total):
    """The LBAs of the seek test's reads: the program's generator starts at
    1 and its first 1000 numbers go to the seeks."""
    state = 1

    def next_random():
        nonlocal state
        state = (state * 22695477 + 1) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    lbas = []
    for _ in range(SEEKS + READS):
        high = next_random() & 0x0F
        mid = next_random()
        low = next_random() & 0xFF
        lba = ((high << 24) + (mid << 8) + low) % total
        lbas.append(min(lba, total - RANDOM_READ_SECTORS))
    return lbas[SEEKS:]


def lines(guest, prefix):
    return [line for line in guest.serial().splitlines() if line.startswith(prefix)]


class TickCounter(unittest.TestCase):
    """A READ SECTORS of 256 sectors from a drive throttled to 32 KiB/s
    takes about 4 s, and the program reads the tick counter only before and
    after it.  Emulation makes timing loose: the bounds are wide, but a
    counter that lost the time between two readings is far outside them."""

    CPU = None  # QEMU's default processor: the time-stamp counter

    def test_a_slow_read_is_timed_as_the_host_clock_times_it(self):
        disk = Disk(0, "ZORVALE KWD4160EG", bytes_per_second=32768)
        with Guest(kernel=CHECK_KERNEL, append="clock", disks=(disk,), cpu=self.CPU) as guest:
            guest.wait_serial(r"^clock start \d+$")
            started = time.monotonic()
            end = guest.wait_serial(r"^clock end \d+ blocks (\d+) elapsed_ms (\d+)$", limit=30)
            host_ms = (time.monotonic() - started) * 1000
            self.assertEqual(guest.exit_status(), 0)
        self.assertEqual(int(end.group(1)), 256)
        guest_ms = int(end.group(2))
        times = "guest %d ms, host %d ms" % (guest_ms, host_ms)
        self.assertGreater(host_ms, 2000, "the read was not slow: " + times)
        # The host sees each line up to a poll (and a busy machine's
        # scheduling) late; a counter that lost time between its readings
        # would show less than one 55 ms wrap.
        self.assertGreater(guest_ms, host_ms * 0.6 - 500, times)
        self.assertLess(guest_ms, host_ms * 1.4 + 500, times)


class MediaSteps(unittest.TestCase):
    """The outer, inner and all-area scans and the random seeks and reads on
    a QEMU drive whose size is no multiple of the 256-sector command, with
    read errors injected under two of the random reads.  QEMU's READ VERIFY
    reads no media, so the scans meet none of them; READ SECTORS does.
    QEMU aborts the vendor sense command, so the check kernel answers it as
    a drive after an unrecovered read error."""

    SECTORS = 524288 + 77

    def injected_sectors(self):
        reads = random_read_lbas(self.SECTORS)

        def covered(sector):
            return sum(1 for lba in reads if lba <= sector < lba + RANDOM_READ_SECTORS)

        # A sector inside an early read and the last sector of a late one,
        # each read by no other read.
        early = next(lba + 5 for lba in reads[10:] if covered(lba + 5) == 1)
        late = next(lba + RANDOM_READ_SECTORS - 1 for lba in reads[600:]
                    if covered(lba + RANDOM_READ_SECTORS - 1) == 1)
        return [early, late]

    def test_scans_reach_the_last_sector_and_reads_log_exactly_the_injected_sectors(self):
        bad = self.injected_sectors()
        disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=self.SECTORS, read_errors=bad)
        with Guest(kernel=CHECK_KERNEL, append="media", disks=(disk,)) as guest:
            status = guest.exit_status(limit=120)
            report = lines(guest, "media ")
        self.assertEqual(status, 0, "\n".join(report))
        self.assertIn("media sectors %d" % self.SECTORS, report)
        steps = {}
        for line in report:
            match = re.match(r"media (\w+) passed (\d) verify (\d+) first (\d+) last (\d+) "
                             r"gaps (\d+) reads (\d+) logged (\d+)$", line)
            if match:
                steps[match.group(1)] = [int(value) for value in match.groups()[1:]]
        last = self.SECTORS - 1
        # passed, verify commands, first, last, gaps, reads, logged
        self.assertEqual(steps["outer"], [1, 1200, 0, 307199, 0, 0, 0])
        inner_start = self.SECTORS - 102400
        self.assertEqual(steps["inner"], [1, (102400 + 255) // 256, inner_start, last, 0, 0, 0])
        self.assertEqual(steps["all"], [1, (self.SECTORS + 255) // 256, 0, last, 0, 0, 0])
        self.assertEqual(steps["seek"], [1, 0, 0, 0, 0, READS, len(bad)])
        logged = [int(line.split()[2]) for line in report if line.startswith("media logged ")]
        self.assertEqual(logged, bad)


class ScanBenchFloor(unittest.TestCase):
    """The scan benchmark's "floor" stands for the command layer's protocol
    alone: it must reach the ports exactly as the engine's scan does (the
    same accesses in the same order with the same values, so the same
    digest), without the engine's tick readings and keyboard checks.  A
    size that is no multiple of 256 sectors makes both shorten the last
    command."""

    SECTORS = 65536 + 77
    ACCESSES = re.compile(r"^bench (\w+) accesses: ([\d.]+) alternate-status reads, "
                          r"([\d.]+) status reads, ([\d.]+) other reads, ([\d.]+) writes, "
                          r"([\d.]+) tick readings a command; sequence ([0-9a-f]{8})$")

    def counted(self, kind):
        disk = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", sectors=self.SECTORS)
        with Guest(kernel=CHECK_KERNEL, append="bench %s" % kind, disks=(disk,)) as guest:
            status = guest.exit_status(limit=120)
            report = lines(guest, "bench ")
        self.assertEqual(status, 0, "\n".join(report))
        commands = "bench %s counted: %d commands, 0 failed, " % (kind, (self.SECTORS + 255) // 256)
        self.assertTrue(any(line.startswith(commands) for line in report), "\n".join(report))
        match = next(filter(None, map(self.ACCESSES.match, report)))
        return match.groups()[1:]

    def test_the_floor_sends_and_sees_what_the_engine_does_without_its_tick_readings(self):
        floor = self.counted("floor")
        engine = self.counted("engine")
        # alternate status, status, other reads, writes; then the digest
        self.assertEqual(floor[:4], ("11.0", "3.0", "6.0", "8.0"))
        self.assertEqual(floor[:4], engine[:4])
        self.assertEqual(floor[5], engine[5])
        self.assertEqual((floor[4], engine[4]), ("0.0", "6.0"))


if __name__ == "__main__":
    unittest.main()
