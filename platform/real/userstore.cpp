// Where this system keeps a player's own things: the registry and the known folders on Windows, the XDG
// folders elsewhere.
#include "userstore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

namespace chompo {

#if defined(_WIN32)

std::unique_ptr<SettingsStore> ExistingUserStore() {
  std::unique_ptr<RegistryKey> key = OpenUserRegistryKey(kUserRegistryKey, false);
  if (!key) return nullptr;
  return std::make_unique<RegistryStore>(std::move(key));
}

QString UserFilesFolder(const UserStore&) {
  // %LOCALAPPDATA% itself: the program's own names are not Tarvex and Chompo, so AppLocalDataLocation would
  // name another folder.
  const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (local.isEmpty()) return {};
  const QString folder = QDir(local).filePath(QStringLiteral("Tarvex/Chompo"));
  if (QDir().mkpath(folder)) return folder;
  std::fprintf(stderr, "chompo: the folder %s cannot be made: no game can be suspended\n",
               qPrintable(QDir::toNativeSeparators(folder)));
  return {};
}

SystemPictures SystemPicturesFolder() {
  return {QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), QDir::homePath()};
}

#else

std::unique_ptr<SettingsStore> ExistingUserStore() {
  const QString path = UserSettingsPath(ThisUsersFolders());
  if (path.isEmpty() || !QFileInfo::exists(path)) return nullptr;
  return std::make_unique<SettingsFile>(path);
}

QString UserFilesFolder(const UserStore& store) {
  return store.FileName().isEmpty() ? QString() : QFileInfo(store.FileName()).dir().path();
}

SystemPictures SystemPicturesFolder() {
  return {};
}

#endif

}  // namespace chompo
