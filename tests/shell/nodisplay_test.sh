#!/usr/bin/env bash
# Without a display the program says so in one line and exits with 1: it used to abort (134) with Qt's advice to
# reinstall. The same for a display that does not answer and for a platform that does not exist.
# Usage: nodisplay_test.sh CHOMPO
set -u
chompo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# environment | arguments | text expected in the one line on stderr
cases=(
  "||DISPLAY and WAYLAND_DISPLAY are not set"
  "DISPLAY=:987||DISPLAY=\":987\""
  "WAYLAND_DISPLAY=chompo-none QT_QPA_PLATFORM=wayland||platform \"wayland\""
  "|-platform nosuch|platform \"nosuch\""
  "QT_QPA_PLATFORM=nosuch||the platforms here are:"
)
for c in "${cases[@]}"; do
  IFS='|' read -r environment args want <<<"$c"
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" $environment \
    timeout 30 "$chompo" $args >"$work/out" 2>"$work/err" </dev/null
  status=$?
  what="'$environment $args'"
  [ "$status" = 1 ] || fail "$what exited $status, expected 1: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "$what printed on stdout: $(cat "$work/out")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what said more or less than one line: $(cat "$work/err")"
  grep -qF -- "$want" "$work/err" || fail "$what did not say '$want': $(cat "$work/err")"
  grep -q -- "-platform NAME\|the platforms here are" "$work/err" || fail "$what did not say how to choose a platform"
done

[ "$failures" -eq 0 ] && echo "every start without a display ended with one line and status 1"
exit $((failures > 0))
