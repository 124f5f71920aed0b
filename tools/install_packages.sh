#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing, fuzzing and the
# benchmark of Quillpost need; this list is the one place they are named.
# Installs only what is missing, with sudo when not run as root, and does
# nothing when everything is there.
set -euo pipefail

packages=(
  cmake g++ g++-multilib make pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev faketime libfaketime
  util-linux strace valgrind qemu-user binutils locales
  clang libclang-rt-14-dev clang-format
  boxes
  xvfb xterm fonts-dejavu-core libx11-dev libxtst-dev libpng-dev
  dpkg-dev man-db lintian
  git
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

# For quillpost286 and its unit tests the build makes its own i486 C library
# from Debian's source of musl, and a C++ library from LLVM's: libc++ and
# libc++abi with what their CMake build needs, without their tests.
tools=$(dirname "${BASH_SOURCE[0]}")
bash "$tools/install_debian_source.sh" musl /usr/src/quillpost-musl
bash "$tools/install_debian_source.sh" llvm-toolchain-14 /usr/src/quillpost-libcxx \
  cmake llvm/cmake runtimes libcxx libcxxabi \
  '!libcxx/test' '!libcxx/benchmarks' '!libcxx/docs' '!libcxxabi/test'
