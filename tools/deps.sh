#!/usr/bin/env bash
# Installs the Debian packages of the asked sets, if missing.
#   tools/deps.sh host     build and run talq
#   tools/deps.sh test     the test programs, benchmarks, terminal and QEMU tests, the
#                          sanitizer build and the fuzz harnesses (clang)
#   tools/deps.sh pc       the bootable PC build (32-bit kernel, boot floppy and CD)
#   tools/deps.sh live     the live image (USB stick, CD, network boot) and its QEMU tests
#   tools/deps.sh all      all of them (the default)
set -euo pipefail

host=(g++ cmake ninja-build libncurses-dev nlohmann-json3-dev)
test=(libgtest-dev libbenchmark-dev time python3 tmux qemu-system-x86 seabios ipxe-qemu busybox-static xorriso
  clang libclang-rt-dev)
pc=(g++-multilib grub-pc-bin grub-common xorriso syslinux syslinux-common mtools dosfstools)
live=(grub-efi-amd64-bin grub-common syslinux syslinux-common isolinux pxelinux mtools dosfstools xorriso
  busybox-static ncurses-base libncurses-dev qemu-system-x86 ovmf ipxe-qemu)

packages=()
for set in "${@:-all}"; do
  case "$set" in
    host) packages+=("${host[@]}") ;;
    test) packages+=("${test[@]}") ;;
    pc) packages+=("${pc[@]}") ;;
    live) packages+=("${live[@]}") ;;
    all) packages+=("${host[@]}" "${test[@]}" "${pc[@]}" "${live[@]}") ;;
    *) echo "usage: $0 [host|test|pc|live|all]..." >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
