#!/usr/bin/env bash
# --help, --version, --clock beside them and a bad command line answer without a display and never open a window.
# Usage: commandline_test.sh CHOMPO VERSION
set -u
chompo=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# No display of any kind: a program that reached for one would fail or hang here.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" \
    timeout 20 "$chompo" "$@" >"$work/out" 2>"$work/err" </dev/null
  status=$?
}

# arguments | exit status | text expected on stdout | text expected on stderr ('' = stream must be empty)
cases=(
  "--help|0|Usage:|"
  "-h|0|--version|"
  "--help|0|Ctrl+T|"
  "--help|0|--clock|"
  "--clock --version|0|chompo $version|"
  "--version|0|chompo $version|"
  "-v|0|chompo $version|"
  "-platform offscreen --version|0|chompo $version|"
  "--bogus|2||Unknown option 'bogus'"
  "-x --help|2||Usage:"
  "stray|2||Unexpected argument 'stray'"
  "--clock stray|2||Unexpected argument 'stray'"
  "--clocks|2||Unknown option 'clocks'"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args want_status want_out want_err <<<"$c"
  # shellcheck disable=SC2086
  run $args
  [ "$status" = "$want_status" ] || fail "'$args' exited $status, expected $want_status: $(cat "$work/err")"
  if [ -n "$want_out" ]; then
    grep -qF -- "$want_out" "$work/out" || fail "'$args' did not print '$want_out' on stdout"
  else
    [ -s "$work/out" ] && fail "'$args' printed on stdout: $(cat "$work/out")"
  fi
  if [ -n "$want_err" ]; then
    grep -qF -- "$want_err" "$work/err" || fail "'$args' did not print '$want_err' on stderr: $(cat "$work/err")"
    grep -qF -- "Usage:" "$work/err" || fail "'$args' gave no usage on stderr"
  else
    [ -s "$work/err" ] && fail "'$args' printed on stderr: $(cat "$work/err")"
  fi
done
# The toolkit's own options stay out of the help.
run --help
grep -q -- '-platform' "$work/out" && fail "--help lists the toolkit's options"

# Without a settings file, the command line makes none: only a start of the program does.
[ -e "$work/config" ] && fail "the command line made settings: $(find "$work/config")"

# The player's own keys in force: F12's snapshot moved to J, a stored key that is taken passed over with a
# line, and the settings file left as it was.
mkdir -p "$work/config/Tarvex"
settings="$work/config/Tarvex/Chompo.conf"
printf '[General]\nZoom=150\nKey.Snapshot=74\nKey.Mute=72\n' >"$settings"
cp "$settings" "$work/settings.before"
run --help
[ "$status" = 0 ] || fail "--help with rebindings exited $status"
grep -qE '^  J +Save a picture' "$work/out" || fail "--help does not list the snapshot on J: $(cat "$work/out")"
grep -qE '^  F12 ' "$work/out" && fail "--help still lists F12"
grep -qE '^  M +Sound off' "$work/out" || fail "--help lost the mute's own M"
grep -qF 'Key.Mute=72 is passed over' "$work/err" || fail "the taken key was not said: $(cat "$work/err")"
cmp -s "$settings" "$work/settings.before" || fail "--help changed the settings file"
[ "$(ls "$work/config/Tarvex")" = Chompo.conf ] || fail "--help left files beside the settings: $(ls "$work/config/Tarvex")"

[ "$failures" -eq 0 ] && echo "all command lines answered as expected"
exit $((failures > 0))
