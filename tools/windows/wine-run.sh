#!/usr/bin/env bash
# Usage: wine-run.sh LOADER PROGRAM [ARG...]
# Runs a Windows program under Wine (LOADER: wine or wine64) with the address space laid out the same way at every
# start. Laid out at random, now and then (12 starts in 30,000, measured here) a piece of Wine's own start-up
# lands where Wine keeps its shared user data, and Wine exits with status 1 before the program has run a line,
# saying so only on its err:virtual channel. Where the system will not turn the randomness off, the program runs
# as it is. Either way this script becomes the program (exec), so a test's time-out stops the program itself.
set -u
[ $# -ge 2 ] || { echo "usage: wine-run.sh LOADER PROGRAM [ARG...]" >&2; exit 2; }
loader=$1
shift
if setarch -R true 2>/dev/null; then
  exec setarch -R "$loader" "$@"
fi
exec "$loader" "$@"
