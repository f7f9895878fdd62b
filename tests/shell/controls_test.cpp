// The bindings and the controls: which key is a command and which the game's, the table sound and changeable,
// and the one way a blue button is pressed.
#include "controls.h"

#include <SDL_gamecontroller.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "game.h"
#include "recordingbuttons.h"
#include "settingsfile.h"
#include "testdevice.h"
#include "testhost.h"

namespace chompo {
namespace {

// A command key with a modifier too many would take a key from the game; one with a modifier too few would
// not answer at all. Every other key, arrows or not, goes to the game.
TEST(Controls, EachKeyIsACommandOnlyWithItsOwnModifiers) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  std::string heard;
  controls.SetCommandHandler([&](Action a) { heard = RowOf(a).name; });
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
      {"H", Qt::Key_H, none, false, "key list", false},
      {"Enter is the splash's alone", Qt::Key_Return, none, false, "", false},
      {"Space too", Qt::Key_Space, none, false, "", false},
  };
  for (const Case& c : cases) {
    heard.clear();
    controls.KeyDown(kOnDevice, c.key, c.modifiers, c.repeat);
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
  controls.Press(Action::kTime);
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
  std::vector<Action> commands;
  controls.SetCommandHandler([&](Action a) { commands.push_back(a); });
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
    controls.KeyDown(kOnDevice, c.key, c.modifiers, false);
    controls.KeyDown(kOnDevice, c.key, c.modifiers, true);  // held
    controls.KeyUp(c.key);
    EXPECT_EQ(g_button_calls, c.calls) << c.what;
  }
  EXPECT_TRUE(commands.empty());
  controls.KeyDown(kOnDevice, Qt::Key_T, Qt::ControlModifier, false);
  EXPECT_EQ(commands, std::vector<Action>{Action::kOnTop});

  // The focus goes while A is held: the button comes back up with no click, and the late release does nothing.
  g_button_calls.clear();
  controls.KeyDown(kOnDevice, Qt::Key_A, Qt::NoModifier, false);
  controls.KeysLost();
  controls.KeyUp(Qt::Key_A);
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(left)", "up"}));
}

// The key that starts a game reaches the game itself: A on the idle device shows the amateur start screen.
TEST(Controls, TheAKeyStartsAnAmateurGame) {
  TestDevice dev;
  dev.Create();
  Controls controls;
  controls.KeyDown(kOnDevice, Qt::Key_A, Qt::NoModifier, false);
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
  std::vector<Action> commands;
  controls.SetCommandHandler([&](Action a) { commands.push_back(a); });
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
    EXPECT_EQ(controls.KeyDown(c.place, c.key, c.modifiers, false), c.taken) << c.what;
    EXPECT_EQ(commands.size(), c.taken ? 1u : 0u) << c.what;
  }
}

Binding KeyRow(Qt::Key key, Action action, const char* keys, const char* what,
               Modifiers modifiers = Modifiers::kNone, std::uint8_t places = kOnDevice) {
  return {{Source::kKey, key, modifiers, places}, action, keys, what};
}

// A binding without words would leave a blank in --help, the key window and a screen reader's description; a
// press bound twice in one window would do whichever row comes first, silently. The defaults have neither, and
// the check finds each.
TEST(Bindings, TheTableHasWordsForEveryInputAndNoInputBoundTwiceInOnePlace) {
  for (int a = 0; a < kActionCount; ++a) EXPECT_EQ(static_cast<int>(kActions[a].action), a) << kActions[a].name;
  EXPECT_EQ(DefaultBindings().Faults(), std::vector<std::string>{});

  const Binding mute = KeyRow(Qt::Key_M, Action::kMute, "M", "Sound off or on.");
  struct Case {
    const char* what;
    Binding second;
    bool fault;
  };
  const Case cases[] = {
      {"no keys", KeyRow(Qt::Key_L, Action::kFade, "", "Fade."), true},
      {"no words of what it does", KeyRow(Qt::Key_L, Action::kFade, "L", ""), true},
      {"M again", KeyRow(Qt::Key_M, Action::kFade, "M", "Fade."), true},
      {"M again, Shift too", KeyRow(Qt::Key_M, Action::kFade, "M", "Fade.", Modifiers::kShiftToo), true},
      {"M again with any modifier", KeyRow(Qt::Key_M, Action::kFade, "M", "Fade.", Modifiers::kAny), true},
      {"M again on the device and the splash", KeyRow(Qt::Key_M, Action::kFade, "M", "Fade.", Modifiers::kNone,
                                                      kOnDevice | kOnSplash), true},
      {"M as a menu's shortcut", {{Source::kMenuKey, Qt::Key_M}, Action::kAbout, "M", "About."}, true},
      {"Ctrl+M is another press", KeyRow(Qt::Key_M, Action::kFade, "Ctrl+M", "Fade.", Modifiers::kControl), false},
      {"M on the splash is another window", KeyRow(Qt::Key_M, Action::kFade, "M", "Fade.", Modifiers::kNone,
                                                   kOnSplash), false},
      {"a pad's button of the same number", {{Source::kPadButton, Qt::Key_M}, Action::kAma, "X", "AMA."}, false},
  };
  for (const Case& c : cases) {
    const Bindings table({mute, c.second});
    EXPECT_EQ(table.Faults().size(), c.fault ? 1u : 0u) << c.what;
  }
  const Bindings pads({{{Source::kPadButton, 2}, Action::kAma, "X", "AMA."},
                       {{Source::kPadButton, 2}, Action::kPro, "X", "PRO."}});
  EXPECT_EQ(pads.Faults().size(), 1u) << "one pad button bound twice";
}

// The table is data: a key bound anew while the program runs acts at once, its old action goes, and the key
// list says so.
TEST(Bindings, AKeyBoundAnewActsAtOnceAndTheKeyListFollows) {
  TestDevice dev;  // a key's release reaches the game's form
  dev.Create();
  Controls controls(kRecordingButtons);
  std::vector<Action> commands;
  controls.SetCommandHandler([&](Action a) { commands.push_back(a); });
  auto line_of = [&](const std::string& what) {
    for (const KeyListLine& line : controls.Inputs().KeyList()) {
      if (line.what == what) return line.keys;
    }
    return std::string("(none)");
  };
  const std::string sound = "Sound off or on.";
  EXPECT_EQ(line_of(sound), "M");

  controls.Inputs().Bind(KeyRow(Qt::Key_Q, Action::kMute, "Q", sound.c_str()));
  EXPECT_TRUE(controls.KeyDown(kOnDevice, Qt::Key_Q, Qt::NoModifier, false));
  EXPECT_EQ(line_of(sound), "M, Q");

  controls.Inputs().Bind(KeyRow(Qt::Key_M, Action::kAma, "M", "Press AMA, PRO or TIME, as a left click does."));
  EXPECT_EQ(line_of(sound), "Q");
  EXPECT_EQ(line_of("Press AMA, PRO or TIME, as a left click does."), "A, P, T, M");
  g_button_calls.clear();
  controls.KeyDown(kOnDevice, Qt::Key_M, Qt::NoModifier, false);
  controls.KeyUp(Qt::Key_M);
  EXPECT_EQ(g_button_calls, (std::vector<std::string>{"down(left)", "click", "up"})) << "M now presses AMA";
  EXPECT_EQ(commands, std::vector<Action>{Action::kMute}) << "and mutes no more";
  EXPECT_EQ(controls.Inputs().Faults(), std::vector<std::string>{});
}

// A key with its modifier bits, as the settings file stores it.
int Combined(Qt::KeyboardModifier modifier, Qt::Key key) {
  return QKeyCombination(modifier, key).toCombined();
}

// A rebinding that would take another action's input is refused in words naming that action and changes
// nothing; a free input acts at once, stored as one integer; a reset brings the defaults back and clears
// the store.
TEST(Bindings, RebindingRefusesATakenInputTakesAFreeOneAndResets) {
  TestDevice dev;
  dev.Create();
  Controls controls(kRecordingButtons);
  std::vector<Action> commands;
  controls.SetCommandHandler([&](Action a) { commands.push_back(a); });
  MemoryStore store;
  struct Case {
    Action action;
    Source source;
    int code;
    const char* refusal;  // "" when bound
  };
  const Case cases[] = {
      {Action::kZoomIn, Source::kKey, Qt::Key_F12, "F12 is already bound to snapshot."},
      {Action::kZoomIn, Source::kKey, Combined(Qt::ControlModifier, Qt::Key_0),
       "Ctrl+0 is already bound to zoom reset."},
      // The arrows take any modifier; a menu key acts beside the device's.
      {Action::kMute, Source::kKey, Qt::Key_Left, "Left is already bound to left."},
      {Action::kAbout, Source::kKey, Qt::Key_H, "H is already bound to key list."},
      {Action::kAma, Source::kPadButton, SDL_CONTROLLER_BUTTON_START, "Start is already bound to play."},
      {Action::kMute, Source::kKey, Combined(Qt::AltModifier, Qt::Key_A), "That key cannot be bound."},
      {Action::kMute, Source::kPadButton, SDL_CONTROLLER_BUTTON_MAX, "That button cannot be bound."},
      {Action::kSnapshot, Source::kKey, Combined(Qt::ControlModifier, Qt::Key_J), ""},
      {Action::kPlay, Source::kKey, Qt::Key_M, ""},  // M mutes on the device, Play is on the splash
      {Action::kAma, Source::kPadButton, SDL_CONTROLLER_BUTTON_A, ""},
      {Action::kMute, Source::kPadButton, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ""},
  };
  for (const Case& c : cases) {
    const std::vector<Binding> before = controls.Inputs().Rows();
    EXPECT_EQ(RebindAndStore(store, &controls.Inputs(), c.action, c.source, c.code), c.refusal) << c.code;
    const int stored = store.ReadInteger(SettingName(c.action, c.source).c_str(), -1);
    if (*c.refusal) {
      EXPECT_EQ(controls.Inputs().Rows().size(), before.size()) << c.refusal;
    } else {
      EXPECT_EQ(stored, c.code) << RowOf(c.action).name;
    }
  }
  EXPECT_EQ(controls.Inputs().Faults(), std::vector<std::string>{});
  EXPECT_STREQ(store.Text("Key.ZoomIn"), nullptr) << "a refusal stores nothing";

  // The new keys act at once, the old ones no more.
  EXPECT_TRUE(controls.KeyDown(kOnDevice, Qt::Key_J, Qt::ControlModifier, false));
  EXPECT_FALSE(controls.KeyDown(kOnDevice, Qt::Key_F12, Qt::NoModifier, false));
  EXPECT_TRUE(controls.KeyDown(kOnSplash, Qt::Key_M, Qt::NoModifier, false));
  EXPECT_FALSE(controls.KeyDown(kOnSplash, Qt::Key_Space, Qt::NoModifier, false));
  EXPECT_EQ(commands, (std::vector<Action>{Action::kSnapshot, Action::kPlay}));
  EXPECT_EQ(controls.Inputs().Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_A), Action::kAma);
  EXPECT_EQ(controls.Inputs().Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_X), std::nullopt);
  EXPECT_EQ(controls.Inputs().Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_LEFTSHOULDER), Action::kMute);
  // The keys of every line with these words, the device's and the controller's.
  auto line_of = [&](const std::string& what) {
    std::string keys;
    for (const KeyListLine& line : controls.Inputs().KeyList()) {
      if (line.what == what) keys += (keys.empty() ? "" : " | ") + line.keys;
    }
    return keys;
  };
  EXPECT_EQ(line_of("Save a picture of the device in the Pictures folder."), "Ctrl+J");
  EXPECT_EQ(line_of("Play."), "M");
  EXPECT_EQ(line_of("Sound off or on."), "M | left shoulder");

  ResetBindings(store, &controls.Inputs());
  EXPECT_EQ(controls.Inputs().KeyList().size(), DefaultBindings().KeyList().size());
  EXPECT_EQ(line_of("Play."), "Enter, Space");
  for (const Case& c : cases) {
    EXPECT_EQ(store.ReadInteger(SettingName(c.action, c.source).c_str(), -1), -1) << RowOf(c.action).name;
  }
  EXPECT_EQ(controls.Inputs().Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_X), Action::kAma);
}

// What the store holds comes back as far as it makes sense: a key freed by another stored rebinding is taken
// whichever is read first, a taken or meaningless one is said once and passed over, and nothing is written.
TEST(Bindings, StoredRebindingsComeBackAndAFaultyOneCostsOnlyItself) {
  MemoryStore store;
  store.SetText("Key.Ama", "77");  // M, free once mute moves to Q
  store.SetText("Key.Mute", std::to_string(Qt::Key_Q).c_str());
  store.SetText("Key.Snapshot", std::to_string(Qt::Key_J).c_str());
  store.SetText("Key.Fade", std::to_string(Qt::Key_H).c_str());  // the key list's
  store.SetText("Key.Captions", "-5");                           // no key
  store.SetText("Pad.Pro", std::to_string(SDL_CONTROLLER_BUTTON_A).c_str());
  store.writes = 0;
  Bindings bindings;
  const std::vector<std::string> said = RestoreBindings(store, &bindings);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "Key.Fade=72 is passed over, the default kept: H is already bound to key list.");
  EXPECT_EQ(said[1].rfind("Key.Captions=-5 is passed over", 0), 0u) << said[1];
  EXPECT_EQ(store.writes, 0);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_M, Qt::NoModifier)->action, Action::kAma);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_Q, Qt::NoModifier)->action, Action::kMute);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_J, Qt::NoModifier)->action, Action::kSnapshot);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_L, Qt::NoModifier)->action, Action::kFade);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_C, Qt::NoModifier)->action, Action::kCaptions);
  EXPECT_EQ(bindings.Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_A), Action::kPro);
  EXPECT_EQ(bindings.Faults(), std::vector<std::string>{});
}

// Through the real settings file: a damaged line and a conflicting binding cost only themselves, a file
// without rebindings is left byte for byte as it was, and a rebinding and a reset reach the file.
TEST(Bindings, TheSettingsFileKeepsRebindingsAndAStartLeavesItAsItWas) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Chompo.conf"));
  auto write = [&](const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  auto read = [&] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray plain = "[General]\nZoom=125\nMuted=1\n";
  write(plain);
  {
    SettingsFile store(path);
    Bindings bindings;
    EXPECT_EQ(RestoreBindings(store, &bindings), std::vector<std::string>{});
  }
  EXPECT_EQ(read(), plain) << "a start changes nothing in a file without rebindings";

  write("[General]\nKey.Snapshot=74\nKey.Mute=\"unclosed\nKey.Fade=72\nPad.Time=0\n");
  {
    SettingsFile store(path);
    Bindings bindings;
    EXPECT_EQ(RestoreBindings(store, &bindings).size(), 1u) << "the fade's H, taken";
    EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_J, Qt::NoModifier)->action, Action::kSnapshot);
    EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_M, Qt::NoModifier)->action, Action::kMute);
    EXPECT_EQ(bindings.Pad(Source::kPadButton, SDL_CONTROLLER_BUTTON_A), Action::kTime);
    EXPECT_EQ(RebindAndStore(store, &bindings, Action::kZoomIn, Source::kKey,
                             Combined(Qt::ControlModifier, Qt::Key_I)),
              "");
  }
  {
    SettingsFile store(path);
    Bindings bindings;
    RestoreBindings(store, &bindings);
    EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_I, Qt::ControlModifier)->action, Action::kZoomIn);
    ResetBindings(store, &bindings);
  }
  SettingsFile store(path);
  Bindings bindings;
  EXPECT_EQ(RestoreBindings(store, &bindings), std::vector<std::string>{});
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_J, Qt::NoModifier), nullptr);
  EXPECT_EQ(bindings.Key(kOnDevice, Qt::Key_F12, Qt::NoModifier)->action, Action::kSnapshot);
}

}  // namespace
}  // namespace chompo
