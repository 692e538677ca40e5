"""QEMU as the oracle of the simulated drive: the port probe runs on QEMU's
IDE (the check kernel) and on the simulated PC with QEMU's behaviour set
(talq-probe and probe_machine.json); the lines must be equal, except for the
operations in KNOWN_DIFFERENCES.

Run by ctest with TALQ_PC_CHECK_KERNEL and TALQ_PROBE set.
"""

import os
import re
import subprocess
import unittest

from qemu_driver import Disk, Guest

CHECK_KERNEL = os.environ.get("TALQ_PC_CHECK_KERNEL")
PROBE = os.environ.get("TALQ_PROBE")
MACHINE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe_machine.json")

# The same drive on both sides: probe_machine.json describes this one.
DISK = Disk(0, "ZORVALE KWD4160EG", serial="ZV1", firmware="KW1.07", sectors=524288)

# Operation -> why QEMU and the simulated drive answer it differently.
KNOWN_DIFFERENCES = {
    "power-on": "QEMU's BIOS has used the drives before the probe runs (and leaves "
                "device 1 selected); the simulated PC starts at power-on",
}

OPERATION = re.compile(r"^probe (.*?)\s+(alt [0-9A-F]{2} .*)$")


def operation(line):
    match = OPERATION.match(line)
    return match.group(1) if match else line


def probe_lines(text):
    return [line.rstrip() for line in text.splitlines() if line.startswith("probe ")]


class ProbeComparison(unittest.TestCase):

    def test_qemu_and_the_simulated_qemu_drive_answer_alike(self):
        simulated = subprocess.run([PROBE, MACHINE], capture_output=True, text=True, timeout=60,
                                   check=True).stdout
        with Guest(kernel=CHECK_KERNEL, append="probe", disks=(DISK,)) as guest:
            self.assertEqual(guest.exit_status(), 0)
            emulated = guest.serial()
        qemu = probe_lines(emulated)
        sim = probe_lines(simulated)
        self.assertEqual(qemu[-1], "probe end", "\n".join(qemu))

        def kept(lines):
            return [line for line in lines if operation(line) not in KNOWN_DIFFERENCES]

        self.assertEqual(kept(qemu), kept(sim),
                         "\nQEMU:\n%s\nsimulated:\n%s" % ("\n".join(qemu), "\n".join(sim)))
        # Every listed difference is still one, so the table stays true.
        for name in KNOWN_DIFFERENCES:
            self.assertNotEqual([l for l in qemu if operation(l) == name],
                                [l for l in sim if operation(l) == name],
                                "%r no longer differs; take it out of the table" % name)


if __name__ == "__main__":
    unittest.main()
