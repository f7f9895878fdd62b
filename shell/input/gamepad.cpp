// Game controllers through SDL's game-controller support, from the SDL library the sound uses too.
#include "gamepad.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "game.h"
#include "sdlapi.h"

namespace chompo {

namespace {

int DpadKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kKeyUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kKeyDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kKeyLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kKeyRight;
    default: return 0;
  }
}

// The face buttons across the top of the diamond, left to right, as the device's row reads: the left one AMA,
// the top one PRO, the right one TIME (X, Y and B on an Xbox pad; square, triangle and circle on a
// PlayStation one). SDL names them by where they sit on an Xbox pad; the labels of other pads are not asked.
int BlueButtonOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(BlueButton::kAma);
    case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(BlueButton::kPro);
    case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(BlueButton::kTime);
    default: return -1;
  }
}

}  // namespace

void PadOutputs::Add(PadEvent event, int code) {
  if (count == kCapacity) {
    std::fputs("gamepad: more outputs than room for them\n", stderr);
    std::abort();
  }
  items[count++] = {event, code};
}

PadOutputs PadMapper::Button(int button, bool down, std::int64_t now_ms) {
  PadOutputs out;
  if (button == SDL_CONTROLLER_BUTTON_START) {
    if (down) out.Add(PadEvent::Play, 0);
    return out;
  }
  const int blue = BlueButtonOf(button);
  if (blue >= 0) {
    if (down != button_held_[blue]) {
      button_held_[blue] = down;
      out.Add(down ? PadEvent::ButtonDown : PadEvent::ButtonUp, blue);
    }
    return out;
  }
  const int key = DpadKey(button);
  if (key == 0) return out;
  int* end = dpad_held_ + dpad_count_;
  int* found = std::find(dpad_held_, end, key);
  if (found != end) {
    std::copy(found + 1, end, found);
    --dpad_count_;
  }
  if (down) dpad_held_[dpad_count_++] = key;
  dpad_latest_ = dpad_count_ ? dpad_held_[dpad_count_ - 1] : 0;
  return Follow(now_ms);
}

PadOutputs PadMapper::Axis(int axis, int value, std::int64_t now_ms) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    stick_x_ = value;
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    stick_y_ = value;
  } else {
    return {};
  }
  // The axis pushed further decides; a direction already held lets go only below the release threshold.
  const int ax = std::abs(stick_x_), ay = std::abs(stick_y_);
  const int held_strength = stick_key_ == kKeyLeft || stick_key_ == kKeyRight ? ax : stick_key_ ? ay : 0;
  if (std::max(ax, ay) >= kStickPress) {
    stick_key_ = ax >= ay ? (stick_x_ < 0 ? kKeyLeft : kKeyRight) : (stick_y_ < 0 ? kKeyUp : kKeyDown);
  } else if (held_strength < kStickRelease) {
    stick_key_ = 0;
  }
  return Follow(now_ms);
}

int PadMapper::Wanted() const { return dpad_latest_ ? dpad_latest_ : stick_key_; }

PadOutputs PadMapper::Follow(std::int64_t now_ms) {
  PadOutputs out;
  const int wanted = Wanted();
  if (wanted == key_) return out;
  if (key_) out.Add(PadEvent::KeyUp, key_);
  key_ = wanted;
  if (key_) {
    out.Add(PadEvent::KeyDown, key_);
    next_repeat_ms_ = now_ms + kRepeatDelayMs;
  }
  return out;
}

PadOutputs PadMapper::Tick(std::int64_t now_ms) {
  PadOutputs out;
  if (key_ && now_ms >= next_repeat_ms_) {
    out.Add(PadEvent::KeyDown, key_);
    next_repeat_ms_ = std::max(next_repeat_ms_ + repeat_interval_ms_, now_ms + 1);
  }
  return out;
}

PadOutputs PadMapper::Release() {
  PadOutputs out;
  for (int b = 0; b < kBlueButtonCount; ++b) {
    if (button_held_[b]) out.Add(PadEvent::ButtonLost, b);
    button_held_[b] = false;
  }
  if (key_) out.Add(PadEvent::KeyUp, key_);
  key_ = dpad_latest_ = dpad_count_ = stick_key_ = stick_x_ = stick_y_ = 0;
  return out;
}

namespace {

// Wake-ups: often while a controller is there; once a second while only a new one is awaited, which keeps an
// idle program idle and still notices a controller plugged in soon enough.
constexpr int kPollWithControllerMs = 10;
constexpr int kPollForControllerMs = 1000;
// Events taken from SDL's queue at a time.
constexpr int kEventBatch = 64;

std::int64_t NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

int RepeatIntervalMs() {
  const int rate = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->keyboardAutoRepeatRate() : 30;
  return rate > 0 ? std::max(10, 1000 / rate) : 33;
}

}  // namespace

Gamepad::Gamepad(Controls& controls) : controls_(controls), mapper_(RepeatIntervalMs()) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Gamepad::Poll);
}

Gamepad::~Gamepad() {
  if (!started_) return;
  const SdlApi* api = LoadSdlApi(nullptr);
  for (void*& controller : controllers_) {
    if (controller) api->GameControllerClose(static_cast<SDL_GameController*>(controller));
    controller = nullptr;
  }
  api->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::Start(std::string* error) {
  if (started_) return true;
  const SdlApi* api = LoadSdlApi(error);
  if (!api) return false;
  // The program has no SDL window: controllers count whichever window has the focus.
  api->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // Buttons by where they sit, whatever a pad prints on them: the mapping follows the device's row.
  api->SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (api->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = api->GetError();
    return false;
  }
  started_ = true;
  timer_.start(kPollForControllerMs);
  return true;
}

int Gamepad::Connected() const {
  return static_cast<int>(std::count_if(std::begin(controllers_), std::end(controllers_),
                                        [](void* c) { return c != nullptr; }));
}

void Gamepad::Open(int device_index) {
  const SdlApi* api = LoadSdlApi(nullptr);
  void** slot = std::find(std::begin(controllers_), std::end(controllers_), nullptr);
  if (slot == std::end(controllers_)) {
    if (!beyond_capacity_said_) {
      std::fprintf(stderr, "chompo: only %d game controllers are used at a time; another one is ignored\n",
                   kMaxControllers);
      beyond_capacity_said_ = true;
    }
    return;
  }
  SDL_GameController* controller = api->GameControllerOpen(device_index);
  if (!controller) return;
  *slot = controller;
  instances_[slot - controllers_] = api->JoystickInstanceID(api->GameControllerGetJoystick(controller));
}

void Gamepad::Close(std::int32_t instance) {
  const SdlApi* api = LoadSdlApi(nullptr);
  for (int i = 0; i < kMaxControllers; ++i) {
    if (controllers_[i] && instances_[i] == instance) {
      api->GameControllerClose(static_cast<SDL_GameController*>(controllers_[i]));
      controllers_[i] = nullptr;
      Apply(mapper_.Release());
    }
  }
}

void Gamepad::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Apply(mapper_.Button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, NowMs()));
      break;
    case SDL_CONTROLLERAXISMOTION: Apply(mapper_.Axis(e.caxis.axis, e.caxis.value, NowMs())); break;
    default: break;  // the same input as joystick events, touchpads, motion sensors, sound devices
  }
}

void Gamepad::Poll() {
  if (!started_) return;
  const SdlApi* api = LoadSdlApi(nullptr);
  api->PumpEvents();
  // Everything queued is taken, what nobody reads too: SDL's queue holds 65,535 events, and once a touchpad or
  // a motion sensor has filled it no button press gets in.
  SDL_Event events[kEventBatch];
  for (int n; (n = api->PeepEvents(events, kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;) {
    for (int i = 0; i < n; ++i) Handle(events[i]);
    if (n < kEventBatch) break;
  }
  Apply(mapper_.Tick(NowMs()));
  const int interval = Connected() ? kPollWithControllerMs : kPollForControllerMs;
  if (timer_.interval() != interval) timer_.setInterval(interval);
}

void Gamepad::Apply(const PadOutputs& outputs) {
  for (int i = 0; i < outputs.count; ++i) {
    const PadOutputs::Item& item = outputs.items[i];
    if (item.event == PadEvent::Play) {
      controls_.Perform(Command::kPlay);
      continue;
    }
    if (active_ && !active_()) continue;
    const auto button = static_cast<BlueButton>(item.code);
    switch (item.event) {
      case PadEvent::KeyDown: controls_.ArrowDown(item.code); break;
      case PadEvent::KeyUp: controls_.ArrowUp(item.code); break;
      case PadEvent::ButtonDown: controls_.ButtonDown(button, true); break;
      case PadEvent::ButtonUp: controls_.ButtonUp(button, true); break;
      case PadEvent::ButtonLost: controls_.ButtonUp(button, false); break;
      case PadEvent::Play: break;
    }
  }
}

}  // namespace chompo
