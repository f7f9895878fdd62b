// Every input's one way to the game: the keyboard, a controller, the menu and assistive technology all ask
// for the actions of the bindings; the blue buttons are pressed the one way the mouse presses them.
#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "bindings.h"
#include "facade.h"

namespace chompo {

// The device's three blue buttons, left to right.
enum class BlueButton : std::uint8_t { kAma, kPro, kTime };
inline constexpr int kBlueButtonCount = 3;

inline Action ActionOf(BlueButton button) {
  return static_cast<Action>(static_cast<int>(Action::kAma) + static_cast<int>(button));
}
inline BlueButton BlueButtonOf(Action action) {
  return static_cast<BlueButton>(static_cast<int>(action) - static_cast<int>(Action::kAma));
}

// A blue button: its element on the face, what assistive technology calls it and says it does (the keys that
// press it follow from the bindings), and the game's handlers for a press (by the left mouse button or
// another), a release, and a click between the two.
struct BlueButtonRow {
  const char* element;
  const char* name;
  const char* description;
  void (*mouse_down)(bool left_button);
  void (*mouse_up)();
  void (*click)();
};
// The game's own, in BlueButton order.
extern const BlueButtonRow kBlueButtons[kBlueButtonCount];

// The player's own bindings in the settings file, one integer for each action rebound: "Key.ZoomIn" its key
// with Qt's modifier bits, "Pad.Ama" its controller button in SDL's numbering. Absent or -1: the defaults.
std::string SettingName(Action action, Source source);
// Binds what the store holds, as far as it makes sense: a value that is no key, or would take another
// action's input, is passed over with one line each of why (for stderr), the default kept. Writes nothing.
std::vector<std::string> RestoreBindings(SettingsStore& store, Bindings* bindings);
// Rebinds as Bindings::RebindKey or RebindPad do (source kKey or kPadButton) and stores it when done.
std::string RebindAndStore(SettingsStore& store, Bindings* bindings, Action action, Source source, int code);
// The defaults again, and the stored rebindings gone.
void ResetBindings(SettingsStore& store, Bindings* bindings);

// Hands each action to the game's handlers, or as a command to whoever takes the commands.
class Controls {
 public:
  // buttons: the handlers behind the blue buttons, in BlueButton order; a test passes its own.
  explicit Controls(const BlueButtonRow* buttons = kBlueButtons) : buttons_(buttons) {}

  // Where the program's commands go; without a handler they are dropped.
  void SetCommandHandler(std::function<void(Action)> handler) { command_handler_ = std::move(handler); }
  // The bindings the keyboard, the controllers and the menu read; changeable while the program runs.
  Bindings& Inputs() { return bindings_; }
  const Bindings& Inputs() const { return bindings_; }

  // An action's input went down, or repeats while held: an arrow lights and steps each time, a blue button is
  // pressed as by the left mouse button (a repeat presses nothing more), a command acts (on a repeat only if
  // it repeats).
  void ActionDown(Action action, bool repeat = false);
  // ... and let go; clicked false when the input went away instead (a blue button then comes back up without
  // its click).
  void ActionUp(Action action, bool clicked = true);
  // Down and up again: what a screen reader's "press" and a menu item do.
  void Press(Action action);

  // A key pressed or repeating on a window (a KeyPlace): true if it is bound there.
  bool KeyDown(KeyPlace place, int key, Qt::KeyboardModifiers modifiers, bool repeat);
  // A key of the device window let go (repeats are no release).
  void KeyUp(int key);
  // The keyboard's focus left the device window: a blue button held by its key comes back up, without a
  // click.
  void KeysLost();

  // The mouse: a blue button pressed, by the left mouse button or another...
  void ButtonDown(BlueButton button, bool left_button);
  // ... and let go; clicked: a left press released over the button itself.
  void ButtonUp(BlueButton button, bool clicked);

  // The blue button whose face element has this name.
  std::optional<BlueButton> ButtonOf(const char* element) const;
  const BlueButtonRow& Row(BlueButton button) const { return buttons_[static_cast<int>(button)]; }

 private:
  const BlueButtonRow* buttons_;
  Bindings bindings_;
  std::function<void(Action)> command_handler_;
  int held_by_key_[kBlueButtonCount] = {};  // the key that pressed it and is not yet let go; 0 for none
};

}  // namespace chompo
