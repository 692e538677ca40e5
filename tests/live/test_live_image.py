"""The live images booted in QEMU: from the CD and then the USB stick on a
BIOS PC with a PIIX disk, from the stick on a UEFI PC (q35, OVMF) with an
AHCI disk, and over the network on a BIOS PC.  Each PC runs TALQ
interactively to its configuration screen, restarts from the end screen, and
runs the silent QUICK TEST from the boot menu; QEMU's disk refuses the
vendor commands that save the result record, so the silent run ends with
152.

Run by ctest (label qemu) with TALQ_LIVE_FOLDER, the folder of the images.
Everything waits on lines of the serial port (the boot menus, the launcher's
lines and the screen log it copies there) under a time limit; keys go to the
PS/2 keyboard over QMP.
"""

import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "qemu"), os.path.join(HERE, "..", "linux_guest")]
from qemu_driver import Guest, GuestError  # noqa: E402
from test_linux_guest import SUPPORTED, check_silent_result  # noqa: E402

FOLDER = os.environ.get("TALQ_LIVE_FOLDER")
OVMF = "/usr/share/ovmf/OVMF.fd"
LIMIT = 150  # seconds for one wait: OVMF under software emulation is slow

# The disk of the Linux-guest tests' position 0, as QEMU takes it.
DISK = ("model=" + SUPPORTED["model"], "serial=" + SUPPORTED["serial"], "ver=" + SUPPORTED["firmware"])
LISTED = "Position 0: sda  ATA  ZORVALE KWD4160EG  ZV12345678AB  64 MB"
CONFIGURATION_ROW = "Drive 0: ZORVALE KWD4160EG          ZV12345678AB   N/A      N/A"
MENU = r"TALQ \(interactive\)"
PC_SERIAL = "PC-4711"


class LiveGuest(Guest):
    """A 64-bit PC booting one of the live media, with one disk of 64 MB."""

    def __init__(self, machine, media, disk_bus, firmware=()):
        super().__init__()
        disk = os.path.join(self.workdir, "disk.img")
        with open(disk, "wb") as image:
            image.truncate(64 * 1024 * 1024)
        self.args = ["qemu-system-x86_64", "-machine", machine + ",accel=tcg", "-m", "512",
                     "-nodefaults", "-vga", "std", "-display", "none",
                     "-smbios", "type=1,serial=" + PC_SERIAL,
                     "-qmp", "unix:%s,server=on,wait=off" % self.qmp_path,
                     "-serial", "file:" + self.serial_path,
                     "-drive", "if=none,id=d0,format=raw,file=" + disk,
                     "-device", ",".join(("ide-hd", "bus=" + disk_bus, "drive=d0") + DISK)]
        self.args += list(firmware) + list(media)
        self.started = None

    def __enter__(self):
        self.started = time.monotonic()
        return super().__enter__()

    def text(self):
        try:
            with open(self.serial_path, "rb") as log:
                return log.read().decode("utf-8", "replace").replace("\r", "")
        except FileNotFoundError:
            return ""

    def wait_for(self, pattern, since=0):
        """Waits until the serial text from offset `since` matches `pattern`;
        returns the offset after the match."""
        regex = re.compile(pattern, re.M)
        deadline = time.monotonic() + LIMIT
        while True:
            match = regex.search(self.text(), since)
            if match:
                return match.end()
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise GuestError("no %r (QEMU %s); serial:\n%s"
                                 % (pattern, self.process.poll(), self.text()[-6000:]))
            time.sleep(0.05)

    def key(self, *names):
        for name in names:
            self.command("send-key", keys=[{"type": "qcode", "data": name}], **{"hold-time": 30})
            time.sleep(0.1)

    def screen_picture(self, number):
        """Screen log picture `number` as copied to the serial port."""
        self.wait_for(r"^--- screen %d \(waiting for key\) ---\n(.*\n){25}" % number)
        text = self.text()
        start = text.index("--- screen %d (waiting for key) ---\n" % number)
        return text[start:].split("\n")[1:26]

    def console_shows(self, text):
        """Whether the VGA text memory holds `text` in a row.  The Linux
        console scrolls by moving the display's start within the 32 KB of
        text memory, so all of it is searched."""
        path = os.path.join(self.workdir, "text.bin")
        self.command("pmemsave", val=0xB8000, size=0x8000, filename=path)
        with open(path, "rb") as dump:
            characters = dump.read()[0::2].decode("cp437")
        return text in characters

    def powered_off(self):
        try:
            return self.process.wait(timeout=LIMIT) is not None
        except subprocess.TimeoutExpired:
            return False


def boot_twice(test, guest, text_screen, before_restart=lambda: None):
    """The interactive run to the configuration screen, a restart, and the
    silent run from the boot menu; returns the seconds from power-on to the
    configuration screen.  `text_screen`: the BIOS boot's text mode can be
    read in memory, so the console itself is checked too."""
    at = guest.wait_for(MENU)
    guest.key("ret")
    at = guest.wait_for(r"Press Enter to start TALQ\.", at)
    test.assertIn(LISTED, guest.text())
    guest.key("ret")
    guest.screen_picture(1)
    guest.key("spc")  # the title, then the disclaimer: agree
    guest.screen_picture(2)
    guest.key("ret")
    configuration = guest.screen_picture(3)
    seconds = time.monotonic() - guest.started
    test.assertTrue(any(CONFIGURATION_ROW in row for row in configuration), "\n".join(configuration))
    if text_screen:
        test.assertTrue(guest.console_shows(CONFIGURATION_ROW))
    guest.key("esc")
    guest.screen_picture(4)
    guest.key("ret")
    at = guest.wait_for(r"^TALQ-LIVE: status 0$", at)
    at = guest.wait_for(r"Press Enter to power off, R to restart\.", at)
    before_restart()
    guest.key("r")
    at = guest.wait_for(MENU, at)
    guest.key("down", "ret")
    at = guest.wait_for(r"Starting in 3 seconds", at)
    guest.key("ret")
    at = guest.wait_for(r"^TALQ-LIVE: status 152$", at)
    test.assertIn("TALQ ended with status 152: The outcome could not be written to the drive.",
                  guest.text())
    if text_screen:
        test.assertTrue(guest.console_shows("TALQ ended with status 152"))
    guest.wait_for(r"Press Enter to power off, R to restart\.", at)
    guest.key("ret")
    test.assertTrue(guest.powered_off(), "the PC did not power off")
    return seconds


def report(name, seconds):
    print("\n%s: power-on to the configuration screen %.1f s" % (name, seconds), file=sys.stderr)


@unittest.skipUnless(FOLDER, "TALQ_LIVE_FOLDER is set by ctest")
class LiveImage(unittest.TestCase):
    def test_cd_then_the_stick_on_a_bios_pc_with_a_piix_disk(self):
        """The CD boots first; with it taken out, the restart boots the stick
        (the same stick the UEFI test boots), whose silent run keeps its
        result."""
        with tempfile.TemporaryDirectory() as folder:
            stick = copy_stick(folder)
            media = ("-drive", "if=none,id=cd,media=cdrom,format=raw,readonly=on,file=" +
                     os.path.join(FOLDER, "talq-live.iso"),
                     "-device", "ide-cd,id=cdrom,bus=ide.1,drive=cd,bootindex=0") + stick_media(stick, 1)
            with LiveGuest("pc", media, "ide.0") as guest:
                take_out_cd = lambda: guest.command("eject", id="cdrom", force=True)
                report("CD, BIOS", boot_twice(self, guest, text_screen=True, before_restart=take_out_cd))
                first_boot = guest.text().split("Press Enter to power off")[0]
                self.assertIn("Results: on the screen and the serial console", first_boot)
                self.assertRegex(first_boot, r"sdb  USB  QEMU QEMU HARDDISK  48 MB\n +on USB")
            self.check_stick(stick, runs=1)

    def test_network_boot_on_a_bios_pc(self):
        media = ("-netdev", "user,id=n0,tftp=%s,bootfile=pxelinux.0" % os.path.join(FOLDER, "tftp"),
                 "-device", "e1000,netdev=n0,bootindex=0")
        with LiveGuest("pc", media, "ide.0") as guest:
            report("network, BIOS", boot_twice(self, guest, text_screen=True))
            self.assertIn("Results: on the screen and the serial console", guest.text())
            self.assertIn('"exitStatus": 152', guest.text())

    def test_stick_on_a_uefi_pc_with_an_ahci_disk_keeps_the_results(self):
        with tempfile.TemporaryDirectory() as folder:
            stick = copy_stick(folder)
            with LiveGuest("q35", stick_media(stick, 0), "ide.0", firmware=("-bios", OVMF)) as guest:
                report("stick, UEFI", boot_twice(self, guest, text_screen=False))
            self.check_stick(stick, runs=2)

    def check_stick(self, stick, runs):
        """The stick was never a drive, and keeps a folder for each run it
        booted, the last the silent run's."""
        folders = stick_folders(stick)
        self.assertEqual(len(folders), runs, folders)
        for name in folders:
            self.assertRegex(name, r"^\d{4}-\d\d-\d\d_\d{6}_%s(-\d+)?$" % PC_SERIAL)
            self.assertRegex(read_stick(stick, name + "/drives.txt"),
                             r"Position 0: sda  ATA .*\n(.*\n)*Left out:\n"
                             r"  sdb  USB  QEMU QEMU HARDDISK  48 MB\n +the medium TALQ started from")
        silent = folders[-1]
        check_silent_result(self, json.loads(read_stick(stick, silent + "/result.json")))
        self.assertEqual(read_stick(stick, silent + "/status.txt").splitlines()[0],
                         "TALQ ended with status 152: The outcome could not be written to the drive.")
        self.assertIn("--- screen 1 (", read_stick(stick, silent + "/screens.log"))


def copy_stick(folder):
    stick = os.path.join(folder, "stick.img")
    subprocess.run(["cp", "--sparse=always", os.path.join(FOLDER, "talq-live.img"), stick], check=True)
    return stick


def stick_media(stick, bootindex):
    return ("-drive", "if=none,id=stick,format=raw,file=" + stick, "-device", "qemu-xhci",
            "-device", "usb-storage,drive=stick,bootindex=%d" % bootindex)


STICK_PARTITION = "@@1M"


def stick_folders(stick):
    listing = subprocess.run(["mdir", "-i", stick + STICK_PARTITION, "-b", "::TALQ"], check=True,
                             capture_output=True, text=True).stdout
    return sorted(os.path.basename(line.rstrip("/")) for line in listing.split())


def read_stick(stick, path):
    return subprocess.run(["mtype", "-i", stick + STICK_PARTITION, "::TALQ/" + path], check=True,
                          capture_output=True, text=True).stdout


if __name__ == "__main__":
    unittest.main()
