#!/usr/bin/env bash
# Installs what is missing on a Debian 12 machine, builds, then runs the program (`run`) or every test (`test`).
set -euo pipefail

mode=${1:-run}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CHOMPO_BUILD_DIR:-$root/build}

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libsdl2-dev libgtest-dev libgl-dev
  fonts-dejavu-core
  xvfb xauth xdotool x11-utils imagemagick sox
  qt6-base-private-dev  # the accessibility test switches on Qt's platform bridge, as a screen reader does
  desktop-file-utils appstream  # the install test validates the desktop entry and the metainfo
  dpkg-dev  # cpack -G DEB finds the package's dependencies with dpkg-shlibdeps
  libxcb1-dev  # the splash's title-bar hints on X11
  qt6-wayland  # native Wayland, where there is no X server
  xfwm4 dbus hsetroot  # the end-to-end run under a compositing window manager
  openbox  # ... and under one that keeps windows at the screen's edge
  weston xwayland  # the end-to-end runs on Wayland and XWayland
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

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
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
