#!/usr/bin/env bash
# Packs the cross-built program as chompo-<version>-windows-x64.zip and its per-user NSIS installer.
# Usage: package.sh [BUILD_DIR [PREFIX [OUT_DIR]]]
#   BUILD_DIR  the cross build folder (default $CHOMPO_WINDOWS_BUILD); its run/ holds chompo.exe, SOUND/ and the texts
#   PREFIX     the cross libraries' prefix, with bin/*.dll and plugins/ (default $CHOMPO_WINDOWS_PREFIX)
#   OUT_DIR    where the zip and the installer go (default $CHOMPO_WINDOWS_OUT, else BUILD_DIR/package)
# Prints the paths of the zip and the installer, one a line.
set -euo pipefail

build=$(realpath "${1:-${CHOMPO_WINDOWS_BUILD:?give the cross build folder}}")
prefix=$(realpath "${2:-${CHOMPO_WINDOWS_PREFIX:?give the cross libraries prefix}}")
out=${3:-${CHOMPO_WINDOWS_OUT:-$build/package}}
source_dir=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
run=$build/run
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# The one time every file in the zip carries, so that two packings of one build give the same bytes.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || echo 946684800)}

die() { echo "package.sh: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
[ -n "$version" ] ||
  version=$(sed -n 's/^project(Chompo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || die "no version in $build/CMakeCache.txt nor in the project"
[ -f "$run/chompo.exe" ] || die "no $run/chompo.exe: build the program first"
for f in SOUND/BEEP.WAV SOUND/BONUS.WAV SOUND/ERRORE.WAV SOUND/POINT.WAV SOUND/START.WAV readme.txt whatsnew.txt; do
  [ -f "$run/$f" ] || die "no $run/$f"
done

# Where the DLLs we ship come from: the prefix first, then the cross compiler's runtime.
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
dll_dirs=("$prefix/bin" "$gcc_dlls" /usr/x86_64-w64-mingw32/lib)
# Windows' own DLLs, as Wine provides them: imported, never shipped.
wine_dlls=${WINE_DLL_DIR:-/usr/lib/x86_64-linux-gnu/wine/x86_64-windows}
[ -d "$wine_dlls" ] || die "no $wine_dlls to tell Windows' own DLLs from ours"

imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r'; }
find_dll() {
  local dir hit
  for dir in "${dll_dirs[@]}"; do
    hit=$(find "$dir/" -maxdepth 1 -iname "$1" -print -quit 2>/dev/null)
    [ -n "$hit" ] && { echo "$hit"; return 0; }
  done
  return 1
}
is_system_dll() {
  case "${1,,}" in api-ms-win-* | ext-ms-win-*) return 0 ;; esac
  [ -n "$(find "$wine_dlls" -maxdepth 1 -iname "$1" -print -quit)" ]
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
top=chompo-$version
dest=$stage/$top
mkdir -p "$dest/SOUND"
cp "$run/chompo.exe" "$dest/"
cp "$run"/SOUND/*.WAV "$dest/SOUND/"
cp "$run/readme.txt" "$run/whatsnew.txt" "$dest/"
# The licence with Windows line ends, so that Notepad of any age shows its paragraphs.
sed 's/$/\r/' "$source_dir/LICENSE" >"$dest/LICENSE.txt"

# The Qt plugins the program loads: the platform, the pictures it reads (JPEG photographs, SVG drawings for the
# zoom; PNG is built into Qt) and the native look of its dialogs where the Qt build has it.
plugins=(platforms/qwindows.dll imageformats/qjpeg.dll imageformats/qsvg.dll)
optional_plugins=(styles/qwindowsvistastyle.dll)
for p in "${plugins[@]}"; do
  [ -f "$prefix/plugins/$p" ] || die "no $prefix/plugins/$p"
done
for p in "${plugins[@]}" "${optional_plugins[@]}"; do
  [ -f "$prefix/plugins/$p" ] || continue
  mkdir -p "$dest/$(dirname "$p")"
  cp "$prefix/plugins/$p" "$dest/$p"
done
# Plugins from this folder only, never from wherever the libraries were built.
printf '[Paths]\r\nPrefix = .\r\nPlugins = .\r\n' >"$dest/qt.conf"

# SDL is loaded by name when the program starts, so no import table lists it.
loaded=(SDL2.dll)
for dll in "${loaded[@]}"; do
  hit=$(find_dll "$dll") || die "no $dll in ${dll_dirs[*]}"
  cp "$hit" "$dest/$dll"
done
# The DLLs: every import of the program, the plugins and SDL, and theirs, walked until nothing new turns up.
declare -A seen=()
queue=("$dest/chompo.exe")
for dll in "${loaded[@]}"; do
  seen[${dll,,}]=1
  queue+=("$dest/$dll")
done
for p in "${plugins[@]}" "${optional_plugins[@]}"; do
  if [ -f "$dest/$p" ]; then queue+=("$dest/$p"); fi
done
while [ "${#queue[@]}" -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -n "$dll" ] || continue
    key=${dll,,}
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    if hit=$(find_dll "$dll"); then
      cp "$hit" "$dest/$(basename "$hit")"
      queue+=("$dest/$(basename "$hit")")
    elif ! is_system_dll "$dll"; then
      die "$(basename "$file") imports $dll, found neither in ${dll_dirs[*]} nor among Windows' own"
    fi
  done < <(imports "$file")
done

# Debug information is of no use to a player and is most of the bytes; strip stamps the PE header with
# SOURCE_DATE_EPOCH when it is set.
find "$dest" \( -iname '*.exe' -o -iname '*.dll' \) -exec env SOURCE_DATE_EPOCH="$stamp" "${STRIP:-x86_64-w64-mingw32-strip}" --strip-debug {} +

mkdir -p "$out"
out=$(realpath "$out")
zipfile=$out/chompo-$version-windows-x64.zip
setup=$out/chompo-$version-windows-x64-setup.exe
rm -f "$zipfile" "$setup"
find "$stage" -exec touch -h -d "@$stamp" {} +
# Sorted names, no extra fields (owner, Unix times), times read in UTC: the same build packs to the same bytes.
(cd "$stage" && find "$top" | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$zipfile")

# The installer installs exactly these files and its uninstaller removes exactly these, deepest folders last.
files=$stage/files.nsh
{
  echo "; The files the installer puts in place, made by package.sh."
  echo "!macro InstallFiles"
  (cd "$dest" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}
    dir=$(dirname "$f")
    if [ "$dir" = . ]; then dir=""; else dir="\\${dir//\//\\}"; fi
    echo "  SetOutPath \"\$INSTDIR$dir\""
    echo "  File \"$dest/$f\""
  done
  echo "  SetOutPath \"\$INSTDIR\""
  echo "!macroend"
  echo "!macro RemoveFiles"
  (cd "$dest" && find . -type f | LC_ALL=C sort) | while read -r f; do
    f=${f#./}
    echo "  Delete \"\$INSTDIR\\${f//\//\\}\""
  done
  (cd "$dest" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r d; do
    d=${d#./}
    echo "  RMDir \"\$INSTDIR\\${d//\//\\}\""
  done
  echo "!macroend"
} >"$files"
size_kb=$(du -sk "$dest" | cut -f1)
# The installer wears the program's icon, which the build makes for the .exe.
icon=()
[ -f "$build/packaging/windows/chompo.ico" ] && icon=(-DICON="$build/packaging/windows/chompo.ico")
makensis -V2 -NOCD -DVERSION="$version" -DFILES="$files" -DOUTFILE="$setup" -DSIZE_KB="$size_kb" "${icon[@]}" \
  "$source_dir/packaging/windows/chompo.nsi" >"$stage/makensis.log" ||
  { cat "$stage/makensis.log" >&2; die "makensis failed"; }
echo "$zipfile"
echo "$setup"
