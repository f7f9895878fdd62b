// The settings window on the virtual-time device: its rows, its changes reaching the device and the store and
// the device's keys reaching it, rebinding, the keyboard alone, a screen reader's view and its place.
#include "settingswindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>
#include <set>
#include <string>
#include <vector>

#include "aboutwindow.h"
#include "controls.h"
#include "devicewindow.h"
#include "keylistwindow.h"
#include "program.h"
#include "splashwindow.h"
#include "testdevice.h"
#include "testhost.h"
#include "viewsettings.h"
#include "windowsystem.h"

namespace chompo {
namespace {

class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev.Create();
    device.FormActivate();
    controls.SetCommandHandler([this](Action action) { view.Perform(action); });
    view.SetFitArea(QSize(4000, 4000));
    view.Restore(store);
    window.SetScreenArea(QRect(0, 0, 1600, 1200));
  }
  void TearDown() override { window.hide(); }

  // The control whose accessible name starts with these words.
  template <typename Control>
  Control* Named(const QString& words) {
    for (Control* control : window.findChildren<Control*>()) {
      if (control->accessibleName().startsWith(words)) return control;
    }
    ADD_FAILURE() << "no control named " << words.toStdString();
    return nullptr;
  }
  QPushButton* InputButton(const char* action, Source source) {
    const QString kind =
        source == Source::kPadButton ? QStringLiteral(" controller button: ") : QStringLiteral(" key: ");
    return Named<QPushButton>(QString::fromLatin1(action) + kind);
  }
  void KeyOnDevice(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers), release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&device, &press);
    QApplication::sendEvent(&device, &release);
  }
  void ShowActive() {
    window.ShowInFront();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }

  TestDevice dev;
  Controls controls;
  DeviceWindow device{dev.face, controls};
  ViewSettings view{device};
  MemoryStore store;
  SettingsWindow window{view, controls.Inputs(), store, device};
};

// One control a row of the view settings, named with its label and value, with every value of the row: a
// setting added to the table shows here without a second list.
TEST_F(SettingsWindowTest, EachRowOfTheViewSettingsHasOneControlWithItsValues) {
  window.ShowInFront();
  int found = 0;
  for (const ViewSettingRow& row : ViewSettings::kRows) {
    const QString label = QString::fromLatin1(row.label) + QStringLiteral(": ");
    const bool toggle = row.values.steps.empty() && row.values.low == 0 && row.values.high == 1;
    for (QWidget* control : window.findChildren<QWidget*>()) {
      if (!control->accessibleName().startsWith(label)) continue;
      ++found;
      if (toggle) {
        EXPECT_NE(qobject_cast<QCheckBox*>(control), nullptr) << row.label;
        continue;
      }
      auto* choice = qobject_cast<QComboBox*>(control);
      ASSERT_NE(choice, nullptr) << row.label;
      const int values = row.values.steps.empty() ? row.values.high - row.values.low + 1
                                                  : static_cast<int>(row.values.steps.size());
      EXPECT_EQ(choice->count(), values) << row.label;
      EXPECT_EQ(choice->currentData().toInt(), view.Value(row.setting)) << row.label;
    }
  }
  EXPECT_EQ(found, kViewSettingCount);
  EXPECT_EQ(Named<QComboBox>(QStringLiteral("Volume: "))->accessibleName(), QStringLiteral("Volume: 8 of 8"));
  EXPECT_EQ(Named<QCheckBox>(QStringLiteral("Mute: "))->accessibleName(), QStringLiteral("Mute: off"));
  EXPECT_EQ(store.writes, 0) << "opening the window changes no setting";
}

// The window changes a setting with the same call as its key: the device shows it and the store keeps it;
// and the device's keys show in the window at once.
TEST_F(SettingsWindowTest, AChangeHereReachesTheDeviceAndTheStoreAndAKeyOnTheDeviceShowsHere) {
  window.ShowInFront();
  struct Case {
    const char* label;
    int value;  // chosen in the window
    const char* key;
    int device;  // what the device shows then
  };
  const Case cases[] = {
      {"Captions of the sounds", 1, "Captions", 1},
      {"Fade as liquid crystal", 1, "Fade", 1},
      {"A real panel's look", 2, "Panel", 2},
      {"Zoom", 150, "Zoom", 150},
      {"Volume", 3, "Volume", 3},
  };
  auto shown = [&](ViewSetting setting) {
    if (setting == ViewSetting::kFade) return device.Fade() ? 1 : 0;
    if (setting == ViewSetting::kPanel) return device.Panel();
    if (setting == ViewSetting::kZoom) return device.Zoom();
    return view.Value(setting);
  };
  for (const Case& c : cases) {
    const QString label = QString::fromLatin1(c.label) + QStringLiteral(": ");
    const ViewSettingRow* row = nullptr;
    for (const ViewSettingRow& r : ViewSettings::kRows) {
      if (QString::fromLatin1(r.label) == QString::fromLatin1(c.label)) row = &r;
    }
    ASSERT_NE(row, nullptr) << c.label;
    if (row->values.high == 1) {
      Named<QCheckBox>(label)->click();
    } else {
      QComboBox* choice = Named<QComboBox>(label);
      choice->setCurrentIndex(choice->findData(c.value));
    }
    EXPECT_EQ(shown(row->setting), c.device) << c.label;
    EXPECT_EQ(store.ReadInteger(c.key, -1), c.value) << c.label;
  }
  // The device's keys: C, G and Ctrl+Minus.
  KeyOnDevice(Qt::Key_C);
  KeyOnDevice(Qt::Key_G);
  KeyOnDevice(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_FALSE(Named<QCheckBox>(QStringLiteral("Captions of the sounds: "))->isChecked());
  EXPECT_EQ(Named<QCheckBox>(QStringLiteral("Captions of the sounds: "))->accessibleName(),
            QStringLiteral("Captions of the sounds: off"));
  EXPECT_EQ(Named<QComboBox>(QStringLiteral("A real panel's look: "))->currentText(),
            QStringLiteral("3 of 3"));
  EXPECT_EQ(Named<QComboBox>(QStringLiteral("Zoom: "))->accessibleName(), QStringLiteral("Zoom: 125 %"));
  EXPECT_EQ(store.ReadInteger("Zoom", -1), 125);
}

// A zoom step the screen cannot hold cannot be chosen, and says why in the words of the key's refusal; the
// arrows pass over it.
TEST_F(SettingsWindowTest, ZoomStepsTheScreenCannotHoldAreShownAsNotPossibleWithTheKeysReason) {
  view.SetFitArea(QSize(1024, 768));  // 125 % fits, 150 % is 864 high
  view.Set(ViewSetting::kZoom, 125);
  ShowActive();
  QComboBox* zoom = Named<QComboBox>(QStringLiteral("Zoom: "));
  ASSERT_NE(zoom, nullptr);
  const auto* model = zoom->model();
  for (int i = 0; i < zoom->count(); ++i) {
    const bool fits = zoom->itemData(i).toInt() <= 125;
    EXPECT_EQ(bool(model->flags(model->index(i, 0)) & Qt::ItemIsEnabled), fits)
        << zoom->itemText(i).toStdString();
  }
  const QString why = zoom->accessibleDescription();
  EXPECT_TRUE(why.startsWith(QString::fromLatin1(kNoRoomToZoom))) << why.toStdString();
  EXPECT_TRUE(why.contains(QStringLiteral("150 %")) && why.contains(QStringLiteral("300 %")))
      << why.toStdString();
  EXPECT_FALSE(why.contains(QStringLiteral("125 %"))) << why.toStdString();
  zoom->setFocus();
  QTest::keyClick(zoom, Qt::Key_Down);
  EXPECT_EQ(device.Zoom(), 125) << "no step beyond the screen";
  QTest::keyClick(zoom, Qt::Key_Up);
  EXPECT_EQ(device.Zoom(), 100);
  EXPECT_EQ(store.ReadInteger("Zoom", -1), 100);
  // Room again: every step free, no reason given.
  view.SetFitArea(QSize(4000, 4000));
  window.ShowInFront();
  EXPECT_TRUE(zoom->accessibleDescription().isEmpty()) << zoom->accessibleDescription().toStdString();
}

// Change, then the new input: a taken one is refused with the bindings' own words, in the window and on the
// control a screen reader is on; a free one binds and is kept; Esc and leaving keep the old one; a
// controller's button binds while the window waits for one, and only then; the defaults come back.
TEST_F(SettingsWindowTest, ChangeThenPressBindsAFreeInputAndSaysWhyATakenOneIsRefused) {
  ShowActive();
  QPushButton* zoom_in = InputButton("Zoom in", Source::kKey);
  ASSERT_NE(zoom_in, nullptr);
  EXPECT_EQ(zoom_in->text(), QStringLiteral("Ctrl+Plus, Ctrl+="));
  zoom_in->setFocus();
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* said;
    const char* shown;  // the button's words after
  };
  const Case cases[] = {
      {"a key taken", Qt::Key_F12, Qt::NoModifier, "F12 is already bound to snapshot.", "Ctrl+Plus, Ctrl+="},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, "Nothing changed.", "Ctrl+Plus, Ctrl+="},
      {"Alt belongs to the desktop", Qt::Key_I, Qt::AltModifier, "That key cannot be bound.",
       "Ctrl+Plus, Ctrl+="},
      {"a free key", Qt::Key_I, Qt::ControlModifier, "Zoom in is now on Ctrl+I.", "Ctrl+I"},
  };
  for (const Case& c : cases) {
    QTest::keyClick(zoom_in, Qt::Key_Space);  // Change
    EXPECT_EQ(zoom_in->text(), QStringLiteral("Press a key")) << c.what;
    QTest::keyClick(zoom_in, Qt::Key_Shift);  // a modifier alone is no key yet
    EXPECT_EQ(zoom_in->text(), QStringLiteral("Press a key")) << c.what;
    QTest::keyClick(zoom_in, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(window.Said(), QString::fromLatin1(c.said)) << c.what;
    EXPECT_EQ(zoom_in->text(), QString::fromLatin1(c.shown)) << c.what;
    if (std::string(c.what) == "a key taken") {
      EXPECT_EQ(zoom_in->accessibleDescription(), QString::fromLatin1(c.said));
    }
  }
  EXPECT_TRUE(window.isVisible()) << "Esc while waiting closes nothing";
  EXPECT_EQ(store.ReadInteger("Key.ZoomIn", -1),
            QKeyCombination(Qt::ControlModifier, Qt::Key_I).toCombined());
  KeyOnDevice(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(device.Zoom(), 125) << "the new key acts on the device at once";

  // Focus gone elsewhere while waiting: nothing binds.
  QTest::keyClick(zoom_in, Qt::Key_Space);
  InputButton("Zoom out", Source::kKey)->setFocus();
  EXPECT_EQ(zoom_in->text(), QStringLiteral("Ctrl+I"));

  // A controller's button: taken only while the window waits for one.
  EXPECT_FALSE(window.PadButtonPressed(0));
  QPushButton* mute_pad = InputButton("Mute", Source::kPadButton);
  EXPECT_EQ(mute_pad->text(), QStringLiteral("none"));
  mute_pad->setFocus();
  QTest::keyClick(mute_pad, Qt::Key_Space);
  EXPECT_EQ(mute_pad->text(), QStringLiteral("Press a button"));
  EXPECT_TRUE(window.PadButtonPressed(2));  // X, AMA's
  EXPECT_EQ(window.Said(), QStringLiteral("button X is already bound to AMA."));
  QTest::keyClick(mute_pad, Qt::Key_Space);
  EXPECT_TRUE(window.PadButtonPressed(9));  // the left shoulder
  EXPECT_EQ(mute_pad->text(), QStringLiteral("left shoulder"));
  EXPECT_EQ(controls.Inputs().Pad(Source::kPadButton, 9), Action::kMute);
  EXPECT_EQ(store.ReadInteger("Pad.Mute", -1), 9);

  // A screen reader's press, with the keyboard elsewhere: the next key still goes to the waiting button.
  InputButton("Zoom out", Source::kKey)->setFocus();
  QPushButton* fade = InputButton("Fade", Source::kKey);
  QAccessible::queryAccessibleInterface(fade)->actionInterface()->doAction(
      QAccessibleActionInterface::pressAction());
  // The action clicks as a button animates a click: a moment later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade->text() == QStringLiteral("Press a key"); }, 5000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
  EXPECT_EQ(fade->text(), QStringLiteral("F8"));

  window.findChild<QPushButton*>(QStringLiteral("reset"))->click();
  EXPECT_EQ(zoom_in->text(), QStringLiteral("Ctrl+Plus, Ctrl+="));
  EXPECT_EQ(mute_pad->text(), QStringLiteral("none"));
  EXPECT_EQ(fade->text(), QStringLiteral("L"));
  EXPECT_EQ(store.ReadInteger("Key.ZoomIn", -1), -1);
  EXPECT_EQ(store.ReadInteger("Pad.Mute", -1), -1);
}

// The keyboard alone: Tab reaches every control once, each with its focus drawn; Space and the arrows change
// them; Esc closes the window.
TEST_F(SettingsWindowTest, TabReachesEveryControlWhichSpaceAndArrowsChangeAndEscCloses) {
  ShowActive();
  std::vector<QWidget*> controls_seen;
  QWidget* first = QApplication::focusWidget();
  ASSERT_NE(first, nullptr);
  for (QWidget* at = first; controls_seen.size() < 200;) {
    controls_seen.push_back(at);
    QTest::keyClick(at, Qt::Key_Tab);
    at = QApplication::focusWidget();
    if (at == first) break;
  }
  std::set<QWidget*> reached(controls_seen.begin(), controls_seen.end());
  EXPECT_EQ(reached.size(), controls_seen.size()) << "each once";
  int expected = 0;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control)) continue;
    if (!control->isEnabled() || !control->isVisibleTo(&window)) continue;
    ++expected;
    EXPECT_TRUE(reached.count(control))
        << control->accessibleName().toStdString() << " is not reached by Tab";
  }
  EXPECT_EQ(static_cast<int>(reached.size()), expected);

  // The focus shows: a control looks otherwise with it than without.
  QCheckBox* captions = Named<QCheckBox>(QStringLiteral("Captions of the sounds: "));
  captions->setFocus();
  const QImage focused = captions->grab().toImage();
  Named<QCheckBox>(QStringLiteral("Mute: "))->setFocus();
  EXPECT_NE(captions->grab().toImage(), focused) << "no focus drawn";

  captions->setFocus();
  QTest::keyClick(captions, Qt::Key_Space);
  EXPECT_EQ(view.Value(ViewSetting::kCaptions), 1);
  QComboBox* volume = Named<QComboBox>(QStringLiteral("Volume: "));
  volume->setFocus();
  QTest::keyClick(volume, Qt::Key_Up);
  EXPECT_EQ(view.Value(ViewSetting::kVolume), kTopVolume - 1);
  EXPECT_EQ(volume->accessibleName(), QStringLiteral("Volume: 7 of 8"));
  QTest::keyClick(volume, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  // And by its Close button, from the keyboard too.
  ShowActive();
  auto* close = window.findChild<QPushButton*>(QStringLiteral("close"));
  close->setFocus();
  QTest::keyClick(close, Qt::Key_Space);
  EXPECT_FALSE(window.isVisible());
}

// A screen reader meets a dialog with its title, and a role and a name saying the setting or action and its
// value on every control.
TEST_F(SettingsWindowTest, EveryControlHasARoleAndANameWithItsValue) {
  window.ShowInFront();
  QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->role(), QAccessible::Dialog);
  EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Chompo Simulator settings"));
  int checked = 0;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    QAccessible::Role role;
    if (qobject_cast<QCheckBox*>(control)) {
      role = QAccessible::CheckBox;
    } else if (qobject_cast<QComboBox*>(control)) {
      role = QAccessible::ComboBox;
    } else if (qobject_cast<QPushButton*>(control)) {
      role = QAccessible::Button;
    } else {
      continue;
    }
    ++checked;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(control);
    EXPECT_EQ(reader->role(), role) << control->accessibleName().toStdString();
    const QString name = reader->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty()) << control->metaObject()->className();
  }
  // Seven settings, two inputs for each action, reset and close.
  EXPECT_EQ(checked, kViewSettingCount + 2 * kActionCount + 2);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(InputButton("AMA", Source::kKey))->text(QAccessible::Name),
            QStringLiteral("AMA key: A"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Named<QCheckBox>(QStringLiteral("Fade")))
                ->text(QAccessible::Name),
            QStringLiteral("Fade as liquid crystal: off"));
}

// The window lies wholly in the free area of the device's screen, frame and all; on a screen smaller than it
// would like it shrinks, and what lies beyond scrolls into view as the focus reaches it.
TEST_F(SettingsWindowTest, TheWindowLiesWhollyOnTheScreenAndScrollsWhenTheScreenIsSmall) {
  ShowActive();
  const QSize roomy = window.size();
  struct Case {
    QRect area;
    bool smaller;
  };
  const Case cases[] = {
      {{0, 0, 1600, 1200}, false},
      {{100, 50, 1600, 1200}, false},
      {{0, 0, 800, 600}, true},
      {{1024, 0, 640, 480}, true},  // a second screen to the right
  };
  for (const Case& c : cases) {
    window.SetScreenArea(c.area);
    window.ShowInFront();
    const QRect framed = window.frameGeometry();
    EXPECT_TRUE(c.area.contains(framed))
        << c.area.width() << "x" << c.area.height() << ": " << framed.x() << "," << framed.y() << " "
        << framed.width() << "x" << framed.height();
    EXPECT_EQ(window.width() < roomy.width() || window.height() < roomy.height(), c.smaller)
        << c.area.width();
    if (!c.smaller) {
      EXPECT_EQ(window.size(), roomy);
      continue;
    }
    // The last action's button, reached by the keyboard, is shown.
    QPushButton* last = InputButton("Exit", Source::kPadButton);
    QPushButton* before = InputButton("Exit", Source::kKey);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), last);
    const QWidget* viewport = window.findChild<QScrollArea*>()->viewport();
    const QRect seen(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(seen)) << "scrolled into view";
  }
  // The rule alone: centred, and the frame kept inside even where the window is larger than the area.
  EXPECT_EQ(SettingsPlacement({0, 0, 1000, 800}, {400, 300}, {8, 32, 8, 8}), QRect(300, 250, 400, 300));
  EXPECT_EQ(SettingsPlacement({0, 0, 500, 400}, {800, 700}, {8, 32, 8, 8}), QRect(8, 32, 484, 360));
  EXPECT_EQ(SettingsPlacement({0, 0, 10, 20}, {800, 700}, {8, 32, 8, 8}).size(), QSize(0, 0));
}

// S opens the window from the device and from the splash, through the command the program routes.
TEST_F(SettingsWindowTest, TheKeySOpensItFromTheDeviceAndTheSplash) {
  SplashWindow splash;
  AboutWindow about;
  KeyListWindow keys{controls.Inputs()};
  RouteCommands(controls, splash, about, keys, view, WithSettings(window));
  EXPECT_TRUE(controls.KeyDown(kOnDevice, Qt::Key_S, Qt::NoModifier, false));
  EXPECT_TRUE(window.isVisible());
  window.hide();
  EXPECT_TRUE(controls.KeyDown(kOnSplash, Qt::Key_S, Qt::NoModifier, false));
  EXPECT_TRUE(window.isVisible());
  bool listed = false;
  for (const KeyListLine& line : controls.Inputs().KeyList()) listed = listed || line.keys == "S";
  EXPECT_TRUE(listed) << "the key list names it";
}

}  // namespace
}  // namespace chompo
