#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds, then runs the program (`run`), every test (`test`),
# every test under AddressSanitizer and UBSan (`asan`), the timer, sound and controller tests under
# ThreadSanitizer (`tsan`), or each fuzz target over its stored corpus and crash reproducers (`fuzz`; FUZZ_SECONDS=N fuzzes on for N s),
# or cross-builds the program for Windows, runs its suite and its end-to-end run under Wine and packs its zip and
# installer into build-windows/package (`windows`).
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CHOMPO_BUILD_DIR:-$root/build}
jobs=$(nproc)

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libsdl2-dev libgtest-dev libgl-dev
  libpulse-dev  # the headers of the sound server's client library, opened at run time like SDL
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick sox
  qt6-base-private-dev  # the accessibility test switches on Qt's platform bridge, as a screen reader does
  desktop-file-utils appstream  # the install test validates the desktop entry and the metainfo
  dpkg-dev  # cpack -G DEB finds the package's dependencies with dpkg-shlibdeps
  lintian  # the install test checks the Debian package with it
  libxcb1-dev  # the splash's title-bar hints on X11
  qt6-wayland  # native Wayland, where there is no X server
  xfwm4 dbus hsetroot  # the end-to-end run under a compositing window manager
  openbox  # ... and under one that keeps windows at the screen's edge
  weston xwayland  # the end-to-end runs on Wayland and XWayland
  at-spi2-core python3-pyatspi  # the accessibility end-to-end run, with its own bus and registry
  fonts-liberation2 fonts-noto-core  # the splash and About text checked in the fonts desktops default to
  pulseaudio pulseaudio-utils  # the sound server test runs its own PulseAudio and records it with parec
  # the fuzz targets: clang's libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
)
source "$root/tools/install-missing.sh"
install_missing "${packages[@]}"

# A preset's own build folder, configured and built; the sanitizer builds keep out of the plain one.
build_preset() {
  (cd "$root" && cmake --preset "$1" && cmake --build --preset "$1" -j"$jobs")
}

case $mode in
  run | test | windows)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j"$jobs"
    ;;
esac

case $mode in
  run)
    # The program finds its SOUND folder and text files in its working directory.
    cd "$build/run"
    exec ./chompo
    ;;
  test)
    cd "$build"
    exec ctest --output-on-failure --timeout 600
    ;;
  asan)
    build_preset asan
    cd "$root"
    exec ctest --preset asan --timeout 900
    ;;
  tsan)
    build_preset tsan
    cd "$root"
    exec ctest --preset tsan --timeout 900
    ;;
  fuzz)
    build_preset fuzz
    fuzz=$root/build-fuzz/tests/fuzz
    # The settings target writes a file per input: on tmpfs its syncs cost nothing (50 times the inputs per second).
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
    for target in outline wav settings suspend; do
      inputs=("$root/tests/fuzz/corpus/$target")
      [ -d "$root/tests/fuzz/crashes/$target" ] && inputs+=("$root/tests/fuzz/crashes/$target")
      echo "== $target: stored inputs"
      "$fuzz/${target}_fuzz" -runs=0 "${inputs[@]}"
      if [ -n "${FUZZ_SECONDS:-}" ]; then
        # New inputs go to a scratch folder; copy the ones worth keeping into the corpus by hand.
        scratch=$(mktemp -d)
        echo "== $target: fuzzing for $FUZZ_SECONDS s into $scratch"
        (cd "$scratch" && "$fuzz/${target}_fuzz" -max_total_time="$FUZZ_SECONDS" -artifact_prefix="$scratch/" \
          "$scratch" "${inputs[@]}")
      fi
    done
    ;;
  windows)
    # Qt, SDL2 and GoogleTest cross-built once into a cache; the native build draws the pictures and the reference
    # faces the Windows program's are compared with.
    prefix=$(bash "$root/tools/windows/deps.sh" | tail -n 1)
    exec bash "$root/tools/windows/build.sh" "$prefix" "$build" "${CHOMPO_WINDOWS_BUILD:-$root/build-windows}"
    ;;
  *)
    echo "usage: $0 [run|test|asan|tsan|fuzz|windows]" >&2
    exit 2
    ;;
esac
