// Every input's one way to the game: the keyboard, a controller and assistive technology press the same
// buttons and keys, through one table of the device's blue buttons and one of the program's own keys.
#pragma once

#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>
#include <optional>

namespace chompo {

// The device's three blue buttons, left to right.
enum class BlueButton : std::uint8_t { kAma, kPro, kTime };
inline constexpr int kBlueButtonCount = 3;

// A blue button: its element on the face, what assistive technology calls it, and the game's handlers for a
// press (by the left mouse button or another), a release, and a click between the two.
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

// What an input asks of the program rather than of the game.
enum class Command : std::uint8_t {
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kOnTop,  // toggles
  kMute,   // toggles
  kPlay,   // the splash's Play
  kKeyList,  // the window that lists every key
  kVolumeDown,
  kVolumeUp,
  kFade,      // toggles
  kCaptions,  // toggles
  kSuspend,   // suspends the running game and ends the program, or resumes the suspended one
  kSnapshot,
};

// The windows whose keys the controls read.
enum KeyPlace : std::uint8_t { kOnDevice = 1, kOnSplash = 2, kOnAbout = 4 };

// A key of the device window that the game does not read. The game steers by the arrows alone, so taking these
// keys changes nothing it does.
struct KeyRow {
  Qt::Key key;
  bool control;  // with Ctrl, Shift or not; otherwise with no modifier at all, unless shift_too
  Command command;
  bool repeats;  // a held key acts again at each repeat
  std::uint8_t places = kOnDevice;  // KeyPlace bits: where the key acts
  bool shift_too = false;  // without Ctrl: with Shift as well, for a key most layouts type with it
};
inline constexpr KeyRow kKeys[] = {
    {Qt::Key_Plus, true, Command::kZoomIn, true},
    {Qt::Key_Equal, true, Command::kZoomIn, true},  // plus without Shift
    {Qt::Key_Minus, true, Command::kZoomOut, true},
    {Qt::Key_0, true, Command::kZoomReset, true},
    {Qt::Key_T, true, Command::kOnTop, false},
    {Qt::Key_M, false, Command::kMute, false},
    {Qt::Key_Minus, false, Command::kVolumeDown, true},
    {Qt::Key_Plus, false, Command::kVolumeUp, true, kOnDevice, true},
    {Qt::Key_Equal, false, Command::kVolumeUp, true},  // plus without Shift
    {Qt::Key_L, false, Command::kFade, false},
    {Qt::Key_C, false, Command::kCaptions, false},
    {Qt::Key_F5, false, Command::kSuspend, false},
    {Qt::Key_F12, false, Command::kSnapshot, false},
    {Qt::Key_H, false, Command::kKeyList, false, kOnDevice | kOnSplash | kOnAbout},
    {Qt::Key_Return, false, Command::kPlay, false, kOnSplash},
    {Qt::Key_Enter, false, Command::kPlay, false, kOnSplash},  // on the keypad
    {Qt::Key_Space, false, Command::kPlay, false, kOnSplash},
};

// A key that works a blue button of the device window as the left mouse button does: held, the button looks
// pressed; let go, it clicks.
struct ButtonKeyRow {
  Qt::Key key;
  BlueButton button;
};
inline constexpr ButtonKeyRow kButtonKeys[] = {
    {Qt::Key_A, BlueButton::kAma},
    {Qt::Key_P, BlueButton::kPro},
    {Qt::Key_T, BlueButton::kTime},
};

// Hands each input to the game's handlers, or as a command to whoever takes the commands.
class Controls {
 public:
  // buttons: the handlers behind the blue buttons, in BlueButton order; a test passes its own.
  explicit Controls(const BlueButtonRow* buttons = kBlueButtons) : buttons_(buttons) {}

  // Where commands go; without a handler they are dropped.
  void SetCommandHandler(std::function<void(Command)> handler) { command_handler_ = std::move(handler); }
  void Perform(Command command);

  // A key pressed or repeating on the device window: a command of kKeys, or else the game's key, whatever it is.
  void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeat);
  // A key let go (repeats are no release): the game darkens every lit arrow, whichever key it was.
  void KeyUp(int key);
  // The keyboard's focus left the device window: a blue button held by its key comes back up, without a click.
  void KeysLost();
  // A key pressed on the splash or the About window (a KeyPlace); true if it was one of theirs.
  bool WindowKey(KeyPlace place, int key, Qt::KeyboardModifiers modifiers, bool repeat);
  // An arrow key in the game's own codes (kKeyLeft...), as a controller's d-pad and stick give them.
  void ArrowDown(int game_key);
  void ArrowUp(int game_key);

  // A blue button pressed, by the left mouse button or another.
  void ButtonDown(BlueButton button, bool left_button);
  // ... and let go; clicked: a left press released over the button itself.
  void ButtonUp(BlueButton button, bool clicked);
  // Down and up again as a left click: what a screen reader's "press" and a controller's button do.
  void Press(BlueButton button);

  // The blue button whose face element has this name.
  std::optional<BlueButton> ButtonOf(const char* element) const;
  const BlueButtonRow& Row(BlueButton button) const { return buttons_[static_cast<int>(button)]; }

 private:
  const BlueButtonRow* buttons_;
  std::function<void(Command)> command_handler_;
  bool key_held_[kBlueButtonCount] = {};  // pressed by its key and not yet let go
};

}  // namespace chompo
