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
    case Command::kKeyList: return "keys";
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
      {"H", Qt::Key_H, none, false, "keys", false},
      {"Enter is the splash's alone", Qt::Key_Return, none, false, "", false},
      {"Space too", Qt::Key_Space, none, false, "", false},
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

// A, P and T work the blue buttons as the left mouse button does: pressed while held (repeats press nothing
// more), a click at the release. With a modifier they are no button, so Ctrl+T stays always-on-top.
TEST(Controls, LetterKeysHoldAndClickTheBlueButtons) {
  TestDevice dev;  // the keys that are no button go on to the game
  dev.Create();
  Controls controls(kRecordingButtons);
  std::vector<Command> commands;
  controls.SetCommandHandler([&](Command c) { commands.push_back(c); });
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"A", Qt::Key_A, Qt::NoModifier, {"down(left)", "click", "up"}},
      {"P", Qt::Key_P, Qt::NoModifier, {"down(left)", "click", "up"}},
      {"T", Qt::Key_T, Qt::NoModifier, {"down(left)", "click", "up"}},
      {"Shift+A", Qt::Key_A, Qt::ShiftModifier, {}},
      {"Alt+P", Qt::Key_P, Qt::AltModifier, {}},
  };
  for (const Case& c : cases) {
    g_button_calls.clear();
    controls.KeyDown(c.key, c.modifiers, false);
    controls.KeyDown(c.key, c.modifiers, true);  // held
    controls.KeyUp(c.key);
    EXPECT_EQ(g_button_calls, c.calls) << c.what;
  }
  EXPECT_TRUE(commands.empty());
  controls.KeyDown(Qt::Key_T, Qt::ControlModifier, false);
  EXPECT_EQ(commands, std::vector<Command>{Command::kOnTop});

  // The focus goes while A is held: the button comes back up with no click, and the late release does nothing.
  g_button_calls.clear();
  controls.KeyDown(Qt::Key_A, Qt::NoModifier, false);
  controls.KeysLost();
  controls.KeyUp(Qt::Key_A);
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(left)", "up"}));
}

// The key that starts a game reaches the game itself: A on the idle device shows the amateur start screen.
TEST(Controls, TheAKeyStartsAnAmateurGame) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  controls.KeyDown(Qt::Key_A, Qt::NoModifier, false);
  EXPECT_FALSE(dev.Shown("Puls_Ama")) << "pressed look while held";
  EXPECT_FALSE(G.InGioco) << "a click comes at the release";
  controls.KeyUp(Qt::Key_A);
  EXPECT_TRUE(dev.Shown("Puls_Ama"));
  EXPECT_TRUE(G.InGioco);
  EXPECT_EQ(G.NumFantasmi, 2);
}

// The splash and About windows answer only their own keys; the device's stay the device's.
TEST(Controls, EachWindowAnswersOnlyItsOwnKeys) {
  Controls controls;
  std::vector<Command> commands;
  controls.SetCommandHandler([&](Command c) { commands.push_back(c); });
  struct Case {
    const char* what;
    KeyPlace place;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool taken;
  };
  const Case cases[] = {
      {"Enter on the splash", kOnSplash, Qt::Key_Return, Qt::NoModifier, true},
      {"keypad Enter on the splash", kOnSplash, Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Space on the splash", kOnSplash, Qt::Key_Space, Qt::NoModifier, true},
      {"H on the splash", kOnSplash, Qt::Key_H, Qt::NoModifier, true},
      {"Ctrl+Enter on the splash", kOnSplash, Qt::Key_Return, Qt::ControlModifier, false},
      {"F1 on the splash", kOnSplash, Qt::Key_F1, Qt::NoModifier, false},
      {"M on the splash", kOnSplash, Qt::Key_M, Qt::NoModifier, false},
      {"A on the splash", kOnSplash, Qt::Key_A, Qt::NoModifier, false},
      {"Enter on About", kOnAbout, Qt::Key_Return, Qt::NoModifier, false},
      {"H on About", kOnAbout, Qt::Key_H, Qt::NoModifier, true},
  };
  for (const Case& c : cases) {
    commands.clear();
    EXPECT_EQ(controls.WindowKey(c.place, c.key, c.modifiers, false), c.taken) << c.what;
    EXPECT_EQ(commands.size(), c.taken ? 1u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace chompo
