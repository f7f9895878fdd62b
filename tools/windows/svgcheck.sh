#!/usr/bin/env bash
# Draws the face drawings through the "svg" image plug-in natively and under Wine, and compares the pictures.
# usage: svgcheck.sh PREFIX, where PREFIX is what deps.sh printed. Every drawing of assets/art is drawn at each of
# CHOMPO_SVG_SCALES (default "1.5 2 3"); fails when a pixel differs by more than CHOMPO_SVG_LEVELS (default 4) of 255
# in any channel. CHOMPO_SVG_WORK keeps the pictures in that folder (default: a temporary one, removed).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
prefix=${1:?usage: svgcheck.sh PREFIX}
read -r -a scales <<<"${CHOMPO_SVG_SCALES:-1.5 2 3}"
levels=${CHOMPO_SVG_LEVELS:-4}
if [ -n "${CHOMPO_SVG_WORK:-}" ]; then
  work=$CHOMPO_SVG_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

cmake -S "$here/svgcheck" -B "$work/native" -DCMAKE_BUILD_TYPE=Release >"$work/native.log" 2>&1
cmake --build "$work/native" >>"$work/native.log" 2>&1
cmake -S "$here/svgcheck" -B "$work/windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCHOMPO_WINDOWS_PREFIX="$prefix" >"$work/windows.log" 2>&1
cmake --build "$work/windows" >>"$work/windows.log" 2>&1

export WINEPREFIX=${WINEPREFIX:-$work/wine} WINEDEBUG=${WINEDEBUG:--all}
# The DLLs Qt needs: its own, and the compiler's runtime it was built with. Wine hands no QT_* variable on to
# Windows programs; Qt finds the plug-in in its own prefix's plugins folder.
export WINEPATH="$prefix/bin;/usr/lib/gcc/x86_64-w64-mingw32/12-posix;/usr/x86_64-w64-mingw32/lib"

failed=0
for drawing in "$here"/../../assets/art/*.svg; do
  name=$(basename "$drawing" .svg)
  for scale in "${scales[@]}"; do
    linux=$work/$name-$scale-linux.png windows=$work/$name-$scale-windows.png
    "$work/native/svgcheck" "$drawing" "$linux" "$scale"
    "$here/wine-run.sh" wine "$work/windows/svgcheck.exe" "$drawing" "$windows" "$scale"
    size=$(identify -format '%wx%h' "$linux")
    windows_size=$(identify -format '%wx%h' "$windows")
    if [ "$size" != "$windows_size" ]; then
      echo "svgcheck: $name at ${scale}x: the Linux picture is $size, the Windows one $windows_size" >&2
      failed=1
      continue
    fi
    # compare prints its figure on stderr and exits 1 when the pictures differ at all, 2 on trouble.
    pae=$(compare -metric PAE "$linux" "$windows" null: 2>&1 || true)
    ae=$(compare -metric AE "$linux" "$windows" null: 2>&1 || true)
    if ! [[ $pae =~ ^[0-9.e+]+\ \( && $ae =~ ^[0-9.e+]+$ ]]; then
      echo "svgcheck: $name at ${scale}x: compare failed: $pae $ae" >&2
      failed=1
      continue
    fi
    largest=$(awk -v pae="${pae%% *}" 'BEGIN { printf "%d", pae / 257 + 0.5 }')
    echo "svgcheck: $name at ${scale}x ($size): $ae pixels differ, by at most $largest of 255"
    [ "$largest" -le "$levels" ] || failed=1
  done
done
exit $failed
