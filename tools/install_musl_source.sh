#!/usr/bin/env bash
# Unpacks Debian's source of musl into a fixed folder, from which the build
# makes the i486 C library of quillpost286. apt-get source needs a deb-src
# entry: one is added for each Debian archive that the machine already takes
# its packages from. Idempotent; needs root or sudo only when it changes
# something.
#
#   tools/install_musl_source.sh [FOLDER]    (default /usr/src/quillpost-musl)
set -euo pipefail

dest=${1:-/usr/src/quillpost-musl}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

. /etc/os-release
codename=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
src_list=/etc/apt/sources.list.d/quillpost-deb-src.sources

# Each deb stanza (deb822) or deb line (one-line format) whose suite is this
# release or one of its -updates/-security suites, restated as deb-src. Other
# archives (a vendor's own repository) often carry no sources.
deb_src_entries() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] && [ "$f" != "$src_list" ] || continue
    awk -v RS= -v ORS='\n\n' -v codename="$codename" '
      {
        types = ""; suites = ""; keep = ""
        n = split($0, lines, "\n")
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^#/) continue
          if (line ~ /^Types:/) { types = line; continue }
          if (line ~ /^Suites:/) suites = line
          if (line ~ /^Enabled: *no/) next
          keep = keep line "\n"
        }
        if (types !~ /(^|[ \t])deb([ \t]|$)/) next
        if (suites !~ ("[ \t]" codename "(-[a-z]+)?([ \t]|$)")) next
        printf "Types: deb-src\n%s", keep
        printf "\n"
      }' "$f"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk -v codename="$codename" '
      $1 == "deb" {
        i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) ~ ("^" codename "(-[a-z]+)?$")) { sub(/^deb/, "deb-src"); print }
      }' "$f"
  done
}

have_deb_src() {
  grep -rqsE '^(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/ &&
    apt-cache showsrc musl >/dev/null 2>&1 &&
    [ -n "$(apt-cache showsrc musl 2>/dev/null)" ]
}

if ! have_deb_src; then
  entries=$(deb_src_entries)
  [ -n "$entries" ] || { echo "no Debian deb entry for $codename to mirror as deb-src" >&2; exit 1; }
  if grep -q '^deb-src' <<<"$entries"; then
    printf '%s\n' "$entries" | grep '^deb-src' | $sudo tee /etc/apt/sources.list.d/quillpost-deb-src.list >/dev/null
  fi
  if grep -q '^Types:' <<<"$entries"; then
    printf '%s\n' "$entries" | grep -v '^deb-src' | $sudo tee "$src_list" >/dev/null
  fi
  $sudo apt-get update -qq
fi

# The version the archive serves now; the unpacked tree records the one it holds.
version=$(apt-cache showsrc musl | awk '/^Version:/ { print $2; exit }')
[ -n "$version" ] || { echo "apt-get knows no source of musl" >&2; exit 1; }
if [ -f "$dest/.debian-version" ] && [ "$(cat "$dest/.debian-version")" = "$version" ]; then
  exit 0
fi

# dpkg-source (from dpkg-dev) unpacks the tree and applies Debian's patches.
command -v dpkg-source >/dev/null || {
  $sudo apt-get install -y -qq --no-install-recommends dpkg-dev
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt has checked the files against the archive's signed index; the .dsc's own
# signature needs the maintainers' keyring, which is no dependency of ours.
if ! (cd "$work" && apt-get source -qq --download-only "musl=$version" &&
  dpkg-source -x ./musl_*.dsc tree) >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
echo "$version" >"$work/tree/.debian-version"
$sudo rm -rf "$dest"
$sudo mkdir -p "$(dirname "$dest")"
$sudo cp -a "$work/tree" "$dest"
$sudo chmod -R a+rX "$dest"
echo "musl $version source in $dest"
