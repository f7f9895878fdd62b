// Reading a file that must be a regular file, without ever waiting on one that is not.
#include "regularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chompo {

std::string DescribeFileType(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

RegularFile::RegularFile(const char* path) {
  auto fail = [this](int error) {
    errno_ = error;
    what_ = std::strerror(error);
    status_ = error == ENOENT ? Status::kMissing : Status::kFailed;
  };
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat before {};
  if (::stat(path, &before) != 0) {
    fail(errno);
    return;
  }
  if (!S_ISREG(before.st_mode)) {
    status_ = Status::kNotRegular;
    what_ = DescribeFileType(before.st_mode);
    return;
  }
  // Without blocking: should a FIFO have taken the file's place meanwhile, its open still returns at once.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    fail(errno);
    return;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    const int error = errno;
    ::close(fd);
    fail(error);
    return;
  }
  if (!S_ISREG(now.st_mode)) {
    ::close(fd);
    status_ = Status::kNotRegular;
    what_ = DescribeFileType(now.st_mode);
    return;
  }
  fd_ = fd;
  status_ = Status::kOpen;
  size_ = static_cast<std::uint64_t>(now.st_size);
  device_ = now.st_dev;
  inode_ = now.st_ino;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFile::Read(std::size_t limit, std::vector<std::uint8_t>* out, bool* more) {
  out->clear();
  if (more) *more = false;
  if (fd_ < 0) return false;
  // The size is a hint only: a file can grow or shrink while it is read, and some report 0.
  out->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit)));
  std::uint8_t chunk[65536];
  off_t offset = 0;
  for (;;) {
    const std::size_t room = limit - out->size();
    const std::size_t want =
        room < sizeof chunk ? room + 1 : sizeof chunk;  // one byte past the limit tells more
    const ssize_t got = ::pread(fd_, chunk, want, offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      errno_ = errno;
      what_ = std::strerror(errno);
      out->clear();
      return false;
    }
    if (got == 0) return true;
    offset += got;
    const std::size_t keep = std::min(static_cast<std::size_t>(got), limit - out->size());
    out->insert(out->end(), chunk, chunk + keep);
    if (keep < static_cast<std::size_t>(got)) {
      if (more) *more = true;
      return true;
    }
  }
}

}  // namespace chompo
