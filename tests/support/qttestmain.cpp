// Test main for tests that need Qt: a QApplication that needs no display.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

int main(int argc, char** argv) {
  // Test discovery runs this at build time without any test environment.
#ifndef _WIN32
  // Windows' Qt has no offscreen platform: there the tests draw on its own.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
#ifndef _WIN32
  // The Linux desktops' folder for the session's sockets; Windows has none.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString dir = QDir::tempPath() + QStringLiteral("/chompo-runtime-%1").arg(getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
  }
#endif
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
