#!/usr/bin/env bash
# make_initramfs.sh OUT BIN_DIR BOOTS_DIR: the initramfs of the boot tests. busybox-static as
# the shell and its applets, the programs of BIN_DIR (stripped) in /tools with the shared
# objects they still need, guest/init and the boot scripts of BOOTS_DIR in /boots.
set -euo pipefail
out=${1:?} bin=${2:?} boots=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d "${out}.XXXXXX")
chmod 755 "$root"
trap 'rm -rf "$root"' EXIT
mkdir -p "$root"/{bin,tools,boots,proc,sys,dev,tmp,root}
cp /bin/busybox "$root/bin/busybox"
install -m 755 "$here/guest/init" "$root/init"
cp "$here/guest/run.sh" "$boots"/*.sh "$root/boots/"
for p in tesskar dovel dovel14 kordu kaldor vnotebook; do
    strip -o "$root/tools/$p" "$bin/$p"
done
# What the programs link dynamically (the C library and any library Debian ships only as a
# shared object), at the paths the loader looks in.
ldd "$root"/tools/* | awk '$2 == "=>" && $3 ~ /^\// {print $3} $1 ~ /^\// && NF > 1 {print $1}' | sort -u | while read -r lib; do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
done
(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet) >"$root.cpio"
mv "$root.cpio" "$out"
