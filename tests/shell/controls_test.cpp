// The controls: which key is a command and which the game's, and the one way a blue button is pressed.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "controls.h"
#include "game.h"
#include "recordingbuttons.h"
#include "testdevice.h"

namespace chompo {
namespace {

const char* Name(Command c) {
  switch (c) {
    case Command::kZoomIn: return "zoom in";
    case Command::kZoomOut: return "zoom out";
    case Command::kZoomReset: return "zoom reset";
    case Command::kOnTop: return "on top";
    case Command::kMute: return "mute";
    case Command::kPlay: return "play";
    case Command::kVolumeDown: return "volume down";
    case Command::kVolumeUp: return "volume up";
    case Command::kFade: return "fade";
    case Command::kCaptions: return "captions";
    case Command::kSuspend: return "suspend";
    case Command::kSnapshot: return "snapshot";
  }
  return "?";
}

// A command key with a modifier too many would take a key from the game; one with a modifier too few would
// not answer at all. Every other key, arrows or not, goes to the game.
TEST(Controls, EachKeyIsACommandOnlyWithItsOwnModifiers) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  std::string heard;
  controls.SetCommandHandler([&](Command c) { heard = Name(c); });
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool repeat;
    const char* command;  // "" none
    bool left_lit;        // the game saw the left arrow
  };
  const Case cases[] = {
      {"Ctrl+Plus", Qt::Key_Plus, ctrl, false, "zoom in", false},
      {"Ctrl+Shift+Plus, as most layouts type it", Qt::Key_Plus, ctrl | shift, false, "zoom in", false},
      {"Ctrl+Plus on the keypad", Qt::Key_Plus, ctrl | Qt::KeypadModifier, false, "zoom in", false},
      {"Ctrl+=", Qt::Key_Equal, ctrl, false, "zoom in", false},
      {"Ctrl+Minus held", Qt::Key_Minus, ctrl, true, "zoom out", false},
      {"Ctrl+0", Qt::Key_0, ctrl, false, "zoom reset", false},
      {"Ctrl+T", Qt::Key_T, ctrl, false, "on top", false},
      {"Ctrl+T held: once is enough", Qt::Key_T, ctrl, true, "", false},
      {"M", Qt::Key_M, none, false, "mute", false},
      {"M held", Qt::Key_M, none, true, "", false},
      {"Shift+M", Qt::Key_M, shift, false, "", false},
      {"Ctrl+M", Qt::Key_M, ctrl, false, "", false},
      {"Plus alone", Qt::Key_Plus, none, false, "volume up", false},
      {"Shift+Plus, as most layouts type it", Qt::Key_Plus, shift, false, "volume up", false},
      {"= held", Qt::Key_Equal, none, true, "volume up", false},
      {"Minus held", Qt::Key_Minus, none, true, "volume down", false},
      {"Minus on the keypad", Qt::Key_Minus, Qt::KeypadModifier, false, "volume down", false},
      {"Shift+Minus (underscore)", Qt::Key_Minus, shift, false, "", false},
      {"L", Qt::Key_L, none, false, "fade", false},
      {"C", Qt::Key_C, none, false, "captions", false},
      {"Ctrl+C", Qt::Key_C, ctrl, false, "", false},
      {"F5", Qt::Key_F5, none, false, "suspend", false},
      {"F5 held: once is enough", Qt::Key_F5, none, true, "", false},
      {"F12", Qt::Key_F12, none, false, "snapshot", false},
      {"Ctrl+Alt+Plus", Qt::Key_Plus, ctrl | Qt::AltModifier, false, "", false},
      {"Meta+M", Qt::Key_M, Qt::MetaModifier, false, "", false},
      {"Left", Qt::Key_Left, none, false, "", true},
      {"Ctrl+Left still walks", Qt::Key_Left, ctrl, false, "", true},
      {"Left held", Qt::Key_Left, none, true, "", true},
  };
  for (const Case& c : cases) {
    heard.clear();
    controls.KeyDown(c.key, c.modifiers, c.repeat);
    EXPECT_EQ(heard, c.command) << c.what;
    EXPECT_EQ(dev.Shown("Puls_Left"), c.left_lit) << c.what;
    controls.KeyUp(c.key);  // any release darkens the arrows
    EXPECT_FALSE(dev.Shown("Puls_Left")) << c.what;
  }
}

// A press is a left click: the pressed look, the click, the resting look again, in the mouse's order.
TEST(Controls, APressIsALeftClickAndALostButtonOnlyComesBackUp) {
  Controls controls(kRecordingButtons);
  g_button_calls.clear();
  controls.Press(BlueButton::kTime);
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(left)", "click", "up"}));
  g_button_calls.clear();
  controls.ButtonDown(BlueButton::kPro, false);
  controls.ButtonUp(BlueButton::kPro, false);
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(other)", "up"}));
  EXPECT_EQ(controls.ButtonOf("Puls_Pro"), BlueButton::kPro);
  EXPECT_EQ(controls.ButtonOf("Im_Base"), std::nullopt);
}

}  // namespace
}  // namespace chompo
