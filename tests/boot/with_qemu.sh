#!/usr/bin/env bash
# with_qemu.sh COMMAND...: runs the command of a boot test, or skips it (exit status 77) with
# one line where QEMU cannot start at all. The boots and the fixtures they need alike: a
# machine without QEMU neither fetches a kernel nor packs an initramfs it could not boot.
qemu=${QEMU:-qemu-system-x86_64}
if ! "$qemu" -version >/dev/null 2>&1; then
    echo "SKIP: $qemu cannot start here (scripts/setup.sh installs qemu-system-x86)"
    exit 77
fi
exec "$@"
