// The suspended game's file beside the settings: one key writes the running game there and ends the program;
// the same key on the idle device, at a later start, puts it back, once.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "facade.h"

namespace chompo {

// Chompo.suspended in folder.
QString SuspendedGameIn(const QString& folder);
// Beside the settings file: Chompo.suspended in its folder.
QString SuspendedGamePath(const QString& settings_file);
// Where a resume on this machine takes the file at path while it reads it: path.<host>.<pid>.taken. Left
// behind only by a copy that ended in the middle of a resume.
QString TakenSuspendedGamePath(const QString& path, qint64 pid);

class SuspendedGame {
 public:
  enum class Outcome { kSuspended, kResumed, kNothing, kFailed };

  // quit: ends the program once the game is safely in the file. host: where a failure is shown to the player.
  SuspendedGame(QString path, Host& host, std::function<void()> quit)
      : path_(std::move(path)), host_(host), quit_(std::move(quit)) {}

  // Suspends a running game, or else resumes the file's.
  Outcome Toggle();
  // Writes the running game (a new file renamed over the old one) and quits. On failure the game goes on.
  Outcome Suspend();
  // Takes the file (renamed to this process's own name), puts its game on the idle device and removes it. A
  // file that cannot be resumed (damaged, written by another version) is kept aside as .damaged and said;
  // one that cannot be taken (a folder the player may not change) is said and not resumed, for it would
  // resume at every start; anything that is not a regular file is left alone. With no file, the game a copy
  // of this program on this machine took and did not live to remove is resumed.
  Outcome Resume();

  const QString& Path() const { return path_; }
  // What the last of the three calls came to.
  Outcome Last() const { return last_; }
  // What the last call said on stderr, without the program's name; empty when it said nothing.
  const std::string& Said() const { return said_; }
  // Runs when a resume has read the file, before the game is put on the device and the file is gone: the
  // moment another copy of the program may suspend a new game in its place.
  void SetAfterRead(std::function<void()> action) { after_read_ = std::move(action); }

 private:
  Outcome Say(Outcome outcome, const std::string& line, bool show);
  Outcome WriteGame();
  Outcome ReadGame();
  // A file taken by a copy on this machine that is gone; empty if there is none.
  QByteArray LeftBehind() const;

  QString path_;
  Host& host_;
  std::function<void()> quit_;
  std::function<void()> after_read_;
  std::string said_;
  Outcome last_ = Outcome::kNothing;
};

}  // namespace chompo
