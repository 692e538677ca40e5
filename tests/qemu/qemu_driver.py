"""Boots the TALQ PC kernel or one of its boot images in QEMU and drives it.

The guest mirrors its standard output to COM1 and prints protocol lines
there ("TALQ: waiting for key N", "TALQ: key CC SS", "TALQ: exit status N").
Everything here synchronises on those lines or on the process ending; the
only waiting is polling for them, always under a time limit.
"""

import json
import os
import re
import socket
import subprocess
import tempfile
import time

QEMU = "qemu-system-i386"
TEXT_MEMORY = 0xB8000
COLUMNS, ROWS = 80, 25
DEFAULT_LIMIT = 60.0  # seconds for one wait; software emulation on a busy machine
HALTED = re.compile(r"^TALQ: halted$", re.M)  # after this line the guest prints nothing


class GuestError(AssertionError):
    """The guest did not do what a test waited for."""


class Disk:
    """One ATA hard disk at a drive position (0..3), as a sparse raw image.

    sectors: the size in 512-byte sectors (default: megabytes);
    bytes_per_second: QEMU throttles the drive's transfers to this rate;
    read_errors: sectors whose reads fail (QEMU's blkdebug driver)."""

    def __init__(self, position, model, serial="", firmware="", megabytes=256, sectors=None,
                 bytes_per_second=None, read_errors=()):
        self.position = position
        self.model = model
        self.serial = serial
        self.firmware = firmware
        self.sectors = sectors if sectors is not None else megabytes * 2048
        self.bytes_per_second = bytes_per_second
        self.read_errors = read_errors

    def _drive(self, workdir, drive_id):
        path = os.path.join(workdir, "disk%d.img" % self.position)
        with open(path, "wb") as image:
            image.truncate(self.sectors * 512)
        drive = "if=none,id=%s,format=raw" % drive_id
        if self.read_errors:
            config = os.path.join(workdir, "blkdebug%d.conf" % self.position)
            with open(config, "w") as rules:
                for sector in self.read_errors:
                    rules.write('[inject-error]\nevent = "read_aio"\nerrno = "5"\n'
                                'sector = "%d"\n\n' % sector)
            drive += ",file.driver=blkdebug,file.config=%s,file.image.filename=%s" % (config, path)
        else:
            drive += ",file=" + path
        if self.bytes_per_second:
            drive += ",throttling.bps-total=%d" % self.bytes_per_second
        return drive

    def args(self, workdir):
        drive_id = "d%d" % self.position
        props = ["ide-hd", "bus=ide.%d" % (self.position // 2),
                 "unit=%d" % (self.position % 2), "drive=" + drive_id]
        # QEMU's option syntax writes a comma in a value as two commas.
        for key, value in (("model", self.model), ("serial", self.serial),
                           ("ver", self.firmware)):
            if value:
                props.append("%s=%s" % (key, value.replace(",", ",,")))
        return ["-drive", self._drive(workdir, drive_id), "-device", ",".join(props)]


class Screen:
    """The 80 x 25 text screen: characters (code page 437) and attributes."""

    def __init__(self, raw):
        self.raw = raw

    def text(self, row):
        """Row 1..25 as text."""
        start = (row - 1) * COLUMNS * 2
        cells = self.raw[start:start + COLUMNS * 2:2]
        return cells.decode("cp437")

    def at(self, column, row, length):
        """Text of `length` cells from (column, row), both 1-based."""
        return self.text(row)[column - 1:column - 1 + length]

    def attribute(self, column, row):
        return self.raw[((row - 1) * COLUMNS + column - 1) * 2 + 1]

    def find(self, needle):
        """(column, row) of the first occurrence, 1-based, or None."""
        for row in range(1, ROWS + 1):
            column = self.text(row).find(needle)
            if column >= 0:
                return column + 1, row
        return None

    def __str__(self):
        return "\n".join(self.text(row).rstrip() for row in range(1, ROWS + 1))


class Guest:
    """One QEMU run. Use as a context manager; the process never outlives it."""

    def __init__(self, kernel=None, append=None, floppy=None, cdrom=None, disks=(),
                 rtc="2024-02-29T10:20:30", machine="pc", cpu=None, debug_exit=True):
        self.workdir = tempfile.mkdtemp(prefix="talq-qemu-")
        self.serial_path = os.path.join(self.workdir, "serial.log")
        self.qmp_path = os.path.join(self.workdir, "qmp.sock")
        args = [QEMU, "-machine", machine, "-m", "32", "-nodefaults", "-vga", "std",
                "-display", "none", "-no-reboot", "-rtc", "base=" + rtc,
                "-qmp", "unix:%s,server=on,wait=off" % self.qmp_path,
                "-serial", "file:" + self.serial_path]
        # Without it the guest goes on as a real PC does after the program.
        if debug_exit:
            args += ["-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"]
        if cpu:
            args += ["-cpu", cpu]
        if kernel:
            args += ["-kernel", kernel]
            if append is not None:
                args += ["-append", append]
        if floppy:
            args += ["-drive", "if=floppy,index=0,format=raw,file=" + floppy, "-boot", "a"]
        if cdrom:
            # On an AHCI port the CD leaves all four legacy ATA positions free.
            args += ["-device", "ahci,id=ahci",
                     "-drive", "if=none,id=cd,media=cdrom,format=raw,readonly=on,file=" + cdrom,
                     "-device", "ide-cd,bus=ahci.0,drive=cd,bootindex=0"]
        for disk in disks:
            args += disk.args(self.workdir)
        self.args = args
        self.output = open(os.path.join(self.workdir, "qemu.out"), "w+b")
        self.final_screen = None
        self.process = None
        self.qmp = None
        self.qmp_buffer = b""
        self.waits_seen = 0

    # --- life cycle -------------------------------------------------------

    def __enter__(self):
        self.process = subprocess.Popen(self.args, stdin=subprocess.DEVNULL,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        self._connect_qmp()
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.qmp:
            self.qmp.close()
        self.output.close()
        for name in os.listdir(self.workdir):
            os.unlink(os.path.join(self.workdir, name))
        os.rmdir(self.workdir)
        return False

    def _connect_qmp(self):
        deadline = time.monotonic() + DEFAULT_LIMIT
        while True:
            if self.process.poll() is not None:
                raise GuestError("QEMU ended at start: " + self._qemu_output())
            try:
                self.qmp = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self.qmp.connect(self.qmp_path)
                break
            except (FileNotFoundError, ConnectionRefusedError):
                self.qmp.close()
                self.qmp = None
                if time.monotonic() > deadline:
                    raise GuestError("no QMP socket")
                time.sleep(0.01)
        self.qmp.settimeout(DEFAULT_LIMIT)
        self._qmp_reply()  # greeting
        self.command("qmp_capabilities")

    def _qemu_output(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")

    # --- QMP --------------------------------------------------------------

    def _qmp_reply(self):
        while True:
            while b"\n" not in self.qmp_buffer:
                chunk = self.qmp.recv(65536)
                if not chunk:
                    raise GuestError("QMP connection closed")
                self.qmp_buffer += chunk
            line, self.qmp_buffer = self.qmp_buffer.split(b"\n", 1)
            message = json.loads(line)
            if "event" not in message:
                return message

    def command(self, name, **arguments):
        request = {"execute": name}
        if arguments:
            request["arguments"] = arguments
        self.qmp.sendall(json.dumps(request).encode() + b"\n")
        reply = self._qmp_reply()
        if "error" in reply:
            raise GuestError("QMP %s: %s" % (name, reply["error"]))
        return reply.get("return")

    # --- serial protocol --------------------------------------------------

    def serial(self):
        try:
            with open(self.serial_path, "rb") as log:
                return log.read().decode("cp437").replace("\r\n", "\n")
        except FileNotFoundError:
            return ""

    def wait_serial(self, pattern, limit=DEFAULT_LIMIT, count=1):
        """Waits until the serial log holds `count` lines matching `pattern`
        (a regular expression over one line); returns the last match."""
        deadline = time.monotonic() + limit
        regex = re.compile(pattern, re.M)
        while True:
            ended = self.process.poll() is not None
            log = self.serial()
            matches = list(regex.finditer(log))
            if len(matches) >= count:
                return matches[count - 1]
            if ended or HALTED.search(log):
                raise GuestError("guest ended (QEMU status %d) before %r (x%d); serial:\n%s"
                                 % (self.process.returncode, pattern, count, self.serial()))
            if time.monotonic() > deadline:
                raise GuestError("no %r (x%d) within %.0f s; serial:\n%s"
                                 % (pattern, count, limit, self.serial()))
            time.sleep(0.02)

    def wait_for_key_wait(self, limit=DEFAULT_LIMIT):
        """Waits until the program waits for a key again (the next wait line)."""
        self.waits_seen += 1
        self.wait_serial(r"^TALQ: waiting for key %d$" % self.waits_seen, limit)

    def press(self, key):
        """Sends one key when the program waits for one, then waits until it
        has taken it.  `key` is a QEMU key name: ret, esc, spc, tab, up, f10...
        Returns the keystroke the program read: (character code, scan code)."""
        keys_taken = len(re.findall(r"^TALQ: key ", self.serial(), re.M))
        self.command("send-key", keys=[{"type": "qcode", "data": key}], **{"hold-time": 20})
        taken = self.wait_serial(r"^TALQ: key ([0-9A-F]{2}) ([0-9A-F]{2})$", count=keys_taken + 1)
        return int(taken.group(1), 16), int(taken.group(2), 16)

    def press_and_wait(self, key):
        """press(), then wait until the program waits for the next key."""
        keystroke = self.press(key)
        self.wait_for_key_wait()
        return keystroke

    # --- screen and exit ----------------------------------------------------

    def screen(self):
        path = os.path.join(self.workdir, "screen.bin")
        self.command("pmemsave", val=TEXT_MEMORY, size=COLUMNS * ROWS * 2, filename=path)
        with open(path, "rb") as dump:
            return Screen(dump.read())

    def exit_status(self, limit=DEFAULT_LIMIT):
        """Waits for the program to end; returns its exit status.

        The guest prints its last screen on COM1 (final_screen) and writes
        the status to the debug-exit port.  QEMU then ends with
        (status << 1) | 1, which must agree with the status the guest
        printed; a crash (QEMU status 0) can never pass for a program exit."""
        match = self.wait_serial(r"^TALQ: exit status (\d+)$", limit)
        status = int(match.group(1))
        try:
            code = self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            raise GuestError("QEMU did not end after the exit line")
        if code != ((status << 1) | 1) & 0xFF:
            raise GuestError("QEMU ended with %d, not the code of exit status %d" % (code, status))
        rows = re.findall(r"^TALQ: screen (\d\d) ([0-9A-F]{320})$", self.serial(), re.M)
        if [int(number) for number, _ in rows] != list(range(1, ROWS + 1)):
            raise GuestError("no complete final screen on COM1:\n" + self.serial())
        self.final_screen = Screen(b"".join(bytes.fromhex(cells) for _, cells in rows))
        return status
