// Snapshots of the device: the picture as the window paints it, cut to the outline, saved without ever
// replacing a file, in the pictures folder or the home folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "aboutwindow.h"
#include "controls.h"
#include "devicewindow.h"
#include "keylistwindow.h"
#include "program.h"
#include "snapshot.h"
#include "splashwindow.h"
#include "suspendedgame.h"
#include "testdevice.h"
#include "userstore.h"
#include "viewsettings.h"

namespace chompo {
namespace {

// Members are built in declaration order, so dev and controls come before the window, which takes
// dev.face and controls; moving window above them would hand it objects not yet constructed. SetUp
// then creates the device before each test body runs.
class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { dev.Create(); }
  // Converted to the same format as the picture it is compared with, because QImage equality takes
  // the pixel format into account.
  QImage Grab() { return window.grab().toImage().convertToFormat(QImage::Format_ARGB32); }

  TestDevice dev;
  Controls controls;
  DeviceWindow window{dev.face, controls};
  QTemporaryDir dir;
  // Fixed rather than the current time, so the tests can spell out the file name: 17:30:05 becomes
  // 17-30-05.
  const QDateTime when{QDate(2026, 12, 16), QTime(17, 30, 5)};
};

// What the player sees, pixel for pixel, at two zoom steps; the desktop shows through outside the outline.
TEST_F(SnapshotTest, ThePictureIsTheWindowsPaintWithTheOutlineTransparent) {
  for (int zoom : {100, 150}) {
    window.SetZoom(zoom);
    const QImage image = DeviceImage(window).convertToFormat(QImage::Format_ARGB32);
    const QImage shown = Grab();
    ASSERT_EQ(image.size(), shown.size()) << zoom;
    // image.size() counts device pixels while a widget's size does not, so the device pixel ratio
    // is divided out before comparing.
    EXPECT_EQ(image.deviceIndependentSize().toSize(), window.size());
    // ARGB32 equality covers alpha too, so what the corner and centre checks below find in the
    // picture holds for the window's grab as well.
    EXPECT_EQ(image, shown) << zoom;
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner lies outside the outline";
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
  }
}

TEST_F(SnapshotTest, SavedWithTheDateAndTimeAndNeverOverAnotherFile) {
  const QImage image = DeviceImage(window);
  const QString first = dir.filePath(QStringLiteral("Chompo 2026-12-16 17-30-05.png"));
  QFile taken(first);
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("the user's own");
  taken.close();

  QString reason;
  // Both saves use the same time. The plain name is taken by the planted file, so the first save
  // gets (2); that file then takes (2), so the second gets (3).
  const QString a = SaveSnapshot(image, dir.path(), when, &reason);
  const QString b = SaveSnapshot(image, dir.path(), when, &reason);
  EXPECT_EQ(a, dir.filePath(QStringLiteral("Chompo 2026-12-16 17-30-05 (2).png"))) << qPrintable(reason);
  EXPECT_EQ(b, dir.filePath(QStringLiteral("Chompo 2026-12-16 17-30-05 (3).png")));
  ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
  EXPECT_EQ(taken.readAll(), QByteArray("the user's own"));
  QImage read(a);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));

  // A folder that is not there: no file, and the reason.
  EXPECT_TRUE(SaveSnapshot(image, dir.filePath(QStringLiteral("gone")), when, &reason).isEmpty());
  EXPECT_FALSE(reason.isEmpty());
}

TEST_F(SnapshotTest, ThePicturesFolderIsMadeWhenMissingAndTheHomeFolderTakesOverWhenThereIsNone) {
  const QString pictures = dir.filePath(QStringLiteral("Pictures/Games"));
  const QString home = dir.filePath(QStringLiteral("home"));
  // Neither Pictures nor Games exists yet, so both levels have to be made.
  EXPECT_EQ(ChooseSnapshotFolder(pictures, home), pictures);
  EXPECT_TRUE(QFileInfo(pictures).isDir());
  EXPECT_EQ(ChooseSnapshotFolder(QString(), home), home);
  // A plain file used as a parent folder: no folder can be created beneath it, which forces the
  // fallback to home.
  QFile in_the_way(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
  in_the_way.close();
  EXPECT_EQ(ChooseSnapshotFolder(dir.filePath(QStringLiteral("file/Pictures")), home), home);
}

// On a real disk of 64 KiB in a private mount: a picture that does not fit, and one that meets a full disk when
// the last of it is written out, leave no file behind; the name is free again once there is room.
TEST(SnapshotOnAFullDisk, LeavesNoFileBehind) {
  if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) GTEST_SKIP() << "no unshare";
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=64k chompo \"$1\" || exit 77\n"
      "p=\"$2\"; d=\"$1/Pictures\"; mkdir \"$d\" || exit 1\n"
      "\"$p\" \"$d\" 256 || exit 1; ls -A \"$d\"\n"
      "head -c 1M /dev/zero > \"$1/fill\" 2>/dev/null\n"
      "\"$p\" \"$d\" 16 || exit 1; ls -A \"$d\"\n"
      "rm \"$1/fill\"\n"
      "\"$p\" \"$d\" 16 || exit 1; ls -A \"$d\"\n");
  QTemporaryDir mount;
  ASSERT_TRUE(mount.isValid());
  QProcess p;
  p.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                      QStringLiteral("sh"), mount.path(), QStringLiteral(CHOMPO_SNAPSHOT_PROBE)});
  ASSERT_TRUE(p.waitForFinished(30000));
  const std::string out = p.readAllStandardOutput().toStdString();
  const std::string err = p.readAllStandardError().toStdString();
  if (p.exitCode() == 77 || (p.exitCode() != 0 && out.empty())) GTEST_SKIP() << "no private mount here: " << err;
  EXPECT_EQ(out,
            "refused (No space left on device)\n"
            "refused (No space left on device)\n"
            "saved Chompo 2026-12-16 17-30-05.png 16x16\n"
            "Chompo 2026-12-16 17-30-05.png\n")
      << err;
  EXPECT_EQ(p.exitCode(), 0) << err;
}

// The key, routed as the program routes it, into the user's pictures folder: $HOME/Pictures by the XDG rule,
// or the one the system names (Windows), where the new snapshot is removed again.
TEST_F(SnapshotTest, F12SavesIntoTheUsersPicturesFolder) {
  qputenv("HOME", QFile::encodeName(dir.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
  const SystemPictures system = SystemPicturesFolder();
  const QDir pictures(system.pictures.isEmpty() ? dir.filePath(QStringLiteral("Pictures")) : system.pictures);
  const QStringList before = pictures.entryList({QStringLiteral("Chompo *.png")});
  SplashWindow splash;
  AboutWindow about;
  KeyListWindow keys;
  ViewSettings view(window);
  SuspendedGame game(dir.filePath(QStringLiteral("Chompo.suspended")), dev.host, nullptr);
  RouteCommands(controls, splash, about, keys, view, ProgramCommands(game, window));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
  QApplication::sendEvent(&window, &press);
  QStringList saved = pictures.entryList({QStringLiteral("Chompo *.png")});
  for (const QString& name : before) saved.removeOne(name);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_FALSE(QImage(pictures.filePath(saved[0])).isNull());
  if (!system.pictures.isEmpty()) {
    EXPECT_TRUE(QFile::remove(pictures.filePath(saved[0])));
  }
}

}  // namespace
}  // namespace chompo
