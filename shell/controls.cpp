// Every input's one way to the game: the blue buttons, the arrows, the program's own keys.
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

const KeyRow* CommandKey(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) return nullptr;
  const bool control = modifiers & Qt::ControlModifier;
  const bool shift = modifiers & Qt::ShiftModifier;
  for (const KeyRow& row : kKeys) {
    if (row.key == key && row.control == control && (control || !shift || key == Qt::Key_Plus)) return &row;
  }
  return nullptr;
}

}  // namespace

void Controls::Perform(Command command) {
  if (command_handler_) command_handler_(command);
}

void Controls::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeat) {
  if (const KeyRow* row = CommandKey(key, modifiers)) {
    if (!repeat || row->repeats) Perform(row->command);
    return;
  }
  // Repeats too: the game lights the arrow again and tries another step.
  FormKeyDown(GameKey(key));
}

void Controls::KeyUp(int key) { FormKeyUp(GameKey(key)); }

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
