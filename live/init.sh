#!/bin/busybox sh
# The live image's first process: loads the drivers for storage, USB and
# the keyboard, waits until the disks have been found, then hands the PC to
# talq-live, which powers it off when TALQ has ended.
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs dev /dev
mkdir -p /run
mount -t tmpfs run /run
echo 1 > /proc/sys/kernel/printk
# In dependency order; a driver for hardware the PC lacks loads and waits.
# usb-storage scans a new stick at once instead of after a second.
while read module options; do
  insmod /modules/$module.ko $options 2>/dev/null
done < /modules/order
# The controllers find their disks in the background: go on once the list of
# block devices has not changed for a second (at most 15 seconds).
last= same=0 n=0
while [ $same -lt 10 ] && [ $n -lt 150 ]; do
  now=$(ls /sys/block)
  if [ "$now" = "$last" ]; then same=$((same+1)); else same=0; last=$now; fi
  sleep 0.1; n=$((n+1))
done
/talq-live
echo "talq-live ended unexpectedly: powering off" > /dev/console
sync
poweroff -f
