// Writing a file whole or not at all, and keeping a file aside.
#include "filereplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "regularfile.h"

namespace chompo {

namespace {

// CopyAside tries ".damaged", then ".damaged.2" and so on up to ".damaged.100", before it gives
// up.
constexpr int kMaxCopiesAside = 100;

// One write may take only part of the data: if 4 of 10 bytes go out, data moves on by 4 and the 6
// left are tried again. On false, errno is still that of the failed write, and both callers read
// it.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The fallback of CopyAside where no second name can be made. Once the new file has been created,
// any failure removes it again, so no partial copy stays under that name.
bool CopyContents(const QByteArray& from, const QByteArray& to, std::string* reason) {
  RegularFile source(from.constData());
  if (!source.IsOpen()) {
    *reason = source.What();
    return false;
  }
  // O_EXCL refuses a name that is already taken, so no existing file is overwritten and the unlink
  // below can only hit the file created here.
  const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) {
    *reason = SystemReason(errno);
    return false;
  }
  int error = 0;
  // In pieces: a damaged file may be far larger than any settings file.
  off_t offset = 0;
  for (;;) {
    char buffer[65536];
    const ssize_t n = ::pread(source.Descriptor(), buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    // Reading and writing both report through errno, so one assignment serves either; n == 0 is
    // the end of the file and no error.
    if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<std::size_t>(n)))) error = errno;
    if (n <= 0 || error != 0) break;
    offset += n;
  }
  if (error == 0 && ::fsync(out) != 0) error = errno;
  // The close runs even after an error, to free the descriptor, but must not replace the first
  // reason.
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    *reason = SystemReason(error);
    ::unlink(to.constData());
  }
  return error == 0;
}

}  // namespace

std::string SystemReason(int error) {
  switch (error) {
    case ENOSPC:
      return "no space left on the disk";
    case EDQUOT:
      return "no space left within the disk quota";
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
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  const QByteArray folder = FolderOf(target);
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and takes the whole path.
  const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // The new file has to lie in the target's own folder, because rename cannot cross file
    // systems.
    temp =
        folder + "/." + base + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".new";
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) {
      *reason = SystemReason(errno);
      return false;
    }
  }
  if (fd < 0) {
    *reason = "no name for a new file is free beside it";
    return false;
  }
  // The mode given to open is cut down by the umask, while fchmod sets the old bits as they were.
  // A failure here does not stop the replacement.
  if (exists) (void)::fchmod(fd, old.st_mode & 07777);
  // A full disk may show only at the flush or even the close.
  int error = 0;
  if (!WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) || ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    *reason = SystemReason(error);
    ::unlink(temp.constData());
    return false;
  }
  // The contents were flushed before this point, so the target's name never leads to data still on
  // its way to the disk.
  if (::rename(temp.constData(), target.constData()) != 0) {
    *reason = SystemReason(errno);
    ::unlink(temp.constData());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced here, so a folder that cannot be opened or flushed does not
  // turn the result into false.
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool CopyAside(const QByteArray& target, QByteArray* copy, std::string* reason) {
  struct stat source {};
  if (::stat(target.constData(), &source) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  for (int n = 1; n <= kMaxCopiesAside; ++n) {
    *copy = target + ".damaged" + (n == 1 ? QByteArray() : '.' + QByteArray::number(n));
    struct stat there {};
    // lstat looks at the name itself, so even a symbolic link that leads nowhere counts as taken.
    if (::lstat(copy->constData(), &there) == 0) {
      // The same device and inode mean a hard link to this very file, as an earlier call leaves
      // it.
      if (there.st_dev == source.st_dev && there.st_ino == source.st_ino) return true;
      continue;
    }
    // The link shares the inode, so a later ReplaceFile, which renames a new file over target,
    // leaves the old contents reachable here.
    if (::link(target.constData(), copy->constData()) == 0) return true;
    if (errno == EEXIST) continue;
    if (CopyContents(target, *copy, reason)) return true;
    if (QFile::exists(QFile::decodeName(*copy))) continue;  // taken meanwhile
    return false;
  }
  *reason = "there are too many damaged copies beside it";
  return false;
}

}  // namespace chompo
