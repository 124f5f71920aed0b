#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree and checks what a
# user would get from it: the exact file list with owners and modes, the
# control fields, files identical to the sources, a changelog of the package's
# version, executables that start, a manual page that man(1) reads without a
# warning, and lintian's verdict; and that a plain `cmake --install` installs
# the same files but the lintian override, which only the package holds.
# Nothing is installed on the machine: the package is unpacked, and the plain
# install made, in a scratch folder. cpack first brings the whole build up to
# date, as `make package` does, so this runs after the build.
#
# Usage: check_package.sh BUILD_DIR
# CPACK and CMAKE name the cpack and cmake to use (default: those on PATH).
# QUILL_EXPECT_286 is 1 when quillpost286 was built, 0 when not; unset, the
# build's cache decides.
set -euo pipefail

build=$(cd "${1:?usage: check_package.sh BUILD_DIR}" && pwd)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cpack=${CPACK:-cpack}
cmake=${CMAKE:-cmake}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

version=$(cache_value CMAKE_PROJECT_VERSION)
expect_286=${QUILL_EXPECT_286:-}
if [ -z "$expect_286" ]; then
  case $(cache_value QUILL_BUILD_286) in
    ON | TRUE | 1) expect_286=1 ;;
    *) expect_286=0 ;;
  esac
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$scratch"/out/*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made ${#debs[@]} packages, not one: ${debs[*]}" >&2
  exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "quillpost_${version}_${arch}.deb" ] ||
  fail "package file is $(basename "$deb"), not quillpost_${version}_${arch}.deb"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
for expected in "Package=quillpost" "Version=$version" "Architecture=$arch" "Section=utils" \
                "Priority=optional" "Maintainer=Quillpost maintainers <maintainers@quillpost.org>"; do
  name=${expected%%=*}
  value=${expected#*=}
  [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', not '$value'"
done
[ -n "$(field Description)" ] || fail "the package has no description"
depends=$(field Depends)
# The C++ runtime is linked into the programs; only the C library is shared.
[[ "$depends" == "libc6 "* || "$depends" == "libc6" ]] || fail "Depends '$depends' is not the C library alone"
# Captured first: grep -q leaving early would break the pipe under pipefail.
info=$(dpkg-deb -I "$deb")
grep -q "^ Package: quillpost$" <<<"$info" || fail "dpkg-deb -I does not show the package name"
grep -q "^ Version: $version$" <<<"$info" || fail "dpkg-deb -I does not show version $version"

# The file list: every entry but the folders, with its mode and owner. Folders
# may only be the parents of those entries.
expected="$scratch/expected"
{
  echo "-rwxr-xr-x root/root ./usr/bin/quillpost"
  if [ "$expect_286" = 1 ]; then
    echo "-rwxr-xr-x root/root ./usr/bin/quillpost286"
    echo "lrwxrwxrwx root/root ./usr/share/man/man1/quillpost286.1.gz -> quillpost.1.gz"
    echo "-rw-r--r-- root/root ./usr/share/lintian/overrides/quillpost"
  fi
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/README.md"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/changelog.gz"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/copyright"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/DEVELOPING.md"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/bulletin.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/pc_title.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/three_files.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/title.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/xterm_bulletin.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/docs/xterm_title.png"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/examples/board/NEWS"
  echo "-rw-r--r-- root/root ./usr/share/doc/quillpost/examples/board/QUILL.CFG"
  echo "-rw-r--r-- root/root ./usr/share/man/man1/quillpost.1.gz"
} | LC_ALL=C sort >"$expected"

dpkg-deb -c "$deb" >"$scratch/contents"
# Columns: mode, owner, size, date, time, path (and "-> target" for a link).
awk '$1 !~ /^d/ { $3 = $4 = $5 = ""; print }' "$scratch/contents" | tr -s ' ' |
  LC_ALL=C sort >"$scratch/actual"
if ! diff -u "$expected" "$scratch/actual" >"$scratch/list.diff"; then
  fail "file list differs from the expected one (- expected, + packaged):"
  cat "$scratch/list.diff" >&2
fi
awk '$1 ~ /^d/ { print $1, $2, $6 }' "$scratch/contents" | while read -r mode owner folder; do
  [ "$mode $owner" = "drwxr-xr-x root/root" ] || echo "folder $folder is $mode $owner"
  grep -qF " $folder" "$expected" || echo "folder $folder holds nothing of the package"
done >"$scratch/folders"
if [ -s "$scratch/folders" ]; then fail "$(cat "$scratch/folders")"; fi

# A plain install, under any prefix, is the package without the lintian
# override: lintian reads overrides only from the package it checks.
installed="$scratch/installed"
if "$cmake" --install "$build" --prefix "$installed" >"$scratch/install.log" 2>&1; then
  find "$installed" ! -type d | sed "s|^$installed|./usr|" | LC_ALL=C sort >"$scratch/installed.list"
  awk '{ print $3 }' "$expected" | grep -vx './usr/share/lintian/overrides/quillpost' |
    LC_ALL=C sort >"$scratch/install.expected"
  if ! diff -u "$scratch/install.expected" "$scratch/installed.list" >"$scratch/install.diff"; then
    fail "cmake --install's files differ from the package's but the override (- expected, + installed):"
    cat "$scratch/install.diff" >&2
  fi
else
  fail "cmake --install failed: $(cat "$scratch/install.log")"
fi

# The unpacked files are the sources byte for byte: CR LF line ends and all.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
doc="$root/usr/share/doc/quillpost"
for pair in "README.md:$doc/README.md" "examples/board/QUILL.CFG:$doc/examples/board/QUILL.CFG" \
            "examples/board/NEWS:$doc/examples/board/NEWS" "packaging/copyright:$doc/copyright" \
            "docs/DEVELOPING.md:$doc/docs/DEVELOPING.md" "docs/title.png:$doc/docs/title.png" \
            "docs/bulletin.png:$doc/docs/bulletin.png" "docs/three_files.png:$doc/docs/three_files.png" \
            "docs/xterm_title.png:$doc/docs/xterm_title.png" \
            "docs/xterm_bulletin.png:$doc/docs/xterm_bulletin.png" \
            "docs/pc_title.png:$doc/docs/pc_title.png"; do
  source=$top/${pair%%:*}
  packaged=${pair#*:}
  if ! cmp -s "$source" "$packaged"; then fail "${pair%%:*} is not packaged unchanged"; fi
done
page="$root/usr/share/man/man1/quillpost.1.gz"
gzip -dc "$page" | cmp -s "$top/docs/quillpost.1" - || fail "quillpost.1.gz is not docs/quillpost.1"
gzip -dc "$doc/changelog.gz" | cmp -s "$top/packaging/changelog" - ||
  fail "changelog.gz is not packaging/changelog"
# Every picture the installed README shows is there beside it.
grep -o '](docs/[^)]*)' "$doc/README.md" | sed 's/^](//; s/)$//' | sort -u | while read -r link; do
  [ -f "$doc/$link" ] || echo "$link"
done >"$scratch/dangling"
if [ -s "$scratch/dangling" ]; then fail "the installed README links to missing $(cat "$scratch/dangling")"; fi
# A version bump without a changelog entry would ship last version's notes.
changelog_version=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] ||
  fail "the changelog's latest entry is version $changelog_version, not $version"

# Each executable starts: without a controlling terminal it exits with the
# error number of opening /dev/tty (ENXIO, 6) before it reads anything.
executables=(quillpost)
if [ "$expect_286" = 1 ]; then executables+=(quillpost286); fi
for executable in "${executables[@]}"; do
  status=0
  (cd "$scratch" && setsid -w "$root/usr/bin/$executable" </dev/null >/dev/null 2>"$scratch/stderr") ||
    status=$?
  if [ "$status" -ne 6 ] || ! grep -q "/dev/tty" "$scratch/stderr"; then
    fail "packaged $executable without a terminal: exit $status, $(cat "$scratch/stderr")"
  fi
done
if [ "$expect_286" = 1 ] && [ ! -f "$root/usr/share/man/man1/quillpost286.1.gz" ]; then
  fail "quillpost286.1.gz leads nowhere"
fi

# The page as man shows it, in a UTF-8 and in an ASCII locale.
if command -v man >/dev/null; then
  for locale in C.UTF-8 C; do
    if ! LC_ALL=$locale MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$page" >"$scratch/page" \
         2>"$scratch/warnings" || [ -s "$scratch/warnings" ]; then
      fail "man -l in $locale warns: $(cat "$scratch/warnings")"
    fi
    grep -q "^EXIT STATUS" "$scratch/page" || fail "man -l in $locale shows no EXIT STATUS section"
  done
  if command -v lexgrog >/dev/null; then
    names=$(lexgrog "$page") || true
    grep -q "quillpost286" <<<"$names" || fail "whatis finds no NAME line for quillpost286: $names"
  fi
else
  echo "man is not installed: the manual page was not rendered"
fi

# Lintian: no error and no warning. Its hardening tags are only informational,
# so they count too, and so does an override that no longer matches anything.
if command -v lintian >/dev/null; then
  # --show-overrides lists the overridden tags too, and lintian would fail on
  # those; the verdict is read from the tags on standard output instead (run
  # as root, lintian says so on standard error), and a failure here means
  # lintian could not read the package.
  if ! lintian --fail-on none --display-info --show-overrides "$deb" >"$scratch/lintian" \
       2>"$scratch/lintian.err"; then
    fail "lintian could not check the package: $(cat "$scratch/lintian.err")"
  fi
  verdict=$(grep -E '^[EW]: |^I: [^ ]+ (hardening-|unused-override|mismatched-override)' \
              "$scratch/lintian") || true
  if [ -n "$verdict" ]; then fail "lintian: $verdict"; fi
  if [ "$expect_286" = 1 ] && ! grep -q '^O: quillpost: statically-linked-binary' "$scratch/lintian"; then
    fail "lintian did not take the override for quillpost286: $(cat "$scratch/lintian")"
  fi
else
  fail "lintian is not installed (tools/test.sh installs it)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$deb")" >&2
  exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$expected") entries as expected"
