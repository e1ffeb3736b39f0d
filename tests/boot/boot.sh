#!/usr/bin/env bash
# boot.sh NAMES KERNEL INITRAMFS BOOTS_DIR [QEMU OPTION...]: boots the kernel and initramfs in
# QEMU (SeaBIOS, no network, the serial port as console) with the boot scripts NAMES (one
# name, or several joined by commas, run in turn on the one machine), and compares what each
# script NAME printed with BOOTS_DIR/NAME.expected. "@SCRATCH@" in an option is a directory of
# this boot; when NAME.expected.ports exists, every file the boot left there (the bytes a
# debug-console device received) is shown as "FILE: hex bytes" and compared with it, so such
# a script boots alone. With BOOT_KEEP=DIR the outputs are kept as DIR/NAME.out instead, for
# compare_boot.sh to compare one test at a time. A boot that does not finish within
# BOOT_TIMEOUT seconds (default 60) fails. with_qemu.sh skips it where QEMU cannot start.
set -uo pipefail
names=${1:?} kernel=${2:?} initramfs=${3:?} boots=${4:?}
shift 4
here=$(cd "$(dirname "$0")" && pwd)
qemu=${QEMU:-qemu-system-x86_64}
IFS=, read -r -a scripts <<<"$names"
for f in "$kernel" "$initramfs"; do
    [ -f "$f" ] || { echo "boot $names: $f is missing"; exit 1; }
done
for name in "${scripts[@]}"; do
    [ -f "$boots/$name.expected" ] || { echo "boot $name: $boots/$name.expected is missing"; exit 1; }
    if [ ${#scripts[@]} -gt 1 ] && [ -f "$boots/$name.expected.ports" ]; then
        echo "boot $names: $name checks the ports and must boot alone"
        exit 1
    fi
    [ -z "${BOOT_KEEP:-}" ] || rm -f "$BOOT_KEEP/$name.out"
done
log=$(mktemp)
scratch=$(mktemp -d)
outputs=$(mktemp -d)
trap 'rm -rf "$log" "$log.out" "$scratch" "$outputs"' EXIT
options=()
for o in "$@"; do options+=("${o//@SCRATCH@/$scratch}"); done
start=$EPOCHREALTIME
# cryptomgr.notests: the kernel's self-tests of its cryptographic algorithms, a good part of
# its start under TCG, prove nothing about the programs.
timeout --kill-after=5 "${BOOT_TIMEOUT:-60}" "$qemu" -machine pc -accel tcg \
    -m 256 -smp 1 -nodefaults -display none -no-reboot -nic none -serial "file:$log" \
    -kernel "$kernel" -initrd "$initramfs" \
    -append "console=ttyS0 quiet loglevel=1 panic=-1 cryptomgr.notests vnb.boot=$names" \
    "${options[@]}" >"$log.out" 2>&1
status=$?
seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
tr -d '\r' <"$log" >"$log.txt"
mv "$log.txt" "$log"
last=${scripts[${#scripts[@]} - 1]}
if ! grep -qx "=== end $last" "$log"; then
    unfinished=$(sed -n 's/^=== begin //p' "$log" | tail -n 1)
    echo "boot $names did not finish${unfinished:+ (in $unfinished)} (QEMU status $status after ${seconds}s); QEMU said:"
    cat "$log.out"
    echo "console:"
    cat "$log"
    exit 1
fi
echo "boot $names: ${seconds}s"
for name in "${scripts[@]}"; do
    sed -n "/^=== begin $name\$/,/^=== end $name\$/{/^=== /d;p}" "$log" >"$outputs/$name.out"
done
if [ -n "${BOOT_KEEP:-}" ]; then
    mkdir -p "$BOOT_KEEP"
    for name in "${scripts[@]}"; do mv "$outputs/$name.out" "$BOOT_KEEP/$name.out"; done
    exit 0
fi
name=${scripts[0]}
if [ -f "$boots/$name.expected.ports" ]; then
    for f in "$scratch"/*; do
        [ -f "$f" ] && echo "$(basename "$f"):$(od -An -v -tx1 "$f" | tr -s ' \n' '  ' | sed 's/ *$//')"
    done >"$outputs/$name.ports"
fi
"$here/compare_boot.sh" "$name" "$outputs" "$boots"
