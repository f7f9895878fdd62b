#!/usr/bin/env bash
# Sound through a private PulseAudio whose sink writes into a pipe: Play to sound, dropouts, idle CPU.
# Usage: bench_sound.sh RUN_DIR SOUND_PROBE [SECONDS_OF_GAPS]
# With BUSY=2 in the environment, two busy loops run meanwhile (the machine under load).
set -eu
run_dir=$(realpath "$1")
probe=$(realpath "$2")
seconds=${3:-60}
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime HOME=$work SDL_AUDIODRIVER=pulseaudio
unset PULSE_SERVER
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pipe=$work/out.pipe
sink_args="sink_name=out file=$pipe format=s16le rate=44100 channels=2"

pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-level=error \
  -L "module-pipe-sink $sink_args use_system_clock_for_timing=yes" -L module-native-protocol-unix &
pids+=($!)
for _ in $(seq 100); do [ -p "$pipe" ] && pactl info >/dev/null 2>&1 && break; sleep 0.1; done
echo "server: $(pactl info | grep -E 'Server Name|Server Version' | tr '\n' ' ')" >&2

for _ in $(seq "${BUSY:-0}"); do
  yes >/dev/null &
  pids+=($!)
done
cd "$run_dir"
"$probe" "$pipe" "$run_dir/SOUND" latency 40
"$probe" "$pipe" "$run_dir/SOUND" fresh 10
"$probe" "$pipe" "$run_dir/SOUND" gaps "$seconds"
"$probe" "$pipe" "$run_dir/SOUND" idle 10
echo "  (load average $(cut -d' ' -f1-3 /proc/loadavg), busy loops: ${BUSY:-0})" >&2
