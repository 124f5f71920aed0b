#!/usr/bin/env bash
# The README's first command as a newcomer types it on a machine with g++ and
# CMake alone, tried in a fresh copy of the tree (its files as they stand,
# those not yet committed too) with quillpost286's parts hidden: musl's
# source is looked for in an empty folder, and the 32-bit check compiles
# against an empty system root, as on a machine without g++-multilib. It
# must configure with one line that names quillpost286, what is missing and
# the command that installs it, build quillpost, and run the example board;
# cmake --install must install quillpost and say what was left out, and cpack
# must refuse with that line. Then the unit tier alone: the tests configured
# with the optional parts hidden as well (no libvterm, no X11), one line
# naming the tiers that are off, and `ctest -L unit` passing.
#
#   tools/check_bare_machine.sh [FOLDER]    (default: build/bare-machine)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${1:-$top/build/bare-machine}
rm -rf "$work"
mkdir -p "$work/tree" "$work/empty"
work=$(cd "$work" && pwd)
(cd "$top" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$work/tree")
cd "$work/tree"

failures=0
fail() {
  echo "check_bare_machine: FAIL: $*" >&2
  failures=$((failures + 1))
}

# The README's first command, cut where the interactive run starts.
command=$(sed -n 's/^    \(cmake -S \. -B build -DQUILL_BUILD_TESTS=OFF .*\)$/\1/p' README.md)
[ -n "$command" ] || { echo "check_bare_machine: no first command in the README" >&2; exit 1; }
build_part=${command%% && cd examples/board*}
run_part=${command#"$build_part && "}
[ "$run_part" = "cd examples/board && ../../build/quillpost NEWS" ] ||
  fail "the README's first command ends in '$run_part'"
hide="-DQUILL_MUSL_SOURCE=$work/empty -DQUILL_286_PROBE_FLAGS=--sysroot=$work/empty"
build_part=${build_part/cmake -S . -B build/cmake -S . -B build $hide}

if ! bash -c "$build_part" >"$work/first.log" 2>&1; then
  cat "$work/first.log" >&2
  echo "check_bare_machine: FAIL: the first command did not build" >&2
  exit 1
fi
expected="-- quillpost286 left out: no musl source in $work/empty, g++ cannot make 32-bit programs;"
expected+=" \`bash tools/install_packages.sh quillpost286\` installs what it needs"
mentions=$(grep -c quillpost286 "$work/first.log" || true)
[ "$mentions" = 1 ] || fail "configure mentions quillpost286 on $mentions lines, not one"
grep -qxF -- "$expected" "$work/first.log" || fail "configure did not say: $expected"
[ -x build/quillpost ] || fail "no build/quillpost"
[ ! -e build/quillpost286 ] || fail "build/quillpost286 was built without its parts"

# The interactive run, in a terminal of its own: "$" once the title is up.
(cd examples/board && { sleep 7; printf '$'; sleep 8; } |
  timeout 60 script -qfec "../../build/quillpost NEWS" /dev/null >"$work/run.log" 2>&1) ||
  fail "the example board's run failed: $(tail -c 300 "$work/run.log")"
for suffix in ANS MON ASC; do
  [ -s "examples/board/NEWS.$suffix" ] || fail "the run made no NEWS.$suffix"
done

cmake --install build --prefix "$work/installed" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
grep -qxF -- "$expected" "$work/install.log" || fail "cmake --install did not say: $expected"
[ -x "$work/installed/bin/quillpost" ] || fail "cmake --install left out quillpost"

if (cd build && cpack -G DEB -B "$work/package") >"$work/cpack.log" 2>&1; then
  fail "cpack made a package without quillpost286"
fi
grep -qxF -- "${expected#-- }" "$work/cpack.log" || fail "cpack did not say: ${expected#-- }"
if compgen -G "$work/package/*.deb" >/dev/null; then fail "cpack left a package behind"; fi

# The unit tier on the same machine, with the other tiers' parts hidden too.
if ! cmake -S . -B build -DQUILL_BUILD_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >"$work/tiers.log" 2>&1; then
  cat "$work/tiers.log" >&2
  echo "check_bare_machine: FAIL: the tests did not configure" >&2
  exit 1
fi
tiers=$(grep -c '^-- Test tiers' "$work/tiers.log" || true)
[ "$tiers" = 1 ] || fail "configure spoke of the tiers on $tiers lines, not one"
line=$(grep '^-- Test tiers' "$work/tiers.log" || true)
for tier in e2e xterm i486 pc package; do
  [[ $line == *" $tier ("* ]] || fail "the tiers line does not name $tier: $line"
done
[[ $line != *" unit ("* ]] || fail "the unit tier is off: $line"
cmake --build build -j"$(nproc)" >"$work/unit-build.log" 2>&1 ||
  fail "the unit tests did not build: $(tail -20 "$work/unit-build.log")"
(cd build && ctest -L unit -j"$(nproc)") >"$work/unit.log" 2>&1 ||
  fail "ctest -L unit failed: $(tail -20 "$work/unit.log")"
grep -q '^100% tests passed, 0 tests failed out of [1-9]' "$work/unit.log" ||
  fail "ctest -L unit ran no tests: $(tail -5 "$work/unit.log")"

if [ "$failures" -ne 0 ]; then
  echo "check_bare_machine: $failures check(s) failed; the logs are in $work" >&2
  exit 1
fi
echo "check_bare_machine: the first command builds and runs without quillpost286's parts," \
  "and the unit tier runs alone ($(sed -n 's/.* out of //p' "$work/unit.log") tests); configure said:"
grep -h '^-- quillpost286\|^-- Test tiers' "$work/first.log" "$work/tiers.log" | sort -u | sed 's/^/  /' 
rm -rf "$work"
