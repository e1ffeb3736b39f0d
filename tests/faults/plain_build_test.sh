#!/bin/sh
# A plain configure, as a user or a packager runs it, must not turn warnings into errors: a
# new compiler's new warning would stop their build. The presets turn them on.
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cmake -S "$1" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
grep -qx 'VNB_WERROR:BOOL=OFF' "$dir/CMakeCache.txt" || {
  echo "a plain build treats warnings as errors" >&2
  exit 1
}
