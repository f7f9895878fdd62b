#!/usr/bin/env bash
# Runs the shell benchmarks under a private Xvfb (and weston inside it, for the paint figures on Wayland) and
# prints one line per figure.
# Usage: bench_shell.sh RUN_DIR SHELL_PROBE MINIMAL_WINDOW TIMER_FLOOR
set -eu
run_dir=$(realpath "$1")
probe=$(realpath "$2")
minimal=$(realpath "$3")
floor=$(realpath "$4")
work=$(mktemp -d)

for d in $(seq 200 259); do [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] || { disp=:$d; break; }; done
Xvfb "$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$disp SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
cd "$run_dir"

# Start-up to the first paint, and peak memory, side by side with two floors: the bare window, and the bare
# window with one line of text (the font library's start is every text-drawing program's cost, not this one's).
# The three programs take turns, fifteen runs each.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for i in $(seq 15); do
  for who in minimal text chompo; do
    case $who in
      minimal) cmd=("$minimal") ;;
      text) cmd=("$minimal" --text) ;;
      chompo) cmd=("$probe" startup) ;;
    esac
    start=$(date +%s%N)
    painted=$(/usr/bin/time -f %M -o "$work/rss" "${cmd[@]}" 2>/dev/null)
    echo $(((painted - start) / 1000)) >>"$work/$who.us"
    cat "$work/rss" >>"$work/$who.kb"
  done
done
m_us=$(median <"$work/minimal.us"); c_us=$(median <"$work/chompo.us"); t_us=$(median <"$work/text.us")
m_kb=$(median <"$work/minimal.kb"); c_kb=$(median <"$work/chompo.kb"); t_kb=$(median <"$work/text.kb")
awk -v c="$c_us" -v m="$m_us" 'BEGIN { printf "startup ratio: %.2f\n", c / m }'
echo "  (median to first paint: program $((c_us / 1000)) ms, bare window $((m_us / 1000)) ms)" >&2
awk -v c="$c_us" -v t="$t_us" 'BEGIN { printf "startup ratio to a window with text: %.2f\n", c / t }'
echo "  (median to first paint: program $((c_us / 1000)) ms, bare window with one line of text $((t_us / 1000)) ms)" >&2
awk -v c="$c_kb" -v m="$m_kb" 'BEGIN { printf "peak memory ratio: %.2f\n", c / m }'
echo "  (median peak resident to the first paint: program $((c_kb / 1024)) MB, bare window $((m_kb / 1024)) MB)" >&2
awk -v c="$c_kb" -v t="$t_kb" 'BEGIN { printf "peak memory ratio to a window with text: %.2f\n", c / t }'
echo "  (median peak resident to the first paint: program $((c_kb / 1024)) MB, bare window with one line of text" \
  "$((t_kb / 1024)) MB)" >&2

# Peak memory over a whole run as well: the floors open for 5 s, the program through Play, sound, idle and a
# game (the audio library and the decoded pictures come after the first paint).
/usr/bin/time -f %M -o "$work/bare.kb" "$minimal" 5000 >/dev/null
/usr/bin/time -f %M -o "$work/bare_text.kb" "$minimal" --text 5000 >/dev/null
/usr/bin/time -f %M -o "$work/run.kb" "$probe" running >"$work/running.txt"
bare_kb=$(cat "$work/bare.kb"); text_kb=$(cat "$work/bare_text.kb"); run_kb=$(cat "$work/run.kb")
awk -v c="$run_kb" -v m="$bare_kb" 'BEGIN { printf "peak memory ratio over a run: %.2f\n", c / m }'
echo "  (peak resident over the run: program $((run_kb / 1024)) MB, bare window $((bare_kb / 1024)) MB)" >&2
awk -v c="$run_kb" -v t="$text_kb" 'BEGIN { printf "peak memory ratio over a run to a window with text: %.2f\n", c / t }'
echo "  (peak resident over the run: program $((run_kb / 1024)) MB, bare window with one line of text" \
  "$((text_kb / 1024)) MB)" >&2
# The running program's own figures: timers while repainting, key to paint, idle, sound.
cat "$work/running.txt"
# What this machine allows: the same timer figure for a bare window doing nothing but repaint.
read -r floor_p99 floor_n < <("$floor" 60)
echo "  (bare window, same timers and repaints for 60 s: timer p99 deviation $floor_p99 ms over $floor_n intervals)" >&2

# The device's paint time: whole window and one segment, the paint handler alone and the whole repaint with its
# flush; on this X server, then natively on Wayland (weston inside this Xvfb) where weston is installed.
"$probe" paints
# The same with the panel's look on (its middle step), and both again at 200 %.
look() { sed "s/^device /device, look $1, /; s/)\$/, $2 %)/"; }
CHOMPO_BENCH_PANEL=2 "$probe" paints | look on 100
CHOMPO_BENCH_ZOOM=200 "$probe" paints | look off 200
CHOMPO_BENCH_PANEL=2 CHOMPO_BENCH_ZOOM=200 "$probe" paints | look on 200
# Instructions per paint, which a loaded machine does not blur: the look on against the look off, each paint the
# same fixed series (shell_probe paintcost), counted by callgrind in the paint handler alone, on its own thread (a
# fill large enough for Qt's worker threads is counted only in the times above).
if command -v valgrind >/dev/null; then
  instructions() {  # PANEL ZOOM WHAT
    rm -f "$work"/paint.*.cg
    CHOMPO_BENCH_PANEL=$1 CHOMPO_BENCH_ZOOM=$2 valgrind --tool=callgrind --collect-atstart=no \
      "--toggle-collect=chompo::(anonymous namespace)::PaintWatch::eventFilter(QObject*, QEvent*)" \
      --callgrind-out-file="$work/paint.%p.cg" "$probe" paintcost "$3" >"$work/paintcost.txt" 2>/dev/null
    local paints
    paints=$(grep -o '[0-9]* paints' "$work/paintcost.txt" | cut -d' ' -f1)
    cat "$work"/paint.*.cg | awk -v n="$paints" '/^summary:/ { s += $2 } END { printf "%d", s / n }'
  }
  for zoom in 100 200; do
    for what in whole segment fade; do
      off=$(instructions 0 $zoom $what)
      on=$(instructions 2 $zoom $what)
      awk -v off="$off" -v on="$on" -v what="$what" -v zoom="$zoom" \
        'BEGIN { printf "paint instructions with the look on, %s at %d %%: %.2f of the look off\n", what, zoom, on / off }'
      echo "  (instructions per paint: look off $off, look on $on)" >&2
    done
  done
fi
if command -v weston >/dev/null; then
  weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket=wl-bench-$$ --idle-time=0 \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/wl-bench-$$" ] && break; sleep 0.1; done
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wl-bench-$$ "$probe" paints
  kill $weston_pid
  wait $weston_pid 2>/dev/null || true
fi
