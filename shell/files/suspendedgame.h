// The suspended game's file beside the settings: one key writes the running game there and ends the program;
// the same key on the idle device, at a later start, puts it back, once.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "facade.h"

namespace chompo {

// Beside the settings file: Chompo.suspended in its folder.
QString SuspendedGamePath(const QString& settings_file);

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
  // Puts the file's game on the idle device and removes the file. A file that cannot be resumed (damaged,
  // written by another version) is kept aside as .damaged and said; anything that is not a regular file is
  // left alone.
  Outcome Resume();

  const QString& Path() const { return path_; }
  // What the last of the three calls came to.
  Outcome Last() const { return last_; }
  // What the last call said on stderr, without the program's name; empty when it said nothing.
  const std::string& Said() const { return said_; }

 private:
  Outcome Say(Outcome outcome, const std::string& line, bool show);
  Outcome WriteGame();
  Outcome ReadGame();

  QString path_;
  Host& host_;
  std::function<void()> quit_;
  std::string said_;
  Outcome last_ = Outcome::kNothing;
};

}  // namespace chompo
