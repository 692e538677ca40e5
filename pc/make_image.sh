#!/usr/bin/env bash
# Makes a boot medium around the TALQ kernel.
#   make_image.sh floppy KERNEL OUT.img   1.44 MB FAT floppy: syslinux + mboot.c32
#   make_image.sh iso KERNEL OUT.iso      GRUB (BIOS) CD image
set -euo pipefail
kind=$1 kernel=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Debug information stays in the build tree; the media get the loadable part.
objcopy --strip-debug "$kernel" "$work/talq.elf"

case $kind in
floppy)
  modules=/usr/lib/syslinux/modules/bios
  rm -f "$out.tmp"
  mkfs.fat -C -n TALQ "$out.tmp" 1440 >/dev/null
  syslinux --install "$out.tmp"
  mcopy -i "$out.tmp" "$modules/mboot.c32" "$modules/libcom32.c32" ::
  mcopy -i "$out.tmp" "$here/syslinux.cfg" ::syslinux.cfg
  mcopy -i "$out.tmp" "$work/talq.elf" ::talq.elf
  mv "$out.tmp" "$out"
  ;;
iso)
  mkdir -p "$work/iso/boot/grub"
  cp "$work/talq.elf" "$work/iso/boot/talq.elf"
  cp "$here/grub.cfg" "$work/iso/boot/grub/grub.cfg"
  grub-mkrescue -d /usr/lib/grub/i386-pc -o "$out.tmp" "$work/iso" >"$work/log" 2>&1 ||
    { cat "$work/log" >&2; exit 1; }
  mv "$out.tmp" "$out"
  ;;
*)
  echo "usage: $0 floppy|iso KERNEL OUT" >&2
  exit 2
  ;;
esac
