// The suspended game's file: written whole or not at all, read only if it is a regular file, resumed once.
#include "suspendedgame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "filereplace.h"
#include "game.h"
#include "regularfile.h"
#include "suspend.h"
#include "system.h"

namespace chompo {

QString SuspendedGameIn(const QString& folder) {
  return QDir(folder).filePath(QStringLiteral("Chompo.suspended"));
}

QString SuspendedGamePath(const QString& settings_file) {
  return SuspendedGameIn(QFileInfo(settings_file).dir().path());
}

namespace {

const QLatin1String kTakenEnd(".taken");

// The host is named too: a settings folder shared between machines holds files taken by processes that this
// one cannot see.
QString TakenPrefix(const QString& path) {
  return path + QLatin1Char('.') + QSysInfo::machineHostName() + QLatin1Char('.');
}

std::string Where(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }
std::string Where(const QByteArray& path) { return Where(QFile::decodeName(path)); }

// Gives a taken file back that is not to be resumed here, never over a game suspended there meanwhile.
void PutBack(const QByteArray& taken, const QByteArray& to) {
  const int error = MakeHardLink(taken.constData(), to.constData());
  if (error == 0) {
    RemoveFile(taken.constData());
    return;
  }
  // A folder has no second name; nor has a file on some file systems.
  if (error != EEXIST && LookAtPath(to.constData(), false).error == ENOENT)
    RenameFile(taken.constData(), to.constData());
}

// Keeps a taken file that cannot be resumed as target.damaged (or .damaged.2, ...), never over another file;
// *kept is the name it is kept under.
bool KeepAside(const QByteArray& taken, const QByteArray& target, QByteArray* kept) {
  constexpr int kMaxKeptAside = 100;
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    *kept = target + ".damaged" + (n == 1 ? QByteArray() : '.' + QByteArray::number(n));
    const int linked = MakeHardLink(taken.constData(), kept->constData());
    if (linked == 0) {
      RemoveFile(taken.constData());
      return true;
    }
    if (linked == EEXIST) continue;
    // Where the file system has no second names: a rename to a name that is free.
    if (LookAtPath(kept->constData(), false).error != ENOENT) continue;
    return RenameFile(taken.constData(), kept->constData()) == 0;
  }
  return false;
}

}  // namespace

QString TakenSuspendedGamePath(const QString& path, qint64 pid) {
  return TakenPrefix(path) + QString::number(pid) + kTakenEnd;
}

SuspendedGame::Outcome SuspendedGame::Say(Outcome outcome, const std::string& line, bool show) {
  said_ = line;
  std::fprintf(stderr, "Chompo Simulator: %s\n", line.c_str());
  if (show) host_.ShowError(line.c_str());
  return outcome;
}

SuspendedGame::Outcome SuspendedGame::Toggle() { return G.InGioco ? Suspend() : Resume(); }

SuspendedGame::Outcome SuspendedGame::Suspend() {
  said_.clear();
  return last_ = WriteGame();
}

SuspendedGame::Outcome SuspendedGame::Resume() {
  said_.clear();
  return last_ = ReadGame();
}

SuspendedGame::Outcome SuspendedGame::WriteGame() {
  const std::string where = QDir::toNativeSeparators(path_).toStdString();
  char text[kMaxSuspendedGame];
  const std::size_t length = SuspendGame(text, sizeof text);
  if (length == 0) return Say(Outcome::kNothing, "no game is running to suspend", false);
  const QByteArray target = QFile::encodeName(path_);
  // Only ever a file of our own is replaced: a folder, a link or a device in its place is the user's.
  const PathInfo there = LookAtPath(target.constData(), false);
  std::string reason;
  if (there.error == 0 && there.kind != PathKind::kFile) {
    reason = "it is " + DescribeFileType(there.kind) + ", not a file";
  } else if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
    reason = "its folder cannot be made";
  } else {
    ReplaceFile(target, QByteArray(text, static_cast<qsizetype>(length)), &reason);
  }
  if (!reason.empty()) {
    return Say(Outcome::kFailed, "the game could not be suspended in " + where + " (" + reason + "); it goes on",
               true);
  }
  Say(Outcome::kSuspended, "game suspended in " + where + "; F5 on the idle device resumes it", false);
  last_ = Outcome::kSuspended;
  if (quit_) quit_();
  return Outcome::kSuspended;
}

SuspendedGame::Outcome SuspendedGame::ReadGame() {
  if (G.InGioco) return Outcome::kNothing;
  // Taken first, by a rename to a name of this process's own: another copy may suspend a new game here at any
  // moment, and only the file read may then be removed or kept aside.
  QByteArray from = QFile::encodeName(path_);
  const PathInfo there = LookAtPath(from.constData(), true);
  if (there.error != 0) {
    const int error = there.error;
    if (error != ENOENT) {
      return Say(Outcome::kFailed,
                 "the suspended game " + Where(from) + " cannot be read (" + std::strerror(error) + ")",
                 true);
    }
    from = LeftBehind();
    if (from.isEmpty()) return Say(Outcome::kNothing, "no suspended game in " + Where(path_), false);
  } else if (there.kind != PathKind::kFile) {
    return Say(Outcome::kFailed,
               "the suspended game " + Where(from) + " is " + DescribeFileType(there.kind) + ", not a file",
               true);
  }
  const std::string where = Where(from);
  const QByteArray taken = QFile::encodeName(TakenSuspendedGamePath(path_, QCoreApplication::applicationPid()));
  if (const int error = RenameFile(from.constData(), taken.constData()); error != 0) {
    if (error == ENOENT)
      return Say(Outcome::kNothing, "no suspended game in " + where, false);  // taken by another copy
    // A game resumed from a file that stays would come back at every start.
    return Say(Outcome::kFailed,
               "the suspended game " + where + " is not resumed: it cannot be removed from its folder (" +
                   SystemReason(error) + "), and would come back at every start",
               true);
  }
  std::vector<std::uint8_t> bytes;
  bool more = false;
  {
    RegularFile file(taken.constData());
    const RegularFile::Status status = file.status();
    if (status != RegularFile::Status::kOpen || !file.Read(kMaxSuspendedGame, &bytes, &more)) {
      // Put in its place between the look and the rename, or unreadable: given back as it was.
      PutBack(taken, from);
      switch (status) {
        case RegularFile::Status::kMissing:
          return Say(Outcome::kNothing, "no suspended game in " + where, false);
        case RegularFile::Status::kNotRegular:
          return Say(Outcome::kFailed, "the suspended game " + where + " is " + file.What() + ", not a file",
                     true);
        default:
          return Say(Outcome::kFailed,
                     "the suspended game " + where + " cannot be read (" + file.What() + ")", true);
      }
    }
  }
  if (after_read_) after_read_();
  const char* why = "too large to be a suspended game";
  const bool resumed = !more && ResumeGame(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &why);
  if (!resumed) {
    // Kept for whoever wants to look at it (or a later version to read), out of the way of the next suspend.
    QByteArray kept;
    if (KeepAside(taken, QFile::encodeName(path_), &kept)) {
      return Say(
          Outcome::kFailed,
          "the suspended game in " + where + " cannot be resumed: " + why + "; it is kept as " + Where(kept),
          true);
    }
    PutBack(taken, from);
    return Say(Outcome::kFailed, "the suspended game in " + where + " cannot be resumed: " + why, true);
  }
  // Once: a game resumed twice would be a game played twice.
  const int removed = RemoveFile(taken.constData());
  if (removed != 0 && removed != ENOENT) {
    return Say(Outcome::kResumed,
               "suspended game resumed, but " + Where(taken) + " could not be removed (" +
                   SystemReason(removed) + "); it may resume again",
               true);
  }
  return Outcome::kResumed;
}

QByteArray SuspendedGame::LeftBehind() const {
  const QFileInfo file(path_);
  const QString prefix = TakenPrefix(file.fileName());
  const QStringList names = file.dir().entryList({prefix + QStringLiteral("*") + kTakenEnd},
                                                 QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
  for (const QString& name : names) {
    bool number = false;
    const qint64 pid =
        name.mid(prefix.size(), name.size() - prefix.size() - kTakenEnd.size()).toLongLong(&number);
    if (!number || pid <= 0 || pid == QCoreApplication::applicationPid()) continue;
    // Only a copy known to be gone: one that is alive (or cannot be asked) may be resuming it now.
    if (ProcessMayBeAlive(pid)) continue;
    return QFile::encodeName(file.dir().filePath(name));
  }
  return {};
}

}  // namespace chompo
