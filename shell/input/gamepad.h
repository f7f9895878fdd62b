// Game controllers: the d-pad and the left stick act as the arrow keys, three face buttons as AMA, PRO and
// TIME, Start as the splash's Play.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

#include "controls.h"

union SDL_Event;

namespace chompo {

// What a controller's input does to the device, in the terms of the keyboard and the mouse.
enum class PadEvent : std::uint8_t {
  KeyDown,     // an arrow key pressed or repeating; code: the game's key
  KeyUp,       // the arrow key released; code: the game's key
  ButtonDown,  // a blue button pressed, as by the left mouse button; code: its BlueButton
  ButtonUp,    // the blue button released over itself: its click, then its release
  ButtonLost,  // the controller went while the button was down: the release alone, no click
  Play,        // Start: the splash's Play
};

struct PadOutputs {
  struct Item {
    PadEvent event;
    int code;
  };
  // The most one input gives: a controller pulled out with every blue button down and a direction held.
  static constexpr int kCapacity = kBlueButtonCount + 1;
  Item items[kCapacity];
  int count = 0;
  // Aborts, saying so, if the outputs outgrow kCapacity: the mapper would then drop input.
  void Add(PadEvent event, int code);
};

// Turns controller input (SDL's game-controller button and axis numbers, by their place on the pad) into key
// and button events. One direction at a time: the d-pad's latest held direction, else the stick's. A held
// direction repeats as a held key does, so the man keeps walking.
class PadMapper {
 public:
  // The stick counts as pushed beyond kStickPress and as back in the middle below kStickRelease (of 32767).
  static constexpr int kStickPress = 16000;
  static constexpr int kStickRelease = 10000;
  static constexpr int kRepeatDelayMs = 500;

  explicit PadMapper(int repeat_interval_ms = 33) : repeat_interval_ms_(repeat_interval_ms) {}

  PadOutputs Button(int button, bool down, std::int64_t now_ms);
  PadOutputs Axis(int axis, int value, std::int64_t now_ms);
  // The repeat of a held direction, when it falls due by now.
  PadOutputs Tick(std::int64_t now_ms);
  // The controller is gone: whatever it held is released.
  PadOutputs Release();

 private:
  // The arrow key that the held controls ask for now; 0 for none.
  int Wanted() const;
  PadOutputs Follow(std::int64_t now_ms);

  int repeat_interval_ms_;
  int dpad_latest_ = 0;    // the arrow key of the d-pad direction pressed last and still held
  int dpad_held_[4] = {};  // arrow keys held on the d-pad, in the order pressed
  int dpad_count_ = 0;
  int stick_x_ = 0, stick_y_ = 0;
  int stick_key_ = 0;  // the stick's direction, with hysteresis
  int key_ = 0;        // the arrow key held down now
  std::int64_t next_repeat_ms_ = 0;
  bool button_held_[kBlueButtonCount] = {};
};

// Polls SDL's game-controller support, in the SDL library the sound loads too, and hands what the controllers
// do to the controls. Controllers may come and go at any time.
class Gamepad final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxControllers = 4;

  explicit Gamepad(Controls& controls);
  ~Gamepad() override;

  // Starts SDL's game-controller support and the polling. False, with the reason, if the library or its
  // controller support is missing; the program then simply has no gamepad.
  bool Start(std::string* error);
  // The game's input counts only while this says so (the device is on the screen); it is read and dropped
  // otherwise. Start presses Play whenever it comes.
  void SetActiveWhile(std::function<bool()> active) { active_ = std::move(active); }
  // Reads everything SDL queued since the last poll and acts on the controllers' part. Called by the timer;
  // public for tests.
  void Poll();
  // Controllers open now.
  int Connected() const;

 private:
  void Handle(const SDL_Event& event);
  void Open(int device_index);
  void Close(std::int32_t instance);
  void Apply(const PadOutputs& outputs);

  Controls& controls_;
  PadMapper mapper_;
  QTimer timer_;
  bool started_ = false;
  bool beyond_capacity_said_ = false;
  std::function<bool()> active_;
  void* controllers_[kMaxControllers] = {};
  std::int32_t instances_[kMaxControllers] = {};
};

}  // namespace chompo
