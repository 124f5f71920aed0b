#!/usr/bin/env bash
# Builds the small i486 Linux kernel that the 486 PC test boots, from Debian's
# linux-source tarball: tinyconfig for 32-bit x86 with the options of
# tests/pc/kernel.config. The tree is unpacked once into FOLDER (without the
# parts no i486 build reads: the other architectures' code, the documents,
# the sources of the largest driver families; their Kconfig files stay, as
# the configuration reads them all) and kept there, so a changed option builds
# again only what it touches. The kernel and the kernel's gen_init_cpio
# (which packs the initramfs) are copied to FOLDER.
#
#   tools/build_pc_kernel.sh TARBALL FRAGMENT FOLDER [MAKE...]
#
# MAKE is the make command to build with (default: make -jNPROC); the build
# passes its own, so the kernel shares its job slots.
set -euo pipefail

tarball=${1:?usage: build_pc_kernel.sh TARBALL FRAGMENT FOLDER [MAKE...]}
fragment=${2:?usage: build_pc_kernel.sh TARBALL FRAGMENT FOLDER [MAKE...]}
folder=${3:?usage: build_pc_kernel.sh TARBALL FRAGMENT FOLDER [MAKE...]}
shift 3
make=("$@")
((${#make[@]})) || make=(make "-j$(nproc)")
fragment=$(cd "$(dirname "$fragment")" && pwd)/$(basename "$fragment")

mkdir -p "$folder"
cd "$folder"
tree=$folder/linux
# The tarball's name, size and time: a new Debian upload unpacks afresh.
stamp="$(basename "$tarball") $(stat -c '%s %Y' "$tarball")"
if [ ! -f "$tree/.quill-source" ] || [ "$(cat "$tree/.quill-source")" != "$stamp" ]; then
  rm -rf "$tree" "$tree.new"
  mkdir "$tree.new"
  tar -xf "$tarball" -C "$tree.new" --strip-components=1 \
    --exclude='*/arch/[!x]*/*.[chS]' --exclude='*/arch/[!x]*/*.dts*' --exclude='*/arch/xtensa/*.[chS]' \
    --exclude='*/Documentation/*/*' \
    --exclude='*/drivers/gpu/drm/amd/*.[ch]' --exclude='*/drivers/net/*.[ch]' \
    --exclude='*/drivers/staging/*.[ch]' --exclude='*/sound/*.[ch]'
  echo "$stamp" >"$tree.new/.quill-source"
  mv "$tree.new" "$tree"
fi

cd "$tree"
# The configuration is made again only when the options change, so that an
# unchanged one leaves every object as it is.
if ! cmp -s "$fragment" .quill-fragment; then
  # Kconfig warns of each choice the options change (the processor, the
  # compression): shown only when something fails.
  log=$folder/config.log
  if ! { "${make[@]}" -s ARCH=i386 tinyconfig && scripts/kconfig/merge_config.sh -m -O . .config "$fragment" &&
         "${make[@]}" -s ARCH=i386 olddefconfig; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  # merge_config.sh only warns about an option that Kconfig refused.
  missing=0
  while read -r line; do
    case $line in
      CONFIG_*) grep -qxF "$line" .config || { echo "kernel option not taken: $line" >&2; missing=1; } ;;
      "# CONFIG_"*" is not set")
        option=${line#\# }
        option=${option%% *}
        ! grep -q "^$option=" .config || { echo "kernel option not taken: $line" >&2; missing=1; }
        ;;
    esac
  done <"$fragment"
  [ "$missing" -eq 0 ] || exit 1
  cp "$fragment" .quill-fragment
fi
"${make[@]}" -s ARCH=i386 KBUILD_BUILD_USER=quillpost KBUILD_BUILD_HOST=pc bzImage
cp arch/x86/boot/bzImage "$folder/bzImage.new"
mv "$folder/bzImage.new" "$folder/bzImage"
cp usr/gen_init_cpio "$folder/gen_init_cpio"
