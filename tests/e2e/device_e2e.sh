#!/usr/bin/env bash
# The real program under its own Xvfb, driven with xdotool and read back from screenshots.
# Usage: device_e2e.sh RUN_DIR GENERATED_DIR   (RUN_DIR holds chompo and SOUND/; GENERATED_DIR the face's PNGs)
set -u
run_dir=$(realpath "$1")
art=$(realpath "$2")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init
start_xvfb 1024x768
desktop="srgb(48,96,160)"
set_desktop '#3060a0' 512 384 || fail "the desktop colour did not take"
# A known best score, so the start screen has something to show.
printf '[General]\nHiScoreA=1234\n' >"$XDG_CONFIG_HOME/Tarvex/Chompo.conf"

splash_up() { [ "$(geometry 'About Chompo...')" != none ] && [ "$(brightest start 87x136+468+279)" != 0 ]; }
start_app chompo
# --- Only the splash at start: the device is not mapped before Play.
wait_for 60 eval 'shot start; splash_up' || fail "no splash"
splash=$(geometry 'About Chompo...')
device=$(geometry 'Chompo Simulator')
[ "$splash" = "412 223" ] && pass "splash centred" || fail "splash at '$splash', expected 412 223"
[ "$device" = none ] && pass "device not mapped" || fail "device mapped at '$device' before Play"
colours=$(convert "$work/start.png" -fill '#3060a0' -draw 'rectangle 412,223 611,544' -format '%k' info:)
[ "$colours" = 1 ] && pass "nothing but the splash on screen" || fail "something besides the splash is on screen"
near "$(brightest start 87x136+468+279)" 0 && fail "splash picture not drawn" || pass "splash picture drawn"

# --- Play: the device centred by the placement rule (1024 x 768 gives 328, 96).
xdotool mousemove 511 515 click 1   # splash (412,223) + Play button centre (99,292)
wait_for 60 eval 'shot play; [ "$(geometry "Chompo Simulator")" = "328 96" ] && body_painted play 328 96'
device=$(geometry 'Chompo Simulator')
[ "$device" = "328 96" ] && pass "Play placed the device at 328 96" || fail "device at '$device' after Play"
[ "$(geometry 'About Chompo...')" = none ] && pass "splash gone" || fail "splash still shown after Play"
check "device photograph drawn" body_painted play 328 96
check "the desktop just outside the outline on all four sides" desktop_around play 328 96 "$desktop"
# Only the 0 at the right end of the read-out is lit.
[ "$(differs play 11x20+$((328 + 260))+$((96 + 138)) "$art/num0.png")" = 0 ] && pass "read-out shows 0" ||
  fail "read-out position 8 is not 0"

# --- Outside the outline nothing reaches the window: neither a drag nor the right-click menu.
xdotool mousemove 338 106 mousedown 1 mousemove 368 111 mouseup 1
sleep 0.3
xdotool mousemove 338 106 click 3
sleep 0.5
shot outside
device=$(geometry 'Chompo Simulator')
[ "$device" = "328 96" ] && pass "press outside the outline did not drag" || fail "window moved to '$device'"
# A menu would open down and to the right of the click: that corner must look as it did before.
[ "$(differs outside 200x200+338+106 "$(part "$work/play.png" 200x200+338+106)")" = 0 ] &&
  pass "no menu from a click outside the outline" || fail "something opened at the click outside the outline"

# --- A left drag on the photograph moves the window by the pointer's offset.
xdotool mousemove 512 426 mousedown 1
sleep 0.2
xdotool mousemove 542 431
sleep 0.2
xdotool mouseup 1
sleep 0.5
shot dragged
device=$(geometry 'Chompo Simulator')
[ "$device" = "358 101" ] && pass "drag moved the window 30 right, 5 down" || fail "after the drag the window is at '$device'"
[ "$(differs dragged 11x20+$((358 + 260))+$((101 + 138)) "$art/num0.png")" = 0 ] &&
  pass "the face moved with the window" || fail "the read-out is not where the window went"

# --- AMA: the start screen shows A and the high score 001234.
ox=358 oy=101
xdotool mousemove $((ox + 148)) $((oy + 88)) click 1
sleep 0.7
shot ama
readout=""
glyphs=(numA "" num0 num0 num1 num2 num3 num4)
for k in 0 1 2 3 4 5 6 7; do
  crop=11x20+$((ox + 127 + 19 * k))+$((oy + 138))
  if [ -z "${glyphs[$k]}" ]; then
    [ "$(differs ama "$crop" "$(part "$art/base2.jpg" 11x20+$((66 + 19 * k))+2)")" = 0 ] &&
      readout+="_" || readout+="?"
  else
    [ "$(differs ama "$crop" "$art/${glyphs[$k]}.png")" = 0 ] && readout+="${glyphs[$k]#num}" || readout+="?"
  fi
done
[ "$readout" = "A_001234" ] && pass "start screen reads A_001234" || fail "start screen reads '$readout', expected A_001234"

# --- Play begins 7.5 s after the click with the man on cell 58; the left arrow walks him to 57.
sleep 7.6
shot before_key
xdotool key Left
man57=9x9+$((ox + 248))+$((oy + 219))
# Looked at until the step shows, within a deadline a loaded machine meets: one screenshot can fall between the
# key and its paint.
for _ in $(seq 1 20); do
  sleep 0.1
  shot after_key
  [ "$(differs after_key "$man57" "$art/man_closed.png")" = 0 ] && break
done
[ "$(differs before_key "9x9+$((ox + 278))+$((oy + 219))" "$art/man_open.png")" = 0 ] && pass "man on cell 58" ||
  fail "man not on cell 58 when play began"
[ "$(differs after_key "$man57" "$art/man_closed.png")" = 0 ] && pass "left arrow walked the man to 57" ||
  fail "man not on cell 57 after the left arrow"
[ "$(differs after_key "9x9+$((ox + 278))+$((oy + 219))" "$art/man_open.png")" != 0 ] && pass "cell 58 went dark" ||
  fail "man still on cell 58"

kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
# --- Esc on the device ends the program at once, with status 0 and nothing on its output.
xdotool key Escape
finish_app chompo 0 30

# --- Without the sound folder: the error box, and after OK the program ends before anything else shows.
# The program looks beside itself and in the data folders too: a lone copy of it, with no data folders.
mkdir -p "$work/empty/bin" "$work/nodata"
cp "$run_dir/chompo" "$work/empty/bin/"
(cd "$work/empty" && XDG_DATA_HOME=$work/nodata XDG_DATA_DIRS=$work/nodata exec ./bin/chompo) >"$work/nosound.log" 2>&1 &
app=$!
wait_for 60 eval '[ "$(geometry Error)" != none ]'
[ "$(geometry Error)" != none ] && pass "missing sound folder: error box shown" || fail "no error box without SOUND/"
[ "$(geometry 'About Chompo...')" = none ] && [ "$(geometry 'Chompo Simulator')" = none ] &&
  pass "nothing else on screen behind the error box" || fail "a window showed with the sound folder missing"
xdotool key Return
finish_app nosound 1 30
e2e_summary
