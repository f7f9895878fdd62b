#!/usr/bin/env bash
# The Windows package under Xvfb + Wine, from the unpacked zip and from the installer, read back from screenshots,
# a recording of its sound and the registry, its faces compared with the Linux build's in the same run.
# Usage: wine_e2e.sh PACKAGE_DIR NATIVE_BUILD
#   PACKAGE_DIR   holds chompo-<version>-windows-x64.zip and -setup.exe (tools/windows/package.sh makes them)
#   NATIVE_BUILD  a Linux build of the same tree: run/chompo draws the reference faces, assets/generated holds the
#                 face's pictures
# WINE names the Wine loader (default: wine64's own, which spares the launcher's note about a missing wine32).
set -u
package=$(realpath "$1")
native=$(realpath "$2")
art=$native/assets/generated
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/e2e_lib.sh"
e2e_init
started_at=$SECONDS

loader=${WINE:-/usr/lib/wine/wine64}
[ -x "$loader" ] || loader=$(command -v wine)
# Every start through wine-run.sh, which keeps Wine's start-up from failing at random.
wine_run=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../../tools/windows/wine-run.sh")
wine() { "$wine_run" "$loader" "$@"; }
zip=$(find "$package" -maxdepth 1 -name 'chompo-*-windows-x64.zip' | head -1)
setup=$(find "$package" -maxdepth 1 -name 'chompo-*-windows-x64-setup.exe' | head -1)
[ -f "$zip" ] && [ -f "$setup" ] || { fail "no zip and installer in $package"; exit 1; }
version=$(basename "$zip" -windows-x64.zip)
version=${version#chompo-}

# Faces compared by their largest difference of one channel at one pixel (ImageMagick's PAE, in levels of 255):
# the same drawing rendered by two builds of Qt may differ by a rounding, never by a shape.
face_levels=${FACE_LEVELS:-4}

start_xvfb 1920x1200
hsetroot -solid '#3060a0' >/dev/null 2>&1

# --- The Linux build's faces, the reference: at 100 % after Play, and one zoom step in (125 %).
splash_up() { [ "$(geometry 'About Chompo...')" != none ]; }
device_at() { geometry 'Chompo Simulator'; }
# Clicks Play on the splash and waits for the device; sets ox oy to where it is.
play() {
  local sx sy
  read -r sx sy <<<"$(geometry 'About Chompo...')"
  xdotool mousemove $((sx + 99)) $((sy + 292)) click 1
  wait_for 60 eval '[ "$(device_at)" != none ] && shot device && read -r ox oy <<<"$(device_at)" &&
    body_painted device "$ox" "$oy"'
}
# Zooms in one step and waits for the device to be 460 x 720 and painted so (points just inside the outline at
# 125 %, on each side, show the body and not the desktop), then for its face to hold still between two shots.
inside_125=("9 211" "453 211" "230 7" "230 712")
zoomed_painted() {
  local point x y
  for point in "${inside_125[@]}"; do
    read -r x y <<<"$point"
    [ "$(pixel "$1" $((zx + x)) $((zy + y)))" != "srgb(48,96,160)" ] || return 1
  done
}
zoom_in() {
  zoom_shot=$1
  xdotool key ctrl+equal
  wait_for 60 eval '[ "$(window_size "Chompo Simulator")" = "460 720" ]' || return 1
  wait_for 30 eval 'shot "$zoom_shot-a"; read -r zx zy <<<"$(device_at)"; shot "$zoom_shot";
    zoomed_painted "$zoom_shot" &&
    [ "$(differs "$zoom_shot" 460x720+$zx+$zy "$(part "$work/$zoom_shot-a.png" 460x720+$zx+$zy)")" = 0 ]'
}
face_crop() {  # NAME SHOT WxH X Y: the device's face from a screenshot into its own file
  convert "$work/$2.png" -crop "$3+$4+$5" +repage "$work/$1.png"
}

run_dir=$native/run
start_app linux
wait_for 60 splash_up || { fail "Linux: no splash"; exit 1; }
play || { fail "Linux: no device after Play"; exit 1; }
read -r ox oy <<<"$(device_at)"
face_crop linux100 device 368x576 "$ox" "$oy"
zoom_in linuxzoom || fail "Linux: the zoom step did not take"
face_crop linuxzoom linuxzoom 460x720 "$zx" "$zy"
xdotool key Escape
finish_app linux 0 30

# --- Wine: a fresh prefix, the sound server it plays to, the zip unpacked where nothing else is.
# Nothing of Wine's reaches the user's home (no menu entries for the Start menu's shortcut, no Mono or Gecko
# offered); nothing of the Linux run's settings reaches the Windows program, which keeps its own in the prefix.
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$work/home
mkdir -p "$HOME"
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH SDL_AUDIODRIVER XDG_CONFIG_HOME XDG_DATA_HOME
# The prefix's server outlives its programs by a few seconds: ended with the run, before the X server.
trap 'wineserver -k 2>/dev/null; e2e_cleanup' EXIT
wine wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot did not make the prefix"

mkdir -p "$work/pulse"
export PULSE_SERVER=unix:$work/pulse/native PULSE_RUNTIME_PATH=$work/pulse
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
  -L "module-null-sink sink_name=out rate=44100 channels=2" \
  -L "module-native-protocol-unix socket=$work/pulse/native" >"$work/pulse.log" 2>&1 &
pids+=($!)
wait_for 60 pactl info >/dev/null 2>&1 || fail "the PulseAudio server did not start"

mkdir -p "$work/unpacked"
unzip -q "$zip" -d "$work/unpacked" || fail "the zip does not unpack"
[ "$(ls "$work/unpacked")" = "chompo-$version" ] && pass "the zip holds one folder, chompo-$version" ||
  fail "the zip holds: $(ls "$work/unpacked")"
windir=$work/unpacked/chompo-$version

# Starts the Windows program from FOLDER with its output in the log NAME.
start_wine() {
  local name=$1 folder=$2
  (cd "$folder" && exec "$wine_run" "$loader" ./chompo.exe) >"$work/$name.log" 2>&1 &
  app=$!
}
# The Linux checks of the face, at the device's place OX OY in SHOT.
man_on() {  # SHOT CELL-X PICTURE: the man's picture at that cell's place
  [ "$(differs "$1" "9x9+$((ox + $2))+$((oy + 219))" "$art/$3.png")" = 0 ]
}
# Largest per-pixel difference, in levels of 255, between two face pictures.
levels() {
  compare -metric PAE "$work/$1.png" "$work/$2.png" null: 2>&1 | sed -n 's/^[0-9.e+-]* (\([0-9.e+-]*\)).*/\1/p' |
    awk '{ printf "%d", $1 * 255 + 0.5 }'
}
# Compared inside the outline only: outside it, the reference shows the desktop and so may the other.
faces_match() {
  local found
  convert "$work/$2.png" -alpha off -fill black +opaque '#3060a0' -fill white -opaque '#3060a0' "$work/outside.png"
  convert "$work/$1.png" "$work/outside.png" -compose lighten -composite "$work/$1-face.png"
  convert "$work/$2.png" "$work/outside.png" -compose lighten -composite "$work/$2-face.png"
  found=$(levels "$1-face" "$2-face")
  echo "  $1 against $2: largest difference $found levels (PAE), allowed $face_levels"
  [ -n "$found" ] && [ "$found" -le "$face_levels" ]
}

# --- The first start from the unpacked folder: splash, Play, the face as on Linux, a zoom step as on Linux.
start_wine wine "$windir"
wait_for 60 eval 'splash_up && shot splash' && pass "Wine: the splash shows" || { fail "Wine: no splash"; exit 1; }
near "$(brightest splash "$(window_size 'About Chompo...' | tr ' ' x)+$(geometry 'About Chompo...' | tr ' ' +)")" 0 &&
  fail "Wine: the splash is black" || pass "Wine: the splash picture is drawn"
play && pass "Wine: Play shows the device" || { fail "Wine: no device after Play"; exit 1; }
read -r ox oy <<<"$(device_at)"
face_crop wine100 device 368x576 "$ox" "$oy"
check "Wine: the face at 100 % is the Linux build's" faces_match wine100 linux100
zoom_in winezoom && pass "Wine: the zoom step grew the device to 460 x 720" || fail "Wine: the zoom step did not take"
face_crop winezoom winezoom 460x720 "$zx" "$zy"
check "Wine: the face at 125 % is the Linux build's" faces_match winezoom linuxzoom
xdotool key ctrl+0
wait_for 60 eval '[ "$(window_size "Chompo Simulator")" = "368 576" ]' || fail "Wine: Ctrl+0 did not go back to 100 %"
read -r ox oy <<<"$(device_at)"

# --- A starts a game; its start tune reaches the sound server whole; the man is on cell 58 and the left arrow
# walks him (a key before the tune's end would cut it short).
# A short latency: with parec's default buffering the first second of the tune went missing from the recording.
parec --latency-msec=20 -d out.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/tune.raw" 2>"$work/parec.log" &
recorder=$!
wait_for 30 eval '[ -s "$work/tune.raw" ]' || fail "parec records nothing"
xdotool mousemove $((ox + 148)) $((oy + 88)) click 1
heard() { python3 "$(dirname "${BASH_SOURCE[0]}")/heard.py" "$windir/SOUND/START.WAV" "$work/tune.raw" >"$work/heard.txt"; }
wait_for 60 heard && pass "Wine: the start tune was heard" || fail "Wine: the start tune is not in the recording"
cat "$work/heard.txt"
kill "$recorder"
wait "$recorder" 2>/dev/null
wait_for 60 eval 'shot before_key; man_on before_key 278 man_open' && pass "Wine: A started a game, the man on cell 58" ||
  fail "Wine: no man on cell 58 after A"
xdotool key Left
wait_for 30 eval 'shot after_key; man_on after_key 248 man_closed' && pass "Wine: the left arrow walked the man to 57" ||
  fail "Wine: the man is not on cell 57 after the left arrow"

# --- F5 suspends the game and the program ends; the next start resumes it with F5 on the idle device.
xdotool key F5
finish_wine() {  # NAME: ends by itself with status 0, saying nothing but the line about the suspended game
  local name=$1 rc
  wait_for 60 bash -c "! kill -0 $app 2>/dev/null" || { fail "$name: the program still runs"; kill "$app"; }
  wait "$app"
  rc=$?
  app=""
  [ "$rc" = 0 ] && pass "$name: ended with status 0" || fail "$name: ended with status $rc"
  if grep -qv 'game suspended in\|a suspended game waits in' "$work/$name.log"; then
    fail "$name: the program wrote to its output"
    cat "$work/$name.log"
  fi
}
finish_wine wine
suspended=$(sed -n 's/.*game suspended in \(.*\); F5 on the idle device resumes it.*/\1/p' "$work/wine.log" | tr -d '\r')
suspended_unix=""
[ -n "$suspended" ] && suspended_unix=$(wine winepath -u "$suspended" 2>/dev/null | tr -d '\r')
[ -n "$suspended_unix" ] && [ -f "$suspended_unix" ] && pass "F5: the game is suspended in $suspended" ||
  fail "F5: no suspended game (said: '$suspended')"

start_wine resumed "$windir"
wait_for 60 splash_up || { fail "resumed: no splash"; exit 1; }
play || { fail "resumed: no device after Play"; exit 1; }
read -r ox oy <<<"$(device_at)"
xdotool key F5
wait_for 30 eval 'shot resumed; man_on resumed 248 man_closed || man_on resumed 248 man_open' &&
  pass "F5 on the idle device resumed the game: the man on cell 57" || fail "F5 did not resume the game"
[ -n "$suspended_unix" ] && [ ! -e "$suspended_unix" ] && pass "the suspended game is resumed once" ||
  fail "the suspended game is still there after its resume"
zoom_in resumedzoom && pass "resumed: the zoom step grew the device" || fail "resumed: the zoom step did not take"
# --- Left alone, the man is caught until the game is over, and the game's score is the best one: in the registry,
# where the original kept it, as decimal text.
best_score() {
  wine reg query 'HKCU\Software\Tarvex\Chompo' /v HiScoreA 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *HiScoreA *REG_SZ *\([0-9][0-9]*\)$/\1/p'
}
wait_for 300 eval '[ "$(best_score)" -gt 0 ] 2>/dev/null' && best=$(best_score) && pass "the game's best score in the registry: HiScoreA $(best_score)" ||
  fail "no best score in HKCU\Software\Tarvex\Chompo after the game: $(wine reg query 'HKCU\Software\Tarvex\Chompo' 2>&1 | tr -d '\r')"
xdotool key Escape
finish_wine resumed

# --- The installer, silent: the program where it belongs and started from there, then the silent uninstall.
wine "$setup" /S >"$work/setup.log" 2>&1 && pass "the installer ran silently" || fail "the installer failed"
localappdata=$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
installed=$(wine winepath -u "$localappdata\\Programs\\Chompo Simulator" 2>/dev/null | tr -d '\r')
shortcut=$(wine winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Chompo Simulator.lnk" |
  tr -d '\r')
# Exactly the zip's files, and the uninstaller.
diff <(cd "$windir" && find . | LC_ALL=C sort) <(cd "$installed" && find . ! -name uninstall.exe | LC_ALL=C sort) \
  >"$work/installed.diff" && pass "installed in $localappdata\\Programs\\Chompo Simulator: the zip's files" ||
  { fail "the install folder does not hold the zip's files"; cat "$work/installed.diff"; }
[ -f "$installed/uninstall.exe" ] && [ -f "$shortcut" ] && pass "an uninstaller and a Start-menu entry" ||
  fail "no uninstaller or no Start-menu entry"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ChompoSimulator' /v DisplayVersion \
  2>/dev/null | grep -q "REG_SZ *$version" && pass "Add/Remove Programs lists version $version" ||
  fail "no Add/Remove Programs entry"
start_wine installed "$installed"
wait_for 60 splash_up && pass "the installed program starts and shows the splash" || fail "the installed program shows nothing"
kill "$app"
wait "$app" 2>/dev/null
app=""
wine "$installed/uninstall.exe" /S >"$work/uninstall.log" 2>&1 || fail "the uninstaller failed"
# The uninstaller copies itself aside and works from there: its start returns before its work is done.
wait_for 60 eval '[ ! -e "$installed" ] && [ ! -e "$shortcut" ]' && pass "uninstalled: no install folder, no Start-menu entry" ||
  { fail "uninstalled, yet left behind:"; find "$installed" "$shortcut" 2>/dev/null; }
! wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ChompoSimulator' >/dev/null 2>&1 &&
  pass "uninstalled: no Add/Remove Programs entry" || fail "the Add/Remove Programs entry stays"
[ -n "${best:-}" ] && [ "$(best_score)" = "$best" ] && pass "uninstalled: the player's best score stays" ||
  fail "after the uninstall the best score is '$(best_score)', was '${best:-}'"

wineserver -k 2>/dev/null
echo "whole run: $((SECONDS - started_at)) s"
e2e_summary
