#!/usr/bin/env bash
# Puts a Debian cloud kernel at DIR/vmlinuz for the boot tests: the package that
# linux-image-cloud-amd64 depends on, downloaded with apt-get and unpacked with dpkg-deb, never
# installed. A kernel already in DIR is kept, so only the first run downloads.
set -euo pipefail
dir=${1:?usage: fetch-kernel.sh DIR}
[ -f "$dir/vmlinuz" ] && exit 0
# The kernel is downloaded by name from apt's package lists; an image built with its packages
# already installed often has its lists cleaned.
if ! apt-cache show linux-image-cloud-amd64 >/dev/null 2>&1; then
    if [ "$(id -u)" -eq 0 ]; then apt-get update -qq; else sudo apt-get update -qq; fi
fi
mkdir -p "$dir"
work=$(mktemp -d "$dir/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root, apt drops to the _apt user to download; it cannot write here, so stay root.
apt_opts=(-qq -o APT::Sandbox::User=root)
download() {
    apt-get download "${apt_opts[@]}" "$1" </dev/null && return
    echo "fetch-kernel: cannot download $1 (no network, or apt's lists lack it: apt-get update)" >&2
    exit 1
}
download linux-image-cloud-amd64
image=$(dpkg-deb -f linux-image-cloud-amd64_*.deb Depends | tr ',' '\n' |
        grep -o 'linux-image-[0-9][^ ]*-cloud-amd64' | head -n1)
[ -n "$image" ] || { echo "fetch-kernel: no kernel package behind linux-image-cloud-amd64" >&2; exit 1; }
download "$image"
dpkg-deb -x "$image"_*.deb unpacked
kernel=(unpacked/boot/vmlinuz-*)
[ -f "${kernel[0]}" ] || { echo "fetch-kernel: $image holds no vmlinuz" >&2; exit 1; }
cp "${kernel[0]}" "$work/vmlinuz"
echo "$image" >"$work/package"
mv "$work/package" "$dir/package"
mv "$work/vmlinuz" "$dir/vmlinuz"
