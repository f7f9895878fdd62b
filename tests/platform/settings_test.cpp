// The settings store on a real settings file, and the one in memory the tests use beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "qsettingsstore.h"
#include "testhost.h"

namespace chompo {
namespace {

class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("Tarvex/Chompo.conf"));
  }
  void WriteText(const QByteArray& text) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  QByteArray ReadText() {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(StoreFixture, FirstRunReadsTheFallbackAndLeavesAnEmptyFile) {
  ASSERT_FALSE(QFileInfo::exists(path_));
  QSettingsStore store(path_);
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 0);
  EXPECT_EQ(store.ReadInteger("HiscoreP", 7), 7);
  // The empty file stands for the empty key a first start creates.
  EXPECT_TRUE(QFileInfo::exists(path_));
  EXPECT_EQ(ReadText(), QByteArray());
}

TEST_F(StoreFixture, StoredTextReadsAsAnIntegerOnlyWhenItIsOne) {
  struct Case {
    const char* file;
    int expected;  // the fallback is 77
  };
  const Case cases[] = {
      {"[General]\nHiScoreA=12345\n", 12345},
      {"[General]\nhiscorea=321\n", 321},            // names match without regard to case
      {"[General]\nHiScoreA=0\n", 0},
      {"[General]\nHiScoreA=2147483647\n", 2147483647},
      {"[General]\nHiScoreA=99999999999\n", 77},     // toInt would wrap this to 1215752191
      {"[General]\nHiScoreA=-2147483649\n", 77},
      {"[General]\nHiScoreA=abc\n", 77},
      {"[General]\nHiScoreA=12x\n", 77},
      {"[General]\nHiScoreA=1,2\n", 77},             // a list, not a text
      {"[General]\nHiScoreA=\n", 77},
      {"[General]\nHiScoreP=5\n", 77},               // only the other mode
      {"\x01\x7f\xfe garbage [[[\n=\n", 77},
  };
  for (const Case& c : cases) {
    WriteText(c.file);
    QSettingsStore store(path_);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 77), c.expected) << c.file;
  }
}

// The store the tests use reads a number exactly as the settings file does: a test that passes on the one
// passes on the other.
TEST_F(StoreFixture, TheMemoryStoreReadsEveryTextAsTheSettingsFileDoes) {
  const char* texts[] = {"12",   "+12",  "-12", "007",  "-0",  "2147483647", "2147483648", "-2147483648", "-2147483649",
                         "0x10", "1e3",  "12x", "x12",  "-",   "+",          "--1",        "1.5",         "",
                         " 12",  "12 ", "- 1", "1 2"};
  int case_number = 0;
  for (const char* text : texts) {
    // A file of its own for each text: QSettings keeps what it read of a file while its size and time are
    // unchanged, and two texts of one length can be written within one tick of the clock.
    path_ = dir_.filePath(QStringLiteral("case%1/Chompo.conf").arg(++case_number));
    // Quoted, so the file keeps the blanks as they are.
    WriteText(QByteArray("[General]\nHiScoreA=\"") + text + "\"\n");
    QSettingsStore file(path_);
    MemoryStore memory;
    memory.SetText("HiScoreA", text);
    EXPECT_EQ(memory.ReadInteger("HiScoreA", 77), file.ReadInteger("HiScoreA", 77)) << '"' << text << '"';
  }
}

TEST_F(StoreFixture, AWriteRoundTripsAndLeavesTheOtherValueAlone) {
  WriteText("[General]\nHiScoreP=4200\n");
  {
    QSettingsStore store(path_);
    store.WriteInteger("HiScoreA", 12350);
    EXPECT_TRUE(store.LastWriteStored());
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 12350);
  }
  QSettingsStore next_run(path_);
  EXPECT_EQ(next_run.ReadInteger("HiscoreA", 0), 12350);
  EXPECT_EQ(next_run.ReadInteger("HiscoreP", 0), 4200);
  const QByteArray text = ReadText();
  EXPECT_TRUE(text.contains("HiScoreA=12350\n")) << text.constData();  // the written spelling, decimal text
}

TEST_F(StoreFixture, AGarbledFileGivesWayToTheFirstWrite) {
  WriteText("\x01\x7f\xfe garbage [[[\n");
  {
    QSettingsStore store(path_);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 0);
    store.WriteInteger("HiScoreA", 450);
    EXPECT_TRUE(store.LastWriteStored());
  }
  QSettingsStore next_run(path_);
  EXPECT_EQ(next_run.ReadInteger("HiscoreA", 0), 450);
}

TEST_F(StoreFixture, AWriteKeepsTheSpellingOfTheStoredName) {
  // Two spellings of one name would make the next read depend on which one is found first.
  WriteText("[General]\nhiscorea=5\n");
  QSettingsStore store(path_);
  store.WriteInteger("HiScoreA", 600);
  const QByteArray text = ReadText();
  EXPECT_TRUE(text.contains("hiscorea=600")) << text.constData();
  EXPECT_FALSE(text.contains("HiScoreA")) << text.constData();
}

TEST_F(StoreFixture, AWriteReplacesTheFileWholeRatherThanInPlace) {
  // A crash halfway through must leave the old file or the new one, never half of each: the write goes to a
  // new file that is renamed over the old, so a second link to the old file still sees the old text.
  WriteText("[General]\nHiScoreA=1\nHiScoreP=2\n");
  const QString old_link = path_ + QStringLiteral(".old");
  ASSERT_EQ(link(QFile::encodeName(path_).constData(), QFile::encodeName(old_link).constData()), 0);
  QSettingsStore store(path_);
  store.WriteInteger("HiScoreA", 999999);
  struct stat now {}, before {};
  ASSERT_EQ(stat(QFile::encodeName(path_).constData(), &now), 0);
  ASSERT_EQ(stat(QFile::encodeName(old_link).constData(), &before), 0);
  EXPECT_NE(now.st_ino, before.st_ino);
  QFile old(old_link);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("[General]\nHiScoreA=1\nHiScoreP=2\n"));
  EXPECT_TRUE(ReadText().contains("HiScoreA=999999")) << ReadText().constData();
}

TEST_F(StoreFixture, AnUnwritableLocationKeepsTheGameGoing) {
  // chmod does not stop root: a path under a regular file cannot be created by anyone.
  const QString blocker = dir_.filePath(QStringLiteral("blocker"));
  {
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  path_ = blocker + QStringLiteral("/Tarvex/Chompo.conf");
  {
    QSettingsStore store(path_);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 0);
    store.WriteInteger("HiScoreA", 12350);
    EXPECT_FALSE(store.LastWriteStored());
  }
  EXPECT_FALSE(QFileInfo::exists(path_));
  QSettingsStore next_run(path_);
  EXPECT_EQ(next_run.ReadInteger("HiscoreA", 0), 0);
}

TEST_F(StoreFixture, ARefusedWriteIsSaidOnceAndKeepsTheScoreAndTheFile) {
  // A silent failure would lose every best score of the session without a word; a noisy one would repeat
  // itself at every game over.
  struct Case {
    const char* name;
    void (*block)(const QString& dir, QString* path);
    const char* reason;
    bool permissions = false;  // root writes through file modes: such a row only runs for other users
  };
  const Case cases[] = {
      {"a file where the folder should be",
       [](const QString& dir, QString* path) {
         QFile f(dir + QStringLiteral("/blocker"));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("keep me");
         *path = dir + QStringLiteral("/blocker/Tarvex/Chompo.conf");
       },
       "cannot be created"},
      {"a folder where the file should be",
       [](const QString& dir, QString* path) {
         *path = dir + QStringLiteral("/Tarvex/Chompo.conf");
         ASSERT_TRUE(QDir().mkpath(*path + QStringLiteral("/inside")));
       },
       "a folder is in the way"},
      {"a read-only file",
       [](const QString& dir, QString* path) {
         *path = dir + QStringLiteral("/Tarvex/Chompo.conf");
         QDir().mkpath(dir + QStringLiteral("/Tarvex"));
         QFile f(*path);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[General]\nHiScoreA=5\n");
         f.close();
         ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
       },
       "read-only", true},
      {"a read-only folder",
       [](const QString& dir, QString* path) {
         *path = dir + QStringLiteral("/Tarvex/Chompo.conf");
         QDir().mkpath(dir + QStringLiteral("/Tarvex"));
         ASSERT_TRUE(QFile::setPermissions(dir + QStringLiteral("/Tarvex"), QFile::ReadOwner | QFile::ExeOwner));
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.permissions && geteuid() == 0) continue;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path;
    c.block(dir.path(), &path);
    QSettingsStore store(path);
    ::testing::internal::CaptureStderr();
    store.WriteInteger("HiScoreA", 12350);
    store.WriteInteger("HiScoreA", 12400);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.LastWriteStored());
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 12400);
    EXPECT_NE(said.find(QFile::encodeName(path).toStdString()), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
    // What was in the way is untouched.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    if (blocker.exists()) {
      ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
      EXPECT_EQ(blocker.readAll(), QByteArray("keep me"));
    }
    if (c.permissions) {
      QFile kept(path);
      EXPECT_EQ(kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray(),
                QFileInfo::exists(path) ? QByteArray("[General]\nHiScoreA=5\n") : QByteArray());
      QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
      EXPECT_TRUE(QFileInfo(path).isDir() || !QFileInfo::exists(path));
    }
  }
}

TEST(DefaultStore, LivesInTheUsersConfigFolder) {
  // QSettings reads XDG_CONFIG_HOME once per process; setPath is its own way to move the user's folder.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString user_config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
  {
    QSettingsStore store;
    EXPECT_EQ(store.FileName(), home.filePath(QStringLiteral("Tarvex/Chompo.conf")));
    EXPECT_TRUE(QFileInfo::exists(store.FileName()));
    store.WriteInteger("HiScoreP", 31);
    EXPECT_EQ(QSettingsStore().ReadInteger("HiscoreP", 0), 31);
  }
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, user_config);
}

}  // namespace
}  // namespace chompo
