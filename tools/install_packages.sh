#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Quillpost need;
# this list is the one place they are named. Installs only what is missing,
# with sudo when not run as root, and does nothing when everything is there.
#
#   tools/install_packages.sh            everything: the whole test suite,
#                                        fuzzing and the benchmark
#   tools/install_packages.sh GROUP...   only those groups
#
# The groups are the build's own parts and the test tiers (cmake/tiers.cmake),
# each with what it needs: configure names the one to install when a part is
# missing.
set -euo pipefail

declare -A groups=(
  [build]="cmake g++ make"
  [quillpost286]="g++-multilib libclang-rt-14-dev"
  [unit]="googletest libgtest-dev libgmock-dev"
  [e2e]="pkg-config libvterm-dev faketime libfaketime util-linux strace valgrind locales acl attr"
  [xterm]="xvfb xterm fonts-dejavu-core libx11-dev libxtst-dev libpng-dev faketime libfaketime"
  [i486]="qemu-user binutils"
  [pc]="qemu-system-x86 linux-source flex bison bc faketime libfaketime"
  [package]="dpkg-dev man-db lintian"
  [tools]="clang libclang-rt-14-dev clang-format libbenchmark-dev git"
)
# Every test tier builds with the unit tests' GoogleTest, and those that run
# quillpost286 need it built.
declare -A needs=(
  [unit]="build" [e2e]="build unit" [xterm]="build unit" [i486]="build unit quillpost286"
  [pc]="build unit quillpost286" [package]="build unit quillpost286" [quillpost286]="build"
  [tools]="build"
)
order=(build quillpost286 unit e2e xterm i486 pc package tools)

wanted=("$@")
((${#wanted[@]})) || wanted=("${order[@]}")
declare -A take=()
for group in "${wanted[@]}"; do
  [ -n "${groups[$group]+set}" ] || {
    echo "install_packages.sh: no group '$group' (groups: ${order[*]})" >&2
    exit 2
  }
  take[$group]=1
  for need in ${needs[$group]:-}; do take[$need]=1; done
done

packages=()
for group in "${order[@]}"; do
  [ -n "${take[$group]+set}" ] && packages+=(${groups[$group]})
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# quillpost286 is built on its own i486 C library, made by the build from
# Debian's source of musl.
if [ -n "${take[quillpost286]+set}" ]; then
  bash "$(dirname "${BASH_SOURCE[0]}")/install_debian_source.sh" musl /usr/src/quillpost-musl
fi
