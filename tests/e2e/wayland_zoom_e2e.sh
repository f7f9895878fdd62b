#!/usr/bin/env bash
# Zoom steps on native Wayland (weston on its X11 backend inside an Xvfb), read back from screenshots:
#   1920x1080  two steps up: the grown device is whole on the output each time, wherever weston put it first
#   1024x768   one step fits and is whole on the output; the next cannot fit, and the device shows why
# Usage: wayland_zoom_e2e.sh WIDTHxHEIGHT RUN_DIR GENERATED_DIR
set -u
output=$1
run_dir=$(realpath "$2")
art=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
IFS=x read -r ow oh <<<"$output"

# Room beside weston's window, so the pointer can enter it: weston follows the pointer from an entry.
start_xvfb "$((ow + 80))x$((oh + 80))"
socket=wl-chompo-$$
printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff3060a0\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' >"$work/weston.ini"
weston --backend=x11-backend.so --use-pixman --width="$ow" --height="$oh" --socket="$socket" \
  --config="$work/weston.ini" >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 60 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "weston did not start"; cat "$work/weston.log"; exit 1; }

# The pointer parked in the output's bottom-right corner; the boxes of change leave out the little of it weston
# draws there.
park() { xdotool mousemove $((ow + 40)) $((oh + 40)) sleep 0.2 mousemove $((ow - 2)) $((oh - 2)); }
box() {
  convert "$work/$1.png" "$work/$2.png" -compose difference -composite -threshold 0 \
    -fill black -draw "rectangle $((ow - 8)),$((oh - 8)) $((ow + 80)),$((oh + 80))" -format '%@' info: 2>/dev/null
}
park
set_desktop '#3060a0' $((ow / 2)) $((oh / 2)) || fail "the desktop is not the colour asked"
sleep 1
shot desktop

start_app chompo -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket"
# The splash: 200 x 344 with our own title bar, Play at 99,292 of its picture (below a 22-pixel bar).
splash_box() { IFS='x+' read -r w h x y <<<"$(box desktop start)"; [ "${w:-}x${h:-}" = 200x344 ]; }
wait_for 90 eval 'shot start; splash_box' || { fail "no splash: '$(box desktop start)'"; exit 1; }
xdotool mousemove $((x + 99)) $((y + h - 322 + 292)) click 1
park

# The device whole on the output at a zoom: its outline's box (WxH from the window's DX,DY) is all there, the
# box no smaller than it (cut at the output's edge) and no larger (the splash or anything else left over).
# Sets device_at, the window's top-left.
device_at=""
whole_at() {
  local want=$2 dx=$3 dy=$4 w h x y
  IFS='x+' read -r w h x y <<<"$(box desktop "$1")"
  [ "${w:-}x${h:-}" = "$want" ] || return 1
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$ow" ] && [ $((y + h)) -le "$oh" ] || return 1
  device_at="$((x - dx)) $((y - dy))"
}
if wait_for 60 eval 'shot play; whole_at play 357x567 7 5'; then
  pass "Play showed the device whole at $device_at"
else
  fail "after Play the screen changed by '$(box desktop play)'"
fi
read -r ox oy <<<"${device_at:-0 0}"
check "the device's photograph is painted" body_painted play "$ox" "$oy"

# Ctrl+= over the device, at its place found last.
zoom_in() {
  read -r ox oy <<<"${device_at:-0 0}"
  xdotool mousemove $((ox + 184)) $((oy + 330)) sleep 0.3 key ctrl+equal
  park
}
# The outline's box at 125 % (446 x 709 from 9,6) and at 150 % (535 x 850 from 11,8).
zoom_in
if wait_for 30 eval 'shot zoom125; whole_at zoom125 446x709 9 6'; then
  pass "the first step up shows the device whole on the $output output, at $device_at"
else
  fail "after the first step up the screen changed by '$(box desktop zoom125)'"
fi

# The dark strip the program shows a refusal on (its colour #202020): the pixels of that colour in shot B and not
# in shot A, as a mask; their count, and their box as "W H X Y".
new_dark() {
  convert "$work/$2.png" -fill white -opaque 'srgb(32,32,32)' -fill black +opaque white \
    \( "$work/$1.png" -fill white -opaque 'srgb(32,32,32)' -fill black +opaque white -negate \) \
    -compose multiply -composite "$work/dark.png"
}
dark_count() { new_dark "$1" "$2"; convert "$work/dark.png" -format '%[fx:int(mean*w*h+0.5)]' info:; }
dark_count_within() {
  new_dark "$1" "$2"
  convert "$work/dark.png" -crop "$3" +repage -format '%[fx:int(mean*w*h+0.5)]' info:
}
dark_box() { new_dark "$1" "$2"; convert "$work/dark.png" -format '%@' info: | tr 'x+' '  '; }
zoom_in
case $output in
  1920x1080)
    if wait_for 30 eval 'shot zoom150; whole_at zoom150 535x850 11 8'; then
      pass "the second step up shows the device whole on the output, at $device_at"
    else
      fail "after the second step up the screen changed by '$(box desktop zoom150)'"
    fi
    ;;
  *)
    # 150 % is 864 high: no place on a 768-high output holds it. The step is refused on the device itself.
    if wait_for 30 eval 'shot refused; [ "$(dark_count zoom125 refused)" -ge 1500 ]'; then
      pass "a step that no place on the output holds is refused where the player sees it"
    else
      fail "a refused step showed nothing: $(dark_count zoom125 refused) new dark pixels"
    fi
    # Over the device: most of the new dark pixels lie within it (the compositor may repaint elsewhere meanwhile).
    read -r ox oy <<<"$device_at"
    inside=$(dark_count_within zoom125 refused "460x720+$ox+$oy")
    [ "${inside:-0}" -ge 1500 ] && pass "the refusal is shown over the device" ||
      fail "the refusal is not over the device at $ox $oy: $inside new dark pixels there, box $(dark_box zoom125 refused)"
    check "the device stays at 125 %, whole" whole_at refused 446x709 9 6
    # It goes by itself, and the device is left as it was.
    check "the refusal goes by itself" wait_for 30 eval \
      'shot later; whole_at later 446x709 9 6 && [ "$(dark_count zoom125 later)" -lt 100 ]'
    ;;
esac

# Esc on the device ends the program with status 0, and nothing on its output.
read -r ox oy <<<"$device_at"
xdotool mousemove $((ox + 184)) $((oy + 330)) sleep 0.3 key Escape
finish_app chompo 0 30
e2e_summary
