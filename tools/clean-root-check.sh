#!/usr/bin/env bash
# The Debian package in a clean Debian 12 root that holds only the runtime: debootstrap's minbase, an X server and
# xdotool to drive it, and the package with the dependencies it declares (no Recommends). As an ordinary user the
# program must start from its desktop entry, find every library, play sound, zoom and show About; purged, it must
# leave nothing behind in /usr. Needs root, a Debian mirror and about ten minutes; not part of the test suite.
# Usage (as root): tools/clean-root-check.sh PACKAGE.deb [MIRROR]
#   MIRROR defaults to the first Debian mirror of this machine's apt sources. KEEP_ROOT=1 keeps the root.
#   BASE=file.tar: the minbase root is unpacked from there when the file exists, and saved there after
#   debootstrap when it does not (a repeat then takes a minute or two instead of ten).
set -u
deb=$(realpath "$1")
mirror=${2:-$(sed -n 's/^URIs: *\(http[^ ]*\/debian\)$/\1/p; s/^deb \(http[^ ]*\/debian\) .*/\1/p' \
  /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null | head -1)}
[ "$(id -u)" = 0 ] || { echo "run as root: debootstrap and chroot need it" >&2; exit 2; }
[ -f "$deb" ] && [ -n "$mirror" ] || { echo "usage: $0 PACKAGE.deb [MIRROR]" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "needs debootstrap (apt-get install debootstrap)" >&2; exit 2; }

root=$(mktemp -d /var/tmp/chompo-root.XXXXXX)
chmod 755 "$root"  # mktemp's 700 would keep every ordinary user out of the whole root
failures=0
mounted=()
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
in_root() { chroot "$root" "$@"; }
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}"; done
  if [ -n "${KEEP_ROOT:-}" ]; then echo "root kept in $root"; else rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

start=$SECONDS
if [ -n "${BASE:-}" ] && [ -f "$BASE" ]; then
  echo "== minbase root from $BASE"
  tar -xpf "$BASE" -C "$root" || { echo "cannot unpack $BASE"; exit 1; }
else
  echo "== debootstrap --variant=minbase bookworm from $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
    || { echo "debootstrap failed, see $root.debootstrap.log"; exit 1; }
  rm -f "$root.debootstrap.log"
  [ -n "${BASE:-}" ] && tar -cpf "$BASE" -C "$root" .
fi
echo "   $((SECONDS - start)) s"
for fs in proc sys dev dev/pts; do
  mount --bind "/$fs" "$root/$fs" && mounted+=("$root/$fs") || { echo "cannot mount /$fs in the root"; exit 1; }
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt_get() { in_root apt-get -q -y -o Dpkg::Use-Pty=0 --no-install-recommends "$@" >>"$root/apt.log" 2>&1; }

echo "== the display only: Xvfb and xdotool"
apt_get update && apt_get install xvfb xdotool || { fail "apt-get could not install the display"; exit 1; }
in_root useradd -m player
# What /usr holds before the package: after its purge it must hold exactly that again.
in_root find /usr -xdev | sort >"$root/tmp/usr.before"

echo "== the package: $(basename "$deb")"
cp "$deb" "$root/tmp/"
apt_get install "/tmp/$(basename "$deb")" || { fail "the package did not install"; tail -20 "$root/apt.log"; exit 1; }
pass "installed with its declared dependencies only"

# Every library resolves: the program's, and those opened at run time (SDL, Qt's SVG image plug-in).
for f in /usr/games/chompo /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0 \
         /usr/lib/x86_64-linux-gnu/qt6/plugins/imageformats/libqsvg.so; do
  if [ ! -e "$root$f" ]; then fail "$f is missing"
  elif in_root ldd "$f" | grep -q 'not found'; then fail "$f: $(in_root ldd "$f" | grep 'not found')"
  else pass "ldd $f resolves everything"; fi
done

# --- The program as the desktop entry starts it, as the user, in a login shell (whose PATH has /usr/games).
# chroot, setpriv, sh and env each exec the next, so $! is the server's or the program's own process id.
# X servers also listen on abstract sockets, which the root shares with this machine: the display must be free
# here, not only in the root, or the program would meet some other server.
for d in $(seq 170 199); do
  [ -e "/tmp/.X$d-lock" ] || [ -e "/tmp/.X11-unix/X$d" ] || grep -q "@/tmp/.X11-unix/X$d\$" /proc/net/unix && continue
  chroot "$root" Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    kill -0 "$xvfb" 2>/dev/null || break
    in_root env DISPLAY=":$d" xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
  done
  kill -0 "$xvfb" 2>/dev/null && { display=:$d; break; }
  xvfb=""
done
[ -n "${display:-}" ] || { fail "no X server came up"; exit 1; }
x() { in_root env DISPLAY="$display" xdotool "$@" 2>/dev/null; }
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/invalid.tarvex.Chompo.desktop")
chroot "$root" setpriv --reuid=player --regid=player --init-groups --reset-env \
  sh -lc "cd && exec env DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=\$HOME/sound.raw $exec_line" \
  >"$root/tmp/chompo.log" 2>&1 &
app=$!
window() { x search --onlyvisible --name "^$1\$" | head -1; }
wait_window() {  # polls for a visible window with that title for up to 60 s
  local w=""
  for _ in $(seq 600); do w=$(window "$1"); [ -n "$w" ] && break; sleep 0.1; done
  echo "$w"
}
[ -n "$(wait_window 'About Chompo...')" ] && pass "'$exec_line' from the entry shows the splash" \
  || { fail "no splash"; cat "$root/tmp/chompo.log"; exit 1; }

# Play (the splash is centred on 1024 x 768 at 412,223; its button's middle is at 99,292 in it).
x mousemove 511 515 click 1
device=$(wait_window 'Chompo Simulator')
[ -n "$device" ] && pass "Play shows the device" || fail "no device window after Play"

# Sound: the disk driver writes what the program plays; silence is zero bytes, a tune is not.
sound=$root/home/player/sound.raw
loud() { [ -f "$sound" ] && [ "$(tr -d '\000' <"$sound" | head -c 1000 | wc -c)" -gt 0 ]; }
loud && fail "sound before any game"
x mousemove 476 184 click 1   # AMA, on the device placed at 328,96
for _ in $(seq 300); do loud && break; sleep 0.1; done
loud && pass "AMA's start tune reached the sound output" || fail "no sound after AMA"

# Zoom: Ctrl+Plus takes the device from 368 x 576 to 125 %.
size() { x getwindowgeometry "$device" | sed -n 's/.*Geometry: //p'; }
[ "$(size)" = 368x576 ] || fail "device at $(size) before zooming"
x mousemove 500 400 key ctrl+plus
for _ in $(seq 300); do [ "$(size)" = 460x720 ] && break; sleep 0.1; done
[ "$(size)" = 460x720 ] && pass "Ctrl+Plus zooms to 460x720" || fail "after Ctrl+Plus the device is $(size)"

# About, then Esc ends the program once the device has the keyboard again (a click on its body gives it back,
# as it would with a window manager).
x key F1
[ -n "$(wait_window 'About the author...')" ] && pass "F1 shows About" || fail "F1 showed no About window"
x mousemove 500 400 click 1 key Escape
for _ in $(seq 300); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "Esc did not end the program" || { pass "Esc ends the program"; app=""; }

# --- Purge: /usr as it was before the package, and no file of it anywhere else.
apt_get purge chompo && apt_get autoremove --purge || fail "purge failed"
in_root find /usr -xdev | sort >"$root/tmp/usr.after"
left=$(diff "$root/tmp/usr.before" "$root/tmp/usr.after")
[ -z "$left" ] && pass "purged: /usr as before the package" || fail "purge left in /usr: $left"
stray=$(in_root find / -xdev -iname '*chompo*' -not -path '/tmp/*' -not -path '/home/*' 2>/dev/null)
[ -z "$stray" ] && pass "no file named after the program outside /tmp and /home" || fail "left: $stray"

[ "$failures" -eq 0 ] && echo "clean-root check passed" || echo "$failures failures"
exit $((failures > 0))
