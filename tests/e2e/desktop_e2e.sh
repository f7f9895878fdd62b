#!/usr/bin/env bash
# The real program on a real desktop started here, driven with xdotool and read back from screenshots:
#   xfwm4     Xvfb with xfwm4 and its compositor, a window manager that pulls windows onto the screen
#   openbox   Xvfb with openbox, which moves a window off the screen to its edge
#   wayland   native Wayland: weston on its X11 backend inside an Xvfb
#   xwayland  weston's XWayland, the program on the X server weston gives it
#   session   the same Wayland session with its X server, the program left to choose: it must take XWayland
# Usage: desktop_e2e.sh MODE RUN_DIR GENERATED_DIR
set -u
mode=$1
run_dir=$(realpath "$2")
art=$(realpath "$3")
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
e2e_init

desktop="srgb(48,96,160)"
# For weston, room beside its 1024 x 768 window, so the pointer can enter it: weston follows the pointer from an
# entry. The program's screen is 1024 x 768 everywhere, where Play puts the device at 328 96.
case $mode in xfwm4 | openbox) start_xvfb 1024x768 ;; *) start_xvfb 1100x850 ;; esac
screen=$DISPLAY
app_env=()

case $mode in
  xfwm4)
    dbus-run-session -- xfwm4 --compositor=on >"$work/wm.log" 2>&1 &
    pids+=($!)
    wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      { fail "xfwm4 did not start"; cat "$work/wm.log"; exit 1; }
    app_env=(DISPLAY="$screen")
    ;;
  openbox)
    openbox >"$work/wm.log" 2>&1 &
    pids+=($!)
    wait_for 60 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
      { fail "openbox did not start"; cat "$work/wm.log"; exit 1; }
    app_env=(DISPLAY="$screen")
    ;;
  wayland | xwayland | session)
    socket=wl-chompo-$$
    printf '[core]\nidle-time=0\n[shell]\nbackground-color=0xff3060a0\npanel-position=none\nlocking=false\nanimation=none\nstartup-animation=none\n' >"$work/weston.ini"
    extra=()
    [ "$mode" != wayland ] && extra=(--xwayland)
    weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket="$socket" \
      --config="$work/weston.ini" "${extra[@]}" >"$work/weston.log" 2>&1 &
    pids+=($!)
    wait_for 60 test -S "$XDG_RUNTIME_DIR/$socket" || { fail "weston did not start"; cat "$work/weston.log"; exit 1; }
    if [ "$mode" = wayland ]; then
      app_env=(-u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket")
    else
      wait_for 60 grep -q 'xserver listening on display' "$work/weston.log" ||
        { fail "weston started no X server"; cat "$work/weston.log"; exit 1; }
      xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
      app_env=(DISPLAY="$xdisplay" WAYLAND_DISPLAY="$socket")
      [ "$mode" = xwayland ] && app_env+=(QT_QPA_PLATFORM=xcb)
      [ "$mode" = session ] && app_env+=(XDG_SESSION_TYPE=wayland)
    fi
    ;;
  *)
    echo "usage: $0 xfwm4|openbox|wayland|xwayland|session RUN_DIR GENERATED_DIR" >&2
    exit 2
    ;;
esac

# The desktop in one known colour, the pointer parked in the corner of weston's output, where the screenshots
# leave out the little of it weston draws.
park() { xdotool mousemove 1060 820 sleep 0.2 mousemove 1022 766; }
park
set_desktop '#3060a0' 512 384 || fail "the desktop is not $desktop"
sleep 1
shot desktop

# Where the splash is: from its window on an X server, from the screen on Wayland (borders alike on three sides).
splash_client() {
  local w h x y
  if [ "$mode" = wayland ]; then
    IFS='x+' read -r w h x y <<<"$(changed_box desktop start)"
    echo "$((x + (w - 200) / 2)) $((y + h - (w - 200) / 2 - 322))"
  else
    DISPLAY=${app_env[0]#DISPLAY=} geometry 'About Chompo...'
  fi
}
# The splash alone has changed the screen: a box no bigger than it with its frame, and its picture drawn.
only_splash() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$(changed_box desktop start)"
  [ -n "${w:-}" ] && [ "$w" -ge 200 ] && [ "$w" -le 260 ] && [ "$h" -ge 322 ] && [ "$h" -le 400 ] || return 1
  read -r x y <<<"$(splash_client)"
  [ -n "${y:-}" ] && [ "$(brightest start 87x136+$((x + 56))+$((y + 56)))" != 0 ]
}
# The device is on the screen, painted, and the splash gone. On Wayland the device is found as the only change
# to the screen (its outline's box, 357 x 567 from 7,5 of the window); on an X server it has a window to ask,
# and a window manager may draw a shadow around it.
device_at=""
only_device() {
  local w h x y
  if [ "$mode" = wayland ]; then
    IFS='x+' read -r w h x y <<<"$(changed_box desktop "$1")"
    [ "${w:-}x${h:-}" = 357x567 ] || return 1
    device_at="$((x - 7)) $((y - 5))"
  else
    [ "$(DISPLAY=${app_env[0]#DISPLAY=} geometry 'About Chompo...')" = none ] || return 1
    device_at=$(DISPLAY=${app_env[0]#DISPLAY=} geometry 'Chompo Simulator')
    [ "$device_at" != none ] || return 1
  fi
  body_painted "$1" $device_at
}

start_app chompo "${app_env[@]}"
if wait_for 90 eval 'shot start; only_splash'; then
  pass "only the splash before Play"
else
  fail "before Play the screen changed by '$(changed_box desktop start)', not the splash alone"
fi
# A window manager that pulls windows onto the screen does it at once; give it time all the same.
sleep 1
shot start
check "still only the splash a second later" only_splash
# No buttons on the splash's title bar: on Wayland our own bar, the window and nothing around it (Qt's
# decorations would add a frame with buttons); on xfwm4 no window-menu button. (xfwm4 always draws its shade
# button, and weston's X11 window manager its close button, whatever a window asks for.)
case $mode in
  wayland)
    [ "$(changed_box desktop start | cut -d+ -f1)" = 200x344 ] && pass "the splash has our own title bar alone" ||
      fail "the splash on Wayland is $(changed_box desktop start), not 200x344"
    ;;
  xfwm4)
    # Where xfwm4 puts the window-menu button, the title bar is plain: each row one colour.
    plain_corner() {
      local y
      for y in $(seq $((sy - 20)) $((sy - 9))); do
        [ "$(convert "$work/start.png" -crop 30x1+"$sx"+"$y" +repage -format %k info:)" = 1 ] || return 1
      done
    }
    read -r sx sy <<<"$(splash_client)"
    check "no window-menu button on the splash's title bar" plain_corner
    ;;
esac

read -r sx sy <<<"$(splash_client)"
# Window managers that draw a minimise button on the splash whatever it asks: minimised, it comes straight back,
# or nothing would be left to reach Play with on a desktop without a task bar.
case $mode in
  openbox | xfwm4)
    xdotool search --name '^About Chompo\.\.\.$' windowminimize 2>/dev/null
    sleep 0.5
    check "a minimised splash comes back" wait_for 30 eval \
      '[ "$(DISPLAY=${app_env[0]#DISPLAY=} geometry "About Chompo...")" = "$sx $sy" ]'
    ;;
esac
xdotool mousemove $((sx + 99)) $((sy + 292)) click 1
park
if wait_for 60 eval 'shot play; only_device play'; then
  pass "Play showed the device, painted, and took the splash away"
else
  fail "after Play the screen changed by '$(changed_box desktop play)'"
fi
# Painted by QPainter into shared memory, the program starts no GL driver on Wayland (a software one maps LLVM,
# and is unloaded at exit, where a leak checker can no longer name it).
if [ "$mode" = wayland ]; then
  gl=$(grep -oE '[^/]*(libEGL_[^/]*|_dri|libqt-plugin-wayland-egl)\.so[^/]*$' "/proc/$app/maps" | sort -u | xargs)
  [ -z "$gl" ] && pass "no GL driver loaded" || fail "GL loaded on Wayland: $gl"
fi
read -r ox oy <<<"${device_at:-0 0}"
if [ "$mode" != wayland ]; then
  [ "$ox $oy" = "328 96" ] && pass "Play placed the device at 328 96" || fail "the device is at $ox $oy"
fi
# weston draws a drop shadow under every undecorated X window, its rectangle and not its shape.
shadow=0
[ "$mode" = xwayland ] || [ "$mode" = session ] && shadow=1
check "the desktop just outside the outline on all four sides" desktop_around play "$ox" "$oy" "$desktop" $shadow

# A left drag on the photograph moves the device by the pointer's offset.
xdotool mousemove $((ox + 184)) $((oy + 330)) mousedown 1
sleep 0.3
xdotool mousemove $((ox + 199)) $((oy + 333))
sleep 0.3
xdotool mousemove $((ox + 214)) $((oy + 335))
sleep 0.3
xdotool mouseup 1
park
if wait_for 30 eval 'shot dragged; only_device dragged && [ "$device_at" = "$((ox + 30)) $((oy + 5))" ]'; then
  pass "drag moved the device 30 right, 5 down"
else
  fail "after the drag the device is at '$device_at', expected $((ox + 30)) $((oy + 5))"
fi
read -r ox oy <<<"$device_at"

# A zoom step keeps the whole device inside the screen (1024 x 768 everywhere here); on an X server it grows
# about its centre and Ctrl+0 brings it back where it was. A Wayland client cannot place itself: there the grown
# device is mapped anew, where the compositor finds it room, and stays there at 100 %.
zoom_inside() {
  local w h x y
  if [ "$mode" = wayland ]; then
    IFS='x+' read -r w h x y <<<"$(changed_box desktop "$1")"
    # The outline's box at 125 % (446 x 709 from 9,6).
    [ "${w:-}x${h:-}" = 446x709 ] || return 1
  else
    read -r x y <<<"$(DISPLAY=${app_env[0]#DISPLAY=} geometry 'Chompo Simulator')"
    read -r w h <<<"$(DISPLAY=${app_env[0]#DISPLAY=} window_size 'Chompo Simulator')"
    # weston's X window manager does not move a mapped window: there the step is undone.
    if [ "${w:-} ${h:-}" != "460 720" ]; then
      case $mode in
        xwayland | session) [ "${w:-} ${h:-}" = "368 576" ] || return 1 ;;
        *) return 1 ;;
      esac
    fi
  fi
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1024 ] && [ $((y + h)) -le 768 ]
}
xdotool mousemove $((ox + 184)) $((oy + 330))
xdotool key ctrl+equal
park
if wait_for 30 eval 'shot zoomed; zoom_inside zoomed'; then
  pass "a zoom step keeps the whole device inside the screen"
else
  fail "after a zoom step the device is not whole on the screen: '$(changed_box desktop zoomed)'"
fi
# Where the step is undone, the player is told so over the device: a dark strip (#202020) of words.
dark_pixels() {
  convert "$work/$1.png" -fill white -opaque 'srgb(32,32,32)' -fill black +opaque white \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
case $mode in
  xwayland | session)
    check "the undone step is said over the device" wait_for 30 eval \
      'shot undone; [ $(($(dark_pixels undone) - $(dark_pixels dragged))) -ge 1500 ]'
    ;;
esac
case $mode in
  xwayland | session) allowed_output="Chompo Simulator: the window manager does not move the device, so a zoom step that would run off the screen is undone" ;;
esac
# The menu is told from the screen before it, with the device where it is then.
before_menu=dragged
if [ "$mode" = wayland ]; then
  IFS='x+' read -r _ _ ox oy <<<"$(changed_box desktop zoomed)"
  read -r ox oy <<<"$((ox - 9)) $((oy - 6))"
  xdotool mousemove $((ox + 230)) $((oy + 412))
  xdotool key ctrl+0
  park
  check "Ctrl+0 brings the device back to its own size, painted" wait_for 30 eval 'shot unzoomed; only_device unzoomed'
  read -r ox oy <<<"$device_at"
  before_menu=unzoomed
else
  xdotool mousemove $((ox + 184)) $((oy + 330))
  xdotool key ctrl+0
  park
  check "Ctrl+0 brings the device back where it was" wait_for 30 eval \
    'shot unzoomed; only_device unzoomed && [ "$device_at" = "$ox $oy" ]'
fi

# The right button on the photograph opens the menu beside the pointer; Esc closes it.
xdotool mousemove $((ox + 184)) $((oy + 330)) click 3
park
menu_open() { [ "$(differs menu 60x60+$((ox + 190))+$((oy + 336)) "$(part "$work/$before_menu.png" 60x60+$((ox + 190))+$((oy + 336)))")" != 0 ]; }
check "right click opened the menu" wait_for 30 eval 'shot menu; menu_open'
xdotool key Escape
check "Esc closed the menu" wait_for 30 eval 'shot menu; ! menu_open'
kill -0 "$app" 2>/dev/null || fail "Esc on the menu ended the program"

# Esc on the device ends the program with status 0, and nothing on its output.
xdotool mousemove $((ox + 184)) $((oy + 330))
xdotool key Escape
finish_app chompo 0 30
e2e_summary
