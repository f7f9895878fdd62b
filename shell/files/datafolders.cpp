// Where the program's data lies.
#include "datafolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace chompo {

QStringList DataFolders() {
  QStringList folders{QDir::currentPath()};
  const QString program_folder = QCoreApplication::applicationDirPath();
  if (!program_folder.isEmpty()) {
    folders << program_folder;
    for (const char* data : {CHOMPO_DATA_FROM_BIN, CHOMPO_DATA_FROM_GAMES})
      folders << QDir::cleanPath(program_folder + u'/' + QLatin1String(data));
  }
  folders << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("chompo"),
                                       QStandardPaths::LocateDirectory);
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

}  // namespace chompo
