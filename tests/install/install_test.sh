#!/usr/bin/env bash
# Installs the build into a private folder, checks what a desktop needs of it, then starts the installed
# program from an unrelated folder under its own Xvfb, the way a menu would.
# Usage: install_test.sh BUILD_DIR [CMAKE]
set -u
build=$(realpath "$1")
cmake=${2:-cmake}
id=invalid.tarvex.Chompo
work=$(mktemp -d)
failures=0
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "files kept in $work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# --- The install, into a staging folder as a package build does it.
stage=$work/stage
if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  fail "cmake --install failed"; cat "$work/install.log"; exit 1
fi
root=$stage/usr
for f in bin/chompo share/chompo/readme.txt share/chompo/whatsnew.txt \
         share/chompo/SOUND/{BEEP,POINT,BONUS,START,ERRORE}.WAV \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg; do
  [ -s "$root/$f" ] || fail "$f not installed"
done
for size in 48 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  got=$(identify -format '%wx%h' "$png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "icon $size: '$got'"
  # Cut to the outline: the corners are see-through, the middle is not.
  corner=$(convert "$png" -format '%[fx:p{0,0}.a]' info:)
  middle=$(convert "$png" -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" info:)
  [ "$corner" = 0 ] && [ "$middle" = 1 ] || fail "icon $size: corner alpha $corner, middle alpha $middle"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 && [ ! -s "$work/validate.log" ] \
  && pass "desktop entry valid" || { fail "desktop-file-validate"; cat "$work/validate.log"; }
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$work/metainfo.log" 2>&1 \
  && pass "metainfo valid" || { fail "appstreamcli validate"; cat "$work/metainfo.log"; }
grep -qx "Icon=$id" "$desktop" || fail "the entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo does not launch the entry"

# --- The program as the entry starts it, from a folder that holds nothing of it.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
program=$root/bin/${exec_line%% *}
[ -x "$program" ] || { fail "Exec '$exec_line' is not the installed program"; exit 1; }

mkdir -p "$work/home" "$work/nothing" "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
# A display number well away from the ones people type by hand; another server may take it first, so the next
# free one is tried until a server of ours answers. -noreset: a server resets when its last client leaves, and
# a program connecting during that reset fails.
for d in $(seq 400 499); do
  [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] && continue
  Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 300); do
    kill -0 "$xvfb" 2>/dev/null || break
    xdpyinfo -display ":$d" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && xdpyinfo -display ":$d" >/dev/null 2>&1; then
    export DISPLAY=:$d
    break
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
done
[ -n "$xvfb" ] || { fail "no Xvfb came up"; cat "$work/xvfb.log"; exit 1; }
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/nothing
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# start NAME DATA_DIRS: runs the program from the unrelated folder until the splash or the error box shows.
start() {
  (cd "$work/home" && XDG_DATA_DIRS=$2 exec "$program" >"$work/$1.log" 2>&1) &
  app=$!
  splash="" error=""
  # A loaded machine can take seconds to bring a Qt program up.
  for _ in $(seq 600); do
    splash=$(window 'About Chompo...')
    error=$(window 'Error')
    [ -n "$splash$error" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
}
stop() {
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=""
}

# 1. The data beside the installed program's own tree; the platform's data folders hold nothing.
start beside "$work/nothing"
[ -n "$splash" ] && [ -z "$error" ] && pass "installed program found its clips beside it" \
  || { fail "no splash from the installed tree (error box: ${error:-none})"; cat "$work/beside.log"; }
if [ -n "$splash" ]; then
  xprop -id "$splash" _NET_WM_ICON | grep -q 'CARDINAL' && pass "the window carries the icon" \
    || fail "no window icon"
  # X11 task bars find the entry of a window by its class.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  xprop -id "$splash" WM_CLASS | grep -qF "\"$wm_class\"" && pass "the window's class is the entry's" \
    || fail "WM_CLASS $(xprop -id "$splash" WM_CLASS) does not match StartupWMClass '$wm_class'"
fi
stop

# 2. The data moved to a platform data folder, as another prefix would have it.
mkdir -p "$work/elsewhere"
mv "$root/share/chompo" "$work/elsewhere/chompo"
start platform "$work/nothing:$work/elsewhere"
[ -n "$splash" ] && [ -z "$error" ] && pass "clips found in the platform's data folder" \
  || { fail "no splash with the data in XDG_DATA_DIRS (error box: ${error:-none})"; cat "$work/platform.log"; }
stop

# 3. Nowhere: the error box as always, and no splash. This is what runs 1 and 2 would show had they missed.
start nowhere "$work/nothing"
[ -n "$error" ] && [ -z "$splash" ] && pass "without the clips the error box shows" \
  || fail "no error box without the clips (splash: ${splash:-none})"
stop

[ "$failures" -eq 0 ] && echo "install checks passed"
exit $((failures > 0))
