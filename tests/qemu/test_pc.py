"""The bootable PC build in QEMU: the entry routine, the first screens,
discovery of real (emulated) ATA drives, and the boot media.

Run by ctest with TALQ_PC_KERNEL, TALQ_PC_FLOPPY and TALQ_PC_ISO set; by
hand: TALQ_PC_KERNEL=build/pc/talq.elf python3 -m unittest test_pc
"""

import os
import shutil
import subprocess
import tempfile
import unittest

from qemu_driver import Disk, Guest

KERNEL = os.environ.get("TALQ_PC_KERNEL")
FLOPPY = os.environ.get("TALQ_PC_FLOPPY")
ISO = os.environ.get("TALQ_PC_ISO")

PARAMETER_ERROR = "Parameter Error! Please input correct parameters."
CLOSING_LINES = ("Thank you for using TALQ.",
                 "Please remove DOS diskette from the PC and turn the power off.")
TITLE = "Zorvale ATA Hard Disk Drive Diagnostic Tool Version 6.20"

WHITE_ON_BLUE = 0x1F
LIGHT_GREY = 0x07
RED_ON_GREEN = 0x24
BLACK_ON_CYAN = 0x30
BLACK_ON_LIGHT_GREY = 0x70


def blank_rows(screen, rows):
    return [row for row in rows if screen.text(row).strip()]


class EntryRoutine(unittest.TestCase):

    def test_bad_arguments_end_with_245_and_the_message(self):
        # Whatever the loader put before them, these first words are no mode.
        for append in ("X", "7 Q", "-q", "/S", "S X", "s 9 Q"):
            with self.subTest(append=append), Guest(kernel=KERNEL, append=append) as guest:
                self.assertEqual(guest.exit_status(), 245)
                screen = guest.final_screen
                # Cleared screen, an empty line, then the message in grey.
                self.assertEqual(screen.find(PARAMETER_ERROR), (1, 2), str(screen))
                self.assertEqual(blank_rows(screen, [1] + list(range(3, 26))), [], str(screen))
                self.assertEqual(screen.attribute(1, 2), LIGHT_GREY)
                self.assertIn("\n" + PARAMETER_ERROR + "\n", guest.serial())

    def test_title_and_disclaimer_then_escape_gives_the_closing_lines(self):
        with Guest(kernel=KERNEL) as guest:
            guest.wait_for_key_wait()
            screen = guest.screen()
            self.assertEqual(screen.at(12, 2, len(TITLE)), TITLE, str(screen))
            self.assertEqual(screen.attribute(12, 2), WHITE_ON_BLUE)
            self.assertIsNotNone(screen.find("D I S C L A I M E R"), str(screen))
            self.assertEqual(screen.at(8, 8, 43), "Zorvale ATA Hard Disk Drive Diagnostic Tool")
            self.assertIn("Press Space key to continue, ESC to quit...", screen.text(25))

            self.assertEqual(guest.press_and_wait("spc"), (0x20, 0x39))
            page2 = guest.screen()
            self.assertEqual(page2.at(32, 21, 5), "Agree", str(page2))
            self.assertEqual(page2.at(44, 21, 4), "Quit")
            self.assertIn("ENTER OK  TAB Toggle  ESC Quit...", page2.text(25))

            self.assertEqual(guest.press("esc"), (0x1B, 0x01))
            self.assertEqual(guest.exit_status(), 0)
            closing = guest.final_screen
            self.assertEqual(closing.text(1).rstrip(), CLOSING_LINES[0], str(closing))
            self.assertEqual(closing.text(2).rstrip(), CLOSING_LINES[1])
            self.assertEqual(blank_rows(closing, range(3, 26)), [])


class Discovery(unittest.TestCase):
    """Drives at positions 0, 1 and 3, position 2 empty."""

    DISKS = (
        Disk(0, "ZORVALE KWD4160EG", serial="ZV12345678AB", firmware="KW1.07"),
        Disk(1, "ZORVALE KXQ9000AB", serial="ZV000001", firmware="KX2.00"),
        Disk(3, "ACME DATAMAX 2000", serial="AC-77", firmware="A1"),
    )
    ROWS = (
        "  Drive 0: ZORVALE KWD4160EG          ZV12345678AB   N/A      N/A",
        "  Drive 1: NOT-SUPPORTED ZORVALE HDD",
        "  Drive 2: None",
        "  Drive 3: HDD (Other Supplier)",
    )

    def agree(self, guest):
        guest.wait_for_key_wait()   # disclaimer page 1
        guest.press_and_wait("spc")
        guest.press_and_wait("ret")  # Agree: discovery, then the configuration screen

    def test_configuration_screen_shows_each_class_and_quit_ends_with_0(self):
        with Guest(kernel=KERNEL, disks=self.DISKS) as guest:
            self.agree(guest)
            screen = guest.screen()
            first = screen.find(self.ROWS[0])
            self.assertIsNotNone(first, str(screen))
            column, row = first
            for offset, text in enumerate(self.ROWS):
                self.assertEqual(screen.at(column, row + offset, 72).rstrip(), text,
                                 "row %d\n%s" % (offset, screen))
            self.assertEqual(screen.at(13, 18, 46), "2 ZORVALE HDD(s) and 1 HDD(s) (Other Supplier)",
                             str(screen))
            self.assertEqual(screen.attribute(15, 18), RED_ON_GREEN)
            self.assertEqual(screen.attribute(column, row), BLACK_ON_LIGHT_GREY)  # highlight
            self.assertEqual(screen.attribute(column, row + 1), BLACK_ON_CYAN)

            # The grey arrows reach the program as BIOS keystrokes and move
            # the highlight, wrapping from the first row to the last.
            self.assertEqual(guest.press_and_wait("up"), (0x00, 0x48))
            self.assertEqual(guest.screen().attribute(column, row + 3), BLACK_ON_LIGHT_GREY)
            self.assertEqual(guest.press_and_wait("down"), (0x00, 0x50))
            moved_back = guest.screen()
            self.assertEqual(moved_back.attribute(column, row), BLACK_ON_LIGHT_GREY)
            self.assertEqual(moved_back.attribute(column, row + 3), BLACK_ON_CYAN)

            guest.press_and_wait("esc")
            self.assertIsNotNone(guest.screen().find("Are you sure you want to quit?"))
            guest.press("ret")  # Yes has the focus
            self.assertEqual(guest.exit_status(), 0)
            closing = guest.final_screen
            self.assertEqual(closing.text(1).rstrip(), CLOSING_LINES[0], str(closing))
            self.assertEqual(closing.text(2).rstrip(), CLOSING_LINES[1])


class SilentRun(unittest.TestCase):
    """S: the drive at position 0 decides the exit status, with no question
    asked; a drive that cannot be tested is refused before anything is
    written.  (A disk on the secondary channel keeps discovery short.)"""

    def test_a_drive_that_cannot_be_tested_gives_its_status(self):
        other = Disk(2, "ACME DATAMAX 2000", serial="AC-1")
        cases = (
            ("another supplier's drive", "S Q", Disk(0, "ACME DATAMAX 2000"), 241),
            ("unsupported ZORVALE model", "s", Disk(0, "ZORVALE KXQ9000AB"), 242),
            ("a slave only on the primary channel", "S c", Disk(1, "ZORVALE KWD4160EG"), 240),
        )
        for name, append, disk, status in cases:
            with self.subTest(name), Guest(kernel=KERNEL, append=append,
                                           disks=(disk, other)) as guest:
                self.assertEqual(guest.exit_status(), status)
                # The silent run ends on a cleared screen, without closing lines.
                self.assertEqual(blank_rows(guest.final_screen, range(1, 26)), [],
                                 str(guest.final_screen))
                self.assertNotIn("Thank you", guest.serial())
                self.assertNotIn("waiting for key", guest.serial())

    def test_a_board_without_keyboard_controller_still_ends(self):
        # Port 64h of a missing 8042 reads FFh, which also looks like "data
        # waiting"; the run polls for the abort key and must not stay there.
        disks = (Disk(0, "ACME DATAMAX 2000"), Disk(2, "ACME DATAMAX 2000", serial="AC-1"))
        with Guest(kernel=KERNEL, append="S Q", disks=disks, machine="pc,i8042=off") as guest:
            self.assertEqual(guest.exit_status(limit=30), 241)


class QuickTestOnQemuDrive(unittest.TestCase):
    """The whole product on QEMU's own ATA drive, named as a supported
    ZORVALE model.  QEMU aborts WRITE BUFFER (41h, error 04h), so the QUICK
    TEST fails at step 2; the failure is classified with the vendor sense
    command, which QEMU aborts too (class 6: code A199h).  Saving the result
    on the drive needs the vendor log commands, also aborted, so the code
    becomes A198h: the silent run ends with 152 and the other runs show the
    "F A I L" box about the log.  The suffix is the model's eleventh
    character and the last digit of 7 + 9 + 1 from the serial's end."""

    DISK = Disk(0, "ZORVALE KWD4160EG", serial="ZV310000000000042791", firmware="KW1.07")
    CODE = "A198D7"
    LIMIT = 30  # seconds; each run ends in a few

    def assert_save_failed_box(self, screen):
        self.assertIsNotNone(screen.find("F A I L"), str(screen))
        self.assertIsNotNone(screen.find("There was an error in saving the log"), str(screen))
        self.assertIsNotNone(screen.find("Error Code  : " + self.CODE), str(screen))

    def test_silent_run_ends_with_152(self):
        with Guest(kernel=KERNEL, append="S Q", disks=(self.DISK,)) as guest:
            self.assertEqual(guest.exit_status(limit=self.LIMIT), 152)

    def test_q_run_shows_the_box_then_the_summary(self):
        with Guest(kernel=KERNEL, append="Q", disks=(self.DISK,)) as guest:
            guest.wait_for_key_wait(limit=self.LIMIT)
            self.assert_save_failed_box(guest.screen())
            guest.press_and_wait("ret")
            summary = guest.screen()
            self.assertIsNotNone(summary.find("The test result had been saved automatically."),
                                 str(summary))
            self.assertIsNotNone(summary.find("FAIL     " + self.CODE), str(summary))
            guest.press("ret")
            self.assertEqual(guest.exit_status(), 0)
            self.assertEqual(guest.final_screen.text(1).rstrip(), CLOSING_LINES[0])

    def test_interactive_quick_test_shows_the_box_and_the_failed_row(self):
        with Guest(kernel=KERNEL, disks=(self.DISK,)) as guest:
            guest.wait_for_key_wait()
            guest.press_and_wait("spc")
            guest.press_and_wait("ret")  # Agree: the configuration screen
            guest.press("ret")  # drive 0: the QUICK TEST
            guest.wait_for_key_wait(limit=self.LIMIT)
            self.assert_save_failed_box(guest.screen())
            guest.press_and_wait("ret")
            rows = guest.screen()
            self.assertIsNotNone(rows.find("FAIL     " + self.CODE), str(rows))
            guest.press_and_wait("esc")
            guest.press("ret")  # Yes: quit
            self.assertEqual(guest.exit_status(), 0)


class NoDrive(unittest.TestCase):
    """Both channels empty.  QEMU's empty channel reads 00h (a real one
    floats to FFh): BSY never set, DRDY never set, so every position is
    given up by the 2-second limits of the readiness waits."""

    def test_warning_then_any_key_ends_with_0(self):
        with Guest(kernel=KERNEL) as guest:
            guest.wait_for_key_wait()
            guest.press_and_wait("spc")
            guest.press_and_wait("ret")
            screen = guest.screen()
            self.assertEqual(screen.at(13, 7, 54),
                             "No Hard Disk Drive has been identified in your system.", str(screen))
            self.assertEqual(screen.at(2, 25, 22), "Press any key to exit.")
            guest.press("f10")
            self.assertEqual(guest.exit_status(), 0)
            self.assertEqual(guest.final_screen.text(1).rstrip(), CLOSING_LINES[0])


class EndScreen(unittest.TestCase):
    """After the program: QEMU's runs end at the debug-exit port; a PC
    without that device (a real one) goes on to the kernel's own screen,
    the status and its meaning in a box over the program's last screen,
    and restarts on a key (QEMU, told not to reboot, then ends with 0)."""

    BOX_TOP, BOX_BOTTOM = 19, 24

    def box_text(self, screen, row):
        return screen.at(7, row, 69).rstrip()

    def test_the_status_and_its_meaning_stand_until_a_key_restarts_the_pc(self):
        cases = (
            ("S Q", (Disk(0, "ACME DATAMAX 2000"),), 241, "F1",
             "The drive at position 0 is not a ZORVALE drive.", None),
            ("X", (), 245, "F5", 'Bad command line ("Parameter Error!").', PARAMETER_ERROR),
        )
        for append, disks, status, hex_status, meaning, program_text in cases:
            with self.subTest(append=append), Guest(kernel=KERNEL, append=append, disks=disks,
                                                    debug_exit=False) as guest:
                guest.wait_serial(r"^TALQ: end screen 23 Press any key to restart the PC "
                                  r"\(it restarts in 60 s\)\.$")
                screen = guest.screen()
                self.assertEqual(self.box_text(screen, 20), "TALQ ended with exit status %d (%sh)."
                                 % (status, hex_status), str(screen))
                self.assertEqual(self.box_text(screen, 21), meaning)
                self.assertTrue(self.box_text(screen, 23).startswith("Press any key"))
                self.assertEqual(screen.attribute(7, 20), WHITE_ON_BLUE)
                # The program's own screen stands above the box.
                self.assertEqual(blank_rows(screen, range(1, self.BOX_TOP)),
                                 [2] if program_text else [], str(screen))
                if program_text:
                    self.assertEqual(screen.at(1, 2, len(program_text)), program_text)
                # The status went to COM1 first, with the program's screen.
                self.assertIn("TALQ: exit status %d\n" % status, guest.serial())
                guest.command("send-key", keys=[{"type": "qcode", "data": "spc"}])
                guest.wait_serial(r"^TALQ: restarting$")
                self.assertEqual(guest.process.wait(timeout=30), 0)

    def test_without_keyboard_controller_the_pc_restarts_at_once(self):
        with Guest(kernel=KERNEL, append="S Q", disks=(Disk(0, "ACME DATAMAX 2000"),),
                   machine="pc,i8042=off", debug_exit=False) as guest:
            guest.wait_serial(r"^TALQ: end screen 23 The PC restarts now\.$")
            guest.wait_serial(r"^TALQ: restarting$")
            self.assertEqual(guest.process.wait(timeout=30), 0)
            self.assertIn("TALQ: end screen 21 The drive at position 0 is not a ZORVALE drive.",
                          guest.serial())


class RenamedKernel(unittest.TestCase):
    """The kernel served under another name (as a boot server may name it):
    whether the command line's first word is the kernel's file is told by
    the loader, so QEMU's -kernel still has it dropped and GRUB, which
    passes the arguments alone, has none dropped.  Another supplier's drive
    at position 0 ends the silent run at once with 241."""

    DISKS = (Disk(0, "ACME DATAMAX 2000"),)

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="talq-renamed-")
        self.addCleanup(shutil.rmtree, self.folder)
        self.kernel = os.path.join(self.folder, "talqkern")
        shutil.copyfile(KERNEL, self.kernel)

    def test_qemu_kernel_gives_the_arguments_after_the_name(self):
        with Guest(kernel=self.kernel, append="S Q", disks=self.DISKS) as guest:
            guest.wait_serial(r'^TALQ: loader "qemu"$')
            guest.wait_serial(r"^TALQ: started with 2 argument\(s\)$")
            self.assertEqual(guest.exit_status(), 241)
        with Guest(kernel=self.kernel) as guest:
            guest.wait_serial(r"^TALQ: started with 0 argument\(s\)$")
            guest.wait_for_key_wait()
            self.assertIsNotNone(guest.screen().find("D I S C L A I M E R"))

    @unittest.skipUnless(shutil.which("grub-mkrescue"), "no grub-mkrescue")
    def test_grub_gives_the_arguments_alone(self):
        tree = os.path.join(self.folder, "iso")
        os.makedirs(os.path.join(tree, "boot", "grub"))
        shutil.copyfile(KERNEL, os.path.join(tree, "boot", "talqkern"))
        with open(os.path.join(tree, "boot", "grub", "grub.cfg"), "w") as config:
            config.write("set timeout=0\nmenuentry TALQ {\n  multiboot /boot/talqkern S Q\n"
                         "  boot\n}\n")
        iso = os.path.join(self.folder, "talqkern.iso")
        subprocess.run(["grub-mkrescue", "-d", "/usr/lib/grub/i386-pc", "-o", iso, tree],
                       check=True, capture_output=True)
        with Guest(cdrom=iso, disks=self.DISKS) as guest:
            guest.wait_serial(r'^TALQ: boot "S Q"$')
            guest.wait_serial(r'^TALQ: loader "GRUB 2\.')
            self.assertEqual(guest.exit_status(), 241)


class BootMedia(unittest.TestCase):
    """The images as a PC boots them: BIOS, boot loader, kernel."""

    def boots_to_the_disclaimer(self, **medium):
        with Guest(**medium) as guest:
            started = guest.wait_serial(r'^TALQ: boot "(.*)"$')
            guest.wait_serial(r"^TALQ: started with 0 argument\(s\)$")
            guest.wait_for_key_wait()
            screen = guest.screen()
            self.assertEqual(screen.at(12, 2, len(TITLE)), TITLE, str(screen))
            self.assertIsNotNone(screen.find("D I S C L A I M E R"), str(screen))
            return started.group(1)

    @unittest.skipUnless(FLOPPY, "no floppy image")
    def test_floppy_boots_to_the_disclaimer(self):
        self.assertEqual(self.boots_to_the_disclaimer(floppy=FLOPPY), "talq.elf")

    @unittest.skipUnless(ISO, "no CD image")
    def test_cd_boots_to_the_disclaimer(self):
        self.boots_to_the_disclaimer(cdrom=ISO)


if __name__ == "__main__":
    unittest.main()
