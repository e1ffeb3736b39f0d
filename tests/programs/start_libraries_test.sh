#!/bin/sh
# Every program names only the C library to the loader: ncurses and libx86emu are opened when
# a run uses a terminal or the hardware, so a run that streams its text pays for neither.
#   start_libraries_test.sh PROGRAM...
set -eu
command -v readelf > /dev/null 2>&1 || { echo "readelf is missing: skipped"; exit 77; }
status=0
for program in "$@"; do
    extra=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
        grep -vxE 'libc\.so\.6|ld-linux-x86-64\.so\.2' || true)
    [ -z "$extra" ] || { echo "$(basename "$program") names to the loader:" $extra; status=1; }
done
exit $status
