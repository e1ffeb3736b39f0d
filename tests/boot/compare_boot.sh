#!/usr/bin/env bash
# compare_boot.sh NAME OUTPUTS BOOTS_DIR: compares what the boot script NAME printed
# (OUTPUTS/NAME.out, kept by boot.sh) with BOOTS_DIR/NAME.expected, and the bytes the
# debug-console devices received (OUTPUTS/NAME.ports) with NAME.expected.ports where the
# script has one. BOOT_RECORD=DIR keeps what the boot printed, to review a changed
# expectation.
set -uo pipefail
name=${1:?} outputs=${2:?} boots=${3:?}
out="$outputs/$name.out"
[ -f "$out" ] || { echo "boot $name: no output kept in $outputs (its boot did not run)"; exit 1; }
[ -z "${BOOT_RECORD:-}" ] || cp "$out" "$BOOT_RECORD/$name.expected"
diff -u --text "$boots/$name.expected" "$out" || { echo "boot $name: output differs"; exit 1; }
[ -f "$boots/$name.expected.ports" ] || exit 0
[ -z "${BOOT_RECORD:-}" ] || cp "$outputs/$name.ports" "$BOOT_RECORD/$name.expected.ports"
diff -u "$boots/$name.expected.ports" "$outputs/$name.ports" || {
    echo "boot $name: the ports received other bytes"
    exit 1
}
