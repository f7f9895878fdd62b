// The one table of inputs and the key list read from it.
#include "bindings.h"

#include <SDL_gamecontroller.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace chompo {

// Keeps the table of which input does what, answers lookups in it and lets the player change it. A
// Bindings object starts as a copy of kDefaults in rows_, and Key and Pad return the first row
// that fits a press. RebindKey and RebindPad refuse an input that another action has, while Bind
// takes it over; all three call Changed once the rows are altered. SameInput is the one test for a
// clash, used for binding as well as by Faults. KeyList builds its text from the same rows, so
// their order and wording shape what the player reads.
const ActionRow kActions[kActionCount] = {
    {Action::kLeft, "left", true},
    {Action::kUp, "up", true},
    {Action::kRight, "right", true},
    {Action::kDown, "down", true},
    {Action::kAma, "AMA", false},
    {Action::kPro, "PRO", false},
    {Action::kTime, "TIME", false},
    {Action::kZoomIn, "zoom in", true},
    {Action::kZoomOut, "zoom out", true},
    {Action::kZoomReset, "zoom reset", true},
    {Action::kOnTop, "on top", false},
    {Action::kMute, "mute", false},
    {Action::kVolumeDown, "volume down", true},
    {Action::kVolumeUp, "volume up", true},
    {Action::kFade, "fade", false},
    {Action::kCaptions, "captions", false},
    {Action::kPanel, "panel", false},
    {Action::kSuspend, "suspend", false},
    {Action::kSnapshot, "snapshot", false},
    {Action::kKeyList, "key list", false},
    {Action::kSettings, "settings", false},
    {Action::kPlay, "play", false},
    {Action::kAbout, "about", false},
    {Action::kReadme, "readme", false},
    {Action::kWhatsNew, "what's new", false},
    {Action::kManual, "manual", false},
    {Action::kExit, "exit", false},
};

namespace {

// A row of the defaults, as plain data.
struct DefaultRow {
  Input input;
  Action action;
  const char* keys;
  const char* what;
  // A row with false works like the others but is left out of the key list.
  bool listed = true;
};

constexpr Input Key(Qt::Key key, Modifiers modifiers = Modifiers::kNone, std::uint8_t places = kOnDevice) {
  return {Source::kKey, key, modifiers, places};
}
constexpr Input Menu(Qt::Key key) {
  return {Source::kMenuKey, key};
}
constexpr Input PadButton(int button) {
  return {Source::kPadButton, button};
}
constexpr Input Stick(StickDirection direction) {
  return {Source::kPadStick, direction};
}

constexpr Modifiers kCtrl = Modifiers::kControl;
constexpr Modifiers kAnyModifiers = Modifiers::kAny;

// The words of lines shared by several rows.
constexpr const char* kWalk = "Walk the man.";
// KeyList joins rows whose words are equal, so rows meant to share a line should use one constant;
// rewording a single row would give it a line of its own.
constexpr const char* kPress = "Press AMA, PRO or TIME, as a left click does.";
constexpr const char* kZoom = "Zoom in and out: 100, 125, 150, 200, 250, 300 %.";
constexpr const char* kVolume = "Volume down and up, in 8 steps; M keeps its own.";
constexpr const char* kMenuItems = "About, readme, what's new, exit.";
constexpr const char* kPlay = "Play.";
constexpr const char* kFaceButtons =
    "Left, top and right are AMA, PRO and TIME, as on the device:\n"
    "X, Y and B on an Xbox pad, square, triangle and circle on a\n"
    "PlayStation pad; by place, whatever a pad prints on them.";

// The key list shows the rows in this order, a line where the words change. The game steers by the arrows
// alone, so the program's keys take nothing it reads.
constexpr DefaultRow kDefaults[] = {
    {Key(Qt::Key_Left, kAnyModifiers), Action::kLeft, "Arrow keys", kWalk},
    {Key(Qt::Key_Up, kAnyModifiers), Action::kUp, "Arrow keys", kWalk},
    {Key(Qt::Key_Right, kAnyModifiers), Action::kRight, "Arrow keys", kWalk},
    {Key(Qt::Key_Down, kAnyModifiers), Action::kDown, "Arrow keys", kWalk},
    // With no modifier, so that Ctrl+T stays always-on-top.
    {Key(Qt::Key_A), Action::kAma, "A", kPress},
    {Key(Qt::Key_P), Action::kPro, "P", kPress},
    {Key(Qt::Key_T), Action::kTime, "T", kPress},
    {Key(Qt::Key_Plus, kCtrl), Action::kZoomIn, "Ctrl+Plus", kZoom},
    {Key(Qt::Key_Equal, kCtrl), Action::kZoomIn, "Ctrl+=", kZoom, false},  // plus without Shift
    {Key(Qt::Key_Minus, kCtrl), Action::kZoomOut, "Ctrl+Minus", kZoom},
    {Key(Qt::Key_0, kCtrl), Action::kZoomReset, "Ctrl+0", "Back to 100 %. Ctrl+wheel zooms too."},
    {Key(Qt::Key_T, kCtrl), Action::kOnTop, "Ctrl+T", "Keep the device above other windows, or not."},
    {Key(Qt::Key_M), Action::kMute, "M", "Sound off or on."},
    {Key(Qt::Key_Minus), Action::kVolumeDown, "Minus", kVolume},
    {Key(Qt::Key_Plus, Modifiers::kShiftToo), Action::kVolumeUp, "Plus", kVolume},
    {Key(Qt::Key_Equal), Action::kVolumeUp, "=", kVolume},  // plus without Shift
    {Key(Qt::Key_L), Action::kFade, "L", "Segments fade as liquid crystal does, or switch at once."},
    {Key(Qt::Key_C), Action::kCaptions, "C", "Captions of the sounds below the device, or none."},
    {Key(Qt::Key_G), Action::kPanel, "G", "A real panel's look: unlit segments faint, lit ones' shadow; 3 steps, off."},
    {Key(Qt::Key_F5), Action::kSuspend, "F5", "Suspend the game and exit; on the idle device, resume it."},
    {Key(Qt::Key_F12), Action::kSnapshot, "F12", "Save a picture of the device in the Pictures folder."},
    {Key(Qt::Key_H, Modifiers::kNone, kOnDevice | kOnSplash | kOnAbout), Action::kKeyList, "H",
     "All keys in a window; also on the splash and About."},
    {Key(Qt::Key_S, Modifiers::kNone, kOnDevice | kOnSplash), Action::kSettings, "S",
     "Settings and your own keys in a window; also on the splash."},
    {Menu(Qt::Key_F1), Action::kAbout, "F1", kMenuItems},
    {Menu(Qt::Key_F2), Action::kReadme, "F2", kMenuItems},
    {Menu(Qt::Key_F3), Action::kWhatsNew, "F3", kMenuItems},
    {Menu(Qt::Key_F4), Action::kManual, "F4", "The manual; its menu item stays disabled.", false},
    {Menu(Qt::Key_Escape), Action::kExit, "Esc", kMenuItems},
    {Key(Qt::Key_Return, Modifiers::kNone, kOnSplash), Action::kPlay, "Enter", kPlay},
    {Key(Qt::Key_Enter, Modifiers::kNone, kOnSplash), Action::kPlay, "Enter", kPlay},  // on the keypad
    {Key(Qt::Key_Space, Modifiers::kNone, kOnSplash), Action::kPlay, "Space", kPlay},
    {PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Action::kLeft, "D-pad", kWalk},
    {PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), Action::kUp, "D-pad", kWalk},
    {PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Action::kRight, "D-pad", kWalk},
    {PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Action::kDown, "D-pad", kWalk},
    {Stick(kStickLeft), Action::kLeft, "left stick", kWalk},
    {Stick(kStickUp), Action::kUp, "left stick", kWalk},
    {Stick(kStickRight), Action::kRight, "left stick", kWalk},
    {Stick(kStickDown), Action::kDown, "left stick", kWalk},
    // The face buttons across the top of the diamond, left to right, as the device's row reads. SDL names
    // them by where they sit on an Xbox pad; the labels of other pads are not asked.
    {PadButton(SDL_CONTROLLER_BUTTON_X), Action::kAma, "Face buttons", kFaceButtons},
    {PadButton(SDL_CONTROLLER_BUTTON_Y), Action::kPro, "Face buttons", kFaceButtons},
    {PadButton(SDL_CONTROLLER_BUTTON_B), Action::kTime, "Face buttons", kFaceButtons},
    {PadButton(SDL_CONTROLLER_BUTTON_START), Action::kPlay, "Start", "Play, on the splash window."},
};

// The key list's parts, in order: a heading each, and a note at the end of some.
struct Section {
  const char* heading;
  const char* note;
};
// SectionOf returns an index into this table, so the order here and the numbers there must change
// together.
constexpr Section kSections[] = {
    {"Keys on the device window:",
     "Zoom, always-on-top, sound, volume, fade, captions and the panel's look are kept for the next start."},
    {"Keys on the splash window:", nullptr},
    {"A game controller:", nullptr},
};

// The part of the key list a binding shows in: a key that works on the device is the device's.
int SectionOf(const Input& input) {
  if (input.source == Source::kPadButton || input.source == Source::kPadStick) return 2;
  // A key that works in several places is listed once: H and S act on the device too and go to
  // part 0, while Enter, which acts on the splash alone, goes to part 1.
  return input.source == Source::kMenuKey || (input.places & kOnDevice) ? 0 : 1;
}

// Menu shortcuts count as keys, so they clash with plain keys and can be rebound by RebindKey like
// them.
bool IsKey(const Input& input) {
  return input.source == Source::kKey || input.source == Source::kMenuKey;
}

bool Takes(Modifiers wanted, Qt::KeyboardModifiers modifiers) {
  if (wanted == Modifiers::kAny) return true;
  // Alt and Meta rule out each row except those that take any modifiers, so Alt+M does not mute.
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return false;
  const bool control = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  switch (wanted) {
    case Modifiers::kNone: return !control && !shift;
    case Modifiers::kShiftToo: return !control;
    // Shift is ignored with Ctrl, so Ctrl+Plus also works where typing a plus needs Shift.
    case Modifiers::kControl: return control;
    case Modifiers::kAny: break;
  }
  return true;
}

// Whether some key press would match both.
bool Overlap(Modifiers a, Modifiers b) {
  // A row for any modifiers meets every other: Ctrl+Left clashes with the Left arrow's row.
  if (a == Modifiers::kAny || b == Modifiers::kAny) return true;
  // Otherwise only Ctrl separates two rows. T and Ctrl+T can live side by side, but a row for no
  // modifier and one that allows Shift would both take the bare key.
  return (a == Modifiers::kControl) == (b == Modifiers::kControl);
}

// Whether one press of an input would reach both rows.
bool SameInput(const Input& a, const Input& b) {
  if (IsKey(a) && IsKey(b)) {
    // A menu's shortcut acts where the menu is, on the device window, beside the device's keys.
    return a.code == b.code && (a.places & b.places) && Overlap(a.modifiers, b.modifiers);
  }
  // A key and a pad input never match, nor do a pad button and a stick direction with the same
  // number. Places and modifiers play no part for the pad.
  return a.source == b.source && a.code == b.code;
}

// The keys a player can bind, beside the printable ones, and their words.
struct KeyName {
  int key;
  const char* words;
};
// KeyWords looks here before it tries printable characters, so a plus reads as Ctrl+Plus and not
// as Ctrl++. Return and the keypad's Enter share one word, which KeyList then shows once.
constexpr KeyName kKeyNames[] = {
    {Qt::Key_Space, "Space"},
    {Qt::Key_Plus, "Plus"},
    {Qt::Key_Minus, "Minus"},
    {Qt::Key_Escape, "Esc"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Pause, "Pause"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Down, "Down"},
    {Qt::Key_PageUp, "Page Up"},
    {Qt::Key_PageDown, "Page Down"},
};

// SDL's buttons in its order, by where they sit on an Xbox pad.
constexpr const char* kPadButtonNames[SDL_CONTROLLER_BUTTON_MAX] = {
    "button A",    "button B",    "button X",      "button Y",       "Back",     "Guide",      "Start",
    "left stick",  "right stick", "left shoulder", "right shoulder", "D-pad up", "D-pad down", "D-pad left",
    "D-pad right", "Misc",        "paddle 1",      "paddle 2",       "paddle 3", "paddle 4",   "touchpad",
};

// The rows that own picks go, binding in the first one's place, or at the end when there is none.
template <typename Picks>
void ReplaceRows(std::vector<Binding>* rows, Picks own, const Binding& binding) {
  const auto first = std::find_if(rows->begin(), rows->end(), own);
  // Nothing before the first match is erased, so this index still holds after the erase. With rows
  // L, A, B, M, where A and B are picked, it is 1; the erase leaves L, M and the new row lands
  // between them.
  const std::ptrdiff_t at = first - rows->begin();
  // All the picked rows go, so an action that had several keys, such as Ctrl+Plus and Ctrl+= for
  // zoom in, is left with the one new key.
  rows->erase(std::remove_if(rows->begin(), rows->end(), own), rows->end());
  rows->insert(rows->begin() + std::min(at, static_cast<std::ptrdiff_t>(rows->size())), binding);
}

// The sentence of a refusal: the input and the action that has it.
std::string Taken(const std::string& words, Action other) {
  return words + " is already bound to " + RowOf(other).name + ".";
}

}  // namespace

int KeyAndModifiers(const Input& input) {
  // Qt keeps modifier bits apart from key codes, so both fit in one int that KeyWords and
  // RebindKey can split again. Only Ctrl is carried; a row that merely allows Shift gives the bare
  // key.
  return input.code | (input.modifiers == Modifiers::kControl ? static_cast<int>(Qt::ControlModifier) : 0);
}

std::string KeyWords(int key_and_modifiers) {
  const int key = key_and_modifiers & ~Qt::KeyboardModifierMask;
  const int modifiers = key_and_modifiers & Qt::KeyboardModifierMask;
  // Empty words mean that the key cannot be bound, which RebindKey relies on. Any modifier beyond
  // Ctrl and Shift ends here, the keypad's flag among them.
  if (modifiers & ~(Qt::ControlModifier | Qt::ShiftModifier)) return {};
  std::string words;
  for (const KeyName& name : kKeyNames) {
    if (name.key == key) words = name.words;
  }
  // Qt numbers the function keys in a row, so F3 is two past F1 and gives "F3".
  if (words.empty() && key >= Qt::Key_F1 && key <= Qt::Key_F24)
    words = "F" + std::to_string(key - Qt::Key_F1 + 1);
  // Qt's codes for these keys are their ASCII characters, with letters in upper case, so the code
  // itself is the word: Key_T gives "T".
  if (words.empty() && key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
    words = std::string(1, static_cast<char>(key));
  if (words.empty()) return {};
  // Shift is not named, since a binding made with it also takes the key without it.
  if (modifiers & Qt::ControlModifier) words = "Ctrl+" + words;
  return words;
}

std::string PadWords(int button) {
  if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return {};
  return kPadButtonNames[button];
}

Bindings::Bindings() {
  for (const DefaultRow& row : kDefaults)
    rows_.push_back({row.input, row.action, row.keys, row.what, row.listed});
}

const Bindings& DefaultBindings() {
  // Built at the first call and shared from then on; const, so a caller who wants changes needs a
  // copy.
  static const Bindings defaults;
  return defaults;
}

Bindings& Bindings::operator=(const Bindings& other) {
  rows_ = other.rows_;
  // Called after the rows are in place, so that whatever it sets off finds the new ones.
  Changed();
  return *this;
}

void Bindings::Bind(const Binding& binding) {
  auto same = [&](const Binding& row) { return SameInput(row.input, binding.input); };
  auto it = std::find_if(rows_.begin(), rows_.end(), same);
  if (it == rows_.end()) {
    rows_.push_back(binding);
  } else {
    *it = binding;
    // The new row would match the test itself, so the search starts behind it. What goes are
    // further rows for the same input, which can exist when the new binding covers more modifiers
    // or places than the old one did.
    rows_.erase(std::remove_if(std::next(it), rows_.end(), same), rows_.end());
  }
  Changed();
}

// Returns an empty string on success, or else the sentence to show. The checks all come before the
// first change, so a refusal leaves the rows as they were.
std::string Bindings::RebindKey(Action action, int key_and_modifiers) {
  const std::string words = KeyWords(key_and_modifiers);
  if (words.empty()) return "That key cannot be bound.";
  auto own = [&](const Binding& row) { return row.action == action && IsKey(row.input); };
  const auto first = std::find_if(rows_.begin(), rows_.end(), own);
  // Where and how the action's keys act now, and the words of its line.
  Binding binding{{Source::kKey, 0}, action, words, RowOf(action).name};
  if (first != rows_.end()) {
    // The whole input is copied for its source and places: About stays a menu shortcut, and the
    // key list's key keeps working on the splash and About. Code and modifiers are overwritten
    // below.
    binding.input = first->input;
    binding.what = first->what;
    binding.listed = first->listed;  // the manual's F4 stays out of the list
  }
  binding.input.code = key_and_modifiers & ~Qt::KeyboardModifierMask;
  const int modifiers = key_and_modifiers & Qt::KeyboardModifierMask;
  // Ctrl goes before Shift, so Ctrl+Shift+K is stored as Ctrl+K, which takes the press with or
  // without Shift.
  binding.input.modifiers = modifiers & Qt::ControlModifier ? Modifiers::kControl
                            : modifiers & Qt::ShiftModifier ? Modifiers::kShiftToo
                                                            : Modifiers::kNone;
  for (const Binding& row : rows_) {
    // The action's own rows are passed over, so choosing the key it already has succeeds. Asking
    // for T for mute is refused with "T is already bound to TIME."
    if (row.action != action && SameInput(row.input, binding.input)) return Taken(words, row.action);
  }
  ReplaceRows(&rows_, own, binding);
  Changed();
  return {};
}

std::string Bindings::RebindPad(Action action, int button) {
  const std::string words = PadWords(button);
  if (words.empty()) return "That button cannot be bound.";
  // A button that already belongs to this action is let through.
  if (const std::optional<Action> other = Pad(Source::kPadButton, button); other && *other != action)
    return Taken(words, *other);
  auto own = [&](const Binding& row) {
    // Stick rows are not counted as the action's own, so giving left another button replaces the
    // D-pad's row and keeps the stick steering.
    return row.action == action && row.input.source == Source::kPadButton;
  };
  const auto first = std::find_if(rows_.begin(), rows_.end(), own);
  Binding binding{{Source::kPadButton, button}, action, words, RowOf(action).name};
  if (first != rows_.end()) {
    binding.what = first->what;
  } else {
    // An action new to the pad says on the pad's lines what its keys say.
    const auto key = std::find_if(rows_.begin(), rows_.end(), [&](const Binding& row) {
      return row.action == action && IsKey(row.input);
    });
    // Mute put on a pad button thus reads "Sound off or on." there; without a key row the action's
    // plain name remains.
    if (key != rows_.end()) binding.what = key->what;
  }
  ReplaceRows(&rows_, own, binding);
  Changed();
  return {};
}

// Finds plain keys only; a row for a menu shortcut is never returned, whatever the key. The
// pointer leads into rows_ and must not be kept across a change of the bindings.
const Binding* Bindings::Key(KeyPlace place, int key, Qt::KeyboardModifiers modifiers) const {
  for (const Binding& row : rows_) {
    if (row.input.source == Source::kKey && row.input.code == key && (row.input.places & place) &&
        Takes(row.input.modifiers, modifiers)) {
      return &row;
    }
  }
  return nullptr;
}

// Places are not tested, so a row such as Start for play is found whichever window is showing; the
// caller has to judge whether the action fits there.
std::optional<Action> Bindings::Pad(Source source, int code) const {
  for (const Binding& row : rows_) {
    if (row.input.source == source && row.input.code == code) return row.action;
  }
  return std::nullopt;
}

std::vector<const Binding*> Bindings::InputsOf(Action action, Source source, bool listed_only) const {
  // These pointers lead into rows_ as well and last only until the rows change.
  std::vector<const Binding*> inputs;
  for (const Binding& row : rows_) {
    if (row.action == action && row.input.source == source && (row.listed || !listed_only))
      inputs.push_back(&row);
  }
  return inputs;
}

std::vector<KeyListLine> Bindings::KeyList() const {
  std::vector<KeyListLine> list;
  for (int section = 0; section < static_cast<int>(std::size(kSections)); ++section) {
    std::vector<KeyListLine> lines;
    for (const Binding& row : rows_) {
      if (!row.listed || SectionOf(row.input) != section) continue;
      // Lines are joined only within one part, so the arrow keys and the D-pad each get their own
      // line for walking.
      auto line =
          std::find_if(lines.begin(), lines.end(), [&](const KeyListLine& l) { return l.what == row.what; });
      if (line == lines.end()) {
        lines.push_back({KeyListLine::Kind::kKeys, row.keys, row.what});
        continue;
      }
      // Several keys of one line, each named once.
      bool named = false;
      // Compares whole names between the separators, since a plain text search would find F1
      // inside F12. At the last name find gives npos, which is cut to the length, and the start
      // then moves past the end and stops the loop. The volume rows come out as "Minus, Plus, =".
      for (std::size_t start = 0; start <= line->keys.size();) {
        const std::size_t end = std::min(line->keys.find(", ", start), line->keys.size());
        named = named || line->keys.compare(start, end - start, row.keys) == 0;
        start = end + 2;
      }
      if (!named) line->keys += ", " + row.keys;
    }
    // A part with no rows drops its heading and its note too.
    if (lines.empty()) continue;
    list.push_back({KeyListLine::Kind::kHeading, {}, kSections[section].heading});
    list.insert(list.end(), lines.begin(), lines.end());
    if (kSections[section].note) list.push_back({KeyListLine::Kind::kNote, {}, kSections[section].note});
  }
  return list;
}

std::vector<std::string> Bindings::Faults() const {
  std::vector<std::string> faults;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Binding& row = rows_[i];
    const std::string name = "'" + row.keys + "' (" + RowOf(row.action).name + ")";
    if (row.keys.empty() || row.what.empty()) faults.push_back(name + " has no words");
    // Starting behind row i reports each clashing pair once. Two rows for the same action count as
    // well if one press would reach both.
    for (std::size_t j = i + 1; j < rows_.size(); ++j) {
      if (SameInput(row.input, rows_[j].input)) {
        faults.push_back(name + " is bound again to " + RowOf(rows_[j].action).name);
      }
    }
  }
  return faults;
}

}  // namespace chompo
