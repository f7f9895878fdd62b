#!/usr/bin/env bash
# Installs the build into a private folder, checks what a desktop needs of it, then starts the installed
# program from an unrelated folder under its own Xvfb, the way a menu would.
# Then packs the same build as the Debian package and checks it with lintian.
# Usage: install_test.sh BUILD_DIR [CMAKE [CPACK]]
set -u
build=$(realpath "$1")
cmake=${2:-cmake}
cpack=$(command -v "${3:-cpack}")  # by its full path: one run has a PATH without it
id=invalid.tarvex.Chompo
work=$(mktemp -d)
failures=0
xvfb=""
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  if [ "$failures" -eq 0 ]; then rm -rf "$work"; else echo "files kept in $work"; fi
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# --- The install, into a staging folder as a package build does it.
stage=$work/stage
if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  fail "cmake --install failed"; cat "$work/install.log"; exit 1
fi
root=$stage/usr
for f in bin/chompo share/chompo/readme.txt share/chompo/whatsnew.txt \
         share/chompo/SOUND/{BEEP,POINT,BONUS,START,ERRORE}.WAV share/chompo/chompo-clock.desktop \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/man/man6/chompo.6.gz \
         share/doc/chompo/copyright share/doc/chompo/changelog.gz; do
  [ -s "$root/$f" ] || fail "$f not installed"
done
# The games layout is the package's alone.
[ -e "$root/games" ] || [ -e "$root/share/games" ] && fail "a plain install wrote the games layout too"
for size in 16 22 24 32 48 64 128 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  got=$(identify -format '%wx%h' "$png" 2>/dev/null)
  [ "$got" = "${size}x${size}" ] || fail "icon $size: '$got'"
  # Cut to the outline: the top-left corner of the drawing (centred, 368 of 576 units wide) lies outside the
  # device's rounded top and is see-through, the middle is not.
  left=$(((104 * size + 575) / 576))
  corner=$(convert "$png" -format "%[fx:p{$left,0}.a]" info:)
  middle=$(convert "$png" -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" info:)
  [ "$corner" = 0 ] && [ "$middle" = 1 ] || fail "icon $size: drawing's corner alpha $corner, middle alpha $middle"
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/$id.svg" || fail "the scalable icon is no SVG"

desktop=$root/share/applications/$id.desktop
desktop-file-validate "$desktop" >"$work/validate.log" 2>&1 && [ ! -s "$work/validate.log" ] \
  && pass "desktop entry valid" || { fail "desktop-file-validate"; cat "$work/validate.log"; }
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$work/metainfo.log" 2>&1 \
  && pass "metainfo valid" || { fail "appstreamcli validate"; cat "$work/metainfo.log"; }
grep -qx "Icon=$id" "$desktop" || fail "the entry names another icon"
# The autostart entry kept for copying: valid, and starting the program the menu's entry starts as a clock.
clock_entry=$root/share/chompo/chompo-clock.desktop
desktop-file-validate "$clock_entry" >"$work/validate-clock.log" 2>&1 && [ ! -s "$work/validate-clock.log" ] \
  && pass "autostart entry valid" \
  || { fail "desktop-file-validate on the autostart entry"; cat "$work/validate-clock.log"; }
[ "$(sed -n 's/^Exec=//p' "$clock_entry")" = "$(sed -n 's/^Exec=//p' "$desktop") --clock" ] \
  || fail "the autostart entry does not start the program with --clock"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/share/metainfo/$id.metainfo.xml" \
  || fail "the metainfo does not launch the entry"

# --- The manual page: every key the program's help lists has its line in the page's key list.
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
program=$root/bin/${exec_line%% *}
[ -x "$program" ] || { fail "Exec '$exec_line' is not the installed program"; exit 1; }
# Help lines name keys in a first column ("  Ctrl+0   Back to ..."), several at once split by commas.
help_keys=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | sed -n '/^Keys/,$p' \
  | sed -n 's/^  \([^ ]\|[^ ].*[^ ]\)   *[^ ].*/\1/p' | sed 's/, /\n/g')
page_keys=$(zcat "$root/share/man/man6/chompo.6.gz" | sed -n 's/^\.KEY "\([^"]*\)".*/\1/p' | sed 's/, /\n/g')
[ -n "$help_keys" ] || fail "no keys found in --help: the test no longer reads its key list"
while read -r key; do
  [ -z "$key" ] && continue
  grep -qxF -- "$key" <<<"$page_keys" || fail "the manual page has no .KEY line for '$key', which --help lists"
done <<<"$help_keys"

# ... and every option it lists, its line in the page's options.
help_options=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help | sed -n '/^Options:/,/^$/p' \
  | grep -oE -- '--[a-z][a-z-]*')
# An option's line is the one after a .TP, its long name last there.
page_options=$(zcat "$root/share/man/man6/chompo.6.gz" | sed -n '/^\.SH OPTIONS/,/^\.SH /p' \
  | awk 'tagged { print } { tagged = ($0 == ".TP") }' | sed -n 's/.*\(\\-\\-[a-z][a-z\\-]*\).*/\1/p' \
  | sed 's/\\-/-/g')
[ -n "$help_options" ] || fail "no options found in --help: the test no longer reads its options"
while read -r option; do
  grep -qxF -- "$option" <<<"$page_options" || fail "the manual page's OPTIONS have no line for $option"
done <<<"$help_options"

# --- The Debian package from the same build: the games layout, its dependencies, lintian.
deb_dir=$work/package
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$deb_dir" >"$work/cpack.log" 2>&1 \
  || { fail "cpack failed"; cat "$work/cpack.log"; }
deb=$(ls "$deb_dir"/*.deb 2>/dev/null | head -1)
if [ -n "$deb" ]; then
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
  for f in /usr/games/chompo /usr/share/games/chompo/SOUND/BEEP.WAV /usr/share/games/chompo/readme.txt \
           /usr/share/games/chompo/chompo-clock.desktop /usr/share/man/man6/chompo.6.gz \
           /usr/share/doc/chompo/copyright /usr/share/doc/chompo/changelog.gz \
           /usr/share/icons/hicolor/16x16/apps/$id.png; do
    grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
  done
  grep -q '^/usr/bin/\|^/usr/share/chompo/' "$work/contents" && fail "the package holds the plain layout too"
  # The library scan ran: the Qt libraries the program links are among the dependencies.
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libqt6widgets6' <<<"$depends" && pass "package depends on Qt" || fail "Depends without Qt: '$depends'"
  # Errors and warnings fail; informational tags are printed, and judged in the README.
  lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 \
    && pass "lintian: no errors or warnings" || fail "lintian"
  grep -v '^N: ' "$work/lintian.log" | grep -v 'running with root privileges' || true
  dpkg-deb -x "$deb" "$work/unpacked"
else
  fail "cpack made no package"
fi
# Without dpkg-shlibdeps cpack must stop rather than pack a package without its library dependencies.
mkdir -p "$work/no-dpkg-dev"
PATH=$work/no-dpkg-dev "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/no-dpkg-dev" \
  >"$work/cpack-bare.log" 2>&1 && fail "cpack made a package without dpkg-shlibdeps"
grep -q 'apt-get install dpkg-dev' "$work/cpack-bare.log" && pass "cpack without dpkg-dev says what to install" \
  || { fail "cpack without dpkg-shlibdeps gave no clear message"; cat "$work/cpack-bare.log"; }
ls "$work/no-dpkg-dev"/*.deb >/dev/null 2>&1 && fail "a package was left behind without dpkg-shlibdeps"

# --- The program as the entry starts it, from a folder that holds nothing of it.
mkdir -p "$work/home" "$work/nothing" "$work/runtime" "$work/config"
chmod 700 "$work/runtime"
# A display number well away from the ones people type by hand; another server may take it first, so the next
# free one is tried until a server of ours answers. -noreset: a server resets when its last client leaves, and
# a program connecting during that reset fails.
for d in $(seq 400 499); do
  [ -e /tmp/.X$d-lock ] || [ -e /tmp/.X11-unix/X$d ] && continue
  Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 300); do
    kill -0 "$xvfb" 2>/dev/null || break
    xdpyinfo -display ":$d" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if kill -0 "$xvfb" 2>/dev/null && xdpyinfo -display ":$d" >/dev/null 2>&1; then
    export DISPLAY=:$d
    break
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  xvfb=""
done
[ -n "$xvfb" ] || { fail "no Xvfb came up"; cat "$work/xvfb.log"; exit 1; }
export SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/nothing
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# start NAME DATA_DIRS: runs the program from the unrelated folder until the splash or the error box shows.
start() {
  (cd "$work/home" && XDG_DATA_DIRS=$2 exec "$program" >"$work/$1.log" 2>&1) &
  app=$!
  splash="" error=""
  # A loaded machine can take seconds to bring a Qt program up.
  for _ in $(seq 600); do
    splash=$(window 'About Chompo...')
    error=$(window 'Error')
    [ -n "$splash$error" ] && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
  done
}
stop() {
  kill "$app" 2>/dev/null
  wait "$app" 2>/dev/null
  app=""
}

# 1. The data beside the installed program's own tree; the platform's data folders hold nothing.
start beside "$work/nothing"
[ -n "$splash" ] && [ -z "$error" ] && pass "installed program found its clips beside it" \
  || { fail "no splash from the installed tree (error box: ${error:-none})"; cat "$work/beside.log"; }
if [ -n "$splash" ]; then
  xprop -id "$splash" _NET_WM_ICON | grep -q 'CARDINAL' && pass "the window carries the icon" \
    || fail "no window icon"
  # X11 task bars find the entry of a window by its class.
  wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
  xprop -id "$splash" WM_CLASS | grep -qF "\"$wm_class\"" && pass "the window's class is the entry's" \
    || fail "WM_CLASS $(xprop -id "$splash" WM_CLASS) does not match StartupWMClass '$wm_class'"
fi
stop

# 2. The data moved to a platform data folder, as another prefix would have it.
mkdir -p "$work/elsewhere"
mv "$root/share/chompo" "$work/elsewhere/chompo"
start platform "$work/nothing:$work/elsewhere"
[ -n "$splash" ] && [ -z "$error" ] && pass "clips found in the platform's data folder" \
  || { fail "no splash with the data in XDG_DATA_DIRS (error box: ${error:-none})"; cat "$work/platform.log"; }
stop

# 3. The package's tree, the program in games and its data in share/games/chompo.
if [ -x "$work/unpacked/usr/games/chompo" ]; then
  program=$work/unpacked/usr/games/chompo
  start games "$work/nothing"
  [ -n "$splash" ] && [ -z "$error" ] && pass "the packaged program found its clips in share/games/chompo" \
    || { fail "no splash from the package's tree (error box: ${error:-none})"; cat "$work/games.log"; }
  stop
  program=$root/bin/${exec_line%% *}
fi

# 4. Nowhere: the error box as always, and no splash. This is what runs 1 to 3 would show had they missed.
start nowhere "$work/nothing"
[ -n "$error" ] && [ -z "$splash" ] && pass "without the clips the error box shows" \
  || fail "no error box without the clips (splash: ${splash:-none})"
stop

[ "$failures" -eq 0 ] && echo "install checks passed"
exit $((failures > 0))
