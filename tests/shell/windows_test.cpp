// The splash window, its menu on the device window, the About window, and how the program ends.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest/QTest>
#include <vector>

#include "aboutwindow.h"
#include "controls.h"
#include "keylistwindow.h"
#include "devicewindow.h"
#include "game.h"
#include "platformstart.h"
#include "program.h"
#include "splashwindow.h"
#include "testdevice.h"
#include "testhost.h"
#include "textviewer.h"
#include "viewsettings.h"
#include "windowsystem.h"

namespace chompo {

// Takes the URLs the windows hand to the desktop, so no real program is started.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  UrlRecorder() {
    for (const char* scheme : {"file", "mailto", "https"}) {
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
  }
  ~UrlRecorder() override {
    for (const char* scheme : {"file", "mailto", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  std::vector<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

namespace {

// The program as started: the device unmapped, its activation by the start-up shows the splash.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dev.Create();
    JoinWindows(device, splash, about);
    RouteCommands(controls, splash, about, keys, view);
    device.move(-400, -3);
    device.FormActivate();
    ASSERT_TRUE(QTest::qWaitFor([this] { return splash.isVisible(); }, 2000));
  }
  void TearDown() override {
    keys.hide();
    about.hide();
    splash.hide();
    device.hide();
  }
  // Gives the device the focus, as after Play, and types a key there.
  void KeyOnDevice(Qt::Key key) {
    device.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&device));
    QTest::keyClick(&device, key);
  }
  // Runs the event loop until the program ends or 2 s pass: true if it ended.
  static bool EndsWithin2s() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(2000);
    return QCoreApplication::exec() == 0;
  }

  TestDevice dev;
  Controls controls;
  DeviceWindow device{dev.face, controls};
  ViewSettings view{device};
  SplashWindow splash;
  AboutWindow about;
  KeyListWindow keys{controls.Inputs()};  // as the program has it
};

TEST_F(WindowsTest, FirstActivationShowsTheSplashOnceAndPlayPlacesTheDevice) {
  EXPECT_TRUE(splash.isVisible());
  // Window managers pull a window parked off the screen into view: the device is not mapped until Play.
  EXPECT_FALSE(device.isVisible());
  EXPECT_TRUE(device.FirstActivationDone());
  EXPECT_EQ(splash.windowTitle(), QStringLiteral("About Chompo..."));
  EXPECT_EQ(splash.size(), QSize(200, 322));
  const auto* picture = splash.findChild<QLabel*>(QStringLiteral("Im_Piccina"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(87, 136));

  // Play: the placement rule, the device on screen, the splash gone.
  QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_EQ(device.pos(), Placement(screen, {-400, -3}, device.size()));
  EXPECT_TRUE(device.isVisible());
  EXPECT_FALSE(splash.isVisible());

  // Later activations never bring it back.
  about.ShowInFront();
  KeyOnDevice(Qt::Key_Shift);
  EXPECT_FALSE(splash.isVisible());
}

// A controller's Start is Play: the device comes onto the screen and the splash goes, once.
TEST_F(WindowsTest, TheCommandPlayDoesWhatThePlayButtonDoes) {
  controls.Press(Action::kPlay);
  EXPECT_TRUE(device.isVisible());
  EXPECT_FALSE(splash.isVisible());
  EXPECT_TRUE(splash.Played());
  device.move(5, 5);
  controls.Press(Action::kPlay);
  EXPECT_EQ(device.pos(), QPoint(5, 5)) << "a second Play places nothing";
}

// In a Wayland session the program asks for the X server, unless the user chose; it never leaves its choice to
// the programs it starts.
TEST(WindowSystemChoice, XWaylandInAWaylandSessionWithAnXServerAndTheUsersChoiceWins) {
  struct Case {
    const char* what;
    const char* platform;  // QT_QPA_PLATFORM before; nullptr: unset
    const char* wayland_display;
    const char* display;
    const char* session_type;
    const char* expected;  // QT_QPA_PLATFORM after
  };
  const Case cases[] = {
      {"X11 session", nullptr, nullptr, ":0", "x11", ""},
      {"Wayland session with XWayland", nullptr, "wayland-0", ":0", "wayland", "xcb;wayland"},
      {"Wayland display only", nullptr, "wayland-0", ":0", nullptr, "xcb;wayland"},
      {"Wayland session, no X server", nullptr, "wayland-0", nullptr, "wayland", ""},
      {"the user's choice", "wayland", "wayland-0", ":0", "wayland", "wayland"},
  };
  const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_TYPE"};
  QByteArray saved[4];
  bool had[4];
  for (int i = 0; i < 4; ++i) {
    had[i] = qEnvironmentVariableIsSet(names[i]);
    saved[i] = qgetenv(names[i]);
  }
  for (const Case& c : cases) {
    const char* values[] = {c.platform, c.wayland_display, c.display, c.session_type};
    for (int i = 0; i < 4; ++i) {
      if (values[i]) {
        qputenv(names[i], values[i]);
      } else {
        qunsetenv(names[i]);
      }
    }
    PreferXWayland();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.expected)) << c.what;
    // Once read, the choice is not handed on; the user's stays.
    ForgetPlatformChoice();
    EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.platform ? c.platform : "")) << c.what;
  }
  for (int i = 0; i < 4; ++i) {
    if (had[i]) {
      qputenv(names[i], saved[i]);
    } else {
      qunsetenv(names[i]);
    }
  }
}

// Windows painted into shared memory: the Wayland plug-in is asked for no GL buffers while the application is
// made, unless the user chose some; the choice is not handed on to the programs this one starts.
TEST(WindowSystemChoice, NoGlBuffersUnlessTheUserChoseAndNotHandedOn) {
#if !QT_CONFIG(opengl)
  GTEST_SKIP() << "this Qt is built without OpenGL (as the Windows one is): there are no GL buffers to refuse";
#endif
  const char* name = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";
  const bool had = qEnvironmentVariableIsSet(name);
  const QByteArray saved = qgetenv(name);
  struct Case {
    const char* users;  // nullptr: unset
    const char* while_starting;
    const char* after;  // nullptr: unset
  };
  const Case cases[] = {{nullptr, "none", nullptr}, {"wayland-egl", "wayland-egl", "wayland-egl"}};
  char program[] = "chompo";
  char* argv[] = {program, nullptr};
  for (const Case& c : cases) {
    if (c.users) {
      qputenv(name, c.users);
    } else {
      qunsetenv(name);
    }
    BeginPlatformStart(1, argv);
    EXPECT_EQ(qgetenv(name), QByteArray(c.while_starting)) << (c.users ? c.users : "unset");
    EndPlatformStart();
    EXPECT_EQ(qEnvironmentVariableIsSet(name), c.after != nullptr) << (c.users ? c.users : "unset");
    if (c.after) {
      EXPECT_EQ(qgetenv(name), QByteArray(c.after));
    }
  }
  if (had) {
    qputenv(name, saved);
  } else {
    qunsetenv(name);
  }
}

TEST_F(WindowsTest, MenuItemsCaptionsShortcutsDefaultAndDisabled) {
  struct Item {
    const char* name;  // empty: a separator
    const char* caption;
    QKeySequence shortcut;
    bool enabled;
  };
  const Item items[] = {
      {"PM_1About", "About...", QKeySequence(Qt::Key_F1), true},
      {"", "", {}, true},
      {"PM_3Readme", "View 'Readme.txt'", QKeySequence(Qt::Key_F2), true},
      {"PM_4Whatsnew", "View 'Whatsnew.txt'", QKeySequence(Qt::Key_F3), true},
      {"", "", {}, true},
      {"PM_6Manual", "Open .Maanul.exe'", QKeySequence(Qt::Key_F4), false},
      {"", "", {}, true},
      {"PM_8Exit", "E&xit", QKeySequence(Qt::Key_Escape), true},
  };
  const QList<QAction*> actions = splash.Menu()->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
  for (int i = 0; i < actions.size(); ++i) {
    const Item& item = items[i];
    const QAction* a = actions[i];
    if (!*item.name) {
      EXPECT_TRUE(a->isSeparator()) << i;
      continue;
    }
    EXPECT_EQ(a->objectName(), QString::fromLatin1(item.name));
    EXPECT_EQ(a->text(), QString::fromLatin1(item.caption)) << item.name;
    EXPECT_EQ(a->shortcut(), item.shortcut) << item.name;
    EXPECT_TRUE(a->isShortcutVisibleInContextMenu()) << item.name;
    EXPECT_EQ(a->isEnabled(), item.enabled) << item.name;
  }
  EXPECT_EQ(splash.Menu()->defaultAction(), splash.PM_1About);
}

// A key rebound while the program runs is its menu item's shortcut at once, not from the next start: the new key
// acts and the old one no more; with the defaults back, the default keys again.
TEST_F(WindowsTest, MenuShortcutsFollowARebindingAndAResetAtOnce) {
  MemoryStore store;
  const struct {
    QAction* item;
    Action action;
    int key;
  } rebound[] = {{splash.PM_1About, Action::kAbout, Qt::Key_F7},
                 {splash.PM_8Exit, Action::kExit, QKeyCombination(Qt::ControlModifier, Qt::Key_Q).toCombined()}};
  for (const auto& r : rebound) {
    ASSERT_EQ(RebindAndStore(store, &controls.Inputs(), r.action, Source::kKey, r.key), "");
    EXPECT_EQ(r.item->shortcut(), QKeySequence(r.key)) << r.item->objectName().toStdString();
  }
  QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
  KeyOnDevice(Qt::Key_F1);
  EXPECT_FALSE(about.isVisible()) << "the old key";
  KeyOnDevice(Qt::Key_F7);
  EXPECT_TRUE(about.isVisible()) << "the new one";
  about.close();
  ResetBindings(store, &controls.Inputs());
  EXPECT_EQ(splash.PM_1About->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(splash.PM_8Exit->shortcut(), QKeySequence(Qt::Key_Escape));
}

// F1 twice: one About window, in front; closed and asked again, it comes back.
TEST_F(WindowsTest, F1ShowsTheAboutWindowOnceAndAgainAfterClosing) {
  QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
  KeyOnDevice(Qt::Key_F1);
  ASSERT_TRUE(about.isVisible());
  EXPECT_EQ(about.pos(), QPoint(0, 0));
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About the author..."));
  EXPECT_EQ(about.size(), QSize(470, 239));

  KeyOnDevice(Qt::Key_F1);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&about));
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->windowTitle() == about.windowTitle()) ++shown;
  }
  EXPECT_EQ(shown, 1);

  about.close();
  EXPECT_FALSE(about.isVisible());
  KeyOnDevice(Qt::Key_F1);
  EXPECT_TRUE(about.isVisible());
}

// Links, text files and the disabled manual: only fixed addresses, none for F4.
TEST_F(WindowsTest, FileAndLinkRequestsGoToTheDesktopWithFixedAddresses) {
  UrlRecorder urls;
  // The text files go to the desktop's viewer through a launcher that notes what it got.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString old_folder = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  for (const char* name : {"readme.txt", "whatsnew.txt"}) {
    QFile text(QString::fromLatin1(name));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  }
#ifdef _WIN32
  // Windows' own "open" verb, through the desktop services the links take too.
  SetTextLauncher({});
#else
  SetTextLauncher({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"$1\" >> launched"),
                   QStringLiteral("sh")});
#endif
  QTest::mouseClick(splash.findChild<QLabel*>(QStringLiteral("La_Email")), Qt::LeftButton);
  QTest::mouseClick(splash.findChild<QLabel*>(QStringLiteral("La_URL")), Qt::LeftButton);
  QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
  KeyOnDevice(Qt::Key_F2);
  KeyOnDevice(Qt::Key_F3);
  KeyOnDevice(Qt::Key_F4);  // disabled: opens nothing
  std::vector<QUrl> expected = {
      QUrl(QStringLiteral("mailto:chompo@tarvex.invalid")),
      QUrl(QStringLiteral("https://tarvex.invalid/chompo")),
  };
#ifdef _WIN32
  expected.push_back(QUrl::fromLocalFile(folder.filePath(QStringLiteral("readme.txt"))));
  expected.push_back(QUrl::fromLocalFile(folder.filePath(QStringLiteral("whatsnew.txt"))));
#endif
  EXPECT_EQ(urls.opened, expected);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return device.findChildren<QObject*>(QStringLiteral("launch")).isEmpty(); }, 30000));
  EXPECT_TRUE(device.findChildren<TextViewer*>().isEmpty()) << "the desktop took them: no window of ours";
#ifndef _WIN32
  QFile launched(QStringLiteral("launched"));
  EXPECT_TRUE(launched.open(QIODevice::ReadOnly));
  QStringList paths = QString::fromLocal8Bit(launched.readAll()).split(u'\n', Qt::SkipEmptyParts);
  paths.sort();  // the two launches run side by side
  EXPECT_EQ(paths, QStringList({folder.filePath(QStringLiteral("readme.txt")),
                                folder.filePath(QStringLiteral("whatsnew.txt"))}));
  SetTextLauncher({QStringLiteral("xdg-open")});
#else
  SetTextLauncher({});
#endif
  QDir::setCurrent(old_folder);
}

TEST_F(WindowsTest, EscOnTheDeviceEndsTheProgramMidGame) {
  QTest::mouseClick(splash.Puls_Play, Qt::LeftButton);
  Puls_AmaClick();
  ASSERT_TRUE(G.InGioco);
  QTimer::singleShot(0, &device, [this] { KeyOnDevice(Qt::Key_Escape); });
  EXPECT_TRUE(EndsWithin2s());
  EXPECT_TRUE(G.InGioco) << "Esc reached the game";
}

// Otherwise the device would stay unmapped for good, with nothing to end the program.
TEST_F(WindowsTest, ClosingTheSplashAnyOtherWayEndsTheProgram) {
  QTimer::singleShot(0, &splash, [this] { splash.close(); });
  EXPECT_TRUE(EndsWithin2s());
}

TEST_F(WindowsTest, EscOnTheSplashDoesNothing) {
  ASSERT_TRUE(splash.isVisible());
  splash.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&splash));
  QTimer::singleShot(0, &splash, [this] {
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_F1);
  });
  EXPECT_FALSE(EndsWithin2s());
  EXPECT_TRUE(splash.isVisible());
  EXPECT_FALSE(about.isVisible());
}

// Without a mouse the game must still be reachable: Enter or Space is Play on the splash, and H shows the keys
// there, on the device and on the About window, without touching the menu.
TEST_F(WindowsTest, KeysAloneReachPlayAndTheKeyListFromEveryWindow) {
  splash.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&splash));
  QTest::keyClick(&splash, Qt::Key_H);
  ASSERT_TRUE(QTest::qWaitFor([this] { return keys.isVisible(); }, 2000)) << "H on the splash";
  QTest::keyClick(&keys, Qt::Key_Escape);
  EXPECT_FALSE(keys.isVisible()) << "Esc closes the key list";
  EXPECT_TRUE(splash.isVisible()) << "and nothing else";
  QTest::keyClick(&splash, Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_FALSE(splash.Played()) << "Shift+Space is not Play";
  QTest::keyClick(&splash, Qt::Key_Space);
  EXPECT_TRUE(splash.Played());
  EXPECT_TRUE(device.isVisible());
  EXPECT_EQ(splash.Menu()->actions().size(), 8) << "the menu keeps its eight items";

  KeyOnDevice(Qt::Key_H);
  ASSERT_TRUE(QTest::qWaitFor([this] { return keys.isVisible(); }, 2000)) << "H on the device";
  keys.close();
  about.ShowInFront();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
  QTest::keyClick(&about, Qt::Key_H);
  EXPECT_TRUE(QTest::qWaitFor([this] { return keys.isVisible(); }, 2000)) << "H on the About window";
}

// A window manager that minimises the splash would leave nothing to reach Play with on a desktop without a task
// bar: it comes straight back. After Play a minimised splash is nobody's concern.
TEST_F(WindowsTest, AMinimisedSplashComesBackUntilPlay) {
  splash.setWindowState(splash.windowState() | Qt::WindowMinimized);
  EXPECT_TRUE(QTest::qWaitFor([this] { return !splash.isMinimized() && splash.isVisible(); }, 2000));
  controls.Press(Action::kPlay);
  splash.setWindowState(splash.windowState() | Qt::WindowMinimized);
  QTest::qWait(50);
  EXPECT_FALSE(splash.isVisible());
}

// The key window shows every line of the one table --help prints, so a key added or rebound there shows here
// too.
TEST_F(WindowsTest, TheKeyListShowsEveryKeyOfTheTable) {
  ASSERT_EQ(controls.Inputs().RebindKey(Action::kFade, Qt::Key_F8), "");
  keys.ShowInFront();
  QStringList shown;
  for (const QLabel* label : keys.findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.contains(QStringLiteral("F8")));
  EXPECT_FALSE(shown.contains(QStringLiteral("L")));
  for (const KeyListLine& row : controls.Inputs().KeyList()) {
    if (row.kind == KeyListLine::Kind::kKeys) {
      EXPECT_TRUE(shown.contains(QString::fromStdString(row.keys))) << row.keys;
    }
    EXPECT_TRUE(shown.contains(QString::fromStdString(row.what))) << row.what;
  }
  // Every label whole: inside the window and given all the room its lines ask for.
  for (const QLabel* label : keys.findChildren<QLabel*>()) {
    EXPECT_TRUE(keys.rect().contains(label->geometry())) << label->text().toStdString();
    EXPECT_GE(label->height(), label->sizeHint().height()) << label->text().toStdString();
    EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
  }
}

// A key list already made shows a rebinding and a reset at once: one that kept the old keys would send the
// player to keys that do nothing.
TEST_F(WindowsTest, AKeyListOnTheScreenFollowsARebindingAndAReset) {
  keys.ShowInFront();
  auto shown = [this] {
    QStringList texts;
    for (const QLabel* label : keys.findChildren<QLabel*>()) texts << label->text();
    return texts;
  };
  ASSERT_TRUE(shown().contains(QStringLiteral("C")));
  const qsizetype lines = shown().size();
  const QPoint at = keys.pos();
  ASSERT_EQ(controls.Inputs().RebindKey(Action::kCaptions, Qt::Key_F9), "");
  EXPECT_TRUE(shown().contains(QStringLiteral("F9")));
  EXPECT_FALSE(shown().contains(QStringLiteral("C")));
  EXPECT_EQ(shown().size(), lines) << "no label left over from before";
  EXPECT_TRUE(keys.isVisible());
  EXPECT_EQ(keys.pos(), at) << "where the player left it";
  controls.Inputs() = Bindings();
  EXPECT_TRUE(shown().contains(QStringLiteral("C")));
  EXPECT_FALSE(shown().contains(QStringLiteral("F9")));
}

}  // namespace
}  // namespace chompo

#include "windows_test.moc"
