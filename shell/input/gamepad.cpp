// Game controllers through SDL's game-controller support, from the SDL library the sound uses too.
#include "gamepad.h"

#include <SDL.h>

#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "sdlapi.h"

namespace chompo {

// SDL's button numbers index held_ and caught_ directly, so the highest one must fit.
static_assert(SDL_CONTROLLER_BUTTON_MAX <= kPadButtons, "a pad button beyond the mapper's room");

// Outputs go into a fixed array. PadMapper::Release can add the most in one call: one for each
// held button, and one for the direction.
void PadOutputs::Add(Action action, PadOutput::Kind kind) {
  if (count == kCapacity) {
    std::fputs("gamepad: more outputs than room for them\n", stderr);
    std::abort();
  }
  items[count++] = {action, kind};
}

// Buttons bound to arrows queue in steering_, oldest first, and the newest steers. With Left held
// and then Up pressed, Up is followed; letting go of Up goes back to Left. A button is first taken
// out of the queue on a press as well as on a release, so it never stands there twice. Other
// actions are remembered in held_ until their release.
PadOutputs PadMapper::Button(int button, bool down, std::int64_t now_ms) {
  PadOutputs out;
  if (button < 0 || button >= kPadButtons) return out;
  Steering* end = steering_ + steering_count_;
  Steering* found = std::find_if(steering_, end, [button](const Steering& s) { return s.button == button; });
  const bool was_steering = found != end;
  if (was_steering) {
    std::copy(found + 1, end, found);
    --steering_count_;
  }
  const std::optional<Action> bound = bindings_.Pad(Source::kPadButton, button);
  if (down && bound && IsArrow(*bound) && !held_[button]) {
    steering_[steering_count_++] = {button, *bound};
    return Follow(now_ms);
  }
  if (was_steering) return Follow(now_ms);
  if (down && bound && !held_[button]) {
    // The action is kept as it was at the press, so the release ends that same action even if the
    // button has been rebound in between.
    held_[button] = bound;
    out.Add(*bound, PadOutput::kDown);
  } else if (!down && held_[button]) {
    out.Add(*held_[button], PadOutput::kUp);
    held_[button].reset();
  }
  return out;
}

// The two axes arrive as separate events, so the last value of each is kept and the direction is
// judged from both. Between kStickRelease and kStickPress a held direction stays, which keeps a
// stick resting near one threshold from flickering.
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
  const bool across = stick_direction_ == kStickLeft || stick_direction_ == kStickRight;
  // Only the held direction's own axis counts here: a stick held left and then moved a little up
  // lets go of left once x falls below the release threshold, however far y still is.
  const int held_strength = across ? ax : stick_direction_ >= 0 ? ay : 0;
  if (std::max(ax, ay) >= kStickPress) {
    // On an exact diagonal the horizontal axis wins. SDL's y grows downwards, so a negative value
    // is up.
    stick_direction_ =
        ax >= ay ? (stick_x_ < 0 ? kStickLeft : kStickRight) : (stick_y_ < 0 ? kStickUp : kStickDown);
  } else if (held_strength < kStickRelease) {
    stick_direction_ = -1;
  }
  return Follow(now_ms);
}

// A held arrow button goes before the stick; the stick steers again when the last such button is
// let go.
std::optional<Action> PadMapper::Wanted() const {
  if (steering_count_) return steering_[steering_count_ - 1].arrow;
  if (stick_direction_ < 0) return std::nullopt;
  return bindings_.Pad(Source::kPadStick, stick_direction_);
}

// Turns a change of the wanted direction into outputs. If the stick and a button ask for the same
// arrow, nothing is sent and the repeat timing runs on.
PadOutputs PadMapper::Follow(std::int64_t now_ms) {
  PadOutputs out;
  const std::optional<Action> wanted = Wanted();
  if (wanted == direction_) return out;
  // The release must go before the press: the game darkens every lit arrow on any release, so the
  // other order would darken the new one.
  if (direction_) out.Add(*direction_, PadOutput::kUp);
  direction_ = wanted;
  if (direction_) {
    out.Add(*direction_, PadOutput::kDown);
    next_repeat_ms_ = now_ms + kRepeatDelayMs;
  }
  return out;
}

PadOutputs PadMapper::Tick(std::int64_t now_ms) {
  PadOutputs out;
  if (direction_ && now_ms >= next_repeat_ms_) {
    out.Add(*direction_, PadOutput::kRepeat);
    // Counting from the due time keeps the pace even: due at 500 with an interval of 33 and ticked
    // at 510, the next is at 533. After a long stall, ticked at 600, it is 601, so missed repeats
    // are not made up in a burst.
    next_repeat_ms_ = std::max(next_repeat_ms_ + repeat_interval_ms_, now_ms + 1);
  }
  return out;
}

// Lets go of everything as lost rather than released, so a blue button comes up without its click.
// A later release of one of these buttons finds nothing held and sends nothing.
PadOutputs PadMapper::Release() {
  PadOutputs out;
  for (std::optional<Action>& held : held_) {
    if (held) out.Add(*held, PadOutput::kLost);
    held.reset();
  }
  if (direction_) out.Add(*direction_, PadOutput::kLost);
  direction_.reset();
  steering_count_ = stick_x_ = stick_y_ = 0;
  stick_direction_ = -1;
  return out;
}

namespace {

// Wake-ups: often while a controller is there; once a second while only a new one is awaited, which keeps an
// idle program idle and still notices a controller plugged in soon enough.
constexpr int kPollWithControllerMs = 10;
constexpr int kPollForControllerMs = 1000;
// Events taken from SDL's queue at a time.
constexpr int kEventBatch = 64;

// A rate of 30 a second gives 33 ms, and 200 gives 10 instead of 5, since Poll sends at most one
// repeat each time it runs. A rate of zero or less falls back to 33.
int RepeatIntervalMs() {
  const int rate =
      QGuiApplication::styleHints() ? QGuiApplication::styleHints()->keyboardAutoRepeatRate() : 30;
  return rate > 0 ? std::max(10, 1000 / rate) : 33;
}

}  // namespace

Gamepad::Gamepad(Controls& controls, ElapsedClock& clock)
    : controls_(controls), clock_(clock), mapper_(controls.Inputs(), RepeatIntervalMs()) {
  // Repeats are sent from the polls, so they come only as evenly as this timer fires.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Gamepad::Poll);
}

Gamepad::~Gamepad() {
  if (!started_) return;
  const SdlApi* api = LoadSdlApi(nullptr);
  // The controllers are closed while their subsystem is still up; quitting names that subsystem
  // alone, as the sound uses SDL too.
  for (void*& controller : controllers_) {
    if (controller) api->GameControllerClose(static_cast<SDL_GameController*>(controller));
    controller = nullptr;
  }
  api->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Opens no controller itself: SDL queues an added event for each one already plugged in, and the
// first Poll takes it. A second call changes nothing.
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
  return static_cast<int>(
      std::count_if(std::begin(controllers_), std::end(controllers_), [](void* c) { return c != nullptr; }));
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
  // SDL names an added controller by device index but a removed one by instance ID, so the ID is
  // kept for Close.
  instances_[slot - controllers_] = api->JoystickInstanceID(api->GameControllerGetJoystick(controller));
}

void Gamepad::Close(std::int32_t instance) {
  const SdlApi* api = LoadSdlApi(nullptr);
  for (int i = 0; i < kMaxControllers; ++i) {
    // instances_ keeps its old number after a close, so the slot must be in use too. A controller
    // that was never opened matches none.
    if (controllers_[i] && instances_[i] == instance) {
      api->GameControllerClose(static_cast<SDL_GameController*>(controllers_[i]));
      controllers_[i] = nullptr;
      // The mapper does not know which controller an input came from, so inputs held on the others
      // are let go as well.
      Apply(mapper_.Release());
    }
  }
}

// Offers a press to catcher_ before the mapper. The release follows its press: if that was caught,
// the release is swallowed too, even when the catcher has gone by then.
bool Gamepad::Caught(int button, bool down) {
  if (button < 0 || button >= kPadButtons) return false;
  if (!down) return std::exchange(caught_[button], false);
  caught_[button] = catcher_ && catcher_(button);
  return caught_[button];
}

void Gamepad::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Caught(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN)) break;
      Apply(mapper_.Button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, clock_.Milliseconds()));
      break;
    case SDL_CONTROLLERAXISMOTION:
      Apply(mapper_.Axis(e.caxis.axis, e.caxis.value, clock_.Milliseconds()));
      break;
    default: break;  // the same input as joystick events, touchpads, motion sensors, sound devices
  }
}

void Gamepad::Poll() {
  if (!started_) return;
  const SdlApi* api = LoadSdlApi(nullptr);
  api->PumpEvents();
  // Everything queued is taken, what nobody reads too: SDL's queue holds 65,535 events, and once a touchpad
  // or a motion sensor has filled it no button press gets in.
  SDL_Event events[kEventBatch];
  for (int n; (n = api->PeepEvents(events, kEventBatch, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;) {
    for (int i = 0; i < n; ++i) Handle(events[i]);
    // A batch that is not full has emptied the queue: 130 events are taken as 64, 64 and 2.
    if (n < kEventBatch) break;
  }
  // Ticks after the events, so that a release already queued stops the repeat.
  Apply(mapper_.Tick(clock_.Milliseconds()));
  const int interval = Connected() ? kPollWithControllerMs : kPollForControllerMs;
  // Setting the interval restarts a running timer, so it is set only when it changes.
  if (timer_.interval() != interval) timer_.setInterval(interval);
}

void Gamepad::Apply(const PadOutputs& outputs) {
  for (int i = 0; i < outputs.count; ++i) {
    const PadOutput& item = outputs.items[i];
    // While active_ says no, arrows and blue buttons are dropped, but the program's commands still
    // pass.
    if (IsGameAction(item.action) && active_ && !active_()) continue;
    switch (item.kind) {
      case PadOutput::kDown: controls_.ActionDown(item.action); break;
      case PadOutput::kRepeat: controls_.ActionDown(item.action, true); break;
      case PadOutput::kUp: controls_.ActionUp(item.action); break;
      case PadOutput::kLost: controls_.ActionUp(item.action, false); break;
    }
  }
}

}  // namespace chompo
