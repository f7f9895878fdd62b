// The file and process calls each system makes its own way, held to the same promises on Linux and Windows.
#include "system.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "filereplace.h"
#include "regularfile.h"

namespace chompo {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QByteArray Native(const char* name) const { return QFile::encodeName(Path(name)); }

  QTemporaryDir dir_;
};

// A rename that would not replace a file failed every save after the first; a file opened as text turned each
// line end into two bytes, and the suspended game no longer read.
TEST_F(SystemTest, AFileIsReplacedWholeAndReadBackByteForByte) {
  const QByteArray contents[] = {QByteArray("first\n"), QByteArray("second\nline\r\nend \x1a and \0 too\n", 28),
                                 QByteArray()};
  for (const QByteArray& bytes : contents) {
    SCOPED_TRACE(bytes.toStdString());
    std::string reason;
    ASSERT_TRUE(ReplaceFile(Native("file"), bytes, &reason)) << reason;
    EXPECT_EQ(ReadAll(Path("file")), bytes);
    RegularFile file(Native("file").constData());
    std::vector<std::uint8_t> read;
    ASSERT_TRUE(file.Read(1024, &read)) << file.What();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.data()), static_cast<qsizetype>(read.size())), bytes);
    EXPECT_EQ(file.Size(), static_cast<std::uint64_t>(bytes.size()));
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
            QStringList{QStringLiteral("file")})
      << "nothing left beside it";
}

// Each system's own kind of thing that is not a file is named, and none is opened for reading.
TEST_F(SystemTest, WhatAPathIsIsToldAndOnlyAFileOpens) {
  WriteAll(Path("file"), "0123456789");
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
#ifdef _WIN32
  const QByteArray device = "NUL";
#else
  const QByteArray device = "/dev/null";
#endif
  struct Case {
    QByteArray path;
    PathKind kind;
    RegularFile::Status status;
    const char* what;
  };
  const Case cases[] = {
      {Native("file"), PathKind::kFile, RegularFile::Status::kOpen, ""},
      {Native("folder"), PathKind::kFolder, RegularFile::Status::kNotRegular, "a folder"},
      {Native("missing"), PathKind::kMissing, RegularFile::Status::kMissing, "No such file"},
      {Native("missing/file"), PathKind::kMissing, RegularFile::Status::kMissing, "No such file"},
      {device, PathKind::kCharacterDevice, RegularFile::Status::kNotRegular, "a character device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    for (const bool follow : {true, false}) {
      const PathInfo info = LookAtPath(c.path.constData(), follow);
      EXPECT_EQ(info.kind, c.kind);
      EXPECT_EQ(info.error, c.kind == PathKind::kMissing ? ENOENT : 0);
    }
    RegularFile file(c.path.constData());
    EXPECT_EQ(file.status(), c.status);
    EXPECT_NE(file.What().find(c.what), std::string::npos) << file.What();
  }
  EXPECT_EQ(LookAtPath(Native("file").constData(), true).size, 10u);
}

// Where st_ino is always 0, every file looked like every other: a damaged file was taken as already kept aside
// in an unrelated copy.
TEST_F(SystemTest, TwoNamesOfOneFileShareAnIdentityThatNoOtherFileHas) {
  WriteAll(Path("one"), "same");
  WriteAll(Path("other"), "same");
  ASSERT_EQ(MakeHardLink(Native("one").constData(), Native("second name").constData()), 0);
  EXPECT_EQ(MakeHardLink(Native("one").constData(), Native("other").constData()), EEXIST);
  const RegularFile one(Native("one").constData()), other(Native("other").constData()),
      second(Native("second name").constData());
  ASSERT_TRUE(one.IsOpen() && other.IsOpen() && second.IsOpen());
  EXPECT_EQ(one.Identity(), second.Identity());
  EXPECT_NE(one.Identity(), other.Identity());
  EXPECT_EQ(ReadAll(Path("other")), QByteArray("same")) << "a taken name is left as it was";
}

TEST_F(SystemTest, ADamagedFileIsKeptAsideOnceAndNeverOverAnotherCopy) {
  WriteAll(Path("Chompo.conf"), "damaged");
  WriteAll(Path("Chompo.conf.damaged"), "an unrelated earlier copy");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    QByteArray copy;
    std::string reason;
    ASSERT_TRUE(CopyAside(Native("Chompo.conf"), &copy, &reason)) << reason;
    EXPECT_EQ(copy, Native("Chompo.conf.damaged.2")) << "the second time it is found where it was kept";
  }
  EXPECT_EQ(ReadAll(Path("Chompo.conf.damaged")), QByteArray("an unrelated earlier copy"));
  EXPECT_EQ(ReadAll(Path("Chompo.conf.damaged.2")), QByteArray("damaged"));
  EXPECT_FALSE(QFile::exists(Path("Chompo.conf.damaged.3")));
}

TEST_F(SystemTest, FilesAreRenamedListedAndRemovedByTheirNames) {
  WriteAll(Path(".hidden"), "x");
  ASSERT_EQ(RenameFile(Native(".hidden").constData(), Native("moved").constData()), 0);
  EXPECT_EQ(ReadAll(Path("moved")), QByteArray("x"));
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
  std::vector<std::string> names = FolderEntries(QFile::encodeName(dir_.path()).constData());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "moved"}));
  EXPECT_EQ(RemoveFile(Native("moved").constData()), 0);
  EXPECT_EQ(RemoveFile(Native("moved").constData()), ENOENT);
  EXPECT_NE(RemoveFile(Native("folder").constData()), 0) << "never a folder";
  EXPECT_TRUE(QFileInfo::exists(Path("folder")));
  EXPECT_TRUE(FolderEntries(Native("missing").constData()).empty());
}

// A suspended game taken by a copy of the program that is gone is resumed; one a running copy holds is not.
TEST(ProcessTest, OnlyAProcessThatEndedIsKnownGone) {
  EXPECT_TRUE(ProcessMayBeAlive(QCoreApplication::applicationPid()));
  QProcess child;
  // This very test program, asked to run no test: it starts and ends at once on any system.
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*")});
  ASSERT_TRUE(child.waitForStarted(60000)) << child.errorString().toStdString();
  const qint64 pid = child.processId();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(child.waitForFinished(60000));
  EXPECT_FALSE(ProcessMayBeAlive(pid));
}

}  // namespace
}  // namespace chompo
