// The settings store on a real settings file, and the one in memory the tests use beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>

#include "filereplace.h"
#include "nowait.h"
#include "settingsfile.h"
#include "steadyclock.h"
#include "testhost.h"
#include "virtualclock.h"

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
  SettingsFile store(path_);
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
      {"[General]\nhiscorea=321\n", 321},  // names match without regard to case
      {"[General]\nHiScoreA=0\n", 0},
      {"[General]\r\nHiScoreA = \"345\"\r\n", 345},  // as QSettings reads spaces, quotes and CRLF
      {"HiScoreA=12\n", 12},                         // before any section is [General] too
      {"[Other]\nHiScoreA=12\n", 77},                // another section's key is not ours
      {"[General]\nHiScoreA=2147483647\n", 2147483647},
      {"[General]\nHiScoreA=99999999999\n", 77},  // toInt would wrap this to 1215752191
      {"[General]\nHiScoreA=-2147483649\n", 77},
      {"[General]\nHiScoreA=abc\n", 77},
      {"[General]\nHiScoreA=12x\n", 77},
      {"[General]\nHiScoreA=1,2\n", 77},  // a list, not a text
      {"[General]\nHiScoreA=\n", 77},
      {"[General]\nHiScoreP=5\n", 77},  // only the other mode
      {"\x01\x7f\xfe garbage [[[\n=\n", 77},
  };
  for (const Case& c : cases) {
    WriteText(c.file);
    SettingsFile store(path_);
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
    SettingsFile file(path_);
    MemoryStore memory;
    memory.SetText("HiScoreA", text);
    EXPECT_EQ(memory.ReadInteger("HiScoreA", 77), file.ReadInteger("HiScoreA", 77)) << '"' << text << '"';
  }
}

TEST_F(StoreFixture, AWriteRoundTripsAndLeavesTheOtherValueAlone) {
  WriteText("[General]\nHiScoreP=4200\n");
  {
    SettingsFile store(path_);
    store.WriteInteger("HiScoreA", 12350);
    EXPECT_TRUE(store.LastWriteStored());
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 12350);
  }
  SettingsFile next_run(path_);
  EXPECT_EQ(next_run.ReadInteger("HiscoreA", 0), 12350);
  EXPECT_EQ(next_run.ReadInteger("HiscoreP", 0), 4200);
  const QByteArray text = ReadText();
  EXPECT_TRUE(text.contains("HiScoreA=12350\n")) << text.constData();  // the written spelling, decimal text
}

TEST_F(StoreFixture, AWriteKeepsTheSpellingOfTheStoredName) {
  // Two spellings of one name would make the next read depend on which one is found first.
  WriteText("[General]\nhiscorea=5\n");
  SettingsFile store(path_);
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
  SettingsFile store(path_);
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

// The new file takes the old one's mode: a file kept private, or shared with a group, stays so.
TEST_F(StoreFixture, AWriteKeepsTheFilesPermissions) {
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    SCOPED_TRACE(mode);
    WriteText("[General]\nHiScoreA=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), mode), 0);
    SettingsFile store(path_);
    store.WriteInteger("HiScoreA", 2);
    EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=2\n"));
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(path_).constData(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, mode);
  }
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
    SettingsFile store(path_);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 0);
    store.WriteInteger("HiScoreA", 12350);
    EXPECT_FALSE(store.LastWriteStored());
  }
  EXPECT_FALSE(QFileInfo::exists(path_));
  SettingsFile next_run(path_);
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
    SettingsFile store(path);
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

// What a test said on stderr while it ran.
class Stderr {
 public:
  Stderr() { ::testing::internal::CaptureStderr(); }
  std::string Take() { return ::testing::internal::GetCapturedStderr(); }
};

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// What a symbolic link says, as written; empty when path is no link.
std::string LinkText(const QString& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

std::string Native(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A damaged line used to swallow the best scores below it, and the next save buried them in its value; a file
// that was not ours was replaced without a word.
TEST_F(StoreFixture, ADamagedFileKeepsWhatReadsAndIsCopiedAsideOnceBeforeItIsRewritten) {
  struct Case {
    const char* what;
    QByteArray file;
    int a, p;            // read at the start (fallback 0)
    const char* damage;  // in the stderr line; nullptr: the file is ours and is saved without a copy
    QByteArray saved;    // the file after HiScoreP 999 is saved
  };
  const Case cases[] = {
      {"a stray quote above the scores", "[General]\nZoom=\"125\nHiScoreA=555\nHiScoreP=777\n", 555, 777,
       "line 2 is not a setting", "[General]\nHiScoreA=555\nHiScoreP=999\n"},
      {"a copy of /etc/passwd",
       "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/usr/sbin:/usr/sbin/nologin\n", 0, 0,
       "line 1 is not a setting", "[General]\nHiScoreP=999\n"},
      {"a score that is no number", "[General]\nHiScoreA=abc\nHiScoreP=7\n", 0, 7,
       "HiScoreA on line 2 is not a number", "[General]\nHiScoreP=999\n"},
      {"a list where a score should be", "[General]\nHiScoreP=7\nHiScoreA=1,2\n", 0, 7, "HiScoreA on line 3",
       "[General]\nHiScoreP=999\n"},
      {"binary garbage", QByteArray("\x01\x7f\xfe garbage [[[\n=\n"), 0, 0, "line 1 is not a setting",
       "[General]\nHiScoreP=999\n"},
      {"bytes that are not UTF-8", "[General]\nName=caf\xe9\nHiScoreA=555\n", 555, 0, "line 2",
       "[General]\nHiScoreA=555\nHiScoreP=999\n"},
      {"a line QSettings would join to the next", "[General]\nNote=a\\\nHiScoreA=555\n", 555, 0, "line 2",
       "[General]\nHiScoreA=555\nHiScoreP=999\n"},
      {"a byte order mark inside", "[General]\nHiScoreA=555\n\xEF\xBB\xBFHiScoreP=7\n", 555, 0, "line 3",
       "[General]\nHiScoreA=555\nHiScoreP=999\n"},
      {"ours, behind a byte order mark", "\xEF\xBB\xBF[General]\nHiScoreA=555\n", 555, 0, nullptr,
       "\xEF\xBB\xBF[General]\nHiScoreA=555\nHiScoreP=999\n"},
      {"ours, with a comment and someone else's section",
       "; mine\n[General]\nHiScoreA=555\n\n[Other]\nk=\"a, b\"\n", 555, 0, nullptr,
       "; mine\n[General]\nHiScoreA=555\nHiScoreP=999\n\n[Other]\nk=\"a, b\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Chompo.conf"));
    const QString copy = path + QStringLiteral(".damaged");
    WriteAll(path, c.file);
    {
      SettingsFile store(path);
      EXPECT_EQ(store.ReadInteger("HiscoreA", 0), c.a);
      EXPECT_EQ(store.ReadInteger("HiscoreP", 0), c.p);
      Stderr said;
      store.WriteInteger("HiScoreP", 999);
      const std::string line = said.Take();
      EXPECT_TRUE(store.LastWriteStored());
      EXPECT_EQ(ReadAll(path), c.saved);
      if (c.damage) {
        EXPECT_EQ(ReadAll(copy), c.file) << "the file as it was is kept";
        EXPECT_EQ(Lines(line), 1) << line;
        EXPECT_TRUE(Has(line, Native(path)) && Has(line, Native(copy)) && Has(line, c.damage)) << line;
      } else {
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_EQ(line, "");
      }
    }
    // The rewritten file is ours: the next run reads it whole and copies nothing more.
    SettingsFile next_run(path);
    EXPECT_EQ(next_run.ReadInteger("HiscoreA", 0), c.a);
    EXPECT_EQ(next_run.ReadInteger("HiscoreP", 0), 999);
    Stderr said;
    next_run.WriteInteger("HiScoreA", 1000);
    EXPECT_EQ(said.Take(), "");
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".2")));
  }
}

TEST_F(StoreFixture, ADamagedCopyNeverReplacesAnEarlierOne) {
  WriteText("[General]\nZoom=\"1\nHiScoreA=5\n");
  const QString copy = path_ + QStringLiteral(".damaged");
  WriteAll(copy, "an earlier copy");
  SettingsFile store(path_);
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 5);
  Stderr said;
  store.WriteInteger("HiScoreA", 6);
  EXPECT_TRUE(Has(said.Take(), Native(copy + QStringLiteral(".2"))));
  EXPECT_EQ(ReadAll(copy), QByteArray("an earlier copy"));
  EXPECT_EQ(ReadAll(copy + QStringLiteral(".2")), QByteArray("[General]\nZoom=\"1\nHiScoreA=5\n"));
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=6\n"));
}

// 100 MB of garbage took up to 25 s and 263 MB before any window, and each save as long again.
TEST_F(StoreFixture, AHugeFileIsReadOnlyAsFarAsTheSizeLimit) {
  WriteText("[General]\nHiScoreA=555\n");
  {
    QFile f(path_);
    ASSERT_TRUE(f.resize(100 << 20));  // sparse: costs no disk
  }
  const clock_t started = std::clock();
  SettingsFile store(path_);
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 555);
  store.WriteInteger("HiScoreP", 9);
  EXPECT_LT(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC, 1.0) << "seconds of CPU";
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=555\nHiScoreP=9\n"));
  EXPECT_EQ(QFileInfo(path_ + QStringLiteral(".damaged")).size(), qint64{100} << 20);
}

// A file just within the size limit would have grown beyond it with a save, and read as damaged next time.
TEST_F(StoreFixture, ASaveNeverMakesTheFileTooLargeToReadWhole) {
  QByteArray file = "[General]\nHiScoreA=5\n[Other]\n";
  for (int i = 0; file.size() < qsizetype{SettingsFile::kMaxFileBytes}; ++i) {
    file += "k" + QByteArray::number(i) + "=x\n";
  }
  file.truncate(SettingsFile::kMaxFileBytes - 1);
  file += '\n';  // exactly at the limit, with whole lines
  WriteText(file);
  {
    SettingsFile store(path_);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 5);
    Stderr said;
    store.WriteInteger("HiScoreP", 9);
    EXPECT_TRUE(Has(said.Take(), "would grow beyond 64 KiB"));
  }
  EXPECT_EQ(ReadAll(path_ + QStringLiteral(".damaged")), file);
  EXPECT_LE(ReadText().size(), qsizetype{SettingsFile::kMaxFileBytes});
  EXPECT_TRUE(ReadText().startsWith("[General]\nHiScoreA=5\nHiScoreP=9\n[Other]\nk0=x\n"));
  SettingsFile next_run(path_);
  EXPECT_EQ(next_run.ReadInteger("HiscoreP", 0), 9);
  Stderr said;
  next_run.WriteInteger("HiScoreA", 6);
  EXPECT_EQ(said.Take(), "");
  EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral(".damaged.2")));
}

// People keep dot-files in repositories: the link stays a link, and what it points to is protected the same
// way.
TEST_F(StoreFixture, ASymlinkedFileIsSavedThroughItsLink) {
  struct Case {
    const char* what;
    const char* link;   // Tarvex/Chompo.conf points here
    QByteArray target;  // dotfiles/chompo.conf before; empty: absent
    QByteArray saved;   // after HiScoreP 9
    bool copied;        // dotfiles/chompo.conf.damaged holds the file as it was
  };
  const Case cases[] = {
      {"a file of ours", "../dotfiles/chompo.conf", "[General]\nHiScoreA=5\n",
       "[General]\nHiScoreA=5\nHiScoreP=9\n", false},
      {"a file not ours", "../dotfiles/chompo.conf", "root:x:0:0:root:/root:/bin/bash\n",
       "[General]\nHiScoreP=9\n", true},
      {"a link to a link", "../dotfiles/again", "[General]\nHiScoreA=5\n",
       "[General]\nHiScoreA=5\nHiScoreP=9\n", false},
      {"a file not made yet", "../dotfiles/chompo.conf", QByteArray(), "[General]\nHiScoreP=9\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("dotfiles/chompo.conf"));
    const QString path = dir.filePath(QStringLiteral("Tarvex/Chompo.conf"));
    QDir().mkpath(dir.filePath(QStringLiteral("dotfiles")));
    QDir().mkpath(dir.filePath(QStringLiteral("Tarvex")));
    if (!c.target.isEmpty()) WriteAll(target, c.target);
    ASSERT_EQ(::symlink("chompo.conf", Native(dir.filePath(QStringLiteral("dotfiles/again"))).c_str()), 0);
    ASSERT_EQ(::symlink(c.link, Native(path).c_str()), 0);
    {
      SettingsFile store(path);
      store.ReadInteger("HiscoreA", 0);
      Stderr said;
      store.WriteInteger("HiScoreP", 9);
      const std::string text = said.Take();
      EXPECT_TRUE(store.LastWriteStored()) << text;
      EXPECT_EQ(Lines(text), c.copied ? 1 : 0) << text;
    }
    EXPECT_EQ(LinkText(path), c.link) << "the link is still the link";
    EXPECT_EQ(ReadAll(target), c.saved);
    EXPECT_EQ(QFileInfo::exists(target + QStringLiteral(".damaged")), c.copied);
    if (c.copied) {
      EXPECT_EQ(ReadAll(target + QStringLiteral(".damaged")), c.target);
    }
    EXPECT_EQ(SettingsFile(path).ReadInteger("HiscoreP", 0), 9);
  }
}

// A FIFO in the file's place hung the program in open() for good, with no window and no word.
TEST_F(StoreFixture, WhatIsNoFileIsNeitherWaitedOnNorReplaced) {
  struct Case {
    const char* what;
    const char* make;  // a shell line run in the settings folder, beside a FIFO named fifo
    const char* said;  // on stderr, with the path
    bool reads_a;      // HiScoreA 5 still reads
  };
  const Case cases[] = {
      {"a FIFO", "mv fifo Chompo.conf", "a FIFO (named pipe)", false},
      {"a link to a FIFO", "ln -s fifo Chompo.conf", "a FIFO (named pipe)", false},
      {"a link to /dev/null", "ln -s /dev/null Chompo.conf", "a character device", false},
      {"a FIFO as its lock file",
       "printf '[General]\\nHiScoreA=5\\n' > Chompo.conf; ln fifo Chompo.conf.lock", "lock file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    const QString path = dir.filePath(QStringLiteral("Chompo.conf"));
    ASSERT_EQ(::mkfifo(Native(fifo).c_str(), 0600), 0);
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("sh"),
                  {QStringLiteral("-c"), QStringLiteral("cd \"$1\" && %1").arg(QString::fromLatin1(c.make)),
                   QStringLiteral("sh"), dir.path()}),
              0);
    struct stat before {};
    ASSERT_EQ(::stat(Native(path).c_str(), &before), 0);
    std::string said;
    int a = -1;
    bool stored = true;
    ASSERT_TRUE(FinishesWithoutWaitingOn({Native(fifo)}, [&] {
      Stderr capture;
      SettingsFile store(path);
      a = store.ReadInteger("HiscoreA", 0);
      store.WriteInteger("HiScoreA", 12350);
      stored = store.LastWriteStored();
      said = capture.Take();
    }));
    EXPECT_EQ(a, c.reads_a ? 5 : 0);
    EXPECT_FALSE(stored);
    EXPECT_TRUE(Has(said, Native(path)) && Has(said, c.said)) << said;
    struct stat after {};
    ASSERT_EQ(::stat(Native(path).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
  }
}

// The status used to stick: after one refusal, saves that worked, then another refusal went unsaid.
TEST_F(StoreFixture, ARefusalIsSaidAgainAfterASaveThatWorked) {
  ASSERT_TRUE(QDir().mkpath(path_));  // a folder in the way
  SettingsFile store(path_);
  Stderr said;
  store.WriteInteger("HiScoreA", 1);
  EXPECT_FALSE(store.LastWriteStored());
  ASSERT_TRUE(QDir().rmdir(path_));
  store.WriteInteger("HiScoreA", 2);
  EXPECT_TRUE(store.LastWriteStored());
  ASSERT_TRUE(QFile::rename(path_, path_ + QStringLiteral(".away")));
  ASSERT_TRUE(QDir().mkpath(path_));
  store.WriteInteger("HiScoreA", 3);
  store.WriteInteger("HiScoreA", 4);
  const std::string text = said.Take();
  EXPECT_EQ(Lines(text), 3) << text;
  EXPECT_EQ(Count(text, "could not be saved to " + Native(path_) + ": a folder is in the way\n"), 2) << text;
  EXPECT_EQ(Count(text, "saved to " + Native(path_) + " again\n"), 1) << text;
  EXPECT_EQ(ReadAll(path_ + QStringLiteral(".away")), QByteArray("[General]\nHiScoreA=2\n"));
}

// A best score the disk refused was lost when the program ended: it is kept, never lowered, and saved by the
// next save that works, or as the program ends.
TEST_F(StoreFixture, ARefusedBestScoreIsSavedByTheNextSaveThatWorks) {
  ASSERT_TRUE(QDir().mkpath(path_));  // a folder in the way
  {
    SettingsFile store(path_);
    store.KeepLargest({"HiScoreA"});
    store.WriteInteger("HiScoreA", 500);
    store.WriteInteger("HiScoreA", 300);
    EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 500);
    ASSERT_TRUE(QDir().rmdir(path_));
    store.WriteInteger("Mute", 1);
    EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=500\nMute=1\n"));
    ASSERT_TRUE(QFile::remove(path_));
    ASSERT_TRUE(QDir().mkpath(path_));
    store.WriteInteger("HiScoreA", 700);
    EXPECT_FALSE(store.LastWriteStored());
    ASSERT_TRUE(QDir().rmdir(path_));
  }  // the program ends
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=700\n"));
}

// Each running copy compared with what it read at its start, so the later game over wrote a lower best.
TEST_F(StoreFixture, TwoStoresOnOneFileMergeInsteadOfUndoingEachOther) {
  WriteText("[General]\nHiScoreA=100\nZoom=150\n");
  SettingsFile first(path_), second(path_);
  for (SettingsFile* store : {&first, &second}) {
    store->KeepLargest({"HiScoreA", "HiScoreP"});
    EXPECT_EQ(store->ReadInteger("HiscoreA", 0), 100);
  }
  first.WriteInteger("HiScoreA", 500);
  second.WriteInteger("HiScoreA", 300);
  EXPECT_EQ(second.ReadInteger("HiscoreA", 0), 500);
  first.WriteInteger("Zoom", 200);
  second.WriteInteger("Mute", 1);
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=500\nZoom=200\nMute=1\n"));
  second.WriteInteger("Zoom", 125);  // not a best score: the last word wins
  EXPECT_EQ(SettingsFile(path_).ReadInteger("Zoom", 0), 125);
}

// A lock file that QLockFile did not write (any bytes, a fresh time) stopped the device for 3 s at each save,
// on the thread that runs the game, and then the save failed.
TEST_F(StoreFixture, ALockFileHeldElsewhereNeitherStallsASaveNorLosesIt) {
  WriteText("[General]\nHiScoreA=100\n");
  const QString lock = path_ + QStringLiteral(".lock");
  WriteAll(lock, "not a lock of Qt's\n");
  VirtualClock clock;
  SettingsFile store(path_, clock);
  store.KeepLargest({"HiScoreA"});
  Stderr said;
  const std::int64_t started = SteadyClock().Milliseconds();
  store.WriteInteger("HiScoreA", 500);
  store.WriteInteger("HiScoreA", 300);
  const std::int64_t took = SteadyClock().Milliseconds() - started;
  EXPECT_LT(took, 100) << "milliseconds for two saves";
  EXPECT_FALSE(store.LastWriteStored());
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 500) << "a waiting best score is never lowered";
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=100\n"));
  // As long as another copy's save would take, nothing is said; beyond it, once.
  clock.Advance(SettingsFile::kLockHeldLongMs - 1);
  store.WriteInteger("Zoom", 150);
  clock.Advance(1);
  store.WriteInteger("Zoom", 175);
  store.WriteInteger("Zoom", 200);
  std::string text = said.Take();
  EXPECT_EQ(Lines(text), 1) << text;
  EXPECT_TRUE(Has(text, Native(path_)) && Has(text, "holds its lock file " + Native(lock))) << text;
  // Once the lock is gone, the waiting values land without another write.
  Stderr later;
  ASSERT_TRUE(QFile::remove(lock));
  const std::int64_t deadline = SteadyClock().Milliseconds() + 30000;
  while (!store.LastWriteStored() && SteadyClock().Milliseconds() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_TRUE(store.LastWriteStored());
  EXPECT_EQ(ReadText(), QByteArray("[General]\nHiScoreA=500\nZoom=200\n"));
  text = later.Take();
  EXPECT_EQ(Count(text, "saved to " + Native(path_) + " again\n"), 1) << text;
}

// A best score waiting for a held lock is saved as the program ends, after a short wait at most.
TEST_F(StoreFixture, AtTheEndAWaitingBestScoreIsSavedOrSaidWithinAShortWait) {
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "the lock freed before the end" : "the lock held through the end");
    WriteText("[General]\nHiScoreA=100\n");
    const QString lock = path_ + QStringLiteral(".lock");
    WriteAll(lock, "");
    std::optional<SettingsFile> store(std::in_place, path_);
    store->KeepLargest({"HiScoreA"});
    store->WriteInteger("HiScoreA", 700);
    EXPECT_FALSE(store->LastWriteStored());
    if (freed) {
      ASSERT_TRUE(QFile::remove(lock));
    }
    Stderr said;
    const std::int64_t started = SteadyClock().Milliseconds();
    store.reset();  // the program ends
    const std::int64_t took = SteadyClock().Milliseconds() - started;
    const std::string text = said.Take();
    EXPECT_EQ(ReadText(),
              freed ? QByteArray("[General]\nHiScoreA=700\n") : QByteArray("[General]\nHiScoreA=100\n"));
    EXPECT_EQ(Lines(text), freed ? 0 : 1) << text;
    EXPECT_LT(took, SettingsFile::kExitLockWaitMs + 5000) << "milliseconds at the end";
    QFile::remove(lock);
  }
}

// Without HOME the settings went to /.config/Tarvex as root, and a relative XDG_CONFIG_HOME put them under
// the working folder.
TEST(UserFolders, FollowTheXdgRuleAndAreNoneWithoutAnAbsolutePath) {
  struct Case {
    const char* home;         // nullptr: unset
    const char* config_home;  // nullptr: unset
    const char* settings;     // nullptr: no place
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr},
      {"", nullptr, nullptr},
      {"home/me", nullptr, nullptr},
      {"home/me", "config", nullptr},
      {nullptr, "config", nullptr},
      {"/home/me", nullptr, "/home/me/.config/Tarvex/Chompo.conf"},
      {"/home/me", "", "/home/me/.config/Tarvex/Chompo.conf"},
      {"/home/me", "config", "/home/me/.config/Tarvex/Chompo.conf"},  // a relative value is ignored
      {"/home/me", "./", "/home/me/.config/Tarvex/Chompo.conf"},
      {"/home/me/", "/srv//cfg/", "/srv/cfg/Tarvex/Chompo.conf"},
      {nullptr, "/srv/cfg", "/srv/cfg/Tarvex/Chompo.conf"},
      {"me", "/srv/cfg", "/srv/cfg/Tarvex/Chompo.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("HOME=") + (c.home ? c.home : "(unset)") +
                 " XDG_CONFIG_HOME=" + (c.config_home ? c.config_home : "(unset)"));
    const UserFolders folders = UserFoldersOf(c.home ? QByteArray(c.home) : QByteArray(),
                                              c.config_home ? QByteArray(c.config_home) : QByteArray());
    EXPECT_EQ(UserSettingsPath(folders).toStdString(), c.settings ? c.settings : "");
    EXPECT_EQ(folders.missing.empty(), c.settings != nullptr) << folders.missing;
    EXPECT_TRUE(folders.home.isEmpty() || QDir::isAbsolutePath(folders.home));
  }
}

// Sets an environment variable, or unsets it for nullptr, until the end of the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name), saved_(qgetenv(name)) {
    had_ = qEnvironmentVariableIsSet(name);
    value ? qputenv(name, value) : qunsetenv(name);
  }
  ~ScopedVariable() { had_ ? qputenv(name_, saved_) : qunsetenv(name_); }

 private:
  const char* name_;
  QByteArray saved_;
  bool had_ = false;
};

// The program's own store in those environments: where there is no place it says so once, and the game goes
// on with its best scores in memory; nothing is ever made under the working folder.
TEST(UserFolders, TheProgramsStoreSaysOnceWhenItHasNoPlace) {
  QTemporaryDir work, home;
  ASSERT_TRUE(work.isValid() && home.isValid());
  const QString old_dir = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(work.path()));
  const std::string home_path = Native(home.path());
  struct Case {
    const char* home;
    const char* config_home;
    bool stored;
  };
  const Case cases[] = {
      {nullptr, nullptr, false},
      {"", nullptr, false},
      {"relative", "config", false},
      {home_path.c_str(), "config", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("HOME=") + (c.home ? c.home : "(unset)"));
    ScopedVariable home_variable("HOME", c.home), config_variable("XDG_CONFIG_HOME", c.config_home);
    Stderr said;
    {
      SettingsFile store;
      store.WriteInteger("HiScoreA", 12350);
      store.WriteInteger("HiScoreA", 12400);
      EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 12400);
      EXPECT_EQ(store.LastWriteStored(), c.stored);
      EXPECT_EQ(store.FileName().toStdString(),
                c.stored ? Native(home.filePath(QStringLiteral(".config/Tarvex/Chompo.conf"))) : "");
    }
    const std::string text = said.Take();
    EXPECT_EQ(Lines(text), c.stored ? 0 : 1) << text;
    if (!c.stored) {
      EXPECT_TRUE(Has(text, "no folder for the settings") && Has(text, "HOME")) << text;
    }
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "made under the working folder";
  }
  QDir::setCurrent(old_dir);
}

// A kill inside a save left its new file beside the settings for good: the next start removes what a dead
// writer left, and nothing else.
TEST_F(StoreFixture, WhatAKilledSaveLeftIsRemovedAtTheNextStartAndNothingElse) {
  WriteText("[General]\nHiScoreA=5\n");
  const QString folder = QFileInfo(path_).absolutePath();
  enum Kind { kFile, kFolder, kLink };
  struct Case {
    const char* name;
    bool old;  // last written an hour ago
    Kind kind;
    bool removed;
  };
  const Case cases[] = {
      {".Chompo.conf.k3j2h1.new", true, kFile, true},
      {".Chompo.conf.3w5e11264sgsf.new", true, kFile, true},  // the longest random part
      {".Chompo.conf.a1b2c3.new", false, kFile, false},       // a running copy's, being written now
      {"Chompo.conf.backup", true, kFile, false},
      {".Chompo.conf.new", true, kFile, false},
      {".Chompo.conf.A1B2.new", true, kFile, false},
      {".Chompo.conf.a1.new.txt", true, kFile, false},
      {".Chompo.conf.3w5e11264sgsf0.new", true, kFile, false},
      {".Chompo.suspended.s1.new", true, kFile, false},  // another file's, removed by its own writer
      {".Chompo.conf.d1.new", true, kFolder, false},
      {".Chompo.conf.l1.new", true, kLink, false},
  };
  const QString kept = dir_.filePath(QStringLiteral("kept"));
  WriteAll(kept, "the user's");
  for (const Case& c : cases) {
    const QString path = QDir(folder).filePath(QString::fromLatin1(c.name));
    const QByteArray native = QFile::encodeName(path);
    if (c.kind == kFile) WriteAll(path, "[General]\nHiScoreA=4\n");
    if (c.kind == kFolder) {
      ASSERT_TRUE(QDir().mkpath(path));
    }
    if (c.kind == kLink) {
      ASSERT_EQ(::symlink(QFile::encodeName(kept).constData(), native.constData()), 0);
    }
    if (c.old) {
      timeval hour_ago[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(::lutimes(native.constData(), hour_ago), 0);
    }
  }
  SettingsFile store(path_);
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 5);
  for (const Case& c : cases) {
    QFileInfo info(QDir(folder).filePath(QString::fromLatin1(c.name)));
    EXPECT_EQ(!info.exists() && !info.isSymLink(), c.removed) << c.name;
  }
  EXPECT_EQ(ReadAll(kept), QByteArray("the user's"));
}

// Two real programs. Deadlines are generous: they are only reached by a hang.
class TwoPrograms : public StoreFixture {
 protected:
  static constexpr int kDeadlineMs = 60000;
  void Start(QProcess* p, const QStringList& commands) {
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(CHOMPO_SETTINGS_PROBE), QStringList{path_} + commands);
    ASSERT_TRUE(p->waitForStarted(kDeadlineMs));
  }
  QByteArray Line(QProcess* p) {
    QElapsedTimer waited;
    waited.start();
    while (!p->canReadLine() && waited.elapsed() < kDeadlineMs) p->waitForReadyRead(1000);
    return p->readLine().trimmed();
  }
};

TEST_F(TwoPrograms, ABestScoreSavedByTheOtherIsNeverUndercut) {
  WriteText("[General]\nHiScoreA=100\n");
  QProcess first, second;
  Start(&first, {"read", "HiScoreA", "wait", "write", "HiScoreA", "500"});
  Start(&second, {"read", "HiScoreA", "wait", "write", "HiScoreA", "300"});
  EXPECT_EQ(Line(&first), "HiScoreA=100");
  EXPECT_EQ(Line(&second), "HiScoreA=100");
  first.write("\n");
  EXPECT_EQ(Line(&first), "stored");
  second.write("\n");
  EXPECT_EQ(Line(&second), "stored");
  for (QProcess* p : {&first, &second}) ASSERT_TRUE(p->waitForFinished(kDeadlineMs));
  EXPECT_EQ(SettingsFile(path_).ReadInteger("HiscoreA", 0), 500);
}

// Without the lock, one program's save from a stale read drops the other's value in between.
TEST_F(TwoPrograms, SavingAtTheSameTimeLosesNothing) {
  WriteText("[General]\n");
  QProcess first, second;
  Start(&first, {"climb", "HiScoreA", "1", "60"});
  Start(&second, {"climb", "HiScoreP", "1", "60"});
  EXPECT_EQ(Line(&first), "climbed");
  EXPECT_EQ(Line(&second), "climbed");
  for (QProcess* p : {&first, &second}) {
    ASSERT_TRUE(p->waitForFinished(kDeadlineMs));
    EXPECT_EQ(p->exitCode(), 0);
  }
  SettingsFile store(path_);
  EXPECT_EQ(store.ReadInteger("HiscoreA", 0), 60);
  EXPECT_EQ(store.ReadInteger("HiscoreP", 0), 60);
}

// On a real full disk, in a private mount of 64 KiB: the reason is the disk, said when saving starts to fail
// and again after it worked; a damaged file is copied aside once however often the save after it fails.
TEST_F(TwoPrograms, AFullDiskIsSaidAsSuch) {
  if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) GTEST_SKIP() << "no unshare";
  const QString script = QStringLiteral(
      "mount -t tmpfs -o size=64k chompo \"$1\" || exit 77\n"
      "printf 'Zoom=\"1\\n[General]\\nHiScoreA=5\\n' > \"$1/Chompo.conf\"\n"
      "p=\"$2\"; c=\"$1/Chompo.conf\"\n"
      "\"$p\" \"$c\" read HiScoreA fill \"$1\" write HiScoreA 6 write HiScoreA 7 free \"$1\" write HiScoreA "
      "8 "
      "fill \"$1\" write HiScoreA 9 free \"$1\" || exit 1\n"
      "ls -A \"$1\"; cat \"$c\"\n");
  QTemporaryDir mount;
  ASSERT_TRUE(mount.isValid());
  QProcess p;
  p.start(QStringLiteral("unshare"),
          {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
           mount.path(), QStringLiteral(CHOMPO_SETTINGS_PROBE)});
  ASSERT_TRUE(p.waitForFinished(kDeadlineMs));
  const std::string out = p.readAllStandardOutput().toStdString();
  const std::string err = p.readAllStandardError().toStdString();
  if (p.exitCode() == 77 || (p.exitCode() != 0 && out.empty()))
    GTEST_SKIP() << "no private mount here: " << err;
  // The last refusal is made good when the program ends, once the space is back.
  EXPECT_EQ(out,
            "HiScoreA=5\nrefused\nrefused\nstored\nrefused\n"
            "Chompo.conf\nChompo.conf.damaged\n"
            "[General]\nHiScoreA=9\n")
      << err;
  EXPECT_EQ(Lines(err), 5) << err;
  EXPECT_EQ(Count(err, ": no space left on the disk\n"), 2) << err;
  EXPECT_EQ(Count(err, " again\n"), 2) << err;
  EXPECT_TRUE(Has(err, "was not wholly readable (line 1 is not a setting)")) << err;
  EXPECT_TRUE(Has(err, " again\n")) << err;
}

TEST(DefaultStore, LivesInTheUsersConfigFolder) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
  {
    SettingsFile store;
    EXPECT_EQ(store.FileName(), home.filePath(QStringLiteral("Tarvex/Chompo.conf")));
    EXPECT_TRUE(QFileInfo::exists(store.FileName()));
    store.WriteInteger("HiScoreP", 31);
    EXPECT_EQ(SettingsFile().ReadInteger("HiscoreP", 0), 31);
  }
  if (saved.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", saved);
  }
}

}  // namespace
}  // namespace chompo
