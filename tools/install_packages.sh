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
  util-linux strace valgrind
  clang libclang-rt-14-dev clang-format
  boxes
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
