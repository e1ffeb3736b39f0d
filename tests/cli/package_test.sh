#!/bin/sh
# Builds the Debian package from the build directory into a scratch directory and checks
# that it installs the six programs, a section-1 manual page for each that carries the
# package's version, the documents and the bash completion, and that lintian (where it is
# installed) finds no error and no warning in it.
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
for path in ./usr/share/doc/vnotebook-tools/copyright ./usr/share/doc/vnotebook-tools/changelog.gz \
    ./usr/share/doc/vnotebook-tools/README.md ./usr/share/bash-completion/completions/vnotebook \
    ./usr/share/lintian/overrides/vnotebook-tools; do
    grep -qx "$path" "$scratch/contents" || { echo "missing: $path"; status=1; }
done
dpkg-deb -f "$deb" Package | grep -qx vnotebook-tools || { echo "wrong package name"; status=1; }
version=$(dpkg-deb -f "$deb" Version)
mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
for page in "$scratch"/root/usr/share/man/man1/*.1.gz; do
    gzip -dc "$page" | head -n 1 | grep -q "\"vnotebook-tools $version\"" ||
        { echo "$page: not of version $version"; status=1; }
done
if command -v lintian > /dev/null 2>&1; then
    lintian "$deb" > "$scratch/lintian.log" 2>&1
    if grep -E '^[EW]: ' "$scratch/lintian.log"; then status=1; fi
else
    echo "lintian is not installed: not run"
fi
# The pages render without warnings.
if command -v groff > /dev/null 2>&1; then
    for page in "$scratch"/root/usr/share/man/man1/*.1.gz; do
        warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1)
        [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
    done
fi
exit $status
