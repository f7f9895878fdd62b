// The best scores and how the device is shown, in the per-user settings file, through QSettings.
#pragma once

#include <QSettings>
#include <QString>

#include "facade.h"

namespace chompo {

class QSettingsStore final : public SettingsStore {
 public:
  // The user's own settings of "Tarvex" "Chompo" (on Linux: ~/.config/Tarvex/Chompo.conf).
  QSettingsStore();
  // A settings file at an explicit path.
  explicit QSettingsStore(const QString& file_path);

  int ReadInteger(const char* name, int fallback) override;
  // A refused write leaves the stored file as it was and keeps the value in memory; the first refusal after
  // a good write (or after the start) is said on stderr with the path and the reason.
  void WriteInteger(const char* name, int value) override;

  QString FileName() const { return settings_.fileName(); }
  // Whether the last write reached the file.
  bool LastWriteStored() const { return last_write_stored_; }

 private:
  void CreateIfAbsent();
  // The stored key that matches name without regard to case; empty if none.
  QString StoredKey(const QString& name) const;

  QSettings settings_;
  bool last_write_stored_ = true;
};

}  // namespace chompo
