#!/usr/bin/env bash
# chompo --clock, as a desktop's autostart runs it: the device on the screen with the running time of day and no
# splash, then a game, About and the menu's Exit as in any start.
#   bare    Xvfb without a window manager
#   xfwm4   Xvfb with xfwm4 and its compositor
# Usage: clock_e2e.sh MODE RUN_DIR GENERATED_DIR
set -u
mode=$1
run_dir=$(realpath "$2")
art=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
start_xvfb 1024x768
case $mode in
  bare) ;;
  xfwm4)
    dbus-run-session -- xfwm4 --compositor=on >"$work/wm.log" 2>&1 &
    pids+=($!)
    wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      { fail "xfwm4 did not start"; cat "$work/wm.log"; exit 1; }
    ;;
  *)
    echo "usage: $0 bare|xfwm4 RUN_DIR GENERATED_DIR" >&2
    exit 2
    ;;
esac
set_desktop '#3060a0' 512 384 || fail "the desktop colour did not take"

# The read-out of the device at OX,OY in SHOT, one character a position: a digit, - for the dash, A, _ for an
# unlit position, ? for anything else.
read_out() {
  local name=$1 ox=$2 oy=$3 k crop glyph text=""
  for k in 0 1 2 3 4 5 6 7; do
    crop=11x20+$((ox + 127 + 19 * k))+$((oy + 138))
    if [ "$(differs "$name" "$crop" "$(part "$art/base2.jpg" 11x20+$((66 + 19 * k))+2)")" = 0 ]; then
      text+="_"
      continue
    fi
    for glyph in 0 1 2 3 4 5 6 7 8 9 A -; do
      local picture=$art/num$glyph.png
      [ "$glyph" = - ] && picture=$art/vite1.png
      [ "$(differs "$name" "$crop" "$picture")" = 0 ] && break
      glyph="?"
    done
    text+=$glyph
  done
  echo "$text"
}
# The clock's hours and minutes for the time of day now, as the device shows them: 12-hour, unlit tens of hours.
clock_now() {
  local hour minute
  hour=$(date +%-H) minute=$(date +%M)
  [ "$hour" -gt 12 ] && hour=$((hour - 12))
  [ "$hour" -lt 10 ] && printf '_%d-%s' "$hour" "$minute" || printf '%d-%s' "$hour" "$minute"
}

(cd "$run_dir" && exec ./chompo --clock) >"$work/clock.log" 2>&1 &
app=$!
# --- The device comes where Play puts it (1024 x 768 gives 328, 96), painted; the splash never shows.
wait_for 60 eval 'shot clock; [ "$(geometry "Chompo Simulator")" = "328 96" ] && body_painted clock 328 96' ||
  fail "the device is at '$(geometry 'Chompo Simulator')', not 328 96, or not painted"
ox=328 oy=96
check "the device is painted at 328 96" body_painted clock $ox $oy
# The time of day: read between two looks at the clock, so a minute turning over in between is no fault.
before=$(clock_now)
shot clock
after=$(clock_now)
shown=$(read_out clock $ox $oy)
if [[ "$shown" =~ ^(.....)_[0-5][0-9]$ ]] && { [ "${BASH_REMATCH[1]}" = "$before" ] || [ "${BASH_REMATCH[1]}" = "$after" ]; }; then
  pass "the read-out shows the time of day: $shown"
else
  fail "the read-out shows '$shown', expected ${before}_SS"
fi
check "the seconds run on" wait_for 30 eval 'shot later; [ "$(read_out later $ox $oy)" != "$shown" ]'
[ "$(geometry 'About Chompo...')" = none ] && pass "no splash" || fail "the splash is on screen"

# --- The game as in any start: A starts an amateur game, whose start screen shows A at the left.
xdotool mousemove $((ox + 184)) $((oy + 330))
xdotool key a
check "A starts a game: the start screen shows A" wait_for 30 eval \
  'shot ama; [[ "$(read_out ama $ox $oy)" == A* ]]'
# --- About from its key, and no splash brought by the device's activation meanwhile.
xdotool key F1
check "F1 shows About" wait_for 30 eval '[ "$(geometry "About the author...")" != none ]'
[ "$(geometry 'About Chompo...')" = none ] && pass "still no splash" || fail "the splash came after all"

# --- The right button opens the menu (below About, on the device's lower body); its Exit ends the program.
xdotool mousemove $((ox + 184)) $((oy + 520))
shot before_menu
xdotool click 3
menu_open() { [ "$(differs menu 60x60+$((ox + 190))+$((oy + 526)) "$(part "$work/before_menu.png" 60x60+$((ox + 190))+$((oy + 526)))")" != 0 ]; }
check "right click opened the menu" wait_for 30 eval 'shot menu; menu_open'
xdotool key x
finish_app clock 0 30
e2e_summary
