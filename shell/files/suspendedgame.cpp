// The suspended game's file: written whole or not at all, read only if it is a regular file, resumed once.
#include "suspendedgame.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "filereplace.h"
#include "game.h"
#include "regularfile.h"
#include "suspend.h"

namespace chompo {

QString SuspendedGamePath(const QString& settings_file) {
  return QFileInfo(settings_file).dir().filePath(QStringLiteral("Chompo.suspended"));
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
  struct stat st {};
  std::string reason;
  if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reason = "it is " + DescribeFileType(st.st_mode) + ", not a file";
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
  const std::string where = QDir::toNativeSeparators(path_).toStdString();
  const QByteArray target = QFile::encodeName(path_);
  std::vector<std::uint8_t> bytes;
  bool more = false;
  {
    RegularFile file(target.constData());
    switch (file.status()) {
      case RegularFile::Status::kMissing: return Say(Outcome::kNothing, "no suspended game in " + where, false);
      case RegularFile::Status::kNotRegular:
        return Say(Outcome::kFailed, "the suspended game " + where + " is " + file.What() + ", not a file", true);
      case RegularFile::Status::kFailed:
        return Say(Outcome::kFailed, "the suspended game " + where + " cannot be read (" + file.What() + ")", true);
      case RegularFile::Status::kOpen: break;
    }
    if (!file.Read(kMaxSuspendedGame, &bytes, &more)) {
      return Say(Outcome::kFailed, "the suspended game " + where + " cannot be read (" + file.What() + ")", true);
    }
  }
  const char* why = "too large to be a suspended game";
  const bool resumed =
      !more && ResumeGame(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &why);
  if (!resumed) {
    // Kept for whoever wants to look at it (or a later version to read), out of the way of the next suspend.
    QByteArray copy;
    std::string reason;
    if (CopyAside(target, &copy, &reason) && ::unlink(target.constData()) == 0) {
      return Say(Outcome::kFailed,
                 "the suspended game in " + where + " cannot be resumed: " + why + "; it is kept as " +
                     QDir::toNativeSeparators(QFile::decodeName(copy)).toStdString(),
                 true);
    }
    return Say(Outcome::kFailed, "the suspended game in " + where + " cannot be resumed: " + why, true);
  }
  // Once: a game resumed twice would be a game played twice.
  const int removed = ::unlink(target.constData()) == 0 ? 0 : errno;
  if (removed != 0 && removed != ENOENT) {
    return Say(Outcome::kResumed,
               "suspended game resumed, but " + where + " could not be removed (" + SystemReason(removed) + ")",
               false);
  }
  return Outcome::kResumed;
}

}  // namespace chompo
