// Every input's one way to the game: the actions, the keyboard's keys, the blue buttons.
#include "controls.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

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

constexpr Source kStoredSources[] = {Source::kKey, Source::kPadButton};

}  // namespace

std::string SettingName(Action action, Source source) {
  // "what's new" is WhatsNew, "AMA" Ama.
  std::string name = source == Source::kPadButton ? "Pad." : "Key.";
  bool word_start = true;
  for (const char* c = RowOf(action).name; *c; ++c) {
    if (*c == ' ') {
      word_start = true;
    } else if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += static_cast<char>(word_start ? std::toupper(static_cast<unsigned char>(*c))
                                           : std::tolower(static_cast<unsigned char>(*c)));
      word_start = false;
    }
  }
  return name;
}

std::string RebindAndStore(SettingsStore& store, Bindings* bindings, Action action, Source source, int code) {
  std::string refused =
      source == Source::kPadButton ? bindings->RebindPad(action, code) : bindings->RebindKey(action, code);
  if (refused.empty()) store.WriteInteger(SettingName(action, source).c_str(), code);
  return refused;
}

std::vector<std::string> RestoreBindings(SettingsStore& store, Bindings* bindings) {
  struct Stored {
    Action action;
    Source source;
    int code;
    std::string why;  // the last refusal
  };
  std::vector<Stored> waiting;
  for (int a = 0; a < kActionCount; ++a) {
    for (Source source : kStoredSources) {
      const Action action = static_cast<Action>(a);
      const int code = store.ReadInteger(SettingName(action, source).c_str(), -1);
      if (code != -1) waiting.push_back({action, source, code, {}});
    }
  }
  // Until nothing more binds: two actions that swap keys bind whichever is read first.
  for (bool bound = true; bound;) {
    bound = false;
    for (auto it = waiting.begin(); it != waiting.end();) {
      it->why = it->source == Source::kPadButton ? bindings->RebindPad(it->action, it->code)
                                                 : bindings->RebindKey(it->action, it->code);
      if (it->why.empty()) {
        it = waiting.erase(it);
        bound = true;
      } else {
        ++it;
      }
    }
  }
  std::vector<std::string> said;
  for (const Stored& s : waiting) {
    said.push_back(SettingName(s.action, s.source) + "=" + std::to_string(s.code) +
                   " is passed over, the default kept: " + s.why);
  }
  return said;
}

void ResetBindings(SettingsStore& store, Bindings* bindings) {
  *bindings = Bindings();
  for (int a = 0; a < kActionCount; ++a) {
    for (Source source : kStoredSources) {
      const std::string name = SettingName(static_cast<Action>(a), source);
      if (store.ReadInteger(name.c_str(), -1) != -1) store.WriteInteger(name.c_str(), -1);
    }
  }
}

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
