#!/usr/bin/env bash
# Installs what building and testing Quillpost need (Debian 12), builds both
# executables and runs the whole test suite. Run from anywhere; needs root or sudo
# for the package step, which it skips when everything is already there.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_BUILD_DIR:-$top/build}

packages=(
  cmake g++ g++-multilib make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev faketime libfaketime
  util-linux strace
  dpkg-dev man-db
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
