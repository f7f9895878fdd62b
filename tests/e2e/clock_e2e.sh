#!/usr/bin/env bash
# chompo --clock, as a desktop's autostart runs it: the device on the screen with the running time of day and no
# splash, then a game, the menu, About and Esc as in any start.
#   bare    Xvfb without a window manager
#   xfwm4   Xvfb with xfwm4 and its compositor
#   wayland native Wayland: weston on its X11 backend inside an Xvfb, where the device is found on the screen
# Usage: clock_e2e.sh MODE RUN_DIR GENERATED_DIR
set -u
mode=$1
run_dir=$(realpath "$2")
art=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
# For weston, room beside its 1024 x 768 output, so the pointer can enter it; the program's screen is 1024 x 768
# everywhere.
[ "$mode" = wayland ] && start_xvfb 1100x850 || start_xvfb 1024x768
app_env=()
case $mode in
  bare) ;;
  xfwm4)
    dbus-run-session -- xfwm4 --compositor=on >"$work/wm.log" 2>&1 &
    pids+=($!)
    wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      { fail "xfwm4 did not start"; cat "$work/wm.log"; exit 1; }
    ;;
  wayland)
    socket=wl-chompo-$$
    printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff3060a0\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' >"$work/weston.ini"
    weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
      --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 60 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "weston did not start"; cat "$work/weston.log"; exit 1; }
    app_env=(-u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket")
    # weston follows the pointer only once it has entered its window.
    xdotool mousemove 1060 820 sleep 0.2 mousemove 1022 766
    ;;
  *)
    echo "usage: $0 bare|xfwm4|wayland RUN_DIR GENERATED_DIR" >&2
    exit 2
    ;;
esac
set_desktop '#3060a0' 512 384 || fail "the desktop colour did not take"
shot desktop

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

# Where the device is, painted and alone on the screen: on an X server from its window (and no splash window); on
# Wayland, where no client is told its place, as the only change to the screen (its outline's box, 357 x 567 from
# 7,5 of the window).
device_at=""
only_device() {
  local w h x y
  if [ "$mode" = wayland ]; then
    IFS='x+' read -r w h x y <<<"$(changed_box desktop "$1")"
    [ "${w:-}x${h:-}" = 357x567 ] || return 1
    device_at="$((x - 7)) $((y - 5))"
  else
    [ "$(geometry 'About Chompo...')" = none ] || return 1
    device_at=$(geometry 'Chompo Simulator')
    [ "$device_at" != none ] || return 1
  fi
  body_painted "$1" $device_at
}

(cd "$run_dir" && exec env "${app_env[@]}" ./chompo --clock) >"$work/clock.log" 2>&1 &
app=$!
# --- The device comes painted, alone, where Play puts it (1024 x 768 gives 328, 96; weston places it itself).
check "the device alone on the screen, painted" wait_for 60 eval 'shot clock; only_device clock'
read -r ox oy <<<"${device_at:-0 0}"
if [ "$mode" != wayland ]; then
  [ "$ox $oy" = "328 96" ] && pass "placed at 328 96, as Play places it" || fail "the device is at $ox $oy"
fi
# The sound and controllers' library comes once the device is painted, as it comes after the splash's paint.
check "the sound library loaded after the first paint" wait_for 30 grep -q libSDL2 "/proc/$app/maps"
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
# A second on, still the device alone: no splash came with its activation.
sleep 1
check "still the device alone a second later" eval 'shot later; only_device later'

# --- The game as in any start: A starts an amateur game, whose start screen shows A at the left. (A click on the
# photograph first: weston gives the keyboard to the window clicked.)
xdotool mousemove $((ox + 184)) $((oy + 330)) click 1
xdotool key a
check "A starts a game: the start screen shows A" wait_for 30 eval \
  'shot ama; [[ "$(read_out ama $ox $oy)" == A* ]]'
# --- The right button opens the menu on the device's lower body; Esc closes it.
# The pointer parked in the screen's corner for each look, where it changes nothing the looks compare.
park() { xdotool mousemove 1060 820 sleep 0.2 mousemove 1022 766; }
park
shot before_menu
xdotool mousemove $((ox + 184)) $((oy + 520)) click 3
park
# Looked for down and to the right of the click, clear of where the pointer is drawn should it stay there.
menu_open() { [ "$(differs menu 60x60+$((ox + 214))+$((oy + 530)) "$(part "$work/before_menu.png" 60x60+$((ox + 214))+$((oy + 530)))")" != 0 ]; }
check "right click opened the menu" wait_for 30 eval 'shot menu; menu_open'
xdotool key Escape
check "Esc closed the menu" wait_for 30 eval 'shot menu; ! menu_open'
# --- About from its key: on Wayland, something beyond the device on the screen.
about_up() {
  if [ "$mode" = wayland ]; then
    shot about
    [ "$(changed_box desktop about | cut -d+ -f1)" != 357x567 ]
  else
    [ "$(geometry "About the author...")" != none ]
  fi
}
xdotool key F1
check "F1 shows About" wait_for 30 about_up

# --- Esc on the device (clicked below About) ends the program, with status 0 and nothing on its output.
xdotool mousemove $((ox + 184)) $((oy + 520)) click 1
xdotool key Escape
finish_app clock 0 30
e2e_summary
