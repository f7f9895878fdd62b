// Game controllers: their buttons and left stick ask for the actions the bindings give them (the d-pad and
// the stick the arrows, three face buttons AMA, PRO and TIME, Start the splash's Play).
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controls.h"
#include "facade.h"
#include "steadyclock.h"

union SDL_Event;

namespace chompo {

// What a controller's input asks of the controls: an action down, repeating, let go, or gone with the
// controller (let go without a click).
struct PadOutput {
  enum Kind : std::uint8_t { kDown, kRepeat, kUp, kLost };
  Action action;
  Kind kind;
};

// Room for every button SDL numbers on a pad; what they hold is let go in that order.
inline constexpr int kPadButtons = 32;

struct PadOutputs {
  // The most one input gives: a controller pulled out with every button down and a direction held.
  static constexpr int kCapacity = kPadButtons + 1;
  PadOutput items[kCapacity];
  int count = 0;
  // Aborts, saying so, if the outputs outgrow kCapacity: the mapper would then drop input.
  void Add(Action action, PadOutput::Kind kind);
};

// Turns controller input (SDL's game-controller button and axis numbers, by their place on the pad) into the
// actions the bindings give them. One direction at a time: that of the latest held button bound to an arrow
// (the d-pad's), else the stick's. A held direction repeats as a held key does, so the man keeps walking.
class PadMapper {
 public:
  // The stick counts as pushed beyond kStickPress and as back in the middle below kStickRelease (of 32767).
  static constexpr int kStickPress = 16000;
  static constexpr int kStickRelease = 10000;
  static constexpr int kRepeatDelayMs = 500;

  explicit PadMapper(const Bindings& bindings, int repeat_interval_ms = 33)
      : bindings_(bindings), repeat_interval_ms_(repeat_interval_ms) {}

  PadOutputs Button(int button, bool down, std::int64_t now_ms);
  PadOutputs Axis(int axis, int value, std::int64_t now_ms);
  // The repeat of a held direction, when it falls due by now.
  PadOutputs Tick(std::int64_t now_ms);
  // The controller is gone: whatever it held is let go.
  PadOutputs Release();

 private:
  // The direction that the held controls ask for now.
  std::optional<Action> Wanted() const;
  PadOutputs Follow(std::int64_t now_ms);

  struct Steering {
    int button;
    Action arrow;
  };
  const Bindings& bindings_;
  int repeat_interval_ms_;
  Steering steering_[kPadButtons] = {};  // buttons bound to an arrow held now, in the order pressed
  int steering_count_ = 0;
  int stick_x_ = 0, stick_y_ = 0;
  int stick_direction_ = -1;         // a StickDirection, with hysteresis; -1 in the middle
  std::optional<Action> direction_;  // the direction held down now
  std::int64_t next_repeat_ms_ = 0;
  std::optional<Action> held_[kPadButtons];  // what each other button held now asked for when pressed
};

// Polls SDL's game-controller support, in the SDL library the sound loads too, and hands what the controllers
// do to the controls. Controllers may come and go at any time.
class Gamepad final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxControllers = 4;

  // clock: what the repeat of a held direction is timed by.
  explicit Gamepad(Controls& controls, ElapsedClock& clock = SteadyClock());
  ~Gamepad() override;

  // Starts SDL's game-controller support and the polling. False, with the reason, if the library or its
  // controller support is missing; the program then simply has no gamepad.
  bool Start(std::string* error);
  // The game's actions (arrows, blue buttons) count only while this says so (the device is on the screen);
  // they are read and dropped otherwise. The program's commands (Start's Play) count whenever they come.
  void SetActiveWhile(std::function<bool()> active) { active_ = std::move(active); }
  // Asked first at each button pressed: true when it took the press (the settings window waiting for a button
  // to bind), which then reaches no action, nor does its release.
  void SetButtonCatcher(std::function<bool(int button)> catcher) { catcher_ = std::move(catcher); }
  // Reads everything SDL queued since the last poll and acts on the controllers' part. Called by the timer;
  // public for tests.
  void Poll();
  // Controllers open now.
  int Connected() const;

 private:
  void Handle(const SDL_Event& event);
  // Whether the catcher takes this press, or took the press this release ends.
  bool Caught(int button, bool down);
  void Open(int device_index);
  void Close(std::int32_t instance);
  void Apply(const PadOutputs& outputs);

  Controls& controls_;
  ElapsedClock& clock_;
  PadMapper mapper_;
  QTimer timer_;
  bool started_ = false;
  bool beyond_capacity_said_ = false;
  std::function<bool()> active_;
  std::function<bool(int)> catcher_;
  bool caught_[kPadButtons] = {};  // taken by the catcher and not yet let go
  void* controllers_[kMaxControllers] = {};
  std::int32_t instances_[kMaxControllers] = {};
};

}  // namespace chompo
