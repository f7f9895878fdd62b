// The one table of inputs: every key, menu shortcut and controller input, the action it stands for, and the
// words that --help, the key window and a screen reader use for it.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chompo {

// Everything an input can ask for: the game's own (the arrows, the blue buttons) and the program's commands.
enum class Action : std::uint8_t {
  kLeft,
  kUp,
  kRight,
  kDown,
  kAma,
  kPro,
  kTime,
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kOnTop,  // toggles
  kMute,   // toggles
  kVolumeDown,
  kVolumeUp,
  kFade,      // toggles
  kCaptions,  // toggles
  kPanel,     // steps through the panel's looks, then off
  kSuspend,   // suspends the running game and ends the program, or resumes the suspended one
  kSnapshot,
  kKeyList,   // the window that lists every key
  kSettings,  // the settings window
  kPlay,     // the splash's Play
  kAbout,
  kReadme,
  kWhatsNew,
  kManual,  // its menu item stays disabled
  kExit,
};
inline constexpr int kActionCount = 27;

// What each action is: its name (for messages and tests) and whether a held key acts again at each repeat.
struct ActionRow {
  Action action;
  const char* name;
  bool repeats;
};
// In Action order.
extern const ActionRow kActions[kActionCount];
inline const ActionRow& RowOf(Action action) { return kActions[static_cast<int>(action)]; }
inline bool IsArrow(Action action) { return action <= Action::kDown; }
inline bool IsBlueButton(Action action) { return action >= Action::kAma && action <= Action::kTime; }
// The game's own: an arrow or a blue button. The rest are the program's commands.
inline bool IsGameAction(Action action) { return action <= Action::kTime; }

// The windows whose keys the controls read.
enum KeyPlace : std::uint8_t { kOnDevice = 1, kOnSplash = 2, kOnAbout = 4 };

// What an input is.
enum class Source : std::uint8_t {
  kKey,        // a key typed on one of the program's windows
  kMenuKey,    // the shortcut of a menu item; acts where the menu is, on the device window
  kPadButton,  // a controller's button, in SDL's numbering of the places on a pad
  kPadStick,   // the left stick pushed one way, a StickDirection
};
enum StickDirection : int { kStickLeft, kStickUp, kStickRight, kStickDown };

// The modifiers a key wants. Alt and Meta belong to the desktop: only kAny takes them. The keypad's is
// ignored.
enum class Modifiers : std::uint8_t {
  kNone,
  kShiftToo,  // none, or Shift, for a key most layouts type with it
  kControl,   // Ctrl, with Shift or not
  kAny,
};

struct Input {
  Source source;
  int code;                                // a Qt::Key for keys, SDL's button number, or a StickDirection
  Modifiers modifiers = Modifiers::kNone;  // keys only
  std::uint8_t places = kOnDevice;         // keys only: KeyPlace bits, the windows where it acts
};

// One input bound to one action, with its words. Rows of one line of the key list share what, and name their
// inputs in keys: a group may share its name ("Arrow keys"), shown once.
struct Binding {
  Input input;
  Action action;
  std::string keys;    // the input in a user's words, as the key list names it
  std::string what;    // what it does, in the key list's words
  bool listed = true;  // false for a second key of a listed one (= beside Plus): bound, but not shown
};

// One line of the key list: a heading, a note under the last heading, or keys and what they do. A line break
// in what they do continues the same entry.
struct KeyListLine {
  enum class Kind : std::uint8_t { kHeading, kNote, kKeys };
  Kind kind;
  std::string keys;
  std::string what;
};

// The bindings in force: the defaults at first, changeable while the program runs.
class Bindings {
 public:
  // The program's own keys and controller inputs.
  Bindings();
  explicit Bindings(std::vector<Binding> rows) : rows_(std::move(rows)) {}
  Bindings(const Bindings& other) : rows_(other.rows_) {}
  Bindings& operator=(const Bindings& other);  // keeps this table's listener

  const std::vector<Binding>& Rows() const { return rows_; }
  // Binds the input anew: the rows that a press of it would reach go, the first one's place in the list taken
  // by the new row; an input bound nowhere yet is added at the end.
  void Bind(const Binding& binding);
  // Binds the action's keys anew, all of them: key_and_modifiers is a Qt::Key with Ctrl or Shift bits (Shift:
  // with Shift or without, as for a key most layouts type with it). It acts where the action's keys act, as
  // its menu item's shortcut for a menu action. Empty when done; else why not, in a sentence naming the action
  // that has the key already, and nothing changes.
  std::string RebindKey(Action action, int key_and_modifiers);
  // ... and its controller buttons: button in SDL's numbering.
  std::string RebindPad(Action action, int button);
  // Called after each change of the table, so that what copies from it (the menu's shortcuts) follows at once;
  // what reads it each time it shows needs none. One listener; a copy of the table does not take it, and
  // another table assigned to this one is a change it is told of.
  void SetChangeListener(std::function<void()> changed) { changed_ = std::move(changed); }

  // The binding of a key typed on a window of place with these modifiers, if any.
  const Binding* Key(KeyPlace place, int key, Qt::KeyboardModifiers modifiers) const;
  // The action of a controller's button or stick direction, if any.
  std::optional<Action> Pad(Source source, int code) const;
  // The inputs of one source bound to an action, in the table's order; listed ones only, if asked.
  std::vector<const Binding*> InputsOf(Action action, Source source, bool listed_only = false) const;

  // The key list as --help prints it and the key window shows it: the headings, the listed inputs' lines and
  // the notes.
  std::vector<KeyListLine> KeyList() const;
  // What is wrong with the table, one line each: a binding without words, an input bound twice in the same
  // place. Empty when it is sound.
  std::vector<std::string> Faults() const;

 private:
  void Changed() const {
    if (changed_) changed_();
  }

  std::vector<Binding> rows_;
  std::function<void()> changed_;
};

// A key binding's Qt key code with its Qt modifier bits, as a shortcut or KeyWords takes it.
int KeyAndModifiers(const Input& input);
// A key with its Qt modifier bits in a user's words ("Ctrl+J"); empty for a key that cannot be bound.
std::string KeyWords(int key_and_modifiers);
// A controller's button in a user's words ("button Y"); empty for none.
std::string PadWords(int button);

// The defaults, for whoever reads them without a running program (--help).
const Bindings& DefaultBindings();

}  // namespace chompo
