// Suspend and resume through the program's key, on the virtual-time device: the file beside the settings, the
// end of the program, and a new device that takes the game back once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <string>

#include "aboutwindow.h"
#include "controls.h"
#include "devicewindow.h"
#include "game.h"
#include "keylistwindow.h"
#include "program.h"
#include "splashwindow.h"
#include "suspend.h"
#include "suspendedgame.h"
#include "testdevice.h"
#include "viewsettings.h"

namespace chompo {
namespace {

std::string Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
  return file.readAll().toStdString();
}

void Write(const QString& path, const std::string& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// The running game as the file would hold it, and what the face shows.
std::string State(TestDevice& dev) {
  char text[kMaxSuspendedGame];
  const std::size_t n = SuspendGame(text, sizeof text);
  return std::string(text, n) + "[" + dev.ReadOut() + "] " + dev.Lit();
}

// One start of the program: a fresh device and its windows, the keys routed as the program routes them, the
// suspended game's file in a folder of the test's.
struct Start {
  explicit Start(const QString& settings_file)
      : game(SuspendedGamePath(settings_file), dev.host, [this] { quit = true; }) {
    dev.Create();
    RouteCommands(controls, splash, about, keys, view, ProgramCommands(game, window));
  }
  void F5() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier), release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
  }

  TestDevice dev;
  Controls controls;
  DeviceWindow window{dev.face, controls};
  ViewSettings view{window};
  SplashWindow splash;
  AboutWindow about;
  KeyListWindow keys;
  bool quit = false;
  SuspendedGame game;
};

class SuspendedGameTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString settings = dir.filePath(QStringLiteral("Tarvex/Chompo.conf"));  // its folder is not there yet
  QString path = SuspendedGamePath(settings);
};

TEST_F(SuspendedGameTest, F5MidGameWritesTheGameAndEndsAndTheNextStartResumesItOnce) {
  EXPECT_EQ(path, dir.filePath(QStringLiteral("Tarvex/Chompo.suspended")));
  std::string before;
  {
    Start first(settings);
    Puls_ProClick();
    first.dev.Advance(7500);
    first.dev.Key(kKeyLeft);
    first.dev.Advance(2345);  // ghosts mid-step, timers part-way
    ASSERT_TRUE(G.InGioco);
    before = State(first.dev);
    first.F5();
    EXPECT_TRUE(first.quit);
    EXPECT_EQ(first.game.Last(), SuspendedGame::Outcome::kSuspended);
    EXPECT_TRUE(G.InGioco) << "the game is left as it was for the program to end";
    EXPECT_EQ(Read(path) + "[" + first.dev.ReadOut() + "] " + first.dev.Lit(), before);
    EXPECT_EQ(first.dev.host.errors_shown, 0);
  }
  {
    Start second(settings);
    ASSERT_FALSE(G.InGioco);
    second.F5();
    EXPECT_FALSE(second.quit);
    ASSERT_TRUE(G.InGioco) << second.game.Said();
    EXPECT_EQ(State(second.dev), before);
    EXPECT_FALSE(QFile::exists(path)) << "resumed once";
    EXPECT_EQ(second.dev.host.errors_shown, 0);
  }
  Start third(settings);
  third.F5();
  EXPECT_FALSE(G.InGioco);
  EXPECT_EQ(third.game.Last(), SuspendedGame::Outcome::kNothing);
  EXPECT_EQ(third.dev.host.errors_shown, 0);
}

// A file that cannot be resumed is said, kept aside for whoever wants it, and never touches the idle device; what
// is not a file is left alone, and stops a suspend too, which then lets the game go on.
TEST_F(SuspendedGameTest, AFileThatCannotBeResumedIsSaidAndKeptAsideAndTheDeviceStaysIdle) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  std::string good;
  {
    Start playing(settings);
    Puls_AmaClick();
    playing.dev.Advance(9000);
    char text[kMaxSuspendedGame];
    good = std::string(text, SuspendGame(text, sizeof text));
  }
  std::string other_version = good;
  other_version.replace(other_version.find("version 1"), 9, "version 2");
  std::string flipped = good;
  flipped[flipped.find("Score ") + 6] ^= 1;
  const struct {
    const char* what;
    std::string text;
    const char* said;
  } cases[] = {
      {"another version", other_version, "another version"},
      {"a changed byte", flipped, "check sum"},
      {"cut short", good.substr(0, good.size() / 2), "damaged"},
      {"not ours", "hello\n", "not a suspended game"},
      {"too long", std::string(kMaxSuspendedGame + 1, 'x'), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(path, c.text);
    QFile::remove(path + QStringLiteral(".damaged"));
    Start start(settings);
    start.F5();
    EXPECT_FALSE(G.InGioco);
    EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kFailed);
    EXPECT_NE(start.game.Said().find(c.said), std::string::npos) << start.game.Said();
    EXPECT_EQ(start.dev.host.errors_shown, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Read(path + QStringLiteral(".damaged")), c.text);
  }

  // A folder where the file should be: neither read nor replaced.
  ASSERT_TRUE(QDir().mkpath(path));
  Start start(settings);
  start.F5();
  EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kFailed);
  EXPECT_NE(start.game.Said().find("a folder"), std::string::npos) << start.game.Said();
  Puls_AmaClick();
  start.dev.Advance(9000);
  start.F5();
  EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kFailed);
  EXPECT_FALSE(start.quit);
  EXPECT_TRUE(G.InGioco) << "the game goes on";
  EXPECT_EQ(start.dev.host.errors_shown, 2);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

}  // namespace
}  // namespace chompo
