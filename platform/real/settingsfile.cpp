// The best scores and how the device is shown, in the per-user settings file.
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "filereplace.h"
#include "regularfile.h"
#include "storedinteger.h"
#include "system.h"

namespace chompo {

namespace {

constexpr int kMaxSymlinks = 40;

// The integer a stored value spells, as QSettings would give it as text: one plain or quoted word of digits.
// A list ("1,2"), an escape or a typed value ("@Variant(...)") is no integer.
bool IntegerValue(const QByteArray& value, int* out) {
  QByteArray text = value;
  if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"')) text = text.mid(1, text.size() - 2);
  if (text.contains('"') || text.contains('\\') || text.contains(',')) return false;
  return ParseStoredInteger({text.constData(), static_cast<std::size_t>(text.size())}, out);
}

// Quotes closed and no escape left open at the end (which QSettings would take as a line that goes on).
bool WellFormedValue(const QByteArray& value) {
  bool quoted = false;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') {
      if (++i == value.size()) return false;
    } else if (value[i] == '"') {
      quoted = !quoted;
    }
  }
  return !quoted;
}

// Well-formed UTF-8 (QSettings reads the file so), without control characters other than tabs.
bool PlainText(const QByteArray& line) {
  const bool controls = std::any_of(line.begin(), line.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7f;
  });
  // Stateless: a sequence cut short at the line's end is an error too, not a start kept for later.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString text = utf8(line);
  return !controls && !utf8.hasError();
}

std::string NotAFileReason(const std::string& what) {
  return what == "a folder" ? "a folder is in the way" : "it is " + what + ", not a file";
}

// The file a chain of symbolic links ends at (which need not exist yet): saving replaces that file, so the
// links stay links. QSaveFile would follow them too, but the checks and the lock file belong to the target.
bool ResolveLinks(const QByteArray& path, QByteArray* target, std::string* reason) {
  QFileInfo here(QFile::decodeName(path));
  for (int i = 0; i < kMaxSymlinks; ++i) {
    if (!here.isSymLink()) {
      *target = QFile::encodeName(here.filePath());
      return true;
    }
    const QString next = here.symLinkTarget();
    if (next.isEmpty()) {
      *reason = "its link cannot be read";
      return false;
    }
    here.setFile(next);
  }
  *reason = "its symbolic links go round in a loop";
  return false;
}

// The lock file beside the settings file that two running programs save under.
class SaveLock {
 public:
  explicit SaveLock(const QByteArray& target) : path_(target + ".lock"), lock_(QFile::decodeName(path_)) {}

  enum class Taken { kYes, kRefused, kHeld };
  // kHeld when someone else holds the lock for longer than wait_ms. A lock file that cannot be made (a
  // read-only folder, a full disk) lets the save go on, to fail with the system's own reason.
  Taken Take(int wait_ms, std::string* reason) {
    const PathInfo lock_file = LookAtPath(path_.constData(), false);
    if (lock_file.error == 0 && lock_file.kind != PathKind::kFile) {
      *reason = "its lock file " + path_.toStdString() + " is " + DescribeFileType(lock_file.kind);
      return Taken::kRefused;
    }
    if (lock_.tryLock(wait_ms)) return Taken::kYes;  // also takes over a lock its dead owner left behind
    if (lock_.error() != QLockFile::LockFailedError) return Taken::kYes;
    *reason = "another program holds its lock file " + path_.toStdString();
    return Taken::kHeld;
  }

 private:
  QByteArray path_;
  QLockFile lock_;
};

// An environment variable's folder as the XDG rule takes it: absolute, or none.
QString AbsoluteFolder(const QByteArray& value) {
  const QString folder = QFile::decodeName(value);
  return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

}  // namespace

UserFolders UserFoldersOf(const QByteArray& home, const QByteArray& config_home) {
  UserFolders folders;
  folders.home = AbsoluteFolder(home);
  folders.config = AbsoluteFolder(config_home);
  if (folders.config.isEmpty() && !folders.home.isEmpty())
    folders.config = folders.home + QStringLiteral("/.config");
  if (folders.config.isEmpty()) {
    folders.missing = home.isNull() ? "HOME is not set" : "HOME is not an absolute path";
    if (!config_home.isEmpty()) folders.missing += ", and XDG_CONFIG_HOME is not an absolute path";
  }
  return folders;
}

UserFolders ThisUsersFolders() {
  return UserFoldersOf(qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME"));
}

QString UserSettingsPath(const UserFolders& folders) {
  return folders.config.isEmpty() ? QString() : folders.config + QStringLiteral("/Tarvex/Chompo.conf");
}

SettingsFile::SettingsFile() : SettingsFile(UserSettingsPath(ThisUsersFolders())) {}

SettingsFile::SettingsFile(const QString& file_path, ElapsedClock& clock) : path_(file_path), clock_(clock) {
  retry_.setSingleShot(true);
  retry_.setTimerType(Qt::PreciseTimer);
  retry_.setInterval(kRetryMs);
  QObject::connect(&retry_, &QTimer::timeout, [this] {
    if (!pending_.empty()) SaveOrRetry();
  });
  if (path_.isEmpty()) no_place_ = ThisUsersFolders().missing;
  Load();
}

SettingsFile::~SettingsFile() {
  retry_.stop();
  if (pending_.empty()) return;
  std::string reason;
  Report(Save(kExitLockWaitMs, &reason) == Saved::kStored, reason);
}

void SettingsFile::KeepLargest(std::initializer_list<const char*> names) {
  for (const char* name : names) largest_names_.insert(QByteArray(name).toLower());
}

void SettingsFile::Load() {
  if (path_.isEmpty()) {
    if (no_place_.empty()) no_place_ = "there is no settings file";
    std::fprintf(
        stderr,
        "chompo: no folder for the settings (%s): the best scores and settings are kept only while the "
        "program runs, and no game can be suspended\n",
        no_place_.c_str());
    said_ = no_place_;  // and not again at every save
    return;
  }
  const QByteArray path = QFile::encodeName(path_);
  // What a killed save left beside the file it was writing.
  {
    QByteArray target;
    std::string unused;
    if (ResolveLinks(path, &target, &unused)) RemoveStaleTemporaries(target);
  }
  // The key exists from the first start even if no game is played: an empty file is an empty key. NewOnly
  // never truncates a file that appeared meanwhile; a location that cannot take it leaves the store in
  // memory.
  if (LookAtPath(path.constData(), false).error == ENOENT) {
    if (QDir().mkpath(QFileInfo(path_).absolutePath())) {
      QFile empty(path_);
      (void)empty.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    return;
  }
  RegularFile file(path.constData());
  std::vector<std::uint8_t> bytes;
  bool cut = false;
  if (file.IsOpen() && file.Read(kMaxFileBytes, &bytes, &cut)) {
    contents_ = Parse(bytes, cut);
    return;
  }
  if (file.status() == RegularFile::Status::kMissing) return;  // a link to a file not made yet
  std::fprintf(stderr, "chompo: the settings file %s %s: the best scores and settings start from nothing\n",
               path.constData(),
               (file.status() == RegularFile::Status::kNotRegular ? "is " + file.What()
                                                                  : "cannot be read (" + file.What() + ")")
                   .c_str());
}

SettingsFile::Contents SettingsFile::Parse(const std::vector<std::uint8_t>& bytes, bool cut) {
  Contents contents;
  QByteArray all(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  contents.byte_order_mark = all.startsWith("\xEF\xBB\xBF");
  if (contents.byte_order_mark) all.remove(0, 3);
  if (cut) {
    // The last line was cut by the size limit: it goes with the rest of what was not read.
    all.truncate(all.lastIndexOf('\n') + 1);
    contents.damage = "it is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
  }
  const QList<QByteArray> lines = all.split('\n');
  bool general = true;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i == lines.size() - 1 && lines[i].isEmpty()) break;  // after the last line end
    Line line;
    line.number = static_cast<int>(i + 1);
    line.text = lines[i];
    if (line.text.endsWith('\r')) line.text.chop(1);
    const QByteArray text = line.text.trimmed();
    const qsizetype equals = text.indexOf('=');
    // A byte order mark within the file is no text of ours, and one that came first after a rewrite would be
    // taken for the file's own.
    if (!PlainText(line.text) || line.text.contains("\xEF\xBB\xBF")) {
      line.kind = Line::Kind::kDamaged;
    } else if (text.isEmpty() || text.startsWith(';') || text.startsWith('#')) {
      line.kind = Line::Kind::kOther;
    } else if (text.startsWith('[')) {
      const bool closed = text.size() > 2 && text.endsWith(']') && text.indexOf(']') == text.size() - 1;
      line.kind = closed ? Line::Kind::kSection : Line::Kind::kDamaged;
      if (closed) general = text == "[General]";
    } else if (equals > 0 && !text.left(equals).trimmed().isEmpty() &&
               WellFormedValue(text.mid(equals + 1))) {
      line.kind = Line::Kind::kKey;
      line.key = text.left(equals).trimmed();
      line.value = text.mid(equals + 1).trimmed();
    } else {
      line.kind = Line::Kind::kDamaged;
    }
    line.general = general;
    if (line.kind == Line::Kind::kDamaged && contents.damage.empty()) {
      contents.damage = "line " + std::to_string(line.number) + " is not a setting";
    }
    contents.lines.push_back(std::move(line));
  }
  return contents;
}

QByteArray SettingsFile::Serialise(const Contents& contents) {
  QByteArray out = contents.byte_order_mark ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  for (const Line& line : contents.lines) {
    if (line.kind == Line::Kind::kDamaged) continue;
    out += line.text;
    out += '\n';
  }
  return out;
}

int SettingsFile::Find(const Contents& contents, const QByteArray& name) {
  int loose = -1;
  for (std::size_t i = 0; i < contents.lines.size(); ++i) {
    const Line& line = contents.lines[i];
    if (line.kind != Line::Kind::kKey || !line.general) continue;
    if (line.key == name) return static_cast<int>(i);
    if (loose < 0 && line.key.compare(name, Qt::CaseInsensitive) == 0) loose = static_cast<int>(i);
  }
  return loose;
}

void SettingsFile::MarkWrongTypes(Contents* contents) const {
  for (Line& line : contents->lines) {
    int unused = 0;
    if (line.kind != Line::Kind::kKey || !line.general || !integer_names_.count(line.key.toLower()) ||
        IntegerValue(line.value, &unused)) {
      continue;
    }
    line.kind = Line::Kind::kDamaged;
    if (contents->damage.empty()) {
      contents->damage =
          line.key.toStdString() + " on line " + std::to_string(line.number) + " is not a number";
    }
  }
}

void SettingsFile::ApplyPending(Contents* contents) const {
  for (const auto& [lower, entry] : pending_) {
    const auto& [name, value] = entry;
    const QByteArray text = QByteArray::number(value);
    const int at = Find(*contents, name);
    if (at >= 0) {
      Line& line = contents->lines[static_cast<std::size_t>(at)];
      int stored = 0;
      // A best score saved meanwhile by another running program stays if it is the larger.
      if (largest_names_.count(lower) && IntegerValue(line.value, &stored) && stored >= value) continue;
      line.value = text;
      line.text = line.key + '=' + text;  // the stored spelling: two spellings would make reads ambiguous
      continue;
    }
    Line line;
    line.kind = Line::Kind::kKey;
    line.general = true;
    line.key = name;
    line.value = text;
    line.text = name + '=' + text;
    // At the end of [General]; a file without it gets it first, where QSettings writes it.
    std::size_t insert = 0;
    bool found = false;
    for (std::size_t i = 0; i < contents->lines.size(); ++i) {
      const Line& here = contents->lines[i];
      if (here.general && (here.kind == Line::Kind::kKey || here.kind == Line::Kind::kSection)) {
        insert = i + 1;
        found = true;
      }
    }
    if (!found) {
      Line header;
      header.kind = Line::Kind::kSection;
      header.general = true;
      header.text = "[General]";
      contents->lines.insert(contents->lines.begin(), header);
      insert = 1;
    }
    contents->lines.insert(contents->lines.begin() + static_cast<std::ptrdiff_t>(insert), line);
  }
}

bool SettingsFile::FitWithinLimit(Contents* contents) const {
  qsizetype size = Serialise(*contents).size();
  bool fits = true;
  for (auto line = contents->lines.end();
       size > static_cast<qsizetype>(kMaxFileBytes) && line != contents->lines.begin();) {
    --line;
    const bool ours =
        line->kind == Line::Kind::kKey && line->general && integer_names_.count(line->key.toLower());
    if (ours || line->kind == Line::Kind::kDamaged || (line->kind == Line::Kind::kSection && line->general)) {
      continue;
    }
    size -= line->text.size() + 1;
    line = contents->lines.erase(line);
    fits = false;
  }
  return fits;
}

int SettingsFile::ReadInteger(const char* name, int fallback) {
  const QByteArray lower = QByteArray(name).toLower();
  integer_names_.insert(lower);
  if (const auto it = pending_.find(lower); it != pending_.end()) return it->second.second;
  MarkWrongTypes(&contents_);
  const int at = Find(contents_, name);
  int value = 0;
  return at >= 0 && IntegerValue(contents_.lines[static_cast<std::size_t>(at)].value, &value) ? value
                                                                                              : fallback;
}

void SettingsFile::WriteInteger(const char* name, int value) {
  const QByteArray lower = QByteArray(name).toLower();
  integer_names_.insert(lower);
  // A refused save keeps its value here until a later one succeeds. Once stored, a kept-largest value that
  // lost to a larger one reads as that one.
  const int at = Find(contents_, name);
  QByteArray spelling = at >= 0 ? contents_.lines[static_cast<std::size_t>(at)].key : QByteArray(name);
  // Nor does a kept-largest value waiting for a save go down before it is saved.
  if (const auto it = pending_.find(lower); it != pending_.end() && largest_names_.count(lower)) {
    value = std::max(value, it->second.second);
  }
  pending_[lower] = {spelling, value};
  SaveOrRetry();
}

void SettingsFile::SaveOrRetry() {
  std::string reason;
  const Saved saved = Save(0, &reason);
  if (saved != Saved::kLockHeld) {
    held_since_ = -1;
    Report(saved == Saved::kStored, reason);
    return;
  }
  // Another copy's save takes a moment: tried again soon, said only if it lasts.
  if (held_since_ < 0) held_since_ = clock_.Milliseconds();
  if (!retry_.isActive()) retry_.start();
  last_write_stored_ = false;
  if (clock_.Milliseconds() - held_since_ >= kLockHeldLongMs) {
    Report(false, reason + "; it is saved as soon as that lock is free");
  }
}

SettingsFile::Saved SettingsFile::Save(int lock_wait_ms, std::string* reason) {
  if (path_.isEmpty()) {
    *reason = no_place_;
    return Saved::kRefused;
  }
  QByteArray target;
  if (!ResolveLinks(QFile::encodeName(path_), &target, reason)) return Saved::kRefused;
  // Before the lock file is made beside it: a link to /dev/null must not leave one in /dev.
  const PathInfo there = LookAtPath(target.constData(), true);
  if (there.error == 0 && there.kind != PathKind::kFile) {
    *reason = NotAFileReason(DescribeFileType(there.kind));
    return Saved::kRefused;
  }
  if (!QDir().mkpath(QFile::decodeName(FolderOf(target)))) {
    *reason = "its folder cannot be created";
    return Saved::kRefused;
  }
  SaveLock lock(target);
  switch (lock.Take(lock_wait_ms, reason)) {
    case SaveLock::Taken::kYes:
      break;
    case SaveLock::Taken::kRefused:
      return Saved::kRefused;
    case SaveLock::Taken::kHeld:
      return Saved::kLockHeld;
  }

  // The file as it is now: another running program may have saved since it was read.
  Contents now;
  Identity identity;
  bool exists = false;
  {
    RegularFile file(target.constData());
    if (file.status() == RegularFile::Status::kNotRegular) {
      *reason = NotAFileReason(file.What());
      return Saved::kRefused;
    }
    if (file.status() == RegularFile::Status::kFailed) {
      *reason = "it cannot be read (" + file.What() + "), so it is left as it is";
      return Saved::kRefused;
    }
    if (file.IsOpen()) {
      std::vector<std::uint8_t> bytes;
      bool cut = false;
      if (!file.Read(kMaxFileBytes, &bytes, &cut)) {
        *reason = "it cannot be read (" + file.What() + "), so it is left as it is";
        return Saved::kRefused;
      }
      now = Parse(bytes, cut);
      identity = {file.Identity(), file.Size()};
      exists = true;
    }
  }
  MarkWrongTypes(&now);
  Contents next = now;
  ApplyPending(&next);
  if (!FitWithinLimit(&next) && now.damage.empty()) {
    now.damage = "it would grow beyond " + std::to_string(kMaxFileBytes / 1024) + " KiB";
  }
  const QByteArray bytes = Serialise(next);
  if (now.damage.empty() && bytes == Serialise(now)) {  // nothing new to store
    contents_ = std::move(now);
    pending_.clear();
    return Saved::kStored;
  }
  if (exists && IsReadOnlyFile(target.constData())) {
    *reason = "the file is read-only";
    return Saved::kRefused;
  }
  // Only a file that exists can be damaged; one already copied aside by this program is not copied again.
  if (!now.damage.empty() && !(identity == copied_)) {
    QByteArray copy;
    std::string why;
    if (!CopyAside(target, &copy, &why)) {
      *reason = "it was not wholly readable (" + now.damage + ") and no copy of it could be kept (" + why +
                "), so it is left as it is";
      return Saved::kRefused;
    }
    std::fprintf(stderr,
                 "chompo: %s was not wholly readable (%s): a copy is kept as %s, and it is saved again "
                 "with the values that could be read\n",
                 QFile::encodeName(path_).constData(), now.damage.c_str(), copy.constData());
    copied_ = identity;
  }
  if (!ReplaceFile(target, bytes, reason)) return Saved::kRefused;
  contents_ = Parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), false);
  MarkWrongTypes(&contents_);
  pending_.clear();
  return Saved::kStored;
}

void SettingsFile::Report(bool stored, const std::string& reason) {
  const QByteArray path = QFile::encodeName(path_);
  if (stored) {
    // Said, so that whoever read the failure knows the kept values reached the file after all.
    if (!said_.empty())
      std::fprintf(stderr, "chompo: the best scores and settings are saved to %s again\n", path.constData());
    said_.clear();
  } else if (reason != said_) {
    // Said when saving starts to fail, and again after any success: not at every game over.
    std::fprintf(stderr, "chompo: the best scores and settings could not be saved to %s: %s\n",
                 path.constData(), reason.c_str());
    said_ = reason;
  }
  last_write_stored_ = stored;
}

}  // namespace chompo
