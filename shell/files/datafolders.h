// Where the program's data lies: the sound clips and the two text files, wherever the program is installed;
// and the user's folder for snapshots.
#pragma once

#include <QString>
#include <QStringList>

#include "settingsfile.h"

namespace chompo {

// The folders to look in, best first: the working directory, the program's own folder, the installed tree's
// data folder beside it (share/chompo from bin, share/games/chompo from games), then the platform's data folders
// (~/.local/share/chompo, /usr/share/chompo, ...).
QStringList DataFolders();

// The platform's data folders by the XDG rule: $XDG_DATA_HOME, else $HOME/.local/share (none without a home),
// then each of $XDG_DATA_DIRS (/usr/local/share:/usr/share by default); relative entries are ignored.
QStringList PlatformDataFolders(const QString& home, const QByteArray& data_home,
                                const QByteArray& data_dirs);

// The first of folders that holds relative_path as a file, as a full path. When none holds it, relative_path
// unchanged: opening it then fails in the working directory just as it always did.
QString FindDataFile(const QStringList& folders, const QString& relative_path);

// The folder for snapshots: XDG_PICTURES_DIR in user-dirs.dirs of the config folder ("$HOME/..." or an
// absolute path), else $HOME/Pictures; empty when neither gives an absolute path.
QString PicturesFolder(const UserFolders& user);

}  // namespace chompo
