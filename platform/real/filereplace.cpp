// Writing a file whole or not at all, and keeping a file aside.
#include "filereplace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "regularfile.h"
#include "system.h"

namespace chompo {

namespace {

constexpr int kMaxCopiesAside = 100;
// The errors a player can do something about. Windows has no disk quota of the C library's.
#ifdef EDQUOT
constexpr int kDiskErrors[] = {ENOSPC, EDQUOT, EROFS};
#else
constexpr int kDiskErrors[] = {ENOSPC, EROFS};
#endif
// The random part of those names, base 36 of at most a 64-bit number: at most 13 digits.
constexpr qsizetype kMaxRandomDigits = 13;

bool IsTemporaryOf(const QByteArray& entry, const QByteArray& name) {
  const QByteArray prefix = '.' + name + '.';
  if (entry.size() <= prefix.size() + 4 || !entry.startsWith(prefix) || !entry.endsWith(".new")) return false;
  const QByteArray random = entry.mid(prefix.size(), entry.size() - prefix.size() - 4);
  const auto digit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); };
  return random.size() <= kMaxRandomDigits && std::all_of(random.begin(), random.end(), digit);
}

// Qt says a failed write in the system's words: the ones a player can do something about are said in ours.
std::string DeviceReason(const QFileDevice& file) {
  for (const int error : kDiskErrors) {
    if (file.errorString() == qt_error_string(error)) return SystemReason(error);
  }
  return file.errorString().toStdString();
}

// QSaveFile's commit() ignores a failed flush to the disk, and QFile has none: a full disk or a network
// folder may refuse the data only there.
bool SyncToDisk(const QFileDevice& file, std::string* reason) {
  const int error = chompo::SyncToDisk(file.handle());
  if (error == 0) return true;
  *reason = SystemReason(error);
  return false;
}

// Read from the file already open without blocking, so that nothing in its place meanwhile can hold us.
bool CopyContents(const QByteArray& from, const QByteArray& to, std::string* reason) {
  RegularFile source(from.constData());
  if (!source.IsOpen()) {
    *reason = source.What();
    return false;
  }
  QFile out(QFile::decodeName(to));
  // NewOnly never follows a link nor replaces what appeared meanwhile. Unbuffered, so that a failed write is
  // the write's, not a close's that would also refuse the removal below.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    *reason = DeviceReason(out);
    return false;
  }
  bool copied = true;
  // In pieces: a damaged file may be far larger than any settings file.
  std::vector<char> piece(65536);
  for (std::uint64_t offset = 0; copied;) {
    const std::int64_t got = source.ReadAt(offset, piece.data(), piece.size());
    if (got == 0) break;
    copied = got > 0 && out.write(piece.data(), got) == got;
    if (!copied) *reason = got < 0 ? source.What() : DeviceReason(out);
    offset += static_cast<std::uint64_t>(std::max<std::int64_t>(got, 0));
  }
  copied = copied && SyncToDisk(out, reason);
  out.close();
  if (!copied) QFile::remove(out.fileName());
  return copied;
}

}  // namespace

std::string SystemReason(int error) {
  switch (error) {
    case ENOSPC:
      return "no space left on the disk";
#ifdef EDQUOT
    case EDQUOT:
      return "no space left within the disk quota";
#endif
    case EROFS:
      return "the disk is read-only";
    default:
      return std::strerror(error);
  }
}

// "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
QByteArray FolderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

bool ReplaceFile(const QByteArray& target, const QByteArray& bytes, std::string* reason) {
  if (target.isEmpty()) {  // never the working folder instead
    *reason = "there is no folder to keep it in";
    return false;
  }
  // QSaveFile writes beside the target, keeps its permissions and renames over it. Unbuffered: a write that
  // fails only when its buffer is flushed at commit() would not stop the rename.
  QSaveFile file(QFile::decodeName(target));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    *reason = DeviceReason(file);
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    *reason = DeviceReason(file);
    file.cancelWriting();
    return false;
  }
  if (!SyncToDisk(file, reason)) {
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    *reason = DeviceReason(file);
    return false;
  }
  // The rename itself reaches the disk with the folder, which QSaveFile leaves to the system.
  SyncFolder(FolderOf(target).constData());
  return true;
}

int RemoveStaleTemporaries(const QByteArray& target) {
  const QByteArray folder = FolderOf(target);
  const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  for (const std::string& entry : FolderEntries(folder.constData())) {
    if (!IsTemporaryOf(QByteArray::fromStdString(entry), name)) continue;
    const QByteArray path = folder + '/' + QByteArray::fromStdString(entry);
    const PathInfo info = LookAtPath(path.constData(), false);
    // A time in the future may be another clock's: kept, as a writer's file would be.
    if (info.kind != PathKind::kFile || now - info.modified < kStaleTemporarySeconds) continue;
    if (RemoveFile(path.constData()) == 0) ++removed;
  }
  return removed;
}

bool CopyAside(const QByteArray& target, QByteArray* copy, std::string* reason) {
  const RegularFile source(target.constData());
  if (!source.IsOpen()) {
    *reason = source.What();
    return false;
  }
  for (int n = 1; n <= kMaxCopiesAside; ++n) {
    *copy = target + ".damaged" + (n == 1 ? QByteArray() : '.' + QByteArray::number(n));
    if (QFileInfo(QFile::decodeName(*copy)).isSymLink()) continue;
    const RegularFile there(copy->constData());
    if (there.IsOpen() && there.Identity() == source.Identity()) return true;
    if (there.status() != RegularFile::Status::kMissing) continue;
    // A second name for the same file costs no space, even on a full disk; Qt makes only symbolic links.
    const int linked = MakeHardLink(target.constData(), copy->constData());
    if (linked == 0) return true;
    if (linked == EEXIST) continue;
    if (CopyContents(target, *copy, reason)) return true;
    if (QFileInfo::exists(QFile::decodeName(*copy))) continue;  // taken meanwhile
    return false;
  }
  *reason = "there are too many damaged copies beside it";
  return false;
}

}  // namespace chompo
