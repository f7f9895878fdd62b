// Game controllers: the mapping of buttons and stick to the actions of their bindings, a virtual controller driving the
// device through SDL, and SDL shared with the sound.
#include <QElapsedTimer>
#include <QThread>
#include <SDL.h>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"
#include "game.h"
#include "gamepad.h"
#include "mixedsound.h"
#include "recordingbuttons.h"
#include "testdevice.h"

namespace chompo {
namespace {

std::string Text(const PadOutputs& out) {
  std::string s;
  for (int i = 0; i < out.count; ++i) {
    const PadOutput& item = out.items[i];
    if (!s.empty()) s += ", ";
    switch (item.kind) {
      case PadOutput::kDown: s += "down "; break;
      case PadOutput::kRepeat: s += "repeat "; break;
      case PadOutput::kUp: s += "up "; break;
      case PadOutput::kLost: s += "lost "; break;
    }
    s += RowOf(item.action).name;
  }
  return s;
}

// One direction at a time, released as keys are; the stick needs a firm push and lets go near the middle.
TEST(PadMapper, ControlsBecomeTheActionsOfTheirBindingsAsTheKeyboardWouldSendThem) {
  const Bindings bindings;
  PadMapper pad(bindings, 50);
  struct Step {
    const char* what;
    std::function<PadOutputs()> act;
    std::string expected;
  };
  const Step steps[] = {
      {"d-pad left", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 0); }, "down left"},
      {"no repeat before the delay", [&] { return pad.Tick(499); }, ""},
      {"the first repeat", [&] { return pad.Tick(500); }, "repeat left"},
      {"the next one interval on", [&] { return pad.Tick(549); }, ""},
      {"then", [&] { return pad.Tick(550); }, "repeat left"},
      {"d-pad up on top: the latest wins", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 600); },
       "up left, down up"},
      {"up released: back to the left still held", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false, 700); },
       "up up, down left"},
      {"left released", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 800); }, "up left"},
      {"nothing held: no repeat", [&] { return pad.Tick(5000); }, ""},
      {"stick a little right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000, 5000); }, ""},
      {"stick firmly right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000, 5000); }, "down right"},
      {"easing off above the release", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 11000, 5010); }, ""},
      {"further down than right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000, 5020); }, "up right, down down"},
      {"the d-pad beats the stick", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 5030); },
       "up down, down up"},
      {"d-pad let go: the stick again", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false, 5040); },
       "up up, down down"},
      {"stick back to the middle", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0, 5050); }, "up down"},
      {"right stick: nothing", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768, 5060); }, ""},
      {"X, the left face button: AMA down", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_X, true, 6000); }, "down AMA"},
      {"X up", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_X, false, 6100); }, "up AMA"},
      {"Y, the top one: PRO", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_Y, true, 6200); }, "down PRO"},
      {"B, the right one: TIME", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_B, true, 6300); }, "down TIME"},
      {"A, the bottom one, does nothing", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_A, true, 6400); }, ""},
      {"Start: Play", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_START, true, 6450); }, "down play"},
      {"Start let go", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_START, false, 6460); }, "up play"},
      {"stick left while Y and B are down", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768, 6500); },
       "down left"},
      {"the controller is pulled out", [&] { return pad.Release(); }, "lost TIME, lost PRO, lost left"},
  };
  for (const Step& step : steps) EXPECT_EQ(Text(step.act()), step.expected) << step.what;
}

// The mapper reads the bindings as they stand: a button bound to an arrow steers with the d-pad, one bound to
// a blue button presses it, one bound to nothing does nothing.
TEST(PadMapper, AButtonBoundAnewActsAsItsNewActionAsksWhileTheProgramRuns) {
  Bindings bindings;
  PadMapper pad(bindings, 50);
  EXPECT_EQ(Text(pad.Button(SDL_CONTROLLER_BUTTON_A, true, 0)), "");
  EXPECT_EQ(Text(pad.Button(SDL_CONTROLLER_BUTTON_A, false, 10)), "");
  bindings.Bind({{Source::kPadButton, SDL_CONTROLLER_BUTTON_A}, Action::kAma, "A", "AMA."});
  bindings.Bind({{Source::kPadButton, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, Action::kLeft, "LB", "Left."});
  bindings.Bind({{Source::kPadButton, SDL_CONTROLLER_BUTTON_X}, Action::kRight, "X", "Right."});
  struct Step {
    int button;
    bool down;
    const char* expected;
  };
  const Step steps[] = {
      {SDL_CONTROLLER_BUTTON_A, true, "down AMA"},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true, "down left"},
      {SDL_CONTROLLER_BUTTON_X, true, "up left, down right"},  // the latest direction wins, as on the d-pad
      {SDL_CONTROLLER_BUTTON_X, false, "up right, down left"},
      {SDL_CONTROLLER_BUTTON_A, false, "up AMA"},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, "up left"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(Text(pad.Button(step.button, step.down, 100)), step.expected) << step.button << step.down;
  }
}

// A virtual controller plugged in, in the SDL library the program loads; unplugged again when it goes.
class VirtualPad {
 public:
  VirtualPad() {
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    if (index_ >= 0) stick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { Unplug(); }
  bool Plugged() const { return stick_ != nullptr; }
  void Button(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(stick_, button, down); }
  void Axis(SDL_GameControllerAxis axis, int value) { SDL_JoystickSetVirtualAxis(stick_, axis, value); }
  void Unplug() {
    if (!stick_) return;
    SDL_JoystickClose(stick_);
    SDL_JoystickDetachVirtual(index_);
    stick_ = nullptr;
  }

 private:
  int index_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

// A virtual controller plugged in after the start plays the device: AMA, the lit arrows, and the unplugging.
TEST(GamepadTest, AVirtualControllerStartsAGameAndSteersWithLitArrows) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  Gamepad pad(controls);
  std::string error;
  ASSERT_TRUE(pad.Start(&error)) << error;
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 0);

  VirtualPad stick;
  ASSERT_TRUE(stick.Plugged()) << SDL_GetError();
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 1);

  auto button = [&](SDL_GameControllerButton b, bool down) {
    stick.Button(b, down);
    pad.Poll();
  };
  button(SDL_CONTROLLER_BUTTON_X, true);
  EXPECT_FALSE(dev.Shown("Puls_Ama"));  // pressed
  EXPECT_FALSE(G.InGioco);
  button(SDL_CONTROLLER_BUTTON_X, false);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  EXPECT_TRUE(G.InGioco);
  EXPECT_EQ(G.NumFantasmi, 2);

  dev.Advance(7500);  // start screen, level intro and status screen: play begins with the man on cell 58
  ASSERT_TRUE(dev.Shown("Im_Omino58"));
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_TRUE(dev.Shown("Puls_Left"));
  EXPECT_TRUE(dev.Shown("Im_Omino57"));
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_FALSE(dev.Shown("Puls_Left"));

  stick.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pad.Poll();
  EXPECT_TRUE(dev.Shown("Puls_Up"));
  stick.Unplug();
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 0);
  EXPECT_FALSE(dev.Shown("Puls_Up")) << "the unplugged stick's direction is released";
}

// How often each of the recorded calls came.
int Count(const char* call) {
  int n = 0;
  for (const std::string& c : g_button_calls) n += c == call;
  return n;
}

// While the splash is up the game takes no pad input, but Start presses Play.
TEST(GamepadTest, BeforeTheDeviceShowsOnlyStartActsAndItPressesPlay) {
  Controls controls(kRecordingButtons);
  std::vector<Action> commands;
  controls.SetCommandHandler([&](Action a) { commands.push_back(a); });
  Gamepad pad(controls);
  bool device_shown = false;
  pad.SetActiveWhile([&] { return device_shown; });
  std::string error;
  ASSERT_TRUE(pad.Start(&error)) << error;
  VirtualPad stick;
  ASSERT_TRUE(stick.Plugged()) << SDL_GetError();
  pad.Poll();
  g_button_calls.clear();

  for (bool down : {true, false}) {
    stick.Button(SDL_CONTROLLER_BUTTON_X, down);
    stick.Button(SDL_CONTROLLER_BUTTON_START, down);
    pad.Poll();
  }
  EXPECT_EQ(commands, std::vector<Action>{Action::kPlay});
  EXPECT_TRUE(g_button_calls.empty()) << "AMA was pressed before the device was on the screen";

  device_shown = true;
  for (bool down : {true, false}) {
    stick.Button(SDL_CONTROLLER_BUTTON_X, down);
    pad.Poll();
  }
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(left)", "click", "up"}));
}

// SDL's queue holds 65,535 events. A pad's touchpad and motion sensor send events the program never reads; left
// in the queue they fill it, and from then on SDL drops the button presses.
TEST(GamepadTest, ATouchpadAndSensorFloodNeverCrowdsOutAButtonPress) {
  Controls controls(kRecordingButtons);
  Gamepad pad(controls);
  std::string error;
  ASSERT_TRUE(pad.Start(&error)) << error;
  VirtualPad stick;
  ASSERT_TRUE(stick.Plugged()) << SDL_GetError();
  pad.Poll();
  ASSERT_EQ(pad.Connected(), 1);
  g_button_calls.clear();

  SDL_Event flood{};
  for (int i = 0; i < 70000; ++i) {
    flood.type = i % 2 ? SDL_CONTROLLERTOUCHPADMOTION : SDL_CONTROLLERSENSORUPDATE;
    SDL_PushEvent(&flood);
    if (i % 10000 == 9999) pad.Poll();  // the program's polls between the pad's bursts
  }
  stick.Button(SDL_CONTROLLER_BUTTON_X, true);
  pad.Poll();
  EXPECT_EQ(Count("down(left)"), 1);
}

// The sound's recovery restarts SDL's audio on a thread of its own while controllers come and go on the
// window's. Both hold SDL's event subsystem, whose use count SDL does not guard: were it lost, the controllers'
// events would stop. Under ThreadSanitizer this also checks the loader and the shared start and stop.
TEST(OneSdl, TheSoundRestartsWhileControllersComeAndGo) {
  Controls controls(kRecordingButtons);
  Gamepad pad(controls);
  std::string error;
  ASSERT_TRUE(pad.Start(&error)) << error;
  g_button_calls.clear();

  // SDL's dummy driver: which one does not matter here, and on a machine without a sound card each try of the
  // real one costs a second under ThreadSanitizer. Set before the sound's thread reads it.
  qputenv("SDL_AUDIODRIVER", "dummy");
  std::atomic<bool> done{false};
  std::atomic<int> restarts{0};
  std::unique_ptr<QThread> sound(QThread::create([&] {
    MixedSound backend;  // made here, so its own timer belongs to this thread
    while (!done) {
      if (backend.StartOutput(nullptr)) ++restarts;
      backend.Shutdown();
    }
  }));
  sound->start();
  struct Stop {
    std::atomic<bool>& done;
    QThread& thread;
    ~Stop() {
      done = true;
      thread.wait();
    }
  } stop{done, *sound};
  // Polls for the sound's thread with a generous deadline: on a loaded machine it may come round late.
  auto restarted = [&](int count) {
    // Started: an unstarted timer's elapsed() means nothing (on Windows it is past any deadline at once).
    QElapsedTimer waited;
    waited.start();
    while (restarts < count && waited.elapsed() < 30000) QThread::msleep(1);
    return restarts >= count;
  };
  ASSERT_TRUE(restarted(1));

  // Controllers come and go for at least 20 rounds and while the sound restarts five more times.
  const int until = restarts + 5;
  int rounds = 0;
  QElapsedTimer waited;
  waited.start();
  for (; (rounds < 20 || restarts < until) && waited.elapsed() < 30000; ++rounds) {
    SCOPED_TRACE(rounds);
    VirtualPad stick;
    ASSERT_TRUE(stick.Plugged()) << SDL_GetError();
    pad.Poll();
    ASSERT_EQ(pad.Connected(), 1);
    stick.Button(SDL_CONTROLLER_BUTTON_Y, true);
    pad.Poll();
    stick.Button(SDL_CONTROLLER_BUTTON_Y, false);
    pad.Poll();
    stick.Unplug();
    pad.Poll();
    ASSERT_EQ(pad.Connected(), 0);
  }
  EXPECT_GE(restarts.load(), until);
  EXPECT_EQ(Count("down(left)"), rounds);
  EXPECT_EQ(Count("click"), rounds);
  EXPECT_NE(SDL_WasInit(SDL_INIT_EVENTS), 0u) << "the controllers still hold the event subsystem";
}

}  // namespace
}  // namespace chompo
