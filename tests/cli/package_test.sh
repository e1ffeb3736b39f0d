#!/bin/sh
# Builds the Debian package from the build directory into a scratch directory and checks
# that it installs the six programs and a section-1 manual page for each.
#   package_test.sh BUILD_DIR
set -eu
build=$1
command -v dpkg-deb > /dev/null 2>&1 || { echo "dpkg-deb is missing: skipped"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cd "$build"
if ! cpack -G DEB -B "$scratch" > "$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" "$scratch"/_CPack_Packages/*/*/PreinstallOutput.log 2>/dev/null
    exit 1
fi
deb=$(ls "$scratch"/*.deb)
dpkg-deb -c "$deb" | awk '{print $NF}' > "$scratch/contents"
status=0
for program in tesskar dovel dovel14 kordu kaldor vnotebook; do
    for path in "./usr/bin/$program" "./usr/share/man/man1/$program.1.gz"; do
        grep -qx "$path" "$scratch/contents" || { echo "missing: $path"; status=1; }
    done
done
dpkg-deb -f "$deb" Package | grep -qx vnotebook-tools || { echo "wrong package name"; status=1; }
# The pages render without warnings.
if command -v groff > /dev/null 2>&1; then
    mkdir "$scratch/root"
    dpkg-deb -x "$deb" "$scratch/root"
    for page in "$scratch"/root/usr/share/man/man1/*.1.gz; do
        warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
        [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
    done
fi
exit $status
