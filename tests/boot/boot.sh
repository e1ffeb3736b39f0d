#!/usr/bin/env bash
# boot.sh NAME KERNEL INITRAMFS EXPECTED [QEMU OPTION...]: boots the kernel and initramfs in
# QEMU (SeaBIOS, no network, the serial port as console) with the boot script NAME, and
# compares what the script printed with the file EXPECTED. A boot that does not finish within
# BOOT_TIMEOUT seconds (default 30) fails. Exit status 77 (a skip) only when QEMU cannot start.
set -uo pipefail
name=${1:?} kernel=${2:?} initramfs=${3:?} expected=${4:?}
shift 4
qemu=${QEMU:-qemu-system-x86_64}
if ! command -v "$qemu" >/dev/null; then
    echo "SKIP: $qemu is not installed (scripts/setup.sh installs it)"
    exit 77
fi
for f in "$kernel" "$initramfs" "$expected"; do
    [ -f "$f" ] || { echo "boot $name: $f is missing"; exit 1; }
done
log=$(mktemp)
trap 'rm -f "$log" "$log.out"' EXIT
start=$EPOCHREALTIME
timeout --kill-after=5 "${BOOT_TIMEOUT:-30}" "$qemu" -machine pc -accel tcg \
    -m 256 -smp 1 -nodefaults -display none -no-reboot -nic none -serial "file:$log" \
    -kernel "$kernel" -initrd "$initramfs" \
    -append "console=ttyS0 quiet loglevel=1 panic=-1 vnb.boot=$name" "$@" >"$log.out" 2>&1
status=$?
seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
tr -d '\r' <"$log" >"$log.txt"
mv "$log.txt" "$log"
if [ "$status" -ne 0 ] && ! grep -q '^=== begin' "$log"; then
    cat "$log.out"
    if [ "$status" -ne 124 ] && [ "$status" -ne 137 ]; then
        echo "SKIP: QEMU could not start (status $status)"
        exit 77
    fi
fi
if ! grep -q '^=== end$' "$log"; then
    echo "boot $name did not finish (QEMU status $status after ${seconds}s); console:"
    cat "$log"
    exit 1
fi
sed -n '/^=== begin/,/^=== end$/{/^=== /d;p}' "$log" >"$log.out"
echo "boot $name: ${seconds}s"
diff -u --text "$expected" "$log.out"
