// Reading a file the user may have replaced with anything: a folder, a FIFO nobody writes, a device,
// gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system.h"

namespace chompo {

// A file opened for reading only if it is a regular file. Nothing here can wait on a writer or a device: the
// path is examined before it is opened, and opened without blocking, so a FIFO or a device is refused at
// once.
class RegularFile {
 public:
  enum class Status { kOpen, kMissing, kNotRegular, kFailed };

  explicit RegularFile(const char* path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  Status status() const { return status_; }
  bool IsOpen() const { return status_ == Status::kOpen; }
  // kNotRegular: what the path is instead (DescribeFileType); kMissing, kFailed: the system's reason.
  const std::string& What() const { return what_; }
  // The system's error number behind kMissing or kFailed; 0 otherwise.
  int ErrorNumber() const { return errno_; }
  // The size and identity the file had when it was opened.
  std::uint64_t Size() const { return size_; }
  const FileIdentity& Identity() const { return identity_; }

  // Reads the file from its start, at most limit bytes, into *out; *more tells whether it holds more than
  // that. False on a read error, with the reason in What(). May throw std::bad_alloc for a large limit.
  bool Read(std::size_t limit, std::vector<std::uint8_t>* out, bool* more = nullptr);
  // Reads at most size bytes at offset, for reading in pieces: the count, 0 at the end, -1 with the reason in
  // What().
  std::int64_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size);

 private:
  FileHandle file_ = kNoFile;
  Status status_ = Status::kFailed;
  std::string what_;
  int errno_ = 0;
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

}  // namespace chompo
