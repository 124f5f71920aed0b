#!/usr/bin/env bash
# Unpacks Debian's source of a package into a fixed folder, from which the
# build makes what quillpost286 needs for the i486: musl, its C library.
# apt-get source needs a deb-src entry: one is added for each Debian archive
# that the machine already takes its packages from. Idempotent (a folder that holds the archive's version and the same
# parts is kept); needs root or sudo only when it changes something.
#
#   tools/install_debian_source.sh PACKAGE FOLDER [PART...]
#
# With no PART the whole tree is unpacked with all of Debian's patches. With
# PARTs (folders of the tree, and !FOLDER for one to leave out) only those are
# taken from the upstream tarball, and each of Debian's patches that applies
# in full to them is applied, in Debian's order; a patch to anything else is
# left out with its part.
set -euo pipefail

package=${1:?usage: install_debian_source.sh PACKAGE FOLDER [PART...]}
dest=${2:?usage: install_debian_source.sh PACKAGE FOLDER [PART...]}
shift 2
parts=("$@")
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
    apt-cache showsrc "$package" >/dev/null 2>&1 &&
    [ -n "$(apt-cache showsrc "$package" 2>/dev/null)" ]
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

# The version the archive serves now; the unpacked tree records the one it
# holds and the parts it was made of.
version=$(apt-cache showsrc "$package" | awk '/^Version:/ { print $2; exit }')
[ -n "$version" ] || { echo "apt-get knows no source of $package" >&2; exit 1; }
stamp="$version${parts[*]:+ ${parts[*]}}"
if [ -f "$dest/.debian-version" ] && [ "$(cat "$dest/.debian-version")" = "$stamp" ]; then
  exit 0
fi

# dpkg-source (from dpkg-dev) unpacks the tree and applies Debian's patches.
command -v dpkg-source >/dev/null && command -v patch >/dev/null || {
  $sudo apt-get install -y -qq --no-install-recommends dpkg-dev patch
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt has checked the files against the archive's signed index; the .dsc's own
# signature needs the maintainers' keyring, which is no dependency of ours.
if ! (cd "$work" && apt-get source -qq --download-only "$package=$version") >"$work/log" 2>&1; then
  cat "$work/log" >&2
  exit 1
fi
if ((${#parts[@]} == 0)); then
  if ! (cd "$work" && dpkg-source -x ./*.dsc tree) >"$work/log" 2>&1; then
    cat "$work/log" >&2
    exit 1
  fi
else
  orig=$(ls "$work"/*.orig.tar.* | head -n 1)
  # The tarball's one top folder; tar ends early on the closed pipe.
  top=$({ tar -tf "$orig" 2>/dev/null || true; } | head -n 1 | cut -d/ -f1)
  take=() leave=()
  for part in "${parts[@]}"; do
    if [[ $part == !* ]]; then leave+=(--exclude="$top/${part#!}"); else take+=("$top/$part"); fi
  done
  mkdir "$work/tree"
  tar -xf "$orig" -C "$work/tree" --strip-components=1 "${leave[@]}" "${take[@]}"
  tar -xf "$work"/*.debian.tar.* -C "$work/tree"
  applied=0 skipped=0
  while read -r patch _; do
    [ -n "$patch" ] && [[ $patch != \#* ]] || continue
    if (cd "$work/tree" && patch -p1 -f -s --dry-run <"debian/patches/$patch") >/dev/null 2>&1; then
      (cd "$work/tree" && patch -p1 -f -s --no-backup-if-mismatch <"debian/patches/$patch")
      applied=$((applied + 1))
    else
      skipped=$((skipped + 1))
    fi
  done <"$work/tree/debian/patches/series"
  echo "$package: $applied of Debian's patches applied, $skipped touch parts not taken"
fi
echo "$stamp" >"$work/tree/.debian-version"
$sudo rm -rf "$dest"
$sudo mkdir -p "$(dirname "$dest")"
$sudo cp -a "$work/tree" "$dest"
$sudo chmod -R a+rX "$dest"
echo "$package $version source in $dest"
