// Every input's one way to the game: the blue buttons, the arrows, the program's own keys.
#include "controls.h"

#include <cstring>

#include "game.h"

namespace chompo {

const BlueButtonRow kBlueButtons[kBlueButtonCount] = {
    {"Puls_Ama", "AMA", "Starts an amateur game, with two ghosts; key A", Puls_AmaMouseDown, Puls_AmaMouseUp,
     Puls_AmaClick},
    {"Puls_Pro", "PRO", "Starts a professional game, with three ghosts; key P", Puls_ProMouseDown,
     Puls_ProMouseUp, Puls_ProClick},
    {"Puls_Time", "TIME", "Shows the time of day while no game runs; key T", Puls_TimeMouseDown,
     Puls_TimeMouseUp, Puls_TimeClick},
};

namespace {

struct ArrowRow {
  Qt::Key key;
  int game_key;
};
constexpr ArrowRow kArrows[] = {
    {Qt::Key_Left, kKeyLeft}, {Qt::Key_Up, kKeyUp}, {Qt::Key_Right, kKeyRight}, {Qt::Key_Down, kKeyDown}};

// The game speaks in virtual-key codes and reads only the arrows: every other key is 0 to it.
int GameKey(int key) {
  for (const ArrowRow& row : kArrows) {
    if (row.key == key) return row.game_key;
  }
  return 0;
}

bool Plain(Qt::KeyboardModifiers modifiers) {
  return !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
}

const KeyRow* CommandKey(int key, Qt::KeyboardModifiers modifiers, KeyPlace place) {
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return nullptr;
  const bool control = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  for (const KeyRow& row : kKeys) {
    if (row.key == key && row.control == control && (control || !shift || row.shift_too) && (row.places & place))
      return &row;
  }
  return nullptr;
}

const ButtonKeyRow* ButtonKey(int key) {
  for (const ButtonKeyRow& row : kButtonKeys) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

}  // namespace

void Controls::Perform(Command command) {
  if (command_handler_) command_handler_(command);
}

void Controls::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeat) {
  if (const KeyRow* row = CommandKey(key, modifiers, kOnDevice)) {
    if (!repeat || row->repeats) Perform(row->command);
    return;
  }
  if (const ButtonKeyRow* row = ButtonKey(key); row && Plain(modifiers)) {
    // Pressed once however long it is held, as the mouse button is.
    bool& held = key_held_[static_cast<int>(row->button)];
    if (!held) {
      held = true;
      ButtonDown(row->button, true);
    }
    return;
  }
  // Repeats too: the game lights the arrow again and tries another step.
  FormKeyDown(GameKey(key));
}

void Controls::KeyUp(int key) {
  // Let go with or without the modifier it was pressed without: the button comes back up either way.
  if (const ButtonKeyRow* row = ButtonKey(key); row && key_held_[static_cast<int>(row->button)]) {
    key_held_[static_cast<int>(row->button)] = false;
    ButtonUp(row->button, true);
  }
  FormKeyUp(GameKey(key));
}

void Controls::KeysLost() {
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (!key_held_[b]) continue;
    key_held_[b] = false;
    ButtonUp(static_cast<BlueButton>(b), false);
  }
}

bool Controls::WindowKey(KeyPlace place, int key, Qt::KeyboardModifiers modifiers, bool repeat) {
  const KeyRow* row = CommandKey(key, modifiers, place);
  if (!row) return false;
  if (!repeat || row->repeats) Perform(row->command);
  return true;
}

void Controls::ArrowDown(int game_key) { FormKeyDown(game_key); }

void Controls::ArrowUp(int game_key) { FormKeyUp(game_key); }

void Controls::ButtonDown(BlueButton button, bool left_button) { Row(button).mouse_down(left_button); }

void Controls::ButtonUp(BlueButton button, bool clicked) {
  if (clicked) Row(button).click();
  Row(button).mouse_up();
}

void Controls::Press(BlueButton button) {
  ButtonDown(button, true);
  ButtonUp(button, true);
}

std::optional<BlueButton> Controls::ButtonOf(const char* element) const {
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (std::strcmp(buttons_[b].element, element) == 0) return static_cast<BlueButton>(b);
  }
  return std::nullopt;
}

}  // namespace chompo
