#!/usr/bin/env bash
# The real program under its own Xvfb, driven with xdotool and read back from screenshots.
# Usage: device_e2e.sh RUN_DIR GENERATED_DIR   (RUN_DIR holds chompo and SOUND/; GENERATED_DIR the face's PNGs)
set -u
run_dir=$(realpath "$1")
art=$(realpath "$2")
work=$(mktemp -d)
failures=0

for d in $(seq 140 199); do [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] || { disp=:$d; break; }; done
Xvfb "$disp" -screen 0 1024x768x24 -br -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "screenshots kept in $work"; fi
}
trap cleanup EXIT

export DISPLAY=$disp SDL_AUDIODRIVER=dummy
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME/Tarvex" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# A known best score, so the start screen has something to show.
printf '[General]\nHiScoreA=1234\n' >"$XDG_CONFIG_HOME/Tarvex/Chompo.conf"

# A loaded machine can take a while to bring the server up.
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "FAIL: Xvfb did not come up on $disp"; cat "$work/xvfb.log"; failures=1; exit 1; }

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
shot() { import -window root "$work/$1.png"; }
# Differing pixels between a WxH+X+Y crop of a screenshot and a reference picture.
# (ImageMagick's policy here forbids /dev/fd, so crops go through files.)
differs() {
  convert "$work/$1.png" -crop "$2" +repage "$work/crop.png"
  compare -metric AE "$work/crop.png" "$3" null: 2>&1 | cut -d' ' -f1
}
# A crop of a picture, as a file to compare with.
part() {
  convert "$1" -crop "$2" +repage "$work/reference.png"
  echo "$work/reference.png"
}
# Brightest channel value (0..1) in a crop; 0 means all black.
brightest() { convert "$work/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:; }
geometry() {  # X Y of a visible window with exactly this title
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || { echo "none"; return; }
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y"
}
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 1e-9 && b - a < 1e-9) }'; }

cd "$run_dir" || exit 2
./chompo >"$work/chompo.log" 2>&1 &
app=$!

# --- Only the splash at start: the device is mapped but lies off the screen.
for _ in $(seq 50); do [ "$(geometry 'About Chompo...')" != none ] && break; sleep 0.1; done
sleep 0.5
shot start
splash=$(geometry 'About Chompo...')
device=$(geometry 'Chompo Simulator')
[ "$splash" = "412 223" ] && pass "splash centred" || fail "splash at '$splash', expected 412 223"
[ "$device" = "-400 -3" ] && pass "device off the screen" || fail "device at '$device', expected -400 -3"
outside=$(convert "$work/start.png" -fill black -draw 'rectangle 412,223 611,544' -format '%[fx:maxima]' info:)
near "$outside" 0 && pass "nothing but the splash on screen" || fail "something besides the splash is on screen"
near "$(brightest start 87x136+468+279)" 0 && fail "splash picture not drawn" || pass "splash picture drawn"

# --- Play: the device centred by the placement rule (1024 x 768 gives 328, 96).
xdotool mousemove 511 515 click 1   # splash (412,223) + Play button centre (99,292)
sleep 0.8
shot play
device=$(geometry 'Chompo Simulator')
[ "$device" = "328 96" ] && pass "Play placed the device at 328 96" || fail "device at '$device' after Play"
[ "$(geometry 'About Chompo...')" = none ] && pass "splash gone" || fail "splash still shown after Play"
[ "$(differs play 30x30+$((328 + 170))+$((96 + 320)) "$(part "$art/base.jpg" 30x30+170+320)")" = 0 ] &&
  pass "device photograph drawn" || fail "device photograph not drawn at its place"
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
sleep 0.25
shot after_key
man57=9x9+$((ox + 248))+$((oy + 219))
[ "$(differs before_key "9x9+$((ox + 278))+$((oy + 219))" "$art/man_open.png")" = 0 ] && pass "man on cell 58" ||
  fail "man not on cell 58 when play began"
[ "$(differs after_key "$man57" "$art/man_closed.png")" = 0 ] && pass "left arrow walked the man to 57" ||
  fail "man not on cell 57 after the left arrow"
[ "$(differs after_key "9x9+$((ox + 278))+$((oy + 219))" "$art/man_open.png")" != 0 ] && pass "cell 58 went dark" ||
  fail "man still on cell 58"

kill -0 "$app" 2>/dev/null || fail "the program ended by itself"
kill "$app"
wait "$app" 2>/dev/null
app=""

# --- Without the sound folder: the error box, and after OK the program ends before anything else shows.
# The program looks beside itself and in the data folders too: a lone copy of it, with no data folders.
mkdir -p "$work/empty/bin" "$work/nodata"
cp "$run_dir/chompo" "$work/empty/bin/"
(cd "$work/empty" && XDG_DATA_HOME=$work/nodata XDG_DATA_DIRS=$work/nodata exec ./bin/chompo) >"$work/nosound.log" 2>&1 &
app=$!
for _ in $(seq 50); do [ "$(geometry Error)" != none ] && break; sleep 0.1; done
[ "$(geometry Error)" != none ] && pass "missing sound folder: error box shown" || fail "no error box without SOUND/"
[ "$(geometry 'About Chompo...')" = none ] && [ "$(geometry 'Chompo Simulator')" = none ] &&
  pass "nothing else on screen behind the error box" || fail "a window showed with the sound folder missing"
xdotool key Return
for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  fail "the program still runs after the error box was confirmed"
else
  wait "$app"; rc=$?
  [ "$rc" -ne 0 ] && pass "program ended after OK (exit status $rc)" || fail "program ended with status 0"
  app=""
fi
echo "$failures failure(s)"
[ "$failures" -eq 0 ]
