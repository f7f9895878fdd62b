// Where this system keeps a player's own things: the store of best scores and settings, the folder of the
// program's other files beside it, and the pictures folder where the system names one itself.
#pragma once

#include <QString>
#include <memory>

#if defined(_WIN32)
#include "registrystore.h"
#else
#include "settingsfile.h"
#endif

namespace chompo {

#if defined(_WIN32)
// HKEY_CURRENT_USER\Software\Tarvex\Chompo, where the original program kept its best scores.
using UserStore = RegistryStore;
#else
// Tarvex/Chompo.conf in the XDG config folder.
using UserStore = SettingsFile;
#endif

// The player's store as it is, to read: nullptr where there is none yet, since making it is a start of the
// program's part.
std::unique_ptr<SettingsStore> ExistingUserStore();

// The folder of the program's own files beside the store (the suspended game): the settings file's folder, or
// on Windows the per-user local application data folder Tarvex\Chompo, made if it is missing. Empty where
// there is none, which is said on stderr.
QString UserFilesFolder(const UserStore& store);

// The user's pictures folder where the system names one itself (Windows), and the home folder to fall back
// on; both empty where the XDG rule decides.
struct SystemPictures {
  QString pictures;
  QString home;
};
SystemPictures SystemPicturesFolder();

}  // namespace chompo
