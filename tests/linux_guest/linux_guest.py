"""A Linux guest in QEMU for testing talq on real (emulated) ATA drives.

The guest is Debian's kernel with only the SCSI and ATA modules, a busybox
initramfs and a static talq.  QEMU's IDE disks hang on the PIIX controller
(driver ata_piix) or on AHCI; the kernel passes ATA commands to them through
SG_IO, as it does for a drive on a SATA port or a USB bridge.

The kernel is fetched once with apt-get and kept in the cache folder
(TALQ_GUEST_CACHE, in the build folder): only /boot and the few modules are
extracted, and the compressed kernel is unpacked to an ELF vmlinux that QEMU
starts directly.
"""

import gzip
import json
import lzma
import os
import re
import shutil
import subprocess
import tempfile

# In the order they depend on one another; the last two let a test mount an
# ISO 9660 disk.
MODULES = ("scsi_common scsi_mod crct10dif_common crc-t10dif crc64 crc64-rocksoft t10-pi "
           "sd_mod sg libata ata_piix libahci ahci cdrom isofs").split()

# A boot with a USB disk loads these after MODULES: the EHCI controller and
# the USB mass-storage driver (a SCSI disk that is no ATA drive).
USB_MODULES = "usb-common usbcore ehci-hcd ehci-pci usb-storage".split()

XZ_MAGIC = b"\xfd7zXZ\x00"
GUEST_LIMIT = 120  # seconds for one boot with all its runs


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _run(args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kwargs)


def _kernel_package():
    """linux-image-<abi>-amd64, the package the metapackage points at."""
    depends = _run(["apt-cache", "depends", "linux-image-amd64"]).stdout
    match = re.search(r"Depends: (linux-image-\S+-amd64)\b", depends)
    if not match:
        raise RuntimeError("apt-cache knows no linux-image-amd64 kernel:\n" + depends)
    return match.group(1)


def _unpack_vmlinux(vmlinuz, vmlinux):
    data = _read(vmlinuz)
    start = data.find(XZ_MAGIC)
    if start < 0:
        raise RuntimeError("%s: no xz-compressed kernel inside" % vmlinuz)
    kernel = lzma.LZMADecompressor().decompress(data[start:])
    if not kernel.startswith(b"\x7fELF"):
        raise RuntimeError("%s: the unpacked kernel is not an ELF file" % vmlinuz)
    with open(vmlinux + ".part", "wb") as out:
        out.write(kernel)
    os.replace(vmlinux + ".part", vmlinux)


def prepare_kernel(cache, wanted=MODULES + USB_MODULES):
    """Returns (vmlinux, module folder), fetching them on first use.  The
    folder holds every module of the extracted folders (the live image takes
    more than the guest: USB, input, FAT); `wanted` must be among them.  The
    compressed kernel is kept beside vmlinux as vmlinuz, for boot loaders."""
    vmlinux = os.path.join(cache, "vmlinux")
    modules = os.path.join(cache, "modules")
    if all(os.path.exists(os.path.join(cache, k)) for k in ("vmlinux", "vmlinuz")) and all(
            os.path.exists(os.path.join(modules, m + ".ko")) for m in wanted):
        return vmlinux, modules
    os.makedirs(cache, exist_ok=True)
    package = _kernel_package()
    download = tempfile.mkdtemp(dir=cache)
    try:
        _run(["apt-get", "download", package], cwd=download)
        deb = [f for f in os.listdir(download) if f.endswith(".deb")][0]
        tree = os.path.join(download, "tree")
        os.makedirs(tree)
        fsys = subprocess.Popen(["dpkg-deb", "--fsys-tarfile", os.path.join(download, deb)],
                                stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", tree, "--wildcards", "./boot/vmlinuz-*",
                        "./lib/modules/*/kernel/drivers/scsi/*",
                        "./lib/modules/*/kernel/drivers/ata/*",
                        "./lib/modules/*/kernel/lib/*", "./lib/modules/*/kernel/crypto/*",
                        "./lib/modules/*/kernel/block/*", "./lib/modules/*/kernel/drivers/cdrom/*",
                        "./lib/modules/*/kernel/fs/isofs/*", "./lib/modules/*/kernel/fs/fat/*",
                        "./lib/modules/*/kernel/fs/nls/*", "./lib/modules/*/kernel/drivers/usb/*",
                        "./lib/modules/*/kernel/drivers/hid/*"], stdin=fsys.stdout, check=True)
        fsys.stdout.close()
        fsys.wait()
        os.makedirs(modules, exist_ok=True)
        found = {}
        for folder, _, files in os.walk(os.path.join(tree, "lib")):
            for name in files:
                found[name] = os.path.join(folder, name)
        for name, path in found.items():
            if name.endswith((".ko", ".ko.xz")):
                _copy_module(path, os.path.join(modules, name.split(".ko")[0] + ".ko"))
        for module in wanted:
            if not os.path.exists(os.path.join(modules, module + ".ko")):
                raise RuntimeError("%s has no module %s" % (package, module))
        boot = os.path.join(tree, "boot")
        vmlinuz = os.path.join(boot, os.listdir(boot)[0])
        shutil.copyfile(vmlinuz, os.path.join(cache, "vmlinuz"))
        _unpack_vmlinux(vmlinuz, vmlinux)
    finally:
        shutil.rmtree(download, ignore_errors=True)
    return vmlinux, modules


def _copy_module(source, target):
    if source.endswith(".xz"):
        with open(target, "wb") as out:
            out.write(lzma.decompress(_read(source)))
    else:
        shutil.copyfile(source, target)


INIT = """#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs dev /dev
for m in %(modules)s; do insmod /modules/$m.ko || echo "GUEST: insmod $m failed"; done
# The disks are found while the modules load; wait until each has its nodes.
n=0
while [ $(ls /sys/class/scsi_generic 2>/dev/null | wc -l) -lt %(disks)d ] && [ $n -lt 100 ]; do
  sleep 0.1; n=$((n+1))
done
mdev -s 2>/dev/null
# Disk i as $SGi and $SDi (/dev/sgN, /dev/sdX), found by its SCSI address:
# the probe order, and so the numbering, is not fixed.
%(names)s
cd /work
. /work/run.sh
echo GUEST-DONE
poweroff -f
"""


def _cpio_entry(out, name, mode, data=b""):
    """One entry of a newc cpio archive."""
    header = "070701%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X%08X" % (
        0, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name) + 1, 0)
    out.write(header.encode() + name.encode() + b"\0")
    out.write(b"\0" * ((4 - (110 + len(name) + 1) % 4) % 4))
    out.write(data)
    out.write(b"\0" * ((4 - len(data) % 4) % 4))


NAME_DISK = """for d in /sys/class/scsi_generic/*; do
  if [ "$(basename $(readlink -f $d/device))" = "%(address)s" ]; then
    export SG%(index)d=/dev/$(basename $d) SD%(index)d=/dev/$(ls $d/device/block)
  fi
done
echo "DISK %(index)d $SG%(index)d $SD%(index)d"
"""


def _modules_for(disks):
    return MODULES + (USB_MODULES if any(d.bus == "usb" for d in disks) else [])


def build_initramfs(path, talq, modules, files, script, disks, programs=None):
    """`files`: guest path below /work -> text; `script`: what /work/run.sh does;
    `programs`: further programs for the guest's root (name -> host file)."""
    entries = [("bin", 0o040755, b""), ("dev", 0o040755, b""), ("proc", 0o040755, b""),
               ("sys", 0o040755, b""), ("modules", 0o040755, b""), ("work", 0o040777, b""),
               ("mnt", 0o040755, b""), ("etc", 0o040755, b""),
               ("etc/passwd", 0o100644, b"root:x:0:0::/:/bin/sh\nnobody:x:65534:65534::/:/bin/sh\n"),
               ("etc/group", 0o100644, b"root:x:0:\nnogroup:x:65534:\n"),
               ("bin/busybox", 0o100755, _read(shutil.which("busybox"))),
               ("talq", 0o100755, _read(talq)),
               ("init", 0o100755, (INIT % {"modules": " ".join(_modules_for(disks)), "disks": len(disks),
                                           "names": "".join(NAME_DISK % {"index": i, "address": d.address()}
                                                            for i, d in enumerate(disks))}).encode()),
               ("work/run.sh", 0o100644, script.encode())]
    for module in _modules_for(disks):
        entries.append(("modules/%s.ko" % module, 0o100644,
                        _read(os.path.join(modules, module + ".ko"))))
    for name, text in files.items():
        entries.append(("work/" + name, 0o100644, text.encode()))
    for name, program in (programs or {}).items():
        entries.append((name, 0o100755, _read(program)))
    with gzip.open(path, "wb", compresslevel=1) as out:
        for name, mode, data in entries:
            _cpio_entry(out, name, mode, data)
        _cpio_entry(out, "TRAILER!!!", 0)


class Disk:
    """A QEMU IDE disk: `bus` "ide" (PIIX) or "ahci", `unit` its place there;
    or, `bus` "usb", a USB mass-storage disk on EHCI (QEMU's usb-storage, a
    SCSI disk that takes no ATA commands; its model is QEMU's own)."""

    def __init__(self, bus, unit, model, serial="", firmware="", megabytes=64, content=None):
        self.bus, self.unit, self.model = bus, unit, model
        self.serial, self.firmware, self.megabytes = serial, firmware, megabytes
        self.content = content  # a file whose bytes start the disk

    def address(self):
        """The SCSI address the guest gives the disk: the two PIIX channels are
        hosts 0 and 1 (master target 0, slave target 1); AHCI's ports follow,
        or in a boot without AHCI the USB disks (their modules load last)."""
        if self.bus == "ide":
            return "%d:0:%d:0" % (self.unit // 2, self.unit % 2)
        return "%d:0:0:0" % (2 + self.unit)

    def args(self, workdir, index):
        image = os.path.join(workdir, "disk%d.img" % index)
        with open(image, "wb") as out:
            if self.content:
                out.write(_read(self.content))
            out.truncate(self.megabytes * 1024 * 1024)
        drive = "drive%d" % index
        if self.bus == "usb":
            return ["-drive", "if=none,id=%s,file=%s,format=raw" % (drive, image),
                    "-device", "usb-storage,bus=ehci.0,drive=" + drive]
        bus = "ide.%d" % (self.unit // 2) if self.bus == "ide" else "a.%d" % self.unit
        props = ["ide-hd", "bus=" + bus, "drive=" + drive, "model=" + self.model]
        if self.bus == "ide":
            props.append("unit=%d" % (self.unit % 2))
        if self.serial:
            props.append("serial=" + self.serial)
        if self.firmware:
            props.append("ver=" + self.firmware)
        return ["-drive", "if=none,id=%s,file=%s,format=raw" % (drive, image),
                "-device", ",".join(props)]


def run_guest(cache, talq, disks, files, script, limit=GUEST_LIMIT, programs=None):
    """Boots the guest, runs `script` in /work and returns the serial output.
    `files` are put in /work first (name -> text), `programs` in / (name ->
    host file)."""
    vmlinux, modules = prepare_kernel(cache)
    workdir = tempfile.mkdtemp(prefix="talq-guest-")
    try:
        initrd = os.path.join(workdir, "initrd.gz")
        build_initramfs(initrd, talq, modules, files, script, disks, programs)
        args = ["qemu-system-x86_64", "-machine", "pc,accel=tcg", "-nodefaults", "-serial", "stdio",
                "-no-reboot", "-display", "none", "-m", "256", "-kernel", vmlinux,
                "-initrd", initrd, "-append", "console=ttyS0 quiet panic=-1"]
        if any(d.bus == "ahci" for d in disks):
            args += ["-device", "ahci,id=a"]
        if any(d.bus == "usb" for d in disks):
            args += ["-device", "usb-ehci,id=ehci"]
        for index, disk in enumerate(disks):
            args += disk.args(workdir, index)
        done = subprocess.run(args, capture_output=True, timeout=limit)
        serial = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if "GUEST-DONE" not in serial:
            raise RuntimeError("the guest did not finish its runs:\n" + serial +
                               done.stderr.decode("utf-8", "replace"))
        return serial
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def machine_file(name, devices):
    """Shell lines writing a machine file whose positions name real drives:
    (position, device) pairs, the device a path or a shell word like $SG0."""
    drives = ", ".join('{\\"position\\": %d, \\"device\\": \\"%s\\"}' % (p, d)
                       for p, d in devices)
    return 'echo "{\\"drives\\": [%s]}" > /work/%s\n' % (drives, name)


def disk_names(serial):
    """{disk index: (sg path, block device path)} as the guest found them."""
    return {int(i): (sg, sd) for i, sg, sd in re.findall(r"^DISK (\d+) (\S+) (\S+)$", serial, re.M)}


def talq_run(name, args="", keys=None, machine="machine.json", user=None, result=False,
             terminal=None):
    """Shell lines that run talq once and print its status and screen log;
    with `result`, its TALQ_RESULT file too.  With `terminal` (a TERM value)
    standard input and output are the guest's console, a terminal."""
    env = "TALQ_MACHINE=/work/%s TALQ_SCREEN_LOG=/work/%s.log" % (machine, name)
    if keys is not None:
        env += " TALQ_KEYS='%s'" % keys
    if result:
        env += " TALQ_RESULT=/work/%s.json" % name
    if terminal:
        env += " TERM=%s" % terminal
    command = "env %s /talq %s" % (env, args)
    if user:
        command = "su -s /bin/sh %s -c \"%s\"" % (user, command)
    output = "< /dev/console > /dev/console" if terminal else "> /work/%s.out" % name
    return program_run(name, command, output)


def record_run(name, device):
    """Shell lines that run talq-record on a device of the guest."""
    return program_run(name, "/talq-record %s" % device, "> /work/%s.out" % name)


def program_run(name, command, output):
    """Shell lines that run `command` and print its status, standard error,
    screen log and result file between markers RunResult reads."""
    return ("%s %s 2> /work/%s.err\n"
            "echo \"RUN %s STATUS $?\"\n"
            "echo \"RUN %s STDERR\"; cat /work/%s.err\n"
            "echo \"RUN %s SCREENS\"; cat /work/%s.log 2>/dev/null\n"
            "echo \"RUN %s RESULT\"; cat /work/%s.json 2>/dev/null\n"
            "echo \"RUN %s END\"\n") % ((command, output) + (name,) * 9)


class RunResult:
    def __init__(self, serial, name):
        match = re.search(r"^RUN %s STATUS (\d+)$" % name, serial, re.M)
        if not match:
            raise AssertionError("run %s did not report:\n%s" % (name, serial))
        self.status = int(match.group(1))
        self.stderr = serial.split("RUN %s STDERR\n" % name)[1].split("RUN %s SCREENS\n" % name)[0]
        log = serial.split("RUN %s SCREENS\n" % name)[1].split("RUN %s RESULT\n" % name)[0]
        self.screens = [s.split("\n")[1:26] for s in re.split(r"^--- screen \d+ \(", log, flags=re.M)[1:]]
        result = serial.split("RUN %s RESULT\n" % name)[1].split("RUN %s END" % name)[0]
        self.result = json.loads(result) if result.strip() else None

    def find_row(self, text):
        """The first screen row holding `text`, from the last screen that has one."""
        for screen in reversed(self.screens):
            for row in screen:
                if text in row:
                    return row
        return None
