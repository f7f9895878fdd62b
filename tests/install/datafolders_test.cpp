// Where the program finds its clips and texts: the working folder first, then wherever it is installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datafolders.h"

namespace chompo {
namespace {

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(FindDataFile, TakesTheFirstFolderThatHoldsTheFile) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString a = root.filePath(QStringLiteral("a")), b = root.filePath(QStringLiteral("b")),
                c = root.filePath(QStringLiteral("c"));
  const QStringList folders{a, b, c};
  Touch(a + QStringLiteral("/SOUND/BEEP.WAV"));
  Touch(c + QStringLiteral("/SOUND/BEEP.WAV"));
  Touch(c + QStringLiteral("/SOUND/START.WAV"));
  QDir().mkpath(a + QStringLiteral("/readme.txt"));  // a folder of that name is no file
  Touch(b + QStringLiteral("/readme.txt"));

  struct Case {
    QString name;
    QString expected;
  };
  const Case cases[] = {
      {QStringLiteral("SOUND/BEEP.WAV"), a + QStringLiteral("/SOUND/BEEP.WAV")},  // the first wins
      {QStringLiteral("SOUND/START.WAV"), c + QStringLiteral("/SOUND/START.WAV")},
      {QStringLiteral("readme.txt"), b + QStringLiteral("/readme.txt")},
      // Found nowhere: unchanged, so it fails in the working folder as it always did.
      {QStringLiteral("SOUND/ERRORE.WAV"), QStringLiteral("SOUND/ERRORE.WAV")},
      {c + QStringLiteral("/SOUND/BEEP.WAV"), c + QStringLiteral("/SOUND/BEEP.WAV")},
  };
  for (const Case& k : cases) EXPECT_EQ(FindDataFile(folders, k.name), k.expected) << qPrintable(k.name);
}

TEST(DataFolders, WorkingFolderThenProgramFolderThenInstalledDataThenPlatformFolders) {
  QTemporaryDir work, platform_data, user_data;
  ASSERT_TRUE(work.isValid() && platform_data.isValid() && user_data.isValid());
  const QString old_dir = QDir::currentPath();
  const QByteArray old_dirs = qgetenv("XDG_DATA_DIRS"), old_home = qgetenv("XDG_DATA_HOME");
  QDir().mkpath(platform_data.filePath(QStringLiteral("chompo")));
  qputenv("XDG_DATA_DIRS", QFile::encodeName(platform_data.path()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(user_data.path()));
  ASSERT_TRUE(QDir::setCurrent(work.path()));

  const QStringList folders = DataFolders();
  const QString program = QCoreApplication::applicationDirPath();
  ASSERT_GE(folders.size(), 5) << qPrintable(folders.join(u' '));
  EXPECT_EQ(folders[0], QDir(work.path()).canonicalPath());
  EXPECT_EQ(folders[1], program);
  // Beside the program in either install layout: bin with share/chompo, games with share/games/chompo.
  EXPECT_EQ(folders[2], QDir::cleanPath(program + QStringLiteral("/" CHOMPO_DATA_FROM_BIN)));
  EXPECT_EQ(folders[3], QDir::cleanPath(program + QStringLiteral("/" CHOMPO_DATA_FROM_GAMES)));
  EXPECT_EQ(folders.indexOf(QDir(platform_data.filePath(QStringLiteral("chompo"))).absolutePath()), 4)
      << qPrintable(folders.join(u' '));

  // The same clip in the working folder and in the platform's: the working folder's, as before installing.
  Touch(platform_data.filePath(QStringLiteral("chompo/SOUND/BEEP.WAV")));
  EXPECT_EQ(FindDataFile(folders, QStringLiteral("SOUND/BEEP.WAV")),
            platform_data.filePath(QStringLiteral("chompo/SOUND/BEEP.WAV")));
  Touch(work.filePath(QStringLiteral("SOUND/BEEP.WAV")));
  EXPECT_EQ(FindDataFile(folders, QStringLiteral("SOUND/BEEP.WAV")),
            QDir(work.path()).canonicalPath() + QStringLiteral("/SOUND/BEEP.WAV"));

  QDir::setCurrent(old_dir);
  qputenv("XDG_DATA_DIRS", old_dirs);
  qputenv("XDG_DATA_HOME", old_home);
}

}  // namespace
}  // namespace chompo
