// The text files of F2 and F3: the desktop's viewer, our own read-only window where it has none or it fails,
// and a word when the file is missing or is no file.
#include "textviewer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "nowait.h"

namespace chompo {
namespace {

constexpr int kDeadlineMs = 30000;  // only a hang comes near it, even on a busy machine
const QByteArray kReadme = "Keys on the device window:\n  Arrow keys  walk the man\n";

// The program's working folder holds readme.txt; nothing is installed anywhere else.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    old_folder_ = QDir::currentPath();
    old_data_dirs_ = qgetenv("XDG_DATA_DIRS");
    old_data_home_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder_.filePath(QStringLiteral("none"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder_.filePath(QStringLiteral("none"))));
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    QFile readme(QStringLiteral("readme.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write(kReadme);
  }
  void TearDown() override {
    delete parent_;  // its windows with it
    SetTextLauncher({QStringLiteral("xdg-open")});
    QDir::setCurrent(old_folder_);
    qputenv("XDG_DATA_DIRS", old_data_dirs_);
    qputenv("XDG_DATA_HOME", old_data_home_);
  }
  // A launcher that notes the path it was given in "launched", then ends with status.
  static QStringList Recorder(int status) {
    return {QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("printf '%s' \"$1\" > launched; exit %1").arg(status), QStringLiteral("sh")};
  }
  QList<TextViewer*> Viewers() const { return parent_->findChildren<TextViewer*>(); }
  QByteArray Launched() const {
    QFile f(QStringLiteral("launched"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir folder_;
  QString old_folder_;
  QByteArray old_data_dirs_, old_data_home_;
  QWidget* parent_ = new QWidget;
};

// Nothing opened and nothing was said where the desktop had no viewer for text.
TEST_F(TextFiles, TheDesktopsViewerGetsTheFileAndOurWindowStandsInWhereItFails) {
  const QString path = QDir::current().filePath(QStringLiteral("readme.txt"));
  struct Case {
    const char* what;
    QStringList launcher;
    bool ours;
  };
  const Case cases[] = {
      {"a desktop that shows it", Recorder(0), false},
      {"a desktop without a viewer for text", Recorder(3), true},
      {"no launcher at all", {QStringLiteral("chompo-no-such-launcher")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(QStringLiteral("launched"));
    SetTextLauncher(c.launcher);
    ShowTextFile(QStringLiteral("readme.txt"), parent_);
    // The hand-over is over once its watcher has gone.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return parent_->findChildren<QObject*>(QStringLiteral("launch")).isEmpty(); }, kDeadlineMs));
    if (c.launcher.size() > 1) {
      EXPECT_EQ(Launched(), QFile::encodeName(path));
    }
    ASSERT_EQ(Viewers().size(), c.ours ? 1 : 0);
    if (!c.ours) continue;
    TextViewer* viewer = Viewers().first();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->Text(), QString::fromUtf8(kReadme));
    EXPECT_TRUE(viewer->findChild<QPlainTextEdit*>()->isReadOnly());
    EXPECT_TRUE(viewer->windowTitle().contains(QStringLiteral("readme.txt")));
    // Asked again, the same window comes to the front: the desktop could not show it before.
    ShowTextFile(QStringLiteral("readme.txt"), parent_);
    EXPECT_EQ(Viewers().size(), 1);
    viewer->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Viewers().isEmpty(); }, kDeadlineMs));
  }
}

// A launcher that waits for its viewer (xdg-open on a bare X server does) is still running when the program
// ends: each is ended and reaped with the owner, and its end opens no window on the owner being destroyed.
TEST_F(TextFiles, LaunchersThatNeverReturnEndWithTheOwner) {
  SetTextLauncher({QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("echo $$ >> launchers; exec sleep 100000"), QStringLiteral("sh")});
  // Asked twice while the desktop has not answered: two launchers.
  ShowTextFile(QStringLiteral("readme.txt"), parent_);
  ShowTextFile(QStringLiteral("readme.txt"), parent_);
  QList<pid_t> pids;
  ASSERT_TRUE(QTest::qWaitFor(
      [&pids] {
        QFile file(QStringLiteral("launchers"));
        if (!file.open(QIODevice::ReadOnly)) return false;
        pids.clear();
        for (const QByteArray& line : file.readAll().split('\n')) {
          if (!line.isEmpty()) pids << line.toInt();
        }
        return pids.size() == 2;
      },
      kDeadlineMs));
  for (pid_t pid : pids) EXPECT_EQ(::kill(pid, 0), 0) << pid << " is running";
  EXPECT_EQ(parent_->findChildren<QObject*>(QStringLiteral("launch")).size(), 2);
  EXPECT_TRUE(Viewers().isEmpty());

  delete parent_;
  parent_ = nullptr;
  // Neither running nor left unreaped: kill() still finds a zombie.
  for (pid_t pid : pids) {
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << pid;
    EXPECT_EQ(errno, ESRCH) << pid;
  }
}

TEST_F(TextFiles, WhatIsNoTextFileIsSaidAtOnceAndNeverHandedOn) {
  struct Case {
    const char* what;
    void (*make)();
    const char* said;
  };
  const Case cases[] = {
      {"missing", [] { QFile::remove(QStringLiteral("readme.txt")); }, "readme.txt was not found"},
      {"a folder",
       [] {
         QFile::remove(QStringLiteral("readme.txt"));
         QDir().mkdir(QStringLiteral("readme.txt"));
       },
       "readme.txt is a folder, not a text file"},
      {"a FIFO",
       [] {
         QFile::remove(QStringLiteral("readme.txt"));
         ::mkfifo("readme.txt", 0600);
       },
       "readme.txt is a FIFO (named pipe), not a text file"},
  };
  SetTextLauncher(Recorder(0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir().rmdir(QStringLiteral("readme.txt"));
    c.make();
    const std::string fifo =
        QFile::encodeName(QDir::current().filePath(QStringLiteral("readme.txt"))).toStdString();
    ASSERT_TRUE(
        FinishesWithoutWaitingOn({fifo}, [this] { ShowTextFile(QStringLiteral("readme.txt"), parent_); }));
    const QList<QMessageBox*> boxes = parent_->findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first()->isVisible());
    EXPECT_TRUE(boxes.first()->text().contains(QString::fromLatin1(c.said)))
        << boxes.first()->text().toStdString();
    delete boxes.first();
    EXPECT_TRUE(Viewers().isEmpty());
    EXPECT_TRUE(parent_->findChildren<QObject*>(QStringLiteral("launch")).isEmpty());
  }
  EXPECT_EQ(Launched(), QByteArray()) << "handed on";
}

}  // namespace
}  // namespace chompo
