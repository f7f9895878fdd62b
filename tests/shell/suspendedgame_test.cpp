// Suspend and resume through the program's key, on the virtual-time device: the file beside the settings, the
// end of the program, and a new device that takes the game back once.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "aboutwindow.h"
#include "controls.h"
#include "devicewindow.h"
#include "filereplace.h"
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

// A game as the file would hold it: an amateur game played for the given time.
std::string Played(std::int64_t ms) {
  TestDevice dev;
  dev.Create();
  Puls_AmaClick();
  dev.Advance(ms);
  char text[kMaxSuspendedGame];
  return std::string(text, SuspendGame(text, sizeof text));
}

// The running game as the file would hold it.
std::string Running() {
  char text[kMaxSuspendedGame];
  return std::string(text, SuspendGame(text, sizeof text));
}

#ifndef _WIN32
// Runs checks as a user whom a folder's modes stop. Root writes through them, so there the checks run in a
// child process that has become nobody, and its failures are reported as its exit status.
void AsOrdinaryUser(const std::function<void()>& checks) {
  if (::geteuid() != 0) {
    checks();
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const gid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
        ::setresuid(nobody, nobody, nobody) != 0) {
      std::fprintf(stderr, "cannot become nobody\n");
      ::_exit(2);
    }
    checks();
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the checks as nobody failed (status " << status << ")";
}
#endif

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

// Another copy that suspends while this one resumes writes a new file in the same place: this copy removes or
// keeps aside only the file it read, and the other's game stays for the F5 it was promised.
TEST_F(SuspendedGameTest, AGameSuspendedByAnotherCopyDuringAResumeIsLeftForIt) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  const std::string mine = Played(9000), theirs = Played(12000);
  ASSERT_NE(mine, theirs);
  const struct {
    const char* what;
    std::string text;
    SuspendedGame::Outcome outcome;
  } cases[] = {
      {"a game", mine, SuspendedGame::Outcome::kResumed},
      {"a damaged file", "hello\n", SuspendedGame::Outcome::kFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(path, c.text);
    QFile::remove(path + QStringLiteral(".damaged"));
    Start start(settings);
    start.game.SetAfterRead([&] {
      std::string reason;  // as the other copy's suspend writes it
      ASSERT_TRUE(ReplaceFile(QFile::encodeName(path), QByteArray::fromStdString(theirs), &reason)) << reason;
    });
    start.F5();
    EXPECT_EQ(start.game.Last(), c.outcome) << start.game.Said();
    EXPECT_EQ(Read(path), theirs) << "the other copy's game is gone";
    if (c.outcome == SuspendedGame::Outcome::kResumed) {
      EXPECT_EQ(Running(), mine);
    } else {
      EXPECT_FALSE(G.InGioco);
      EXPECT_EQ(Read(path + QStringLiteral(".damaged")), c.text);
    }
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({QStringLiteral("*.taken")}, QDir::Files),
              QStringList());
  }
}

#ifdef _WIN32
// Both need what only POSIX has: a folder's modes that stop its owner, and fork for a copy that is gone. The
// process check itself is SystemTest's, on both systems.
TEST_F(SuspendedGameTest, AGameThatCannotBeRemovedIsNotResumedAndThePlayerIsTold) {
  GTEST_SKIP() << "Windows has no folder modes that keep a player from changing his own folder";
}
TEST_F(SuspendedGameTest, AGameLeftTakenByACopyThatDiedIsResumedAndALivingCopysIsLeftAlone) {
  GTEST_SKIP() << "made with fork and getppid, which Windows lacks";
}
#else
// In a folder the player may read but not change, a resumed game could never be removed and would come back
// at every start: it is not resumed, the player is told why, and the file stays as it was.
TEST_F(SuspendedGameTest, AGameThatCannotBeRemovedIsNotResumedAndThePlayerIsTold) {
  const QString folder = QFileInfo(path).absolutePath();
  ASSERT_TRUE(QDir().mkpath(folder));
  const std::string mine = Played(9000);
  Write(path, mine);
  const auto read_only = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                         QFile::ReadOther | QFile::ExeOther;
  // nobody must reach the folder and read the file, but not write there.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), read_only | QFile::WriteOwner));
  ASSERT_TRUE(QFile::setPermissions(
      path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(folder, read_only));
  AsOrdinaryUser([&] {
    for (int start_number = 1; start_number <= 2; ++start_number) {
      SCOPED_TRACE(start_number);
      Start start(settings);
      start.F5();
      EXPECT_FALSE(G.InGioco);
      EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kFailed);
      EXPECT_EQ(start.dev.host.errors_shown, 1) << "told in a box, not only on stderr";
      EXPECT_NE(start.game.Said().find(QDir::toNativeSeparators(path).toStdString()), std::string::npos)
          << start.game.Said();
      EXPECT_NE(start.game.Said().find("Permission denied"), std::string::npos) << start.game.Said();
      EXPECT_EQ(Read(path), mine);
    }
  });
  QFile::setPermissions(folder, read_only | QFile::WriteOwner);
}

// A copy that died between taking the file and removing it leaves it under its own name; with no other
// suspended game, the next F5 takes that game back. One that a living copy holds is its own, and is left to
// it.
TEST_F(SuspendedGameTest, AGameLeftTakenByACopyThatDiedIsResumedAndALivingCopysIsLeftAlone) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead_copys = Played(9000), living_copys = Played(12000);
  const QString dead = TakenSuspendedGamePath(path, gone), living = TakenSuspendedGamePath(path, ::getppid());
  Write(living, living_copys);
  Start start(settings);
  start.F5();
  EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kNothing) << "only the living copy's game is there";
  Write(dead, dead_copys);
  start.F5();
  EXPECT_EQ(start.game.Last(), SuspendedGame::Outcome::kResumed) << start.game.Said();
  EXPECT_EQ(Running(), dead_copys);
  EXPECT_FALSE(QFile::exists(dead));
  EXPECT_EQ(Read(living), living_copys);
  EXPECT_EQ(start.dev.host.errors_shown, 0);
}
#endif

}  // namespace
}  // namespace chompo
