"""talq on QEMU's disks through the Linux kernel's ATA pass-through.

Each test boots one guest and runs talq there several times with a machine
file whose positions name the guest's disks.  Run by ctest (label qemu) with
TALQ_GUEST_BINARY (a static talq) and TALQ_GUEST_CACHE (where the kernel is
kept); TALQ_PC_KERNEL, when built, is the bootable image the silent run is
compared with.
"""

import os
import subprocess
import sys
import tempfile
import unittest

from linux_guest import Disk, RunResult, disk_names, machine_file, run_guest, talq_run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

BINARY = os.environ.get("TALQ_GUEST_BINARY")
CACHE = os.environ.get("TALQ_GUEST_CACHE")
PC_KERNEL = os.environ.get("TALQ_PC_KERNEL")

SUPPORTED = dict(model="ZORVALE KWD4160EG", serial="ZV12345678AB", firmware="KW1.07")
UNSUPPORTED = dict(model="ZORVALE KXQ9000AB", serial="ZV000001", firmware="KX2.00")
OTHER = dict(model="ACME DATAMAX 2000", serial="AC-77", firmware="A1")

ROWS = (
    "  Drive 0: ZORVALE KWD4160EG          ZV12345678AB   N/A      N/A",
    "  Drive 1: NOT-SUPPORTED ZORVALE HDD",
    "  Drive 2: None",
    "  Drive 3: HDD (Other Supplier)",
)
# QEMU's disks pass the QUICK TEST but refuse the vendor commands, so the
# result record cannot be written: code A198h, and the silent run ends with
# "writing the result log failed".
SAVE_FAILED = 152
# The silent run's result file on that disk (the live image's stick test
# expects the same file for the same disk).
SILENT_RESULT = {"arguments": ["S"], "exitStatus": SAVE_FAILED, "drives": []}
TESTED_ROW = "  Drive 0: ZORVALE KWD4160EG          ZV12345678AB   FAIL     A198D0"
# Agree to the disclaimer, test drive 0, close the FAIL box, quit.
AGREE_TEST_AND_QUIT = "Space Enter Enter Enter Esc Enter"


class GuestRuns:
    """The interactive flow, the silent run and the Q run on one controller."""

    def run_on(self, bus):
        # Position 1 is named by its block device, the others by their SCSI
        # generic nodes.
        disks = (Disk(bus, 0, **SUPPORTED), Disk(bus, 1, **UNSUPPORTED), Disk(bus, 2, **OTHER))
        script = (machine_file("machine.json", ((0, "$SG0"), (1, "$SD1"), (3, "$SG2"))) +
                  talq_run("interactive", keys=AGREE_TEST_AND_QUIT) + talq_run("silent", "S", result=True) +
                  talq_run("quick", "Q", keys="Enter Enter Enter Enter Enter"))
        serial = run_guest(CACHE, BINARY, disks, {}, script)
        return {name: RunResult(serial, name) for name in ("interactive", "silent", "quick")}

    def check(self, runs):
        interactive = runs["interactive"]
        self.assertEqual(interactive.status, 0, interactive.stderr)
        first = interactive.screens[2]  # disclaimer, its second page, then the configuration
        for row in ROWS:
            self.assertTrue(any("\u2502  " + row in line for line in first),
                            "%r not on the configuration screen:\n%s" % (row, "\n".join(first)))
        self.assertIsNotNone(interactive.find_row("2 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)"))
        self.assertIsNotNone(interactive.find_row("There was an error in saving the log"))
        self.assertIsNotNone(interactive.find_row(TESTED_ROW))
        self.assertEqual(interactive.screens[-1][0].rstrip(), "Thank you for using TALQ.")

        self.assertEqual(runs["silent"].status, SAVE_FAILED, runs["silent"].stderr)
        self.assertEqual(runs["silent"].result, SILENT_RESULT)

        quick = runs["quick"]
        self.assertEqual(quick.status, 0, quick.stderr)
        self.assertIsNotNone(quick.find_row("There was an error in saving the log"))
        self.assertIsNotNone(quick.find_row("The test result had been saved automatically."))


@unittest.skipUnless(BINARY and CACHE, "TALQ_GUEST_BINARY and TALQ_GUEST_CACHE are set by ctest")
class PiixIde(unittest.TestCase, GuestRuns):
    def test_interactive_silent_and_q_runs(self):
        self.check(self.run_on("ide"))
        if not (PC_KERNEL and os.path.exists(PC_KERNEL)):
            self.skipTest("no bootable image built to compare the silent run with")
        from qemu_driver import Disk as PcDisk, Guest
        disks = (PcDisk(0, megabytes=64, **SUPPORTED), PcDisk(2, megabytes=64, **OTHER))
        with Guest(kernel=PC_KERNEL, append="S", disks=disks) as guest:
            self.assertEqual(guest.exit_status(limit=120), SAVE_FAILED)


@unittest.skipUnless(BINARY and CACHE, "TALQ_GUEST_BINARY and TALQ_GUEST_CACHE are set by ctest")
class Ahci(unittest.TestCase, GuestRuns):
    def test_interactive_silent_and_q_runs(self):
        self.check(self.run_on("ahci"))


def iso_image(folder):
    """A small ISO 9660 image, so the guest has a file system to mount."""
    tree = os.path.join(folder, "tree")
    os.makedirs(tree)
    with open(os.path.join(tree, "README"), "w") as readme:
        readme.write("data on a disk\n")
    image = os.path.join(folder, "data.iso")
    subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-o", image, tree], check=True,
                   capture_output=True)
    return image


@unittest.skipUnless(BINARY and CACHE, "TALQ_GUEST_BINARY and TALQ_GUEST_CACHE are set by ctest")
class Refusals(unittest.TestCase):
    """Each unsafe device ends the run with status 2 and one line on standard
    error before the program starts (no screen is logged)."""

    # Disk 1 holds a mounted ISO 9660 file system, disk 2 a swap partition.
    CASES = (
        ("mounted", "$SG1", None, "{sg1}: refused: {sd1} on it is mounted on /mnt"),
        ("swap", "$SG2", None, "{sg2}: refused: {sd2}1 on it is in use as swap"),
        ("partition", "${SD2}1", None, "{sd2}1: refused: a partition, not a whole disk"),
        ("not_a_disk", "/dev/null", None,
         "/dev/null: refused: not a disk (a character device that is not SCSI generic)"),
        ("no_privilege", "$SG0", "nobody",
         "{sg0}: refused: sending ATA commands needs root (the CAP_SYS_RAWIO capability)"),
    )

    def test_unsafe_devices_are_refused_before_anything_is_sent(self):
        with tempfile.TemporaryDirectory() as folder:
            disks = (Disk("ide", 0, **SUPPORTED),
                     Disk("ide", 1, content=iso_image(folder), **UNSUPPORTED),
                     Disk("ide", 2, **OTHER))
            script = ("mount -t iso9660 -o ro $SD1 /mnt\n"
                      "printf 'n\\np\\n1\\n\\n\\nw\\n' | fdisk $SD2 > /dev/null 2>&1\n"
                      "mdev -s; mkswap ${SD2}1 > /dev/null && swapon ${SD2}1\n")
            for name, device, user, _ in self.CASES:
                script += machine_file(name + ".json", ((0, device),))
                script += talq_run(name, "S", machine=name + ".json", user=user)
            serial = run_guest(CACHE, BINARY, disks, {}, script)
        names = disk_names(serial)
        paths = {"sg%d" % i: sg for i, (sg, _) in names.items()}
        paths.update({"sd%d" % i: sd for i, (_, sd) in names.items()})
        for name, _, _, line in self.CASES:
            with self.subTest(name):
                run = RunResult(serial, name)
                self.assertEqual(run.status, 2, run.stderr)
                self.assertEqual(run.stderr, "talq: /work/%s.json: drives[0].device: %s\n"
                                 % (name, line.format(**paths)))
                self.assertEqual(run.screens, [])


if __name__ == "__main__":
    unittest.main()
