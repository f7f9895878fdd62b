#!/usr/bin/env bash
# Installs the Windows cross tools and cross-builds Qt, its Svg module, SDL2 and GoogleTest once into a cache; prints
# the prefix as its last line.
#
# The cache lives in ${CHOMPO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/chompo-windows}: one folder per key
# (the libraries' versions and a hash of this recipe), plus the downloaded sources. A prefix is built in a staging
# folder and renamed into place only when complete, so a killed run never leaves a prefix that looks done.
# CHOMPO_WINDOWS_JOBS sets the build jobs (default: nproc).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=${CHOMPO_WINDOWS_JOBS:-$(nproc)}
cache=${CHOMPO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/chompo-windows}
mirror=${CHOMPO_DEBIAN_MIRROR:-http://deb.debian.org/debian}

# Debian's source packages, by exact version: bookworm's Qt and SDL, the Qt the program is built with on Linux.
qt_source=qt6-base qt_version=6.4.2+dfsg-10
sdl_source=libsdl2 sdl_version=2.26.5+dfsg-1
# bookworm's qt6-svg 6.4.2 tarballs are gone from the archive; trixie's build against Qt 6.4 with one small patch.
svg_source=qt6-svg svg_version=6.8.2-3

say() { echo "deps: $*" >&2; }

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis zip unzip
  cmake ninja-build xz-utils time patch
  qt6-base-dev qt6-base-dev-tools  # the host's moc, rcc and uic, and their CMake packages, for the cross Qt
  googletest  # the sources in /usr/src/googletest
)
source "$here/../install-missing.sh"
install_missing "${packages[@]}"

mkdir -p "$cache"
cache=$(cd "$cache" && pwd)  # the prefix is a DESTDIR path below, so it must be absolute
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
recipe=$(cat "$here/deps.sh" "$here/toolchain.cmake" "$here"/qtsvg/* | sha256sum | cut -c1-12)
upstream() { local v=${1%%+*}; echo "${v%%-*}"; }
key=qt$(upstream $qt_version)-svg$(upstream $svg_version)-sdl$(upstream $sdl_version)-gtest$(upstream "$gtest_version")-gcc$compiler_version-$recipe
prefix=$cache/$key

if [ -d "$prefix" ]; then
  say "cached: $prefix"
  echo "$prefix"
  exit 0
fi

stage=$(mktemp -d "$cache/.building-$key.XXXXXX")
trap 'rm -rf "$stage"' EXIT
# Installs go to $stage$prefix (DESTDIR), so every path the packages record is the final one.
staged=$stage$prefix
logs=$stage/logs
mkdir -p "$logs"

# Runs a command with its output in logs/<name>.log, timed; on failure shows the log's end and stops.
run() {
  local name=$1
  shift
  if ! /usr/bin/time -f '%e %U %S' -o "$logs/$name.time" "$@" >"$logs/$name.log" 2>&1; then
    say "$name failed; the end of its log ($logs/$name.log):"
    tail -n 40 "$logs/$name.log" >&2
    # The logs stay to look into; the half-built rest goes, and the next run starts afresh.
    trap - EXIT
    rm -rf "$stage/src" "$stage/build" "$stage/$cache"
    exit 1
  fi
  say "$name: $(awk '{printf "%s s wall, %.1f s CPU", $1, $2 + $3}' "$logs/$name.time")"
}

# --- Sources, through a private apt configuration that leaves the system's own lists alone.
apt_dir=$cache/apt
downloads=$cache/downloads
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$downloads"
cat >"$apt_dir/sources/debian-src.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: bookworm trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
apt_options=(
  -o Dir::Etc::sourceparts="$apt_dir/sources" -o Dir::Etc::sourcelist=/dev/null
  -o Dir::State::lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
  -o APT::Sandbox::User="$(id -un)"
)
run apt-update apt-get "${apt_options[@]}" update
(cd "$downloads" && run download apt-get "${apt_options[@]}" source --download-only \
  "$qt_source=$qt_version" "$svg_source=$svg_version" "$sdl_source=$sdl_version")
say "sources: $(cd "$downloads" && du -ch "${qt_source}_"* "${svg_source}_"* "${sdl_source}_"* | tail -n 1 | cut -f1)"

# Unpacks a package's upstream tarball into $stage/src and echoes the folder it made.
unpack() {
  local name=$1 version=$2
  local tarball
  tarball=$(ls "$downloads/${name}_${version%-*}".orig.tar.*)
  mkdir -p "$stage/src/$name"
  tar -xf "$tarball" -C "$stage/src/$name"
  echo "$stage/src/$name/$(ls "$stage/src/$name")"
}

toolchain=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix")

# --- qtbase: shared, only the modules and plugins the program and its tests use, every third-party library bundled.
qt_src=$(unpack $qt_source $qt_version)
qt_off=(
  opengl dynamicgl dbus icu sql network printsupport concurrent xml vulkan
  tabletevent  # Debian's tarball lacks 3rdparty/wintab
  freetype  # Windows draws text with its own engines; also drops the offscreen plugin
  direct2d1_1  # the Direct2D platform plugin; plain direct2d stays for DirectWrite's font database
  gif pdf textodfwriter sessionmanager zstd
  system_zlib system_png system_jpeg system_pcre2 system_harfbuzz system_freetype system_doubleconversion
  system_libb2 system_textmarkdownreader
  # widgets, dialogs and classes the program uses none of
  graphicsview mdiarea calendarwidget datetimeedit colordialog fontdialog filedialog wizard errormessage
  undocommand undostack undogroup undoview lcdnumber dial splashscreen textbrowser columnview fontcombobox
  syntaxhighlighter movie
)
qt_features=()
for f in "${qt_off[@]}"; do qt_features+=(-DFEATURE_$f=OFF); done
run qtbase-configure cmake -S "$qt_src" -B "$stage/build/qtbase" "${toolchain[@]}" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_jpeg=ON -DFEATURE_ico=ON -DFEATURE_png=ON -DFEATURE_testlib=ON "${qt_features[@]}"
run qtbase-build cmake --build "$stage/build/qtbase" -j"$jobs"
run qtbase-install env DESTDIR="$stage" cmake --install "$stage/build/qtbase"

# --- Qt's Svg module and "svg" image plug-in (the zoomed faces), built by our own small CMake project.
svg_src=$(unpack $svg_source $svg_version)
patch -d "$svg_src" -p1 --quiet <"$here/qtsvg/qt6.4.patch"
run qtsvg-configure cmake -S "$here/qtsvg" -B "$stage/build/qtsvg" "${toolchain[@]}" \
  -DCHOMPO_WINDOWS_PREFIX="$staged" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQTSVG_SOURCE="$svg_src" -DQTSVG_VERSION="$(upstream $svg_version)"
run qtsvg-build cmake --build "$stage/build/qtsvg" -j"$jobs"
run qtsvg-install env DESTDIR="$stage" cmake --install "$stage/build/qtsvg"

# --- SDL2: the program loads it at run time; the build needs its headers and CMake package.
sdl_src=$(unpack $sdl_source $sdl_version)
run sdl2-configure cmake -S "$sdl_src" -B "$stage/build/sdl2" "${toolchain[@]}" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
run sdl2-build cmake --build "$stage/build/sdl2" -j"$jobs"
run sdl2-install env DESTDIR="$stage" cmake --install "$stage/build/sdl2"

# --- GoogleTest, from the build machine's own sources.
run gtest-configure cmake -S /usr/src/googletest -B "$stage/build/gtest" "${toolchain[@]}"
run gtest-build cmake --build "$stage/build/gtest" -j"$jobs"
run gtest-install env DESTDIR="$stage" cmake --install "$stage/build/gtest"

mkdir -p "$staged/share/chompo"
cp "$logs"/*.log "$staged/share/chompo/"
cp "$stage/build/qtbase/.ninja_log" "$staged/share/chompo/qtbase.ninja_log"  # where the CPU time goes
say "prefix size: $(du -sh "$staged" | cut -f1)"
# A run beside this one may have finished the same prefix first; its copy is as good.
mv -T "$staged" "$prefix" 2>/dev/null || [ -d "$prefix" ]
say "ready: $prefix"
echo "$prefix"
