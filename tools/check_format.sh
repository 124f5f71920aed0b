#!/usr/bin/env bash
# Fails when a tracked C++ file is not as clang-format, with the tree's
# .clang-format, leaves it, and names each such file; `clang-format -i FILE`
# puts one right.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
command -v clang-format >/dev/null ||
  { echo "check_format.sh: clang-format is missing (tools/install_packages.sh installs it)" >&2; exit 2; }

unformatted=()
while IFS= read -r -d '' file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z -- '*.cc' '*.h')

if ((${#unformatted[@]})); then
  echo "not as clang-format leaves them (clang-format -i FILE):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
