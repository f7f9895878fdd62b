#!/usr/bin/env bash
# wine-run.sh runs the loader it is given with the address space laid out the same way each time (where the system
# allows it), as the same process, with the arguments and the status untouched. The loader here is a stand-in.
set -uo pipefail
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cat >"$work/loader" <<'LOADER'
#!/usr/bin/env bash
echo "pid $$"
echo "personality $(cat /proc/self/personality)"
for arg in "$@"; do echo "arg [$arg]"; done
echo "to stderr" >&2
exit "$STATUS"
LOADER
chmod +x "$work/loader"

if setarch -R true 2>/dev/null; then fixed=yes; else fixed=no; fi
for status in 0 1 3; do
  STATUS=$status "$run" "$work/loader" prog.exe "two words" "" >"$work/out" 2>"$work/err" &
  pid=$!
  wait "$pid"
  got=$?
  [ "$got" = "$status" ] || fail "status $status came back as $got"
  grep -qx "pid $pid" "$work/out" || fail "the loader ran as a child, not in the script's place: $(head -n1 "$work/out")"
  [ "$(grep '^arg ' "$work/out")" = $'arg [prog.exe]\narg [two words]\narg []' ] ||
    fail "the arguments changed: $(grep '^arg ' "$work/out" | tr '\n' ' ')"
  grep -qx "to stderr" "$work/err" || fail "the loader's stderr was lost"
  personality=$(sed -n 's/^personality //p' "$work/out")
  randomised=$(( (16#$personality & 16#0040000) == 0 ))
  if [ "$fixed" = yes ] && [ "$randomised" = 1 ]; then
    fail "the address space was still laid out at random (personality $personality)"
  fi
done
echo "wine-run.sh: the fixed layout is $([ "$fixed" = yes ] && echo used || echo refused by this system)"
[ "$failures" = 0 ]
