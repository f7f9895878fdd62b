// The best scores and how the device is shown, in the per-user settings file, in QSettings' INI format.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "facade.h"
#include "steadyclock.h"
#include "system.h"

namespace chompo {

// Where the per-user files go, by the XDG base directory rule: a variable that is empty or not an absolute
// path counts as unset, and without an absolute HOME there is no place at all (not "/", as Qt takes it).
struct UserFolders {
  QString home;    // $HOME; empty when there is none
  QString config;  // $XDG_CONFIG_HOME, else $HOME/.config; empty when there is none
  // Why there is no config folder, in the player's words; empty when there is one.
  std::string missing;
};
UserFolders UserFoldersOf(const QByteArray& home, const QByteArray& config_home);
// From this process's environment.
UserFolders ThisUsersFolders();
// The user's own settings of "Tarvex" "Chompo": Tarvex/Chompo.conf in the config folder; empty without one.
QString UserSettingsPath(const UserFolders& folders);

// Read and written line by line by our own code, not by QSettings: QSettings reads every line below an
// unclosed quote into that value and reports no error, drops comments and a byte order mark, sorts new keys
// in, and takes "hiscorea" and "HiScoreA" for two keys. So a damaged line costs only itself; a file that was
// not wholly readable is copied aside before it is rewritten; every save merges with the file as it is at
// that moment, under a lock file (QLockFile), so that two running programs do not undo each other's saves;
// and nothing waits on a path that is not a regular file, nor on a lock file someone else holds.
class SettingsFile final : public SettingsStore {
 public:
  // Beyond this size a settings file is not ours: only its beginning is read, and it counts as damaged.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // A lock file held longer than this is no other copy's save: the waiting save is said on stderr.
  static constexpr int kLockHeldLongMs = 3000;
  // How often a save that met a held lock file is tried again.
  static constexpr int kRetryMs = 500;
  // As the program ends, the one wait for another copy's save to finish.
  static constexpr int kExitLockWaitMs = 2000;

  // The user's own settings (UserSettingsPath). Where there is none, says so once on stderr and keeps
  // everything in memory.
  SettingsFile();
  // A settings file at an explicit path; clock measures how long a lock file stays held.
  explicit SettingsFile(const QString& file_path, ElapsedClock& clock = SteadyClock());
  // Tries once more to save what could not be saved, waiting a little for another copy's save.
  ~SettingsFile() override;
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // Values under these names only ever grow in the file: a write keeps the larger of the stored value and its
  // own.
  void KeepLargest(std::initializer_list<const char*> names);

  int ReadInteger(const char* name, int fallback) override;
  // Saved at once, merged with the file as it is now. A refused save keeps the value in memory, is tried
  // again with the next write, and is said on stderr with the path and the reason whenever saving starts to
  // fail. One that meets the lock file held never waits for it: it is tried again every kRetryMs, and said
  // only once the lock has been held for kLockHeldLongMs.
  void WriteInteger(const char* name, int value) override;

  QString FileName() const { return path_; }
  // Whether the last write reached the file.
  bool LastWriteStored() const { return last_write_stored_; }

 private:
  struct Line {
    enum class Kind { kOther, kSection, kKey, kDamaged };
    QByteArray text;  // as in the file, without its line end
    Kind kind = Kind::kOther;
    bool general = false;   // in [General], or before any section
    int number = 0;         // in the file, from 1
    QByteArray key, value;  // of a kKey line, trimmed
  };
  struct Contents {
    std::vector<Line> lines;
    std::string damage;            // why the file is not wholly readable as our settings; empty when it is
    bool byte_order_mark = false;  // the file began with one, and keeps it
  };
  struct Identity {
    FileIdentity file;
    std::uint64_t size = 0;
    bool operator==(const Identity&) const = default;
  };

  static Contents Parse(const std::vector<std::uint8_t>& bytes, bool cut);
  static QByteArray Serialise(const Contents& contents);
  // The line that holds name in [General], exact spelling first; -1 if none.
  static int Find(const Contents& contents, const QByteArray& name);
  void Load();
  // Values of the names read or written as integers that are not integers make the file damaged.
  void MarkWrongTypes(Contents* contents) const;
  void ApplyPending(Contents* contents) const;
  // Drops lines not of ours from the end until the file fits the size limit, so that it reads whole next
  // time.
  bool FitWithinLimit(Contents* contents) const;
  enum class Saved { kStored, kRefused, kLockHeld };
  // Writes the pending values, waiting at most lock_wait_ms for the lock file; the reason when the file was
  // left as it was.
  Saved Save(int lock_wait_ms, std::string* reason);
  // Saves now, or again later when the lock file is held.
  void SaveOrRetry();
  void Report(bool stored, const std::string& reason);

  QString path_;
  std::string no_place_;  // why there is no settings file at all; empty when there is one
  ElapsedClock& clock_;
  QTimer retry_;
  std::int64_t held_since_ = -1;  // when a save first met the lock file held; -1 while it is free
  Contents contents_;                                         // the file as last read or written
  std::map<QByteArray, std::pair<QByteArray, int>> pending_;  // lower-case name: spelling and value
  std::set<QByteArray> integer_names_;                        // lower case
  std::set<QByteArray> largest_names_;                        // lower case
  Identity copied_;  // the damaged file already copied aside, so that a failing save does not copy it again
  bool last_write_stored_ = true;
  std::string said_;  // the failure last said on stderr, until a save succeeds
};

}  // namespace chompo
