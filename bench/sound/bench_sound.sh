#!/usr/bin/env bash
# Sound through a private sound server whose sinks write into pipes, the program side by side with a plain SDL
# client of 512 frames: Play to sound, dropouts, then the program's own new-stream and idle figures.
# Usage: bench_sound.sh RUN_DIR SOUND_PROBE SDL_REFERENCE [SECONDS_OF_GAPS]
# BUSY=2 runs two busy loops meanwhile (the machine under load); SERVER=pipewire measures under PipeWire's
# PulseAudio service instead of PulseAudio. Without a server that starts, the sound figures are skipped.
set -eu
run_dir=$(realpath "$1")
probe=$(realpath "$2")
reference=$(realpath "$3")
seconds=${4:-60}
server=${SERVER:-pulseaudio}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM  # through the EXIT trap: no server or bus left behind
skip() {
  echo "sound: skipped, $1"
  exit 0
}
export XDG_RUNTIME_DIR=$work/runtime HOME=$work
unset PULSE_SERVER PULSE_SINK SDL_AUDIODRIVER
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# No server at all first (sound switched off, or not started yet): what waiting for one costs, and what it prints.
(cd "$run_dir" && "$probe" none "$run_dir/SOUND" idle 10 2>"$work/none.err") | sed 's/^idle cpu:/idle cpu without a server:/'
echo "  (stderr without a server: $(wc -l <"$work/none.err") line(s): $(head -c 160 "$work/none.err"))" >&2

command -v pactl >/dev/null || skip "pactl is not installed (pulseaudio-utils)"
sink() { echo "sink_name=$1 file=$work/$1.pipe format=s16le rate=44100 channels=2"; }

case $server in
  pulseaudio)
    command -v pulseaudio >/dev/null || skip "pulseaudio is not installed"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
      -L "module-pipe-sink $(sink prog) use_system_clock_for_timing=yes" \
      -L "module-pipe-sink $(sink ref) use_system_clock_for_timing=yes" -L module-native-protocol-unix &
    pids+=($!)
    ;;
  pipewire)
    # PipeWire's own PulseAudio service, from its configuration (pipewire-pulse.conf) run by the pipewire daemon.
    command -v pipewire >/dev/null && command -v wireplumber >/dev/null || skip "pipewire or wireplumber is missing"
    conf=${PIPEWIRE_PULSE_CONF:-/usr/share/pipewire/pipewire-pulse.conf}
    [ -r "$conf" ] || skip "no $conf"
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
    export DBUS_SESSION_BUS_ADDRESS
    pids+=("$(cat "$work/bus.pid")")
    pipewire >"$work/pipewire.log" 2>&1 &
    pids+=($!)
    sleep 0.5
    wireplumber >"$work/wireplumber.log" 2>&1 &
    pids+=($!)
    pipewire -c "$conf" >"$work/pipewire-pulse.log" 2>&1 &
    pids+=($!)
    ;;
  *) skip "unknown SERVER=$server" ;;
esac
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || skip "the $server server did not start"
if [ "$server" = pipewire ]; then
  # The graph at the clips' rate, so that nothing is resampled and the pipes hold exactly what was played.
  command -v pw-metadata >/dev/null && pw-metadata -n settings 0 clock.force-rate 44100 >/dev/null
  for s in prog ref; do
    pactl load-module module-pipe-sink "$(sink $s)" >/dev/null 2>&1 || skip "module-pipe-sink does not load here"
  done
fi
for _ in $(seq 100); do [ -p "$work/prog.pipe" ] && [ -p "$work/ref.pipe" ] && break; sleep 0.1; done
[ -p "$work/prog.pipe" ] && [ -p "$work/ref.pipe" ] || skip "the pipe sinks did not appear"
export PULSE_SINK=prog
echo "server: $(pactl info | grep -E 'Server Name|Server Version' | tr '\n' ' ')" >&2

for _ in $(seq "${BUSY:-0}"); do
  yes >/dev/null &
  pids+=($!)
done
cd "$run_dir"
"$probe" "$work/prog.pipe" "$run_dir/SOUND" latency 40 "$work/ref.pipe" "$reference"
"$probe" "$work/prog.pipe" "$run_dir/SOUND" gaps "$seconds" "$work/ref.pipe" "$reference"
"$probe" "$work/prog.pipe" "$run_dir/SOUND" fresh 10
"$probe" "$work/prog.pipe" "$run_dir/SOUND" idle 10
echo "  (load average $(cut -d' ' -f1-3 /proc/loadavg), busy loops: ${BUSY:-0}, server: $server)" >&2
