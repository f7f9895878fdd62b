#!/usr/bin/env bash
# The program under kwin on X11, which draws a minimise button on the splash whatever the splash asks and keeps a
# mapped window where it is unless asked: the splash minimised comes back, Enter plays, a zoom step stays on the
# screen and Ctrl+0 returns the device. Skipped with one line where kwin_x11 is not installed.
# Usage: kwin_e2e.sh RUN_DIR GENERATED_DIR
set -u
run_dir=$(realpath "$1")
art=$(realpath "$2")
command -v kwin_x11 >/dev/null || { echo "SKIP: kwin_x11 is not installed (kwin-x11)"; exit 0; }
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
start_xvfb 1024x768
export KDE_FULL_SESSION=false KWIN_COMPOSE=N
dbus-run-session -- kwin_x11 --replace >"$work/wm.log" 2>&1 &
pids+=($!)
wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  { fail "kwin did not start"; cat "$work/wm.log"; exit 1; }

start_app chompo
check "the splash is shown" wait_for 90 eval '[ "$(geometry "About Chompo...")" != none ]'
# Where kwin has settled it: the same place twice, a second apart.
wait_for 30 eval 'a=$(geometry "About Chompo..."); sleep 1; [ "$a" = "$(geometry "About Chompo...")" ]'
read -r sx sy <<<"$(geometry 'About Chompo...')"
xdotool search --name '^About Chompo\.\.\.$' windowminimize 2>/dev/null
sleep 0.5
check "a minimised splash comes back" wait_for 30 eval '[ "$(geometry "About Chompo...")" = "$sx $sy" ]'

# Keyboard alone: Enter on the splash is Play.
xdotool search --name '^About Chompo\.\.\.$' windowactivate --sync 2>/dev/null
xdotool key Return
check "Enter played: the device is on the screen" wait_for 60 eval \
  '[ "$(geometry "Chompo Simulator")" = "328 96" ] && [ "$(geometry "About Chompo...")" = none ]'

inside() {
  local x y w h
  read -r x y <<<"$(geometry 'Chompo Simulator')"
  read -r w h <<<"$(window_size 'Chompo Simulator')"
  [ "${w:-} ${h:-}" = "$1" ] && [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]
}
xdotool key ctrl+equal
check "a zoom step keeps the whole device inside the screen" wait_for 30 inside "460 720"
xdotool key ctrl+0
check "Ctrl+0 brings the device back where it was" wait_for 30 eval \
  '[ "$(geometry "Chompo Simulator")" = "328 96" ] && inside "368 576"'
xdotool key Escape
finish_app chompo 0 30
e2e_summary
