// Game controllers: the d-pad and the left stick act as the arrow keys, three buttons as AMA, PRO and TIME.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>

namespace chompo {

// What a controller's input does to the device, in the terms of the keyboard and the mouse.
enum class PadEvent : std::uint8_t {
  KeyDown,     // an arrow key pressed or repeating; code: the key
  KeyUp,       // the arrow key released; code: the key
  ButtonDown,  // a blue button pressed, as by the left mouse button; code: kPadAma, kPadPro or kPadTime
  ButtonUp,    // the blue button released over itself: its click, then its release
  ButtonLost,  // the controller went while the button was down: the release alone, no click
};
inline constexpr int kPadAma = 0, kPadPro = 1, kPadTime = 2;

struct PadOutputs {
  struct Item {
    PadEvent event;
    int code;
  };
  Item items[4];
  int count = 0;
  void Add(PadEvent event, int code) { items[count++] = {event, code}; }
};

// Turns controller input (SDL's game-controller button and axis numbers) into key and button events. One
// direction at a time: the d-pad's latest held direction, else the stick's. A held direction repeats as a held
// key does, so the man keeps walking.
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
  int dpad_latest_ = 0;   // the arrow key of the d-pad direction pressed last and still held
  int dpad_held_[4] = {};  // arrow keys held on the d-pad, in the order pressed
  int dpad_count_ = 0;
  int stick_x_ = 0, stick_y_ = 0;
  int stick_key_ = 0;  // the stick's direction, with hysteresis
  int key_ = 0;        // the arrow key held down now
  std::int64_t next_repeat_ms_ = 0;
  bool button_held_[3] = {};
};

// Polls SDL's game-controller support, in the SDL library the sound has loaded, and hands what the controllers
// do to the device's handlers. Controllers may come and go at any time.
class Gamepad final : public QObject {
  Q_OBJECT

 public:
  // Acts on the game's own key and button handlers.
  Gamepad();
  ~Gamepad() override;

  // Starts SDL's game-controller support and the polling. False, with the reason, if the library or its
  // controller support is missing; the program then simply has no gamepad.
  bool Start(std::string* error);
  // Input counts only while this says so (the device is on the screen); it is read and dropped otherwise.
  void SetActiveWhile(std::function<bool()> active) { active_ = std::move(active); }
  // Reads what the controllers did since the last poll and acts on it. Called by the timer; public for tests.
  void Poll();
  // Controllers open now.
  int Connected() const;

 private:
  void Apply(const PadOutputs& outputs);
  void Close(std::int32_t instance);

  PadMapper mapper_;
  QTimer timer_;
  bool started_ = false;
  std::function<bool()> active_;
  static constexpr int kMaxControllers = 4;
  void* controllers_[kMaxControllers] = {};
  std::int32_t instances_[kMaxControllers] = {};
};

}  // namespace chompo
