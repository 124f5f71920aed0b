#!/usr/bin/env bash
# Fails when the includes of src/ go round in a circle or reach up a layer.
# A header and its .cc are one unit (console/terminal.h and
# console/terminal.cc are console/terminal), so a circle is a unit that,
# through the `#include "..."` lines of its files, comes to include itself:
# two units that use each other are one concern split in two, or a lower one
# reaching up. The folders are layers, each standing only on those below:
# common at the bottom, config and console on it, composer on those, the
# bulletin files (bulletins) on the composer, runcontrol on top; src/testing
# and the *_test.cc files may include anything.
#
#   tools/check_includes.sh     prints each circle and each upward include
#                               with the lines that make it
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top/src"

# One "FILE INCLUDED" pair a line, paths rooted at src/.
find . -name '*.cc' -o -name '*.h' | sed 's|^\./||' | sort |
  while IFS= read -r file; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file" |
      while IFS= read -r included; do echo "$file $included"; done
  done |
  awk '
    function unit(path) { sub(/\.[^.\/]*$/, "", path); return path }
    function folder(path) { sub(/\/.*/, "", path); return path }
    BEGIN {
      layer["common"] = 0; layer["config"] = 1; layer["console"] = 1
      layer["composer"] = 2; layer["bulletins"] = 3; layer["runcontrol"] = 4
    }
    {
      fromFolder = folder($1); toFolder = folder($2)
      if (fromFolder != "testing" && $1 !~ /_test\.cc$/ && fromFolder != toFolder &&
          (!(fromFolder in layer) || !(toFolder in layer) ||
           layer[toFolder] >= layer[fromFolder])) {
        print "upward include: src/" $1 " includes \"" $2 "\""
        upward++
      }
      from = unit($1); to = unit($2)
      if (from == to || (from SUBSEP to) in evidence) next
      evidence[from, to] = "src/" $1 " includes \"" $2 "\""
      count[from]++
      next_unit[from, count[from]] = to
      units[from] = 1
    }
    # Depth first; an edge back to a unit on the path closes a circle.
    function visit(u,    i, v, k, line) {
      state[u] = 1
      path[++depth] = u
      for (i = 1; i <= count[u]; i++) {
        v = next_unit[u, i]
        if (state[v] == 1) {
          for (k = depth; path[k] != v; k--) {}
          line = "include circle: " v
          for (; k < depth; k++) line = line " -> " path[k + 1]
          print line " -> " v
          for (k = depth; path[k] != v; k--) {}
          for (; k < depth; k++) print "  " evidence[path[k], path[k + 1]]
          print "  " evidence[u, v]
          circles++
        } else if (state[v] == 0) {
          visit(v)
        }
      }
      depth--
      state[u] = 2
    }
    END {
      n = 0
      for (u in units) sorted[++n] = u
      # A fixed order, so that a run reports the same circles as the last.
      for (i = 2; i <= n; i++) {
        u = sorted[i]
        for (j = i - 1; j >= 1 && sorted[j] > u; j--) sorted[j + 1] = sorted[j]
        sorted[j + 1] = u
      }
      for (i = 1; i <= n; i++) if (state[sorted[i]] == 0) visit(sorted[i])
      if (circles > 0) print circles " include circle(s) in src/" > "/dev/stderr"
      if (upward > 0) print upward " upward include(s) in src/" > "/dev/stderr"
      if (circles > 0 || upward > 0) exit 1
    }'
