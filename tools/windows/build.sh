#!/usr/bin/env bash
# Cross-builds the program for Windows and runs its test suite under Wine.
# Usage: build.sh [PREFIX [NATIVE_BUILD [CROSS_BUILD]]]
#   PREFIX        the cross-built Qt, SDL2 and GoogleTest (tools/windows/deps.sh prints it; default
#                 $CHOMPO_WINDOWS_PREFIX)
#   NATIVE_BUILD  a native Linux build folder of this tree, for the generators the build runs (default
#                 $CHOMPO_HOST_TOOLS, else build-host beside the cross build); made here if it is not there
#   CROSS_BUILD   the Windows build folder (default $CHOMPO_WINDOWS_BUILD, else build-windows in the tree)
# JOBS (default: the number of cores) sets the build's and ctest's parallel jobs; CHOMPO_SKIP_TESTS=1 builds
# only. The Wine prefix the tests run in is made once, inside the cross build folder.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
die() { echo "build.sh: $*" >&2; exit 1; }

prefix=${1:-${CHOMPO_WINDOWS_PREFIX:-}}
[ -n "$prefix" ] || die "give the prefix of the cross-built libraries (tools/windows/deps.sh prints it)"
[ -d "$prefix" ] || die "no folder $prefix"
prefix=$(realpath "$prefix")
cross=${3:-${CHOMPO_WINDOWS_BUILD:-$root/build-windows}}
native=${2:-${CHOMPO_HOST_TOOLS:-$(dirname "$cross")/build-host}}
jobs=${JOBS:-$(nproc)}
mkdir -p "$cross" "$native"
cross=$(realpath "$cross")
native=$(realpath "$native")

# The generators, from a native build of the same tree: only they are built there.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
fi
cmake --build "$native" -j"$jobs" --target makeart makesfx makeicon pngico

# Wine as the tests' emulator, with a prefix of its own, quiet, and the DLLs on its path: the prefix's, and
# MinGW's runtime for the test programs that GoogleTest links.
export WINEPREFIX=$cross/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer when the prefix is made
wine_path() { printf 'Z:%s' "${1//\//\\}"; }
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(wine_path "$prefix/bin");$(wine_path "$gcc_dlls");$(wine_path /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
export QT_PLUGIN_PATH=$(wine_path "$prefix/plugins")
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "build.sh: making the Wine prefix $WINEPREFIX (once)"
  "$root/tools/windows/wine-run.sh" wine wineboot --init >/dev/null 2>&1
  wineserver --wait
fi

# The tests are listed when ctest runs, not at build time: the build needs no Wine and no display.
cmake -S "$root" -B "$cross" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/toolchain.cmake" -DCHOMPO_WINDOWS_PREFIX="$prefix" \
  -DCHOMPO_HOST_TOOLS="$native" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$cross" -j"$jobs"

[ "${CHOMPO_SKIP_TESTS:-0}" = 1 ] && exit 0
# Every Qt program under Wine makes windows, if only its event loop's hidden one, and Wine draws them on an X
# server: one of our own, for as long as the tests run.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb=$!
stop() {
  wineserver --kill 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || die "Xvfb did not start"
  sleep 0.1
done
[ -s "$display_file" ] || die "Xvfb gave no display"
export DISPLAY=:$(head -n1 "$display_file")
setarch -R true 2>/dev/null ||
  echo "build.sh: this system keeps the address layout random for Wine; about one start in 2,500 may fail (wine-run.sh)"
# Wine's server and desktop up once before the tests, not raced for by the first few of them.
wineserver --persistent
"$root/tools/windows/wine-run.sh" wine cmd /c exit >/dev/null 2>&1 || true
status=0
ctest --test-dir "$cross" -j"$jobs" --timeout 600 --output-on-failure || status=$?
# What ran, what said it cannot run on Windows, and the tests left out there (listed in the CMake files).
if [ -f "$cross/Testing/Temporary/LastTest.log" ]; then
  skipped=$(grep -c '^\[  SKIPPED \] .* ms)$' "$cross/Testing/Temporary/LastTest.log" || true)
  echo "build.sh: $(ctest --test-dir "$cross" -N | sed -n 's/^Total Tests: //p') tests registered, $skipped skipped on Windows"
fi
exit "$status"
