// Where the program's data lies, and where snapshots go.
#include "datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <vector>

#include "regularfile.h"

namespace chompo {

namespace {
// Far more than the dozen lines xdg-user-dirs writes; a larger file is read only this far.
constexpr std::size_t kMaxUserDirsBytes = 64 * 1024;
}  // namespace

QStringList PlatformDataFolders(const QString& home, const QByteArray& data_home,
                                const QByteArray& data_dirs) {
  QStringList folders;
  const QString user = QFile::decodeName(data_home);
  if (QDir::isAbsolutePath(user)) {
    folders << QDir::cleanPath(user);
  } else if (!home.isEmpty()) {
    folders << home + QStringLiteral("/.local/share");
  }
  // Separated as the system separates its paths: by colons, on Windows by semicolons (a colon follows the drive).
  QStringList shared = QFile::decodeName(data_dirs).split(QDir::listSeparator(), Qt::SkipEmptyParts);
  if (shared.isEmpty()) shared = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
  for (const QString& folder : shared) {
    if (QDir::isAbsolutePath(folder)) folders << QDir::cleanPath(folder);
  }
  return folders;
}

QStringList DataFolders() {
  QStringList folders{QDir::currentPath()};
  const QString program_folder = QCoreApplication::applicationDirPath();
  if (!program_folder.isEmpty()) {
    folders << program_folder;
    for (const char* data : {CHOMPO_DATA_FROM_BIN, CHOMPO_DATA_FROM_GAMES})
      folders << QDir::cleanPath(program_folder + u'/' + QLatin1String(data));
  }
  for (const QString& data :
       PlatformDataFolders(ThisUsersFolders().home, qgetenv("XDG_DATA_HOME"), qgetenv("XDG_DATA_DIRS"))) {
    if (QFileInfo(data + QStringLiteral("/chompo")).isDir()) folders << data + QStringLiteral("/chompo");
  }
  folders.removeDuplicates();
  return folders;
}

QString FindDataFile(const QStringList& folders, const QString& relative_path) {
  if (QDir::isAbsolutePath(relative_path)) return relative_path;
  for (const QString& folder : folders) {
    const QString candidate = QDir(folder).filePath(relative_path);
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return relative_path;
}

QString PicturesFolder(const UserFolders& user) {
  // Lines of the form XDG_PICTURES_DIR="$HOME/Pictures", as xdg-user-dirs writes them; the last one counts.
  // Read without waiting: the file may be anything, a FIFO included.
  std::vector<std::uint8_t> bytes;
  if (!user.config.isEmpty()) {
    RegularFile dirs(QFile::encodeName(user.config + QStringLiteral("/user-dirs.dirs")).constData());
    if (!dirs.IsOpen() || !dirs.Read(kMaxUserDirsBytes, &bytes)) bytes.clear();
  }
  const QByteArray text(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QString folder;
  for (const QByteArray& raw : text.split('\n')) {
    QString line = QString::fromUtf8(raw).trimmed();
    if (!line.startsWith(QStringLiteral("XDG_PICTURES_DIR="))) continue;
    line = line.mid(17);
    if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"')) line = line.mid(1, line.size() - 2);
    if (line.startsWith(QStringLiteral("$HOME"))) {
      const QString rest = line.mid(5);
      if (user.home.isEmpty() || !(rest.isEmpty() || rest.startsWith(u'/'))) continue;
      line = user.home + rest;
    }
    if (QDir::isAbsolutePath(line)) folder = QDir::cleanPath(line);
  }
  if (folder.isEmpty() && !user.home.isEmpty()) folder = user.home + QStringLiteral("/Pictures");
  return folder;
}

}  // namespace chompo
