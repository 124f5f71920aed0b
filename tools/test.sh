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
  util-linux strace valgrind qemu-user binutils
  clang libclang-rt-14-dev
  boxes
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
# quillpost286's C library is built from Debian's source of musl.
bash "$top/tools/install_musl_source.sh"

# The fuzz targets for a short fixed budget each, then the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the ordinary build;
# the last summary is the ordinary suite's.
bash "$top/tools/fuzz.sh" 10
bash "$top/tools/sanitize.sh" --output-on-failure

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_TESTS=ON
cmake --build "$build" -j"$(nproc)"
cd "$build"
# The end-to-end runs mostly wait on the program's pauses, so they share the
# cores well beyond one run each.
ctest --output-on-failure -j"$(( $(nproc) > 16 ? $(nproc) : 16 ))"
