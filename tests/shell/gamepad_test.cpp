// Game controllers: the mapping of buttons and stick to keys and blue buttons, and a virtual controller
// driving the device through SDL.
#include <SDL.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "game.h"
#include "gamepad.h"
#include "testdevice.h"

namespace chompo {
namespace {

std::string Text(const PadOutputs& out) {
  std::string s;
  for (int i = 0; i < out.count; ++i) {
    const auto& item = out.items[i];
    if (!s.empty()) s += ' ';
    switch (item.event) {
      case PadEvent::KeyDown: s += "down"; break;
      case PadEvent::KeyUp: s += "up"; break;
      case PadEvent::ButtonDown: s += "press"; break;
      case PadEvent::ButtonUp: s += "click"; break;
      case PadEvent::ButtonLost: s += "lost"; break;
    }
    s += ':' + std::to_string(item.code);
  }
  return s;
}

constexpr int kL = kKeyLeft, kU = kKeyUp, kR = kKeyRight, kD = kKeyDown;

// One direction at a time, released as keys are; the stick needs a firm push and lets go near the middle.
TEST(PadMapper, ControlsBecomeKeyAndButtonEventsAsTheKeyboardAndMouseWouldSendThem) {
  PadMapper pad(50);
  struct Step {
    const char* what;
    std::function<PadOutputs()> act;
    std::string expected;
  };
  const Step steps[] = {
      {"d-pad left", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 0); }, "down:37"},
      {"no repeat before the delay", [&] { return pad.Tick(499); }, ""},
      {"the first repeat", [&] { return pad.Tick(500); }, "down:37"},
      {"the next one interval on", [&] { return pad.Tick(549); }, ""},
      {"then", [&] { return pad.Tick(550); }, "down:37"},
      {"d-pad up on top: the latest wins", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 600); },
       "up:37 down:38"},
      {"up released: back to the left still held", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false, 700); },
       "up:38 down:37"},
      {"left released", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 800); }, "up:37"},
      {"nothing held: no repeat", [&] { return pad.Tick(5000); }, ""},
      {"stick a little right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000, 5000); }, ""},
      {"stick firmly right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000, 5000); }, "down:39"},
      {"easing off above the release", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, 11000, 5010); }, ""},
      {"further down than right", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000, 5020); }, "up:39 down:40"},
      {"the d-pad beats the stick", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true, 5030); },
       "up:40 down:38"},
      {"d-pad let go: the stick again", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false, 5040); },
       "up:38 down:40"},
      {"stick back to the middle", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0, 5050); }, "up:40"},
      {"right stick: nothing", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768, 5060); }, ""},
      {"A down", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_A, true, 6000); }, "press:0"},
      {"A up", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_A, false, 6100); }, "click:0"},
      {"B", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_B, true, 6200); }, "press:1"},
      {"X", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_X, true, 6300); }, "press:2"},
      {"Y does nothing", [&] { return pad.Button(SDL_CONTROLLER_BUTTON_Y, true, 6400); }, ""},
      {"stick left while B and X are down", [&] { return pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768, 6500); },
       "down:37"},
      {"the controller is pulled out", [&] { return pad.Release(); }, "lost:1 lost:2 up:37"},
  };
  for (const Step& step : steps) EXPECT_EQ(Text(step.act()), step.expected) << step.what;
}

// A virtual controller plugged in after the start plays the device: AMA, the lit arrows, and the unplugging.
TEST(GamepadTest, AVirtualControllerStartsAGameAndSteersWithLitArrows) {
  TestDevice dev;
  dev.Create();
  Gamepad pad;
  std::string error;
  ASSERT_TRUE(pad.Start(&error)) << error;
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 0);

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 1);

  auto button = [&](SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    pad.Poll();
  };
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_FALSE(dev.Shown("Puls_Ama"));  // pressed
  EXPECT_FALSE(G.InGioco);
  button(SDL_CONTROLLER_BUTTON_A, false);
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

  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  pad.Poll();
  EXPECT_TRUE(dev.Shown("Puls_Up"));
  SDL_JoystickClose(stick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  pad.Poll();
  EXPECT_EQ(pad.Connected(), 0);
  EXPECT_FALSE(dev.Shown("Puls_Up")) << "the unplugged stick's direction is released";
}

}  // namespace
}  // namespace chompo
