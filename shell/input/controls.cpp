// Every input's one way to the game: the actions, the keyboard's keys, the blue buttons.
#include "controls.h"

#include <cstring>

#include "game.h"

namespace chompo {

const BlueButtonRow kBlueButtons[kBlueButtonCount] = {
    {"Puls_Ama", "AMA", "Starts an amateur game, with two ghosts", Puls_AmaMouseDown, Puls_AmaMouseUp,
     Puls_AmaClick},
    {"Puls_Pro", "PRO", "Starts a professional game, with three ghosts", Puls_ProMouseDown, Puls_ProMouseUp,
     Puls_ProClick},
    {"Puls_Time", "TIME", "Shows the time of day while no game runs", Puls_TimeMouseDown, Puls_TimeMouseUp,
     Puls_TimeClick},
};

namespace {

// The game speaks in virtual-key codes and reads only the arrows.
int GameKey(Action arrow) {
  switch (arrow) {
    case Action::kLeft: return kKeyLeft;
    case Action::kUp: return kKeyUp;
    case Action::kRight: return kKeyRight;
    case Action::kDown: return kKeyDown;
    default: return 0;
  }
}

}  // namespace

void Controls::ActionDown(Action action, bool repeat) {
  if (IsArrow(action)) {
    // Repeats too: the game lights the arrow again and tries another step.
    FormKeyDown(GameKey(action));
  } else if (IsBlueButton(action)) {
    if (!repeat) ButtonDown(BlueButtonOf(action), true);
  } else if (command_handler_ && (!repeat || RowOf(action).repeats)) {
    command_handler_(action);
  }
}

void Controls::ActionUp(Action action, bool clicked) {
  if (IsArrow(action)) {
    // The game darkens every lit arrow, whichever was let go.
    FormKeyUp(GameKey(action));
  } else if (IsBlueButton(action)) {
    ButtonUp(BlueButtonOf(action), clicked);
  }
}

void Controls::Press(Action action) {
  ActionDown(action);
  ActionUp(action);
}

bool Controls::KeyDown(KeyPlace place, int key, Qt::KeyboardModifiers modifiers, bool repeat) {
  const Binding* row = bindings_.Key(place, key, modifiers);
  if (!row) return false;
  if (IsBlueButton(row->action)) {
    // Pressed once however long it is held, as the mouse button is.
    int& held = held_by_key_[static_cast<int>(BlueButtonOf(row->action))];
    if (held == 0) {
      held = key;
      ActionDown(row->action);
    }
    return true;
  }
  ActionDown(row->action, repeat);
  return true;
}

void Controls::KeyUp(int key) {
  // Let go with or without the modifier it was pressed without: the button comes back up either way.
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (held_by_key_[b] != key) continue;
    held_by_key_[b] = 0;
    ActionUp(ActionOf(static_cast<BlueButton>(b)));
  }
  // The game's form hears every key's release, and any release darkens the lit arrows.
  FormKeyUp(0);
}

void Controls::KeysLost() {
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (held_by_key_[b] == 0) continue;
    held_by_key_[b] = 0;
    ActionUp(ActionOf(static_cast<BlueButton>(b)), false);
  }
}

void Controls::ButtonDown(BlueButton button, bool left_button) {
  Row(button).mouse_down(left_button);
}

void Controls::ButtonUp(BlueButton button, bool clicked) {
  if (clicked) Row(button).click();
  Row(button).mouse_up();
}

std::optional<BlueButton> Controls::ButtonOf(const char* element) const {
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (std::strcmp(buttons_[b].element, element) == 0) return static_cast<BlueButton>(b);
  }
  return std::nullopt;
}

}  // namespace chompo
