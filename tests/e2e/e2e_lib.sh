# Shared by the end-to-end scripts: private window systems, screenshots read back, the program's run and its end.
# Sourced; the caller sets `art` (the face's generated pictures) and calls e2e_init first.

e2e_init() {
  work=$(mktemp -d)
  failures=0
  pids=()
  app=""
  export SDL_AUDIODRIVER=dummy
  export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_CONFIG_HOME/Tarvex" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  # The servers last: in the reverse order of their start.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
  wait 2>/dev/null
  if [ "$failures" -eq 0 ] && [ -z "${E2E_KEEP:-}" ]; then rm -rf "$work"; else echo "screenshots and logs kept in $work"; fi
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check WHAT COMMAND...: pass or fail by the command's status
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Polls COMMAND every 0.1 s for up to SECONDS: a loaded machine can be slow to map or paint, never fast.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

free_display() {  # the first X display number in FIRST..LAST with neither a lock nor a socket
  local d
  for d in $(seq "$1" "$2"); do
    [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] || { echo ":$d"; return; }
  done
  return 1
}

# Starts an Xvfb of that size on a free display and makes it the DISPLAY.
start_xvfb() {
  local size=$1 disp
  disp=$(free_display 140 299) || { fail "no free X display"; exit 1; }
  # -noreset: the server would otherwise start afresh, root colour and all, whenever its last client leaves.
  Xvfb "$disp" -screen 0 "${size}x24" -br -noreset -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=$disp
  wait_for 60 xdpyinfo >/dev/null 2>&1 || { fail "Xvfb did not come up on $disp"; cat "$work/xvfb.log"; exit 1; }
}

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
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
near() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 1e-9 && b - a < 1e-9) }'; }
# X Y on the screen of a visible window with exactly this title, or "none". (xdotool's own geometry counts a
# reparenting window manager's frame twice.)
geometry() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || { echo "none"; return; }
  xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# W H of a visible window with exactly this title, or "none".
window_size() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
  [ -n "$id" ] || { echo "none"; return; }
  xwininfo -id "$id" | awk '/^  Width:/ { w = $NF } /^  Height:/ { h = $NF } END { print w, h }'
}
# Paints the root window in COLOUR (#rrggbb) and waits until a screenshot shows it at X Y.
set_desktop() {
  local colour=$1 x=$2 y=$3 want
  want=$(convert xc:"$colour" -format '%[pixel:p{0,0}]' info:)
  wait_for 60 eval 'hsetroot -solid "$colour" >/dev/null 2>&1; shot desktop; [ "$(pixel desktop "$x" "$y")" = "$want" ]'
}
# WxH+X+Y of where two screenshots differ, or empty when they do not; the pointer's corner (see park) left out.
changed_box() {
  convert "$work/$1.png" "$work/$2.png" -compose difference -composite -threshold 0 \
    -fill black -draw 'rectangle 1016,760 1040,790' -format '%@' info: 2>/dev/null
}

# The outline's telling edges, device pixels: an inside point and the outside one next to it, on each side.
outline_edges=("7 169 6 169" "363 169 364 169" "184 5 184 4" "184 571 184 572")
# True if srgb(R,G,B) FOUND is the desktop's srgb COLOUR, or with SHADOW=1 that colour darkened evenly (a
# window manager's drop shadow seen through the transparent corners), never black.
desktop_seen() {
  local found=$1 colour=$2 shadow=${3:-0}
  [ "$found" = "$colour" ] && return 0
  [ "$shadow" = 1 ] || return 1
  awk -v f="$found" -v c="$colour" 'BEGIN {
    gsub(/[^0-9,]/, "", f); gsub(/[^0-9,]/, "", c); split(f, a, ","); split(c, b, ",")
    k = a[3] / b[3]; if (k < 0.3 || k > 1) exit 1
    for (i = 1; i <= 3; i++) if (a[i] - k * b[i] > 3 || k * b[i] - a[i] > 3) exit 1
  }'
}
# Every side of the device at OX,OY in SHOT shows the desktop's COLOUR just outside its outline and not inside
# (SHADOW as for desktop_seen).
desktop_around() {
  local name=$1 ox=$2 oy=$3 colour=$4 shadow=${5:-0} edge ix iy x y found bad=0
  for edge in "${outline_edges[@]}"; do
    read -r ix iy x y <<<"$edge"
    found=$(pixel "$name" $((ox + x)) $((oy + y)))
    desktop_seen "$found" "$colour" "$shadow" || { echo "  outside at $x,$y: $found"; bad=1; }
    found=$(pixel "$name" $((ox + ix)) $((oy + iy)))
    ! desktop_seen "$found" "$colour" "$shadow" || { echo "  inside at $ix,$iy shows the desktop: $found"; bad=1; }
  done
  return $bad
}
# The device's photograph is painted at OX,OY in SHOT: a patch of its body matches the picture.
body_painted() {
  [ "$(differs "$1" 30x30+$(($2 + 170))+$(($3 + 320)) "$(part "$art/base.jpg" 30x30+170+320)")" = 0 ]
}

# Starts the program from RUN_DIR with its stderr and stdout in the log NAME.
start_app() {
  local name=$1
  shift
  (cd "$run_dir" && exec env "$@" ./chompo) >"$work/$name.log" 2>&1 &
  app=$!
}
# The program must end by itself within SECONDS with status EXPECTED and, if EXPECTED is 0, an empty log:
# a Qt warning or a sanitizer report there fails the run. The log is printed when anything is wrong.
finish_app() {
  local name=$1 expected=$2 seconds=${3:-30} rc
  if ! wait_for "$seconds" bash -c "! kill -0 $app 2>/dev/null"; then
    fail "$name: the program still runs"
    kill "$app" 2>/dev/null
  fi
  wait "$app"
  rc=$?
  app=""
  [ "$rc" -eq "$expected" ] && pass "$name: ended with status $rc" ||
    fail "$name: ended with status $rc, expected $expected"
  # allowed_output: one line the program may say (a refusal it owes the user), once.
  if [ "$expected" -eq 0 ] && [ -s "$work/$name.log" ]; then
    if [ -n "${allowed_output:-}" ] && [ "$(grep -cvxF -- "$allowed_output" "$work/$name.log")" = 0 ] &&
      [ "$(grep -cxF -- "$allowed_output" "$work/$name.log")" = 1 ]; then
      pass "$name: said only '$allowed_output', once"
    else
      fail "$name: the program wrote to its output"
    fi
  fi
  if [ "$failures" -gt 0 ] && [ -s "$work/$name.log" ]; then
    echo "--- $name.log"
    cat "$work/$name.log"
    echo "---"
  fi
}

e2e_summary() {
  echo "$failures failure(s)"
  [ "$failures" -eq 0 ]
}
