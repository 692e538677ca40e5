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

from linux_guest import (Disk, RunResult, disk_names, machine_file, record_run, run_guest,
                         talq_run)

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "qemu"))

BINARY = os.environ.get("TALQ_GUEST_BINARY")
RECORD_BINARY = os.environ.get("TALQ_GUEST_RECORD_BINARY")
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
def check_silent_result(test, result):
    """The silent run's result file on that disk (the live image's stick test
    expects the same for the same disk): drive 0 tested, its record refused,
    no user sector written."""
    test.assertEqual(result["format"], 2, result)
    test.assertEqual(result["arguments"], ["S"])
    test.assertEqual(result["exitStatus"], SAVE_FAILED)
    test.assertIsNone(result["refused"])
    drive = [entry for entry in result["positions"] if entry["position"] == 0][0]
    test.assertTrue(drive["tested"], drive)
    test.assertTrue(drive["code"].startswith("A198"), drive)
    test.assertEqual(drive["status"], "FAIL")
    test.assertFalse(drive["recordSaved"])
    test.assertEqual(drive["sectorsWritten"], [])
TESTED_ROW = "  Drive 0: ZORVALE KWD4160EG          ZV12345678AB   FAIL     A198D0"
# Agree to the disclaimer, test drive 0, close the FAIL box, quit.
AGREE_TEST_AND_QUIT = "Space Enter Enter Enter Esc Enter"


USAGE = "usage: talq [C | Q | S [C | Q]] (see talq --help)"


class GuestRuns:
    """The interactive flow, the silent run and the Q run on one controller;
    the silent run again in a terminal it cannot use (`term`), a typo, one
    disk named twice, and the record read back."""

    def run_on(self, bus, term):
        # Position 1 is named by its block device, the others by their SCSI
        # generic nodes.
        disks = (Disk(bus, 0, **SUPPORTED), Disk(bus, 1, **UNSUPPORTED), Disk(bus, 2, **OTHER))
        script = (machine_file("machine.json", ((0, "$SG0"), (1, "$SD1"), (3, "$SG2"))) +
                  talq_run("interactive", keys=AGREE_TEST_AND_QUIT) + talq_run("silent", "S", result=True) +
                  talq_run("quick", "Q", keys="Enter Enter Enter Enter Enter") +
                  talq_run("terminal", "S", terminal=term) + talq_run("typo", "sdb") +
                  machine_file("twice.json", ((0, "$SG0"), (1, "$SD0"))) +
                  talq_run("twice", "S", machine="twice.json") + record_run("record", "$SG0"))
        serial = run_guest(CACHE, BINARY, disks, {}, script, programs={"talq-record": RECORD_BINARY})
        self.names = disk_names(serial)
        return {name: RunResult(serial, name)
                for name in ("interactive", "silent", "quick", "terminal", "typo", "twice", "record")}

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
        check_silent_result(self, runs["silent"].result)

        quick = runs["quick"]
        self.assertEqual(quick.status, 0, quick.stderr)
        self.assertIsNotNone(quick.find_row("There was an error in saving the log"))
        self.assertIsNotNone(quick.find_row("The test result had been saved automatically."))

        # The console is a terminal that cannot show the screen (TERM=dumb,
        # or no terminfo at all in the guest): the run goes on without one.
        terminal = runs["terminal"]
        self.assertEqual(terminal.status, SAVE_FAILED, terminal.stderr)
        self.assertEqual(terminal.stderr, "")

        typo = runs["typo"]
        self.assertEqual((typo.status, typo.stderr, typo.screens),
                         (2, "talq: unexpected argument 'sdb'; %s\n" % USAGE, []))

        sg0, sd0 = self.names[0]
        twice = runs["twice"]
        self.assertEqual(twice.status, 2, twice.stderr)
        self.assertEqual(twice.stderr,
                         "talq: /work/twice.json: drives[1].device: %s: refused: the same disk (%s) as "
                         "%s, named before; name each disk once\n" % (sd0, os.path.basename(sd0), sg0))
        self.assertEqual(twice.screens, [])

        # QEMU's drive aborts the vendor commands, the read-back among them.
        record = runs["record"]
        self.assertEqual(record.status, 3, record.stderr)
        self.assertRegex(record.stderr, r"^talq-record: %s: the drive refused the read-back of its record "
                         r"\((FBh|C2h): [^)]*\)\n$" % sg0)


@unittest.skipUnless(BINARY and RECORD_BINARY and CACHE,
                     "TALQ_GUEST_BINARY, TALQ_GUEST_RECORD_BINARY and TALQ_GUEST_CACHE are set by ctest")
class PiixIde(unittest.TestCase, GuestRuns):
    def test_interactive_silent_and_q_runs(self):
        self.check(self.run_on("ide", "dumb"))
        if not (PC_KERNEL and os.path.exists(PC_KERNEL)):
            self.skipTest("no bootable image built to compare the silent run with")
        from qemu_driver import Disk as PcDisk, Guest
        disks = (PcDisk(0, megabytes=64, **SUPPORTED), PcDisk(2, megabytes=64, **OTHER))
        with Guest(kernel=PC_KERNEL, append="S", disks=disks) as guest:
            self.assertEqual(guest.exit_status(limit=120), SAVE_FAILED)


@unittest.skipUnless(BINARY and RECORD_BINARY and CACHE,
                     "TALQ_GUEST_BINARY, TALQ_GUEST_RECORD_BINARY and TALQ_GUEST_CACHE are set by ctest")
class Ahci(unittest.TestCase, GuestRuns):
    def test_interactive_silent_and_q_runs(self):
        self.check(self.run_on("ahci", "linux"))  # the guest has no terminfo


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

    # Disk 1 holds a mounted ISO 9660 file system, disk 2 a swap partition;
    # disk 3 is a USB disk that takes no ATA commands.
    CASES = (
        ("mounted", "$SG1", None, "{sg1}: refused: {sd1} on it is mounted on /mnt"),
        ("swap", "$SG2", None, "{sg2}: refused: {sd2}1 on it is in use as swap"),
        ("partition", "${SD2}1", None, "{sd2}1: refused: a partition, not a whole disk"),
        ("not_a_disk", "/dev/null", None,
         "/dev/null: refused: not a disk (a character device that is not SCSI generic)"),
        ("no_privilege", "$SG0", "nobody",
         "{sg0}: refused: sending ATA commands needs root (the CAP_SYS_RAWIO capability)"),
    )

    # While a silent run tests disk 1 (held from the moment talq has its
    # block device open), its file system cannot be mounted; after the run
    # it can (the "mounted" case below).
    HELD_DURING_A_RUN = (
        machine_file("held.json", ((0, "$SG1"),)) +
        "env TALQ_MACHINE=/work/held.json /talq S > /dev/null 2> /work/held.err &\n"
        "pid=$!; n=0\n"
        "while ! ls -l /proc/$pid/fd 2>/dev/null | grep -q \"$SD1\\$\" && [ $n -lt 400 ]; do\n"
        "  sleep 0.05; n=$((n+1))\n"
        "done\n"
        "mount -t iso9660 -o ro $SD1 /mnt 2> /dev/null; echo \"MOUNT DURING RUN $?\"\n"
        "kill -0 $pid 2> /dev/null; echo \"TALQ STILL RUNNING $?\"\n"
        "umount /mnt 2> /dev/null\n"
        "wait $pid; echo \"HELD RUN STATUS $?\"\n")

    def test_unsafe_devices_are_refused_before_anything_is_sent(self):
        with tempfile.TemporaryDirectory() as folder:
            disks = (Disk("ide", 0, **SUPPORTED),
                     Disk("ide", 1, content=iso_image(folder), **SUPPORTED),
                     Disk("ide", 2, **OTHER), Disk("usb", 0, "QEMU HARDDISK"))
            script = (self.HELD_DURING_A_RUN + "mount -t iso9660 -o ro $SD1 /mnt\n"
                      "printf 'n\\np\\n1\\n\\n\\nw\\n' | fdisk $SD2 > /dev/null 2>&1\n"
                      "mdev -s; mkswap ${SD2}1 > /dev/null && swapon ${SD2}1\n")
            for name, device, user, _ in self.CASES:
                script += machine_file(name + ".json", ((0, device),))
                script += talq_run(name, "S", machine=name + ".json", user=user)
            script += machine_file("usb.json", ((0, "$SG3"),)) + talq_run("usb", "S", machine="usb.json")
            serial = run_guest(CACHE, BINARY, disks, {}, script)
        self.assertRegex(serial, r"(?m)^MOUNT DURING RUN [1-9]\d*$")
        self.assertRegex(serial, r"(?m)^TALQ STILL RUNNING 0$")
        self.assertRegex(serial, r"(?m)^HELD RUN STATUS %d$" % SAVE_FAILED)
        names = disk_names(serial)
        paths = {"sg%d" % i: sg for i, (sg, _) in names.items()}
        paths.update({"sd%d" % i: sd for i, (_, sd) in names.items()})
        # The USB disk takes no ATA command: its line, and no drive there.
        usb = RunResult(serial, "usb")
        self.assertEqual(usb.status, 240, usb.stderr)
        self.assertEqual(usb.stderr, "talq: drive 0 (%s): does not take ATA commands: a USB bridge "
                         "without ATA pass-through?\n" % paths["sg3"])
        for name, _, _, line in self.CASES:
            with self.subTest(name):
                run = RunResult(serial, name)
                self.assertEqual(run.status, 2, run.stderr)
                self.assertEqual(run.stderr, "talq: /work/%s.json: drives[0].device: %s\n"
                                 % (name, line.format(**paths)))
                self.assertEqual(run.screens, [])


if __name__ == "__main__":
    unittest.main()
