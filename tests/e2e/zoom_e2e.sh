#!/usr/bin/env bash
# The zoomed device under its own Xvfb: the stored zoom at start, its outline cut by the window system, the
# zoom keys, and a click on the zoomed AMA.
# Usage: zoom_e2e.sh RUN_DIR GENERATED_DIR
set -u
run_dir=$(realpath "$1")
art=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
start_xvfb 1920x1200
desktop="srgb(48,96,160)"
conf=$XDG_CONFIG_HOME/Tarvex/Chompo.conf
printf '[General]\nZoom=200\n' >"$conf"

size() {  # WxH of the device window, or "none"
  local id
  id=$(xdotool search --onlyvisible --name '^Chompo Simulator$' 2>/dev/null | head -1)
  [ -n "$id" ] || { echo none; return; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "${WIDTH}x$HEIGHT"
}
# The outline's telling edges at 200 %: an inside point and the outside one next to it, on each side.
edges_200=("14 338 13 338" "727 338 728 338" "368 10 368 9" "368 1143 368 1144")
desktop_around_200() {
  local name=$1 ox=$2 oy=$3 edge ix iy x y bad=0
  for edge in "${edges_200[@]}"; do
    read -r ix iy x y <<<"$edge"
    [ "$(pixel "$name" $((ox + x)) $((oy + y)))" = "$desktop" ] || { echo "  outside at $x,$y"; bad=1; }
    [ "$(pixel "$name" $((ox + ix)) $((oy + iy)))" != "$desktop" ] || { echo "  inside at $ix,$iy"; bad=1; }
  done
  return $bad
}

start_app zoom
wait_for 60 eval '[ "$(geometry "About Chompo...")" != none ]' || fail "no splash"
# The desktop's colour once the program is connected: an X server left without clients resets its root.
hsetroot -solid '#3060a0' >/dev/null 2>&1
splash=$(geometry 'About Chompo...')
read -r sx sy <<<"$splash"
# --- The stored 200 % at the start: 736 x 1152, centred on the 1920 x 1200 screen by the placement rule.
xdotool mousemove $((sx + 99)) $((sy + 292)) click 1
wait_for 60 eval '[ "$(geometry "Chompo Simulator")" = "592 24" ]'
[ "$(geometry 'Chompo Simulator')" = "592 24" ] && pass "the zoomed device centred at 592 24" ||
  fail "device at '$(geometry 'Chompo Simulator')'"
[ "$(size)" = 736x1152 ] && pass "200 % from the settings: 736 x 1152" || fail "device is $(size)"
sleep 0.5
shot at200
check "the window system cuts the zoomed outline on all four sides" desktop_around_200 at200 592 24

# --- Ctrl+Minus: 150 %, about the same centre (960, 600), and stored.
xdotool mousemove 960 600 key ctrl+minus
wait_for 30 eval '[ "$(size)" = 552x864 ]'
[ "$(size)" = 552x864 ] && pass "Ctrl+Minus: 552 x 864" || fail "after Ctrl+Minus the device is $(size)"
[ "$(geometry 'Chompo Simulator')" = "684 168" ] && pass "kept its centre" ||
  fail "after Ctrl+Minus the device is at '$(geometry 'Chompo Simulator')'"
wait_for 10 grep -q '^Zoom=150$' "$conf" && pass "150 stored" || fail "the settings hold: $(cat "$conf")"

# --- A drag from just outside the zoomed outline reaches nothing (the corner at 150 % is cut away).
xdotool mousemove $((684 + 12)) $((168 + 12)) mousedown 1 mousemove $((684 + 52)) $((168 + 42)) mouseup 1
sleep 0.5
[ "$(geometry 'Chompo Simulator')" = "684 168" ] && pass "a drag outside the zoomed outline moved nothing" ||
  fail "a drag outside the outline moved the device to '$(geometry 'Chompo Simulator')'"
# --- A click on the zoomed AMA (201, 120, 42 x 24 at 150 %) starts a game: the display changes, and only there.
shot at150
xdotool mousemove $((684 + 201 + 21)) $((168 + 120 + 12)) click 1
started() { shot started; [ -n "$(changed_box at150 started)" ]; }
wait_for 30 started && pass "a click on the zoomed AMA changed the face" || fail "nothing changed after the click"
# The display is 61, 136, 244 x 93 at 100 %: 775 to 1141 across and 372 to 511 down on the screen at 150 %.
inside_display() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$(changed_box at150 started)"
  [ "$x" -ge 775 ] && [ "$y" -ge 372 ] && [ $((x + w)) -le 1142 ] && [ $((y + h)) -le 512 ]
}
check "what changed lies on the display" inside_display

kill "$app"
wait "$app" 2>/dev/null
app=""
e2e_summary
