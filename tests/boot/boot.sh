#!/usr/bin/env bash
# boot.sh NAME KERNEL INITRAMFS EXPECTED [QEMU OPTION...]: boots the kernel and initramfs in
# QEMU (SeaBIOS, no network, the serial port as console) with the boot script NAME, and
# compares what the script printed with the file EXPECTED. "@SCRATCH@" in an option is a
# directory of this boot; when EXPECTED.ports exists, every file the boot left there (the bytes
# a debug-console device received) is shown as "FILE: hex bytes" and compared with it. A boot
# that does not finish within BOOT_TIMEOUT seconds (default 60) fails. with_qemu.sh skips it
# where QEMU cannot start at all.
set -uo pipefail
name=${1:?} kernel=${2:?} initramfs=${3:?} expected=${4:?}
shift 4
qemu=${QEMU:-qemu-system-x86_64}
for f in "$kernel" "$initramfs" "$expected"; do
    [ -f "$f" ] || { echo "boot $name: $f is missing"; exit 1; }
done
log=$(mktemp)
scratch=$(mktemp -d)
trap 'rm -rf "$log" "$log.out" "$log.ports" "$scratch"' EXIT
options=()
for o in "$@"; do options+=("${o//@SCRATCH@/$scratch}"); done
start=$EPOCHREALTIME
timeout --kill-after=5 "${BOOT_TIMEOUT:-60}" "$qemu" -machine pc -accel tcg \
    -m 256 -smp 1 -nodefaults -display none -no-reboot -nic none -serial "file:$log" \
    -kernel "$kernel" -initrd "$initramfs" \
    -append "console=ttyS0 quiet loglevel=1 panic=-1 vnb.boot=$name" "${options[@]}" >"$log.out" 2>&1
status=$?
seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
tr -d '\r' <"$log" >"$log.txt"
mv "$log.txt" "$log"
if ! grep -q '^=== end$' "$log"; then
    echo "boot $name did not finish (QEMU status $status after ${seconds}s); QEMU said:"
    cat "$log.out"
    echo "console:"
    cat "$log"
    exit 1
fi
sed -n '/^=== begin/,/^=== end$/{/^=== /d;p}' "$log" >"$log.out"
echo "boot $name: ${seconds}s"
# BOOT_RECORD=DIR keeps what the boot printed, to review a changed expectation.
[ -z "${BOOT_RECORD:-}" ] || cp "$log.out" "$BOOT_RECORD/$name.expected"
diff -u --text "$expected" "$log.out" || exit 1
[ -f "$expected.ports" ] || exit 0
for f in "$scratch"/*; do
    [ -f "$f" ] && echo "$(basename "$f"):$(od -An -v -tx1 "$f" | tr -s ' \n' '  ' | sed 's/ *$//')"
done >"$log.ports"
[ -z "${BOOT_RECORD:-}" ] || cp "$log.ports" "$BOOT_RECORD/$name.expected.ports"
diff -u "$expected.ports" "$log.ports"
