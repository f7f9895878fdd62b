#!/usr/bin/env python3
"""Walks the running program as a screen reader does, through AT-SPI: presses Play and TIME by their accessible
actions, types A, and reads the read-out and its change events; then opens the settings window with S, turns
the captions on by the check box's action and finds them kept in the settings file. Prints one "ok:" or "FAIL:"
line per check."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = "Chompo Simulator"
failures = 0


def check(what, good, detail=""):
    global failures
    print(("ok: " if good else "FAIL: ") + what + ("" if good else f" ({detail})"), flush=True)
    failures += 0 if good else 1


def find_app(deadline):
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == APP:
                return app
        time.sleep(0.2)
    return None


def find(root, predicate):
    return pyatspi.findDescendant(root, predicate)


def named(name, role=None):
    return lambda a: a is not None and a.name == name and (role is None or a.getRole() == role)


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" in names or "press" in names:
        return action.doAction(names.index("Press" if "Press" in names else "press"))
    return action.doAction(0) if action.nActions else False


def find_read_out(device, deadline):
    """The device's first child, once the bridge answers for its text: on a loaded machine the first look can
    come before the device's parts are registered."""
    while time.monotonic() < deadline:
        try:
            candidate = find(device, named("Read-out")) or device.getChildAtIndex(0)
            if candidate is not None:
                candidate.queryText()
                return candidate
        except (NotImplementedError, GLib.GError):
            pass
        time.sleep(0.2)
    return None


def read_out_text(read_out):
    text = read_out.queryText()
    return text.getText(0, -1)


def main():
    app = find_app(time.monotonic() + 60)
    if app is None:
        check("the program is on the accessibility bus", False, "not found within 60 s")
        return 1
    check("the program is on the accessibility bus", True)

    splash = find(app, named("About Chompo..."))
    check("the splash is a dialog", splash is not None and splash.getRole() == pyatspi.ROLE_DIALOG,
          splash and splash.getRoleName())
    links = [find(app, lambda a, n=n: a is not None and a.getRole() == pyatspi.ROLE_LINK and n in a.name)
             for n in ("@", "https://")]
    for link in links:
        ok = link is not None and link.queryAction().nActions > 0
        check("a splash link can be pressed: " + (link.name if link else "?"), ok, "no link or no action")
    play = find(app, named("- PLAY -", pyatspi.ROLE_PUSH_BUTTON))
    check("Play is a push button", play is not None)
    if play is None:
        return 1
    press(play)

    deadline = time.monotonic() + 30
    device = None
    while device is None and time.monotonic() < deadline:
        device = find(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_FRAME and a.name == APP and
                      a.getState().contains(pyatspi.STATE_SHOWING))
        time.sleep(0.2)
    check("Play brings the device, a frame", device is not None)
    if device is None:
        return 1
    read_out = find_read_out(device, time.monotonic() + 20)
    check("the read-out offers its text", read_out is not None)
    if read_out is None:
        return 1
    buttons = {b: find(device, named(b, pyatspi.ROLE_PUSH_BUTTON)) for b in ("AMA", "PRO", "TIME")}
    check("AMA, PRO and TIME are push buttons", all(buttons.values()), buttons)
    for name, button in buttons.items():
        if button is not None:
            key = name[0]
            check(f"{name}'s description names its key {key}", f"key {key}" in button.description,
                  button.description)

    heard = []
    def on_event(event):
        if event.source is not None and event.source.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC):
            try:
                heard.append((time.monotonic(), event.type, read_out_text(event.source)))
            except NotImplementedError:
                pass  # an event of a part that has gone since; the next one is read
    pyatspi.Registry.registerEventListener(on_event, "object:text-changed", "object:property-change:accessible-name")

    loop = GLib.MainLoop()
    said = {}
    def run_for(seconds):
        GLib.timeout_add(int(seconds * 1000), loop.quit)
        loop.run()

    # TIME on the idle device, by its accessible action: the clock, ticking every second.
    press(buttons["TIME"])
    run_for(3.5)
    read_out = find_read_out(device, time.monotonic() + 20) or read_out
    said["time"] = read_out_text(read_out)
    check("TIME's action shows the clock on the read-out's text", said["time"].startswith("Time "), said["time"])
    clock_events = [h for h in heard if h[2].startswith("Time ")]
    check("the clock's ticks are heard as change events", len(clock_events) >= 2, len(clock_events))

    # A from the keyboard: the amateur start screen, then the level.
    heard.clear()
    subprocess.run(["xdotool", "key", "a"], check=False)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and not any(h[2].startswith("Amateur") for h in heard):
        run_for(0.3)
    read_out = find_read_out(device, time.monotonic() + 20) or read_out
    said["ama"] = read_out_text(read_out)
    check("the key A starts an amateur game, heard", any(h[2].startswith("Amateur, high score") for h in heard),
          [h[2] for h in heard])
    run_for(4.5)
    check("the level intro follows, heard", any(h[2] == "Level 1" for h in heard), [h[2] for h in heard])
    # Each change is told twice over, as a new name and as new text (the old text's removal before it).
    inserted = [h[2] for h in heard if h[1].startswith("object:text-changed:insert")]
    check("the changes are heard as text too", "Level 1" in inserted, inserted)
    # No storm: at most two changes told in any second.
    times = [h[0] for h in heard if h[1].startswith("object:property-change")]
    worst = max((sum(1 for u in times if t <= u < t + 1.0) for t in times), default=0)
    check("at most 2 changes told a second", 0 < worst <= 2, worst)
    pyatspi.Registry.deregisterEventListener(on_event, "object:text-changed",
                                             "object:property-change:accessible-name")
    change_a_setting(app)
    return 1 if failures else 0


def wait_until(seconds, predicate):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = predicate()
            if found:
                return found
        except (NotImplementedError, GLib.GError):
            pass  # a part that went or is not registered yet; asked again
        time.sleep(0.2)
    return None


def settings_file_says(line):
    path = os.path.join(os.environ["XDG_CONFIG_HOME"], "Tarvex", "Chompo.conf")
    try:
        with open(path, encoding="utf-8") as f:
            return line in f.read().splitlines()
    except OSError:
        return False


def change_a_setting(app):
    """S on the device opens the settings window; the captions' check box, found by its role and name, is turned
    on by its action, and the program keeps that in its settings file as the key C would."""
    subprocess.run(["xdotool", "key", "s"], check=False)
    settings = wait_until(30, lambda: find(app, lambda a: a is not None and a.getRole() == pyatspi.ROLE_DIALOG and
                                           a.name == "Chompo Simulator settings" and
                                           a.getState().contains(pyatspi.STATE_SHOWING)))
    check("S opens the settings window, a dialog", settings is not None)
    if settings is None:
        return
    captions = wait_until(20, lambda: find(settings, lambda a: a is not None and
                                           a.getRole() == pyatspi.ROLE_CHECK_BOX and
                                           a.name.startswith("Captions of the sounds: ")))
    check("the captions are a check box named with their value", captions is not None and
          captions.name == "Captions of the sounds: off", captions and captions.name)
    if captions is None:
        return
    check("the captions are off before", not settings_file_says("Captions=1"))
    press(captions)
    renamed = wait_until(20, lambda: captions.name == "Captions of the sounds: on")
    check("its action turns the captions on, and its name says so", renamed, captions.name)
    kept = wait_until(20, lambda: settings_file_says("Captions=1"))
    check("the settings file keeps the captions on", kept)
    # Esc closes it, and the device has the keys again.
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    gone = wait_until(20, lambda: not settings.getState().contains(pyatspi.STATE_SHOWING))
    check("Esc closes the settings window", gone)
    subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + APP + "$", "windowfocus", "--sync"],
                   check=False, timeout=30)


if __name__ == "__main__":
    sys.exit(main())
