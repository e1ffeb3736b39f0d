#!/bin/sh
# No program links the C++ stream library: its locale set-up would run at every start, and its
# tables would be relocated, though the programs print through stdio.
#   stream_library_test.sh PROGRAM...
set -eu
command -v nm > /dev/null 2>&1 || { echo "nm is missing: skipped"; exit 77; }
status=0
for program in "$@"; do
    found=$(nm -C "$program" | grep -E 'std::ios_base::Init|std::locale::classic' | head -3 || true)
    [ -z "$found" ] || { echo "$(basename "$program") links the stream library:"; echo "$found"; status=1; }
done
exit $status
