#!/usr/bin/env python3
"""Builds the TALQ live images from Debian packages, without root or loop
devices:

  talq-live.img   a USB stick: MBR, one FAT32 partition with syslinux (BIOS)
                  and GRUB (UEFI), room for the results
  talq-live.iso   a CD: isolinux (BIOS) and GRUB in an El Torito EFI image
  tftp/           the same kernel and initramfs for network boot (pxelinux)

The kernel is Debian's, fetched with apt-get download by the Linux-guest
tests' code and kept in their cache; the initramfs holds busybox, the static
talq, talq-live and the modules for storage, USB, the keyboard and FAT.
"""

import argparse
import gzip
import lzma
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "linux_guest"))
from linux_guest import _cpio_entry, prepare_kernel  # noqa: E402

SYSLINUX_BIOS = "/usr/lib/syslinux/modules/bios"
MENU_MODULES = ("ldlinux.c32", "libcom32.c32", "libutil.c32", "menu.c32")
MBR = "/usr/lib/syslinux/mbr/mbr.bin"
ISOLINUX = "/usr/lib/ISOLINUX/isolinux.bin"
ISOHYBRID_MBR = "/usr/lib/ISOLINUX/isohdpfx.bin"
PXELINUX = "/usr/lib/PXELINUX/pxelinux.0"
GRUB_EFI = "/usr/lib/grub/x86_64-efi"
GRUB_MODULES = ("normal configfile linux search search_fs_file echo test sleep serial terminal "
                "part_msdos part_gpt fat iso9660 efi_gop efi_uga video video_fb").split()

# Storage: every ATA controller driver (a PC's controller is one of them),
# disks and their SCSI generic nodes, USB sticks and bridges.  USB: the host
# controllers and keyboards.  The console needs nothing more (the kernel has
# the VGA and EFI frame buffer consoles built in).  FAT: the results.
WANTED = ("sd_mod sg ahci ata_piix usb-storage uas xhci-pci ehci-pci ohci-pci uhci-hcd "
          "usbhid hid-generic vfat nls_cp437 nls_iso8859-1").split()
ATA_DRIVER = re.compile(r"^(pata_|sata_|pdc_adma|acard-ahci)")
# pata_legacy probes the ISA-era fixed ports of PCs without PCI IDE: not for
# the 64-bit PCs the image is for.
NOT_LOADED = ("pata_legacy",)
# Drivers that take any controller they can: loaded after the specific ones.
GENERIC_LAST = ("pata_acpi", "ata_generic")
OPTIONS = {"usb-storage": "delay_use=0"}

# Stick layout: the partition starts at 1 MiB; its odd size identifies the
# stick among the disks without reading them (talq.stick= on the command line).
STICK_MIB = 48
PARTITION_START = 2048
PARTITION_SECTORS = STICK_MIB * 2048 - PARTITION_START - 1
VOLUME_ID = "7A1C4C17"

COMMON_APPEND = "console=ttyS0,115200 console=tty0 quiet loglevel=1 consoleblank=0 panic=10"


def run(args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (" ".join(args), done.stdout, done.stderr))
    return done.stdout


def read(path):
    with open(path, "rb") as f:
        return f.read()


def module_depends(path):
    """The modules a .ko needs, from its .modinfo section."""
    match = re.search(rb"(?:^|\0)depends=([^\0]*)\0", read(path))
    return [d for d in match.group(1).decode().split(",") if d] if match else []


def module_order(folder):
    """WANTED and the ATA drivers with everything they need, each after what
    it needs; the generic ATA drivers last."""
    names = [f[:-3] for f in sorted(os.listdir(folder)) if f.endswith(".ko")]
    # Module files use '-' or '_' as they like; depends= may use the other.
    by_key = {n.replace("-", "_"): n for n in names}
    ata = [n for n in names if ATA_DRIVER.match(n) and n not in GENERIC_LAST + NOT_LOADED]
    order = []

    def closure(name, found):
        """`name` and what it needs, or None when a module is not there (the
        PCMCIA adapters need PCMCIA support the image does not have)."""
        name = by_key.get(name.replace("-", "_"))
        if name is None:
            return None
        if name in order or name in found:
            return found
        for dependency in module_depends(os.path.join(folder, name + ".ko")):
            if closure(dependency, found) is None:
                return None
        found.append(name)
        return found

    for name in WANTED + ata + list(GENERIC_LAST):
        found = closure(name, [])
        if found is None and name in WANTED:
            raise RuntimeError("module %s or one it needs is missing from %s" % (name, folder))
        order += found or []
    return order


def strip(path, work):
    out = os.path.join(work, os.path.basename(path) + ".stripped")
    run(["strip", "--strip-all", "-o", out, path])
    return read(out)


def build_initramfs(path, modules, order, talq, launcher, work):
    busybox = shutil.which("busybox")
    entries = [(d, 0o040755, b"") for d in ("bin", "dev", "proc", "sys", "run", "stick", "tmp",
                                             "modules", "etc", "usr", "usr/share",
                                             "usr/share/terminfo", "usr/share/terminfo/l")]
    entries += [("init", 0o100755, read(os.path.join(HERE, "init.sh"))),
                ("bin/busybox", 0o100755, read(busybox)),
                ("talq", 0o100755, strip(talq, work)),
                ("talq-live", 0o100755, strip(launcher, work)),
                ("usr/share/terminfo/l/linux", 0o100644, read("/lib/terminfo/l/linux")),
                ("modules/order", 0o100644,
                 "".join("%s %s\n" % (m, OPTIONS.get(m, "")) for m in order).encode())]
    entries += [("modules/%s.ko" % m, 0o100644, read(os.path.join(modules, m + ".ko")))
                for m in order]
    archive = os.path.join(work, "initramfs.cpio")
    with open(archive, "wb") as out:
        for name, mode, data in entries:
            _cpio_entry(out, name, mode, data)
        _cpio_entry(out, "TRAILER!!!", 0)
    # The kernel unpacks xz only with the CRC32 check.
    with open(path, "wb") as out:
        out.write(lzma.compress(read(archive), check=lzma.CHECK_CRC32, preset=6))


def menu_entries():
    entries = []
    for line in open(os.path.join(HERE, "menu.txt")):
        if line.strip() and not line.startswith("#"):
            label, title, args = line.rstrip("\n").split("|")
            entries.append((label, title, args))
    return entries


def append_line(medium, args):
    line = "%s talq.medium=%s" % (COMMON_APPEND, medium)
    if medium == "stick":
        line += " talq.stick=%d+%d" % (PARTITION_START, PARTITION_SECTORS)
    if args:
        line += " talq.args=" + args
    return line


def syslinux_config(medium, kernel, initrd):
    lines = ["# TALQ live: the interactive run after 5 seconds, or a run without questions.",
             "SERIAL 0 115200", "UI menu.c32", "PROMPT 0", "TIMEOUT 50",
             "MENU TITLE TALQ live", ""]
    for label, title, args in menu_entries():
        lines += ["LABEL " + label, "  MENU LABEL " + title, "  KERNEL " + kernel,
                  "  INITRD " + initrd, "  APPEND " + append_line(medium, args), ""]
    return "\n".join(lines)


def grub_config(medium):
    lines = ["# TALQ live (UEFI): the interactive run after 5 seconds, or a run without questions.",
             "serial --unit=0 --speed=115200", "terminal_input console serial",
             "terminal_output console serial", "set timeout=5", "set default=0", ""]
    for _, title, args in menu_entries():
        lines += ['menuentry "%s" {' % title,
                  "    linux /talq-live/vmlinuz " + append_line(medium, args),
                  "    initrd /talq-live/initrd.img", "}"]
    return "\n".join(lines) + "\n"


def grub_efi(out, work):
    """BOOTX64.EFI: GRUB that finds the medium holding the live files and
    reads the menu there (the same program on the stick and on the CD)."""
    early = os.path.join(work, "early.cfg")
    with open(early, "w") as f:
        f.write("search --no-floppy --file --set=root /boot/grub/talq-live.cfg\n"
                "set prefix=($root)/boot/grub\n"
                "configfile ($root)/boot/grub/talq-live.cfg\n")
    run(["grub-mkimage", "-O", "x86_64-efi", "-d", GRUB_EFI, "-p", "/boot/grub", "-c", early,
         "-o", out] + GRUB_MODULES)


def fat_image(path, sectors, label, hidden=0):
    run(["mkfs.fat", "-C", "-F", "32", "-s", "1", "-n", label, "-i", VOLUME_ID, "-h", str(hidden),
         path, str(sectors // 2)])


def mcopy(image, files):
    """files: (source, path on the image); folders are made as needed."""
    made = set()
    for source, target in files:
        folder = os.path.dirname(target)
        parts = [p for p in folder.split("/") if p]
        for i in range(len(parts)):
            sub = "/".join(parts[:i + 1])
            if sub not in made:
                run(["mmd", "-i", image, "::" + sub])
                made.add(sub)
        run(["mcopy", "-i", image, source, "::" + target])


def write_text(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def make_stick(out, kernel, initrd, efi, work):
    partition = os.path.join(work, "partition.img")
    fat_image(partition, PARTITION_SECTORS, "TALQLIVE", hidden=PARTITION_START)
    run(["syslinux", "--install", "--directory", "syslinux", partition])
    files = [(os.path.join(SYSLINUX_BIOS, m), "/syslinux/" + m) for m in MENU_MODULES]
    files += [(write_text(os.path.join(work, "syslinux.cfg"),
                          syslinux_config("stick", "/talq-live/vmlinuz", "/talq-live/initrd.img")),
               "/syslinux/syslinux.cfg"),
              (efi, "/EFI/BOOT/BOOTX64.EFI"),
              (write_text(os.path.join(work, "grub-stick.cfg"), grub_config("stick")),
               "/boot/grub/talq-live.cfg"),
              (kernel, "/talq-live/vmlinuz"), (initrd, "/talq-live/initrd.img")]
    mcopy(partition, files)
    run(["mmd", "-i", partition, "::TALQ"])
    # The MBR: syslinux's boot code, one active FAT32 (LBA) partition.
    entry = struct.pack("<B3sB3sII", 0x80, b"\xfe\xff\xff", 0x0C, b"\xfe\xff\xff",
                        PARTITION_START, PARTITION_SECTORS)
    mbr = read(MBR)[:440] + struct.pack("<IH", int(VOLUME_ID, 16), 0) + entry + b"\0" * 48 + b"\x55\xaa"
    with open(out + ".part", "wb") as image:
        image.write(mbr)
        image.seek(PARTITION_START * 512)
        image.write(read(partition))
        image.truncate(STICK_MIB * 1024 * 1024)
    os.replace(out + ".part", out)


def make_iso(out, kernel, initrd, efi, work):
    tree = os.path.join(work, "iso")
    for folder in ("isolinux", "talq-live", "boot/grub"):
        os.makedirs(os.path.join(tree, folder))
    shutil.copy(ISOLINUX, os.path.join(tree, "isolinux"))
    for m in MENU_MODULES:
        shutil.copy(os.path.join(SYSLINUX_BIOS, m), os.path.join(tree, "isolinux"))
    write_text(os.path.join(tree, "isolinux", "isolinux.cfg"),
               syslinux_config("cd", "/talq-live/vmlinuz", "/talq-live/initrd.img"))
    write_text(os.path.join(tree, "boot", "grub", "talq-live.cfg"), grub_config("cd"))
    shutil.copy(kernel, os.path.join(tree, "talq-live", "vmlinuz"))
    shutil.copy(initrd, os.path.join(tree, "talq-live", "initrd.img"))
    # The El Torito EFI image: a small FAT holding GRUB only.
    efi_image = os.path.join(tree, "boot", "efi.img")
    size = (os.path.getsize(efi) // 1024 + 256) * 2
    run(["mkfs.fat", "-C", "-n", "TALQEFI", efi_image, str(size // 2)])
    mcopy(efi_image, [(efi, "/EFI/BOOT/BOOTX64.EFI")])
    run(["xorriso", "-as", "mkisofs", "-quiet", "-o", out + ".part", "-V", "TALQ_LIVE", "-J", "-R",
         "-b", "isolinux/isolinux.bin", "-c", "isolinux/boot.cat", "-no-emul-boot",
         "-boot-load-size", "4", "-boot-info-table",
         "-eltorito-alt-boot", "-e", "boot/efi.img", "-no-emul-boot",
         "-isohybrid-mbr", ISOHYBRID_MBR, "-isohybrid-gpt-basdat", tree])
    os.replace(out + ".part", out)


def make_tftp(folder, kernel, initrd):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.join(folder, "pxelinux.cfg"))
    os.makedirs(os.path.join(folder, "talq-live"))
    shutil.copy(PXELINUX, folder)
    for m in MENU_MODULES:
        shutil.copy(os.path.join(SYSLINUX_BIOS, m), folder)
    write_text(os.path.join(folder, "pxelinux.cfg", "default"),
               syslinux_config("net", "talq-live/vmlinuz", "talq-live/initrd.img"))
    shutil.copy(kernel, os.path.join(folder, "talq-live", "vmlinuz"))
    shutil.copy(initrd, os.path.join(folder, "talq-live", "initrd.img"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--cache", required=True, help="the Linux-guest kernel cache")
    parser.add_argument("--talq", required=True, help="the static talq")
    parser.add_argument("--launcher", required=True, help="the static talq-live")
    parser.add_argument("--out", required=True, help="the folder for the images")
    options = parser.parse_args()
    _, modules = prepare_kernel(options.cache, WANTED)
    kernel = os.path.join(options.cache, "vmlinuz")
    os.makedirs(options.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="talq-live-")
    try:
        initrd = os.path.join(work, "initrd.img")
        build_initramfs(initrd, modules, module_order(modules), options.talq, options.launcher, work)
        efi = os.path.join(work, "BOOTX64.EFI")
        grub_efi(efi, work)
        make_stick(os.path.join(options.out, "talq-live.img"), kernel, initrd, efi, work)
        make_iso(os.path.join(options.out, "talq-live.iso"), kernel, initrd, efi, work)
        make_tftp(os.path.join(options.out, "tftp"), kernel, initrd)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
