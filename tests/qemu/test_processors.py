"""The PC kernel on the processors and boards it runs on, from a 486 on:
the silent QUICK TEST to its status on each, the clock each gets, and the
tick counter timing a slow read where the PIT's interrupt keeps it.

Run by ctest with TALQ_PC_KERNEL and TALQ_PC_CHECK_KERNEL set; by hand:
TALQ_PC_KERNEL=build/pc/talq.elf python3 -m unittest test_processors
"""

import os
import unittest

from qemu_driver import Disk, Guest
import test_checks

KERNEL = os.environ.get("TALQ_PC_KERNEL")

TIME_STAMP_COUNTER = r"^TALQ: clock \d+ cycles/ms$"
PIT_INTERRUPT = r"^TALQ: clock PIT interrupt \(no time-stamp counter\)$"

PCI_DATA_PORT = r"^TALQ: data port 32 bits \(PCI\)$"
ISA_DATA_PORT = r"^TALQ: data port 16 bits \(no PCI\)$"

# machine, processor (None: the board's own), the clock and the data-port
# lines it gives.  The 486 has no time-stamp counter (QEMU's has CPUID,
# which says so); isapc is a board without PCI whose processor is a 486, so
# its sectors move 16 bits at a time as an ISA controller needs.
MACHINES = (
    ("pc", "486", PIT_INTERRUPT, PCI_DATA_PORT),
    ("pc", "pentium", TIME_STAMP_COUNTER, PCI_DATA_PORT),
    ("isapc", None, PIT_INTERRUPT, ISA_DATA_PORT),
)


class Processors(unittest.TestCase):
    """The QUICK TEST on QEMU's drive named as a supported model ends with
    152 (QEMU aborts WRITE BUFFER and the vendor log commands; see
    test_pc.QuickTestOnQemuDrive): every command, wait and time limit of a
    whole run has been through the processor's code, and the sectors read
    and written through the board's data port."""

    DISK = Disk(0, "ZORVALE KWD4160EG", serial="ZV310000000000042791", firmware="KW1.07")

    def test_the_silent_quick_test_ends_with_its_status_on_each(self):
        for machine, cpu, clock, data_port in MACHINES:
            with self.subTest(machine=machine, cpu=cpu), \
                    Guest(kernel=KERNEL, append="S Q", disks=(self.DISK,), machine=machine,
                          cpu=cpu) as guest:
                guest.wait_serial(data_port)
                guest.wait_serial(clock)
                self.assertEqual(guest.exit_status(limit=30), 152)


class TickCounterWithoutTimeStampCounter(test_checks.TickCounter):
    """The check kernel's slow read on a 486: the PIT's interrupt counts
    the ticks while the program waits for the drive."""

    CPU = "486"


if __name__ == "__main__":
    unittest.main()
