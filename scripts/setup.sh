#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing, fetches the kernel the
# boot tests run (unpacked into the build tree, not installed), then configures and builds the
# given presets (default: default).
#   setup.sh --packages-only    installs what is missing, fetches and builds nothing
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ make clang libclang-rt-dev libgtest-dev libgmock-dev libncurses-dev
          nlohmann-json3-dev tmux xxd dmidecode
          qemu-system-x86 busybox-static cpio libx86emu-dev dpkg-dev lintian)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  $sudo_cmd apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
fi
[ "${1:-}" = --packages-only ] && exit 0
scripts/fetch-kernel.sh build/default/hardware/kernel

jobs=$(nproc)
for preset in "${@:-default}"; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
done
