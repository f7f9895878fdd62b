// Every key and controller button the program answers, in one table: --help prints it and the key window
// shows it. A new key of the device window gets its line here (and a .KEY line in the manual page).
#pragma once

namespace chompo {

// One line: keys, several split by ", ", and what they do. A line without keys (nullptr) is a heading; one
// with empty keys a note under the last heading. A line break in what they do continues the same entry.
struct KeyHelpRow {
  const char* keys;
  const char* what;
};

inline constexpr KeyHelpRow kKeyHelp[] = {
    {nullptr, "Keys on the device window:"},
    {"Arrow keys", "Walk the man."},
    {"A, P, T", "Press AMA, PRO or TIME, as a left click does."},
    {"Ctrl+Plus, Ctrl+Minus", "Zoom in and out: 100, 125, 150, 200, 250, 300 %."},
    {"Ctrl+0", "Back to 100 %. Ctrl+wheel zooms too."},
    {"Ctrl+T", "Keep the device above other windows, or not."},
    {"M", "Sound off or on."},
    {"Minus, Plus, =", "Volume down and up, in 8 steps; M keeps its own."},
    {"L", "Segments fade as liquid crystal does, or switch at once."},
    {"C", "Captions of the sounds below the device, or none."},
    {"F5", "Suspend the game and exit; on the idle device, resume it."},
    {"F12", "Save a picture of the device in the Pictures folder."},
    {"H", "All keys in a window; also on the splash and About."},
    {"F1, F2, F3, Esc", "About, readme, what's new, exit."},
    {"", "Zoom, always-on-top, sound, volume, fade and captions are kept for the next start."},
    {nullptr, "Keys on the splash window:"},
    {"Enter, Space", "Play."},
    {nullptr, "A game controller:"},
    {"D-pad, left stick", "Walk the man."},
    {"Face buttons", "Left, top and right are AMA, PRO and TIME, as on the device:\n"
                     "X, Y and B on an Xbox pad, square, triangle and circle on a\n"
                     "PlayStation pad; by place, whatever a pad prints on them."},
    {"Start", "Play, on the splash window."},
};

}  // namespace chompo
