// Reading a file that must be a regular file, without ever waiting on one that is not.
#include "regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace chompo {

std::string DescribeFileType(PathKind kind) {
  switch (kind) {
    case PathKind::kFile:
      return "a file";
    case PathKind::kFolder:
      return "a folder";
    case PathKind::kFifo:
      return "a FIFO (named pipe)";
    case PathKind::kCharacterDevice:
      return "a character device";
    case PathKind::kBlockDevice:
      return "a block device";
    case PathKind::kSocket:
      return "a socket";
    default:  // a link too, as the messages have always said
      return "not a regular file";
  }
}

RegularFile::RegularFile(const char* path) {
  const OpenedFile opened = OpenForReading(path);
  if (opened.handle != kNoFile) {
    file_ = opened.handle;
    status_ = Status::kOpen;
    size_ = opened.size;
    identity_ = opened.identity;
  } else if (opened.error != 0) {
    errno_ = opened.error;
    what_ = std::strerror(opened.error);
    status_ = opened.error == ENOENT ? Status::kMissing : Status::kFailed;
  } else {
    status_ = Status::kNotRegular;
    what_ = DescribeFileType(opened.kind);
  }
}

RegularFile::~RegularFile() { CloseFile(file_); }

std::int64_t RegularFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
  if (file_ == kNoFile) return -1;
  int error = 0;
  const std::int64_t got = chompo::ReadAt(file_, offset, buffer, size, &error);
  if (got < 0) {
    errno_ = error;
    what_ = std::strerror(error);
  }
  return got;
}

bool RegularFile::Read(std::size_t limit, std::vector<std::uint8_t>* out, bool* more) {
  out->clear();
  if (more) *more = false;
  if (file_ == kNoFile) return false;
  // The size is a hint only: a file can grow or shrink while it is read, and some report 0.
  out->reserve(static_cast<std::size_t>(std::min<std::uint64_t>(size_, limit)));
  std::uint8_t chunk[65536];
  std::uint64_t offset = 0;
  for (;;) {
    const std::size_t room = limit - out->size();
    const std::size_t want =
        room < sizeof chunk ? room + 1 : sizeof chunk;  // one byte past the limit tells more
    const std::int64_t got = ReadAt(offset, chunk, want);
    if (got < 0) {
      out->clear();
      return false;
    }
    if (got == 0) return true;
    offset += static_cast<std::uint64_t>(got);
    const std::size_t keep = std::min(static_cast<std::size_t>(got), limit - out->size());
    out->insert(out->end(), chunk, chunk + keep);
    if (keep < static_cast<std::size_t>(got)) {
      if (more) *more = true;
      return true;
    }
  }
}

}  // namespace chompo
