// Game controllers through SDL's game-controller support, loaded from the SDL library the sound uses.
#include "gamepad.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "game.h"
#include "sdlapi.h"

namespace chompo {

namespace {

// Turns SDL controller events into calls of the game's own key and button handlers. A timer runs
// Poll, which empties SDL's queue, passes button and axis events to PadMapper and gives the
// outputs that come back to Apply. The open controllers share one mapper, which holds down a
// single arrow key at a time and gets the time as an argument instead of reading a clock. SDL's
// functions come from a table that LoadPadApi fills once, and until Start has succeeded Poll
// returns at once.
int DpadKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kKeyUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kKeyDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kKeyLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kKeyRight;
    default: return 0;
  }
}

// A, B and X: the three face buttons under the right thumb, in the device's order AMA, PRO, TIME.
int BlueButton(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadAma;
    case SDL_CONTROLLER_BUTTON_B: return kPadPro;
    case SDL_CONTROLLER_BUTTON_X: return kPadTime;
    // None is -1 here, not 0 as for the arrow keys, because 0 is kPadAma.
    default: return -1;
  }
}

}  // namespace

PadOutputs PadMapper::Button(int button, bool down, std::int64_t now_ms) {
  PadOutputs out;
  const int blue = BlueButton(button);
  if (blue >= 0) {
    // Only a change counts, so a repeated down or up for the same button gives no second press or
    // click.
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
    // Closing the gap keeps the rest in press order. It also runs before a repeated down, which
    // then moves its key to the end instead of filling a second slot, so four slots are enough.
    // With Up then Left held, letting go of Left leaves Up as the latest.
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
  // How far the stick is pushed along the axis of the direction it holds now. Left held at -17000
  // and eased to -12000 is under the press limit but not under 10000, so it stays left; at -9000
  // it lets go.
  const int held_strength = stick_key_ == kKeyLeft || stick_key_ == kKeyRight ? ax : stick_key_ ? ay : 0;
  if (std::max(ax, ay) >= kStickPress) {
    stick_key_ = ax >= ay ? (stick_x_ < 0 ? kKeyLeft : kKeyRight) : (stick_y_ < 0 ? kKeyUp : kKeyDown);
  } else if (held_strength < kStickRelease) {
    stick_key_ = 0;
  }
  return Follow(now_ms);
}

int PadMapper::Wanted() const { return dpad_latest_ ? dpad_latest_ : stick_key_; }

// Compares the wanted key with the one held and sends only the difference. The old key goes up
// before the new one goes down, so the game never sees two arrows held, and each new direction
// waits the full repeat delay.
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
    // Counting from the due time keeps the rate steady when polls come late: due at 1500 and read
    // at 1510, the next is 1533 at an interval of 33. After a long stall, read at 2000, it becomes
    // 2001, so missed repeats are not all made up in a burst.
    next_repeat_ms_ = std::max(next_repeat_ms_ + repeat_interval_ms_, now_ms + 1);
  }
  return out;
}

PadOutputs PadMapper::Release() {
  PadOutputs out;
  for (int b = 0; b < 3; ++b) {
    // Three lost buttons and one key going up make four outputs, which is all PadOutputs has room
    // for.
    if (button_held_[b]) out.Add(PadEvent::ButtonLost, b);
    button_held_[b] = false;
  }
  if (key_) out.Add(PadEvent::KeyUp, key_);
  key_ = dpad_latest_ = dpad_count_ = stick_key_ = stick_x_ = stick_y_ = 0;
  return out;
}

namespace {

// The entry points of SDL's game-controller support, from the library the sound has loaded.
struct PadApi {
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetError) GetError;
  decltype(&SDL_PumpEvents) PumpEvents;
  decltype(&SDL_PeepEvents) PeepEvents;
  decltype(&SDL_FlushEvents) FlushEvents;
  decltype(&SDL_GameControllerOpen) GameControllerOpen;
  decltype(&SDL_GameControllerClose) GameControllerClose;
  decltype(&SDL_GameControllerGetJoystick) GameControllerGetJoystick;
  decltype(&SDL_JoystickInstanceID) JoystickInstanceID;
};

template <typename F>
bool Resolve(const char* symbol, F* out, std::string* error) {
  *out = reinterpret_cast<F>(ResolveSdl(symbol, error));
  return *out != nullptr;
}

// From the SDL library the sound loads (loading it, should the sound not have yet): one copy of SDL per program.
const PadApi* LoadPadApi(std::string* error) {
  static PadApi api;
  static std::string reason;
  // Loading is tried once per run. The outcome and the reason for a failure are kept, so later
  // calls give the same answer without another search.
  static int state = 0;  // 0 not tried, 1 loaded, -1 failed
  if (state == 0) {
    // The chain stops at the first symbol that does not resolve, so the reason kept is that
    // symbol's.
    const bool ok = Resolve("SDL_SetHint", &api.SetHint, &reason) &&
                    Resolve("SDL_InitSubSystem", &api.InitSubSystem, &reason) &&
                    Resolve("SDL_QuitSubSystem", &api.QuitSubSystem, &reason) &&
                    Resolve("SDL_GetError", &api.GetError, &reason) &&
                    Resolve("SDL_PumpEvents", &api.PumpEvents, &reason) &&
                    Resolve("SDL_PeepEvents", &api.PeepEvents, &reason) &&
                    Resolve("SDL_FlushEvents", &api.FlushEvents, &reason) &&
                    Resolve("SDL_GameControllerOpen", &api.GameControllerOpen, &reason) &&
                    Resolve("SDL_GameControllerClose", &api.GameControllerClose, &reason) &&
                    Resolve("SDL_GameControllerGetJoystick", &api.GameControllerGetJoystick, &reason) &&
                    Resolve("SDL_JoystickInstanceID", &api.JoystickInstanceID, &reason);
    state = ok ? 1 : -1;
  }
  if (state < 0 && error) *error = reason;
  return state > 0 ? &api : nullptr;
}

// Wake-ups: often while a controller is there; once a second while only a new one is awaited, which keeps an
// idle program idle and still notices a controller plugged in soon enough.
constexpr int kPollWithControllerMs = 10;
constexpr int kPollForControllerMs = 1000;

std::int64_t NowMs() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock.elapsed();
}

int RepeatIntervalMs() {
  const int rate = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->keyboardAutoRepeatRate() : 30;
  // Repeats per second become milliseconds: 30 gives 33, and 200 would give 5 but is raised to 10,
  // the polling interval. A rate of 0 or less falls back to 33 and avoids the division.
  return rate > 0 ? std::max(10, 1000 / rate) : 33;
}

}  // namespace

Gamepad::Gamepad() : mapper_(RepeatIntervalMs()) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &Gamepad::Poll);
}

Gamepad::~Gamepad() {
  if (!started_) return;
  // Not null here, since started_ is set only after the table has loaded.
  const PadApi* api = LoadPadApi(nullptr);
  for (void*& controller : controllers_) {
    if (controller) api->GameControllerClose(static_cast<SDL_GameController*>(controller));
    controller = nullptr;
  }
  api->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::Start(std::string* error) {
  if (started_) return true;
  const PadApi* api = LoadPadApi(error);
  if (!api) return false;
  // The program has no SDL window: controllers count whichever window has the focus.
  api->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (api->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    if (error) *error = api->GetError();
    // started_ stays false, so a later Start tries the subsystem again.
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

void Gamepad::Close(std::int32_t instance) {
  const PadApi* api = LoadPadApi(nullptr);
  for (int i = 0; i < kMaxControllers; ++i) {
    // The slot is tested first because instances_ keeps the old number after a close.
    if (controllers_[i] && instances_[i] == instance) {
      api->GameControllerClose(static_cast<SDL_GameController*>(controllers_[i]));
      controllers_[i] = nullptr;
      Apply(mapper_.Release());
    }
  }
}

void Gamepad::Poll() {
  if (!started_) return;
  const PadApi* api = LoadPadApi(nullptr);
  api->PumpEvents();
  SDL_Event events[32];
  int n;
  // Takes up to 32 events at a time until the queue has no more of the controller range; other
  // kinds of event stay in it.
  while ((n = api->PeepEvents(events, 32, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERDEVICEREMAPPED)) > 0) {
    for (int i = 0; i < n; ++i) {
      const SDL_Event& e = events[i];
      switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
          for (void*& slot : controllers_) {
            // The first free slot takes the controller. With all four in use the loop ends without
            // opening the newcomer.
            if (slot) continue;
            // For an added device, which is a device index; for a removed one it is the instance
            // number, so that number is stored for Close to match.
            SDL_GameController* controller = api->GameControllerOpen(e.cdevice.which);
            if (controller) {
              slot = controller;
              instances_[&slot - controllers_] = api->JoystickInstanceID(api->GameControllerGetJoystick(controller));
            }
            break;
          }
          break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
          Apply(mapper_.Button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, NowMs()));
          break;
        case SDL_CONTROLLERAXISMOTION: Apply(mapper_.Axis(e.caxis.axis, e.caxis.value, NowMs())); break;
        default: break;
      }
    }
  }
  // The same input also arrives as plain joystick events, which nobody reads.
  api->FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
  // After the events, so that a direction let go in this same poll does not repeat once more.
  Apply(mapper_.Tick(NowMs()));
  const int interval = Connected() ? kPollWithControllerMs : kPollForControllerMs;
  // Setting the interval of a running timer starts its wait afresh, so it is touched only when the
  // pace changes.
  if (timer_.interval() != interval) timer_.setInterval(interval);
}

void Gamepad::Apply(const PadOutputs& outputs) {
  struct Blue {
    void (*down)(bool left_button);
    void (*up)();
    void (*click)();
  };
  // Indexed by the output's code, so the rows must stay in the order of kPadAma, kPadPro and
  // kPadTime.
  static constexpr Blue kBlue[] = {{Puls_AmaMouseDown, Puls_AmaMouseUp, Puls_AmaClick},
                                   {Puls_ProMouseDown, Puls_ProMouseUp, Puls_ProClick},
                                   {Puls_TimeMouseDown, Puls_TimeMouseUp, Puls_TimeClick}};
  // Without a condition set, input always counts. Dropped outputs are not kept for later, though
  // the mapper has already taken them into its state.
  if (active_ && !active_()) return;
  for (int i = 0; i < outputs.count; ++i) {
    const auto& item = outputs.items[i];
    switch (item.event) {
      case PadEvent::KeyDown: FormKeyDown(item.code); break;
      case PadEvent::KeyUp: FormKeyUp(item.code); break;
      case PadEvent::ButtonDown: kBlue[item.code].down(true); break;
      case PadEvent::ButtonUp:
        kBlue[item.code].click();
        kBlue[item.code].up();
        break;
      case PadEvent::ButtonLost: kBlue[item.code].up(); break;
    }
  }
}

}  // namespace chompo
