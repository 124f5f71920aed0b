#!/usr/bin/env bash
# Names each test that the last ctest run in BUILD_DIR skipped, and why, as
# the test itself said it (GoogleTest's GTEST_SKIP() message); nothing when
# none was skipped. ctest's own summary lists the skipped tests without their
# reasons, which only its log keeps:
#
#   tools/skipped_tests.sh BUILD_DIR
#
# The log must hold each skipped test's whole output: ctest keeps only the
# first 1024 bytes of a passed test's unless told otherwise
# (--test-output-size-passed), and a skipped test counts as passed.
set -euo pipefail

log="${1:?usage: skipped_tests.sh BUILD_DIR}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "skipped_tests.sh: no $log" >&2; exit 2; }

# A test's record in the log: "N/M Test: NAME", its output between "Output:"
# and "<end of output>", then ctest's verdict, where a skip says "Skip
# regular expression found in output" (or "Skip return code"). A GoogleTest
# skip writes "FILE:LINE: Skipped", the reason on the lines below, then
# "[  SKIPPED ] NAME". The log is in the order the tests ended; the list is
# sorted by name.
skipped=$(awk '
  /^[0-9]+\/[0-9]+ Test: / {
    name = $0
    sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
    sub(/  # GetParam\(\) = .*/, "", name)  # the parameter is in the name already
    reason = ""; inOutput = 0; inReason = 0
    next
  }
  /^Output:$/ { inOutput = 1; next }
  /^<end of output>$/ { inOutput = 0; inReason = 0; next }
  inOutput && /^\[  SKIPPED \] / { inReason = 0; next }
  inOutput && inReason { reason = reason (reason == "" ? "" : " ") $0; next }
  inOutput && /: Skipped$/ { inReason = 1; next }
  !inOutput && /^Skip (regular expression found in output|return code)/ {
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
  }
' "$log" | LC_ALL=C sort)
if [ -n "$skipped" ]; then printf '\nThe tests skipped, and why:\n%s\n' "$skipped"; fi
