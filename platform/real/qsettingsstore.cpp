// The best scores and how the device is shown, in the per-user settings file.
#include "qsettingsstore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QVariant>
#include <cstdio>

#include "storedinteger.h"

namespace chompo {

namespace {

// QSettings says only that the write was refused: a trial save to the same place gives the system's reason.
// It never touches the stored file: the trial is a temporary that is thrown away.
QString WriteFailureReason(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) return QStringLiteral("a folder is in the way");
  if (info.exists() && !info.isWritable()) return QStringLiteral("the file is read-only");
  if (!QDir().mkpath(info.absolutePath())) return QStringLiteral("its folder cannot be created");
  QSaveFile trial(path);
  if (!trial.open(QIODevice::WriteOnly)) return trial.errorString();
  trial.cancelWriting();
  return QStringLiteral("the write was refused");
}

}  // namespace

QSettingsStore::QSettingsStore()
    : settings_(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarvex"), QStringLiteral("Chompo")) {
  CreateIfAbsent();
}

QSettingsStore::QSettingsStore(const QString& file_path) : settings_(file_path, QSettings::IniFormat) {
  CreateIfAbsent();
}

void QSettingsStore::CreateIfAbsent() {
  // The key exists from the first start even if no game is played: an empty file is an empty key.
  // QSettings writes nothing until a value changes, so the file is made here. NewOnly never truncates
  // a file that appeared meanwhile; a location that cannot take it leaves the store in memory only.
  const QString path = settings_.fileName();
  if (QFileInfo::exists(path)) return;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return;
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) file.close();
}

QString QSettingsStore::StoredKey(const QString& name) const {
  const QStringList keys = settings_.childKeys();
  if (keys.contains(name)) return name;
  for (const QString& key : keys) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return key;
  }
  return {};
}

int QSettingsStore::ReadInteger(const char* name, int fallback) {
  const QString key = StoredKey(QString::fromUtf8(name));
  if (key.isEmpty()) return fallback;
  const QVariant value = settings_.value(key);
  // A list ("1,2") or anything else that is no single text gives no integer.
  if (value.typeId() != QMetaType::QString) return fallback;
  // QVariant::toInt would wrap on overflow.
  const QByteArray text = value.toString().toUtf8();
  int n = 0;
  return ParseStoredInteger({text.constData(), static_cast<size_t>(text.size())}, &n) ? n : fallback;
}

void QSettingsStore::WriteInteger(const char* name, int value) {
  QString key = StoredKey(QString::fromUtf8(name));
  if (key.isEmpty()) key = QString::fromUtf8(name);
  settings_.setValue(key, QString::number(value));
  // QSettings replaces the file through a temporary and a rename; a refused write leaves the old file whole.
  settings_.sync();
  // A format error of the old file sticks in status() although the new file was written whole.
  const bool stored = settings_.status() != QSettings::AccessError;
  // Said once when saving starts to fail, not at every game; the score stays in memory for this run.
  if (!stored && last_write_stored_) {
    std::fprintf(stderr, "chompo: the best scores and settings could not be saved to %s: %s\n",
                 QFile::encodeName(settings_.fileName()).constData(),
                 WriteFailureReason(settings_.fileName()).toLocal8Bit().constData());
  }
  last_write_stored_ = stored;
}

}  // namespace chompo
