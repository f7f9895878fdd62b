// Where the program finds its clips and texts (the working folder first, then wherever it is installed), and
// where its snapshots go.
#include "datafolders.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#ifndef _WIN32
#include "nowait.h"
#endif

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

// Without HOME the user's data folder was looked for at /.local/share, and relative entries under the working
// folder.
TEST(PlatformDataFolders, FollowTheXdgRule) {
  struct Case {
    const char* home;       // "": none
    const char* data_home;  // nullptr: unset
    const char* data_dirs;  // nullptr: unset
    const char* expected;   // joined by spaces
  };
  const Case cases[] = {
      {"/home/me", nullptr, nullptr, "/home/me/.local/share /usr/local/share /usr/share"},
      {"", nullptr, nullptr, "/usr/local/share /usr/share"},
      {"", "data", "", "/usr/local/share /usr/share"},
      {"/home/me", "data", "share:/opt/share/:", "/home/me/.local/share /opt/share"},
      {"", "/srv/data/", "/opt/share::/usr/share", "/srv/data /opt/share /usr/share"},
  };
  for (const Case& c : cases) {
    // The lists in the table are separated as on Linux; Windows separates them by semicolons.
    QByteArray dirs = c.data_dirs ? QByteArray(c.data_dirs) : QByteArray();
    dirs.replace(':', QDir::listSeparator().toLatin1());
    const QStringList folders =
        PlatformDataFolders(QString::fromLatin1(c.home), c.data_home ? QByteArray(c.data_home) : QByteArray(), dirs);
    EXPECT_EQ(folders.join(u' ').toStdString(), c.expected)
        << c.home << " " << (c.data_home ? c.data_home : "-") << " " << (c.data_dirs ? c.data_dirs : "-");
  }
}

// Without HOME, Qt's Pictures folder was /Pictures (made there as root), with / as the fallback; a relative
// XDG_CONFIG_HOME read user-dirs.dirs from the working folder.
TEST(PicturesFolder, FollowsUserDirsAndIsNoneWithoutAnAbsolutePath) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString home = root.filePath(QStringLiteral("home"));
  const QString config = root.filePath(QStringLiteral("config"));
  struct Case {
    const char* what;
    bool has_home;
    const char* user_dirs;  // nullptr: no user-dirs.dirs
    QString expected;       // empty: none
  };
  const Case cases[] = {
      {"no home, no user-dirs.dirs", false, nullptr, QString()},
      {"no home, a folder under it", false, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", QString()},
      {"no home, an absolute folder", false, "XDG_PICTURES_DIR=\"/srv/pictures\"\n",
       QStringLiteral("/srv/pictures")},
      {"the default", true, nullptr, home + QStringLiteral("/Pictures")},
      {"as xdg-user-dirs writes it", true,
       "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home + QStringLiteral("/Bilder")},
      {"an absolute folder", true, "XDG_PICTURES_DIR=\"/srv/pictures/\"\n", QStringLiteral("/srv/pictures")},
      {"a relative folder is ignored", true, "XDG_PICTURES_DIR=\"pictures\"\n",
       home + QStringLiteral("/Pictures")},
      {"another variable is not $HOME", true, "XDG_PICTURES_DIR=\"$HOMER/x\"\n",
       home + QStringLiteral("/Pictures")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(config + QStringLiteral("/user-dirs.dirs"));
    if (c.user_dirs) {
      QDir().mkpath(config);
      QFile file(config + QStringLiteral("/user-dirs.dirs"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.user_dirs);
    }
    const UserFolders user =
        UserFoldersOf(c.has_home ? QFile::encodeName(home) : QByteArray(), QFile::encodeName(config));
    EXPECT_EQ(PicturesFolder(user).toStdString(), c.expected.toStdString());
  }
}

// user-dirs.dirs is read as it lies: a FIFO there must not hold up a snapshot.
TEST(PicturesFolder, AUserDirsFileThatIsAFifoIsPassedOverAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs in its folders";
#else
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString home = root.filePath(QStringLiteral("home"));
  const QString config = root.filePath(QStringLiteral("config"));
  ASSERT_TRUE(QDir().mkpath(config));
  const std::string fifo = QFile::encodeName(config + QStringLiteral("/user-dirs.dirs")).toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  QString folder;
  EXPECT_TRUE(FinishesWithoutWaitingOn({fifo}, [&] {
    folder = PicturesFolder(UserFoldersOf(QFile::encodeName(home), QFile::encodeName(config)));
  }));
  EXPECT_EQ(folder.toStdString(), (home + QStringLiteral("/Pictures")).toStdString());
#endif
}

}  // namespace
}  // namespace chompo
