#!/usr/bin/env bash
# The program as a screen reader meets it: a private session bus with its own AT-SPI bus and registry, the
# program on an Xvfb, and a probe that presses Play and TIME by their actions, types A and hears the read-out,
# then changes a setting in the settings window and finds it in the settings file.
# Usage: accessible_e2e.sh RUN_DIR ART_DIR
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run_dir=$1
art=$2

for need in dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$need" >/dev/null 2>&1 || [ -x "$need" ] || { echo "SKIP: $need is missing (at-spi2-core, dbus)"; exit 0; }
done
# Debian's own Python, where python3-pyatspi installs; a python3 earlier on the PATH may be another.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is missing"; exit 0; }
# The rest runs on a session bus of its own, so that no desktop's accessibility bus is touched.
if [ -z "${CHOMPO_E2E_PRIVATE_BUS:-}" ]; then
  exec env CHOMPO_E2E_PRIVATE_BUS=1 dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

source "$here/e2e_lib.sh"
e2e_init
start_xvfb 1024x768
unset AT_SPI_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 30 bash -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1' ||
  { fail "the AT-SPI bus did not come up"; cat "$work/bus.log"; exit 1; }
/usr/libexec/at-spi2-registryd --use-gnome-session=false >"$work/registry.log" 2>&1 &
pids+=($!)
# The registry is there when the desktop answers.
wait_for 30 "$py" -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount' 2>/dev/null ||
  { fail "the AT-SPI registry did not answer"; cat "$work/registry.log"; exit 1; }

start_app a11y QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
timeout 120 "$py" "$here/atspi_probe.py" | tee "$work/probe.log"
grep -q '^FAIL' "$work/probe.log" && failures=$((failures + $(grep -c '^FAIL' "$work/probe.log")))
grep -q '^ok' "$work/probe.log" || fail "the probe checked nothing"
# Esc on the device ends the program, as it does without a screen reader.
xdotool key Escape
finish_app a11y 0
e2e_summary
