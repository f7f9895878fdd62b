// Where this system keeps the player's store, the suspended game and the snapshots.
#include "userstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace chompo {
namespace {

#if defined(_WIN32)

QString FromEnvironment(const char* name) {
  return QDir::fromNativeSeparators(qEnvironmentVariable(name));
}

TEST(UserPlaces, AreWindowsOwnFolders) {
  const QString local = FromEnvironment("LOCALAPPDATA"), profile = FromEnvironment("USERPROFILE");
  if (local.isEmpty() || profile.isEmpty()) GTEST_SKIP() << "LOCALAPPDATA or USERPROFILE is not set";
  // A key of the test's own: the player's is made only by a start of the program.
  const std::string subkey = "Software\\Tarvex\\ChompoTestPlaces";
  QString files;
  {
    UserStore store(OpenUserRegistryKey(subkey, true));
    files = UserFilesFolder(store);
  }
  EXPECT_TRUE(DeleteUserRegistryKey(subkey));
  EXPECT_EQ(files.compare(local + QStringLiteral("/Tarvex/Chompo"), Qt::CaseInsensitive), 0)
      << qPrintable(files);
  EXPECT_TRUE(QFileInfo(files).isDir());
  const SystemPictures pictures = SystemPicturesFolder();
  EXPECT_EQ(pictures.home.compare(profile, Qt::CaseInsensitive), 0) << qPrintable(pictures.home);
  EXPECT_TRUE(pictures.pictures.startsWith(profile + u'/', Qt::CaseInsensitive))
      << qPrintable(pictures.pictures);
}

TEST(UserPlaces, ReadingTheStoreForHelpMakesNoKey) {
  if (OpenUserRegistryKey(kUserRegistryKey, false)) GTEST_SKIP() << "this user has a key already";
  EXPECT_EQ(ExistingUserStore(), nullptr);
  EXPECT_EQ(OpenUserRegistryKey(kUserRegistryKey, false), nullptr);
}

#else

// The XDG folders, as before there was a store of another kind: the suspended game beside the settings file,
// and no folder for pictures named by the system itself.
TEST(UserPlaces, AreTheXdgFolders) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Tarvex/Chompo.conf"));
  SettingsFile store(path);
  EXPECT_EQ(UserFilesFolder(store), dir.filePath(QStringLiteral("Tarvex")));
  const SystemPictures pictures = SystemPicturesFolder();
  EXPECT_TRUE(pictures.pictures.isEmpty() && pictures.home.isEmpty());
}

TEST(UserPlaces, ReadingTheStoreForHelpMakesNoFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
  EXPECT_EQ(ExistingUserStore(), nullptr);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Tarvex/Chompo.conf"))));
  QDir(dir.path()).mkpath(QStringLiteral("Tarvex"));
  QFile file(dir.filePath(QStringLiteral("Tarvex/Chompo.conf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[General]\nZoom=3\n");
  file.close();
  const std::unique_ptr<SettingsStore> store = ExistingUserStore();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->ReadInteger("Zoom", 0), 3);
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

#endif

}  // namespace
}  // namespace chompo
