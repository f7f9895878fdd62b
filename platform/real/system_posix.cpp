// The file and process calls on Linux and the other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system.h"

namespace chompo {

namespace {

// Wraps the POSIX file and process calls, mostly handing failures back as errno values. Opening a
// file for reading goes through a look at the path, the open itself and a second look at the
// descriptor, with one mapping from mode bits to kind serving both looks. The descriptor then
// travels as a handle through positioned reads until it is closed. No state is kept between calls.
PathKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::kFile;
  if (S_ISDIR(mode)) return PathKind::kFolder;
  if (S_ISFIFO(mode)) return PathKind::kFifo;
  if (S_ISCHR(mode)) return PathKind::kCharacterDevice;
  if (S_ISBLK(mode)) return PathKind::kBlockDevice;
  if (S_ISSOCK(mode)) return PathKind::kSocket;
  if (S_ISLNK(mode)) return PathKind::kLink;
  return PathKind::kOther;
}

}  // namespace

PathInfo LookAtPath(const char* path, bool follow) {
  PathInfo info;
  struct stat st {};
  // stat goes through a symbolic link to its target, while lstat describes the link itself, so
  // kLink can only come out when follow is false.
  if ((follow ? ::stat(path, &st) : ::lstat(path, &st)) != 0) {
    info.error = errno;
    return info;
  }
  info.kind = KindOf(st.st_mode);
  info.size = static_cast<std::uint64_t>(st.st_size);
  info.modified = static_cast<std::int64_t>(st.st_mtime);
  return info;
}

OpenedFile OpenForReading(const char* path) {
  OpenedFile opened;
  // Looked at before it is opened: opening a device can have effects of its own.
  const PathInfo before = LookAtPath(path, true);
  opened.kind = before.kind;
  opened.error = before.error;
  if (before.kind != PathKind::kFile) return opened;
  // Without blocking: should a FIFO have taken the file's place meanwhile, its open still returns at once.
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    opened.error = errno;
    // The file was there a moment ago, so ENOENT means it vanished between the look and the open.
    // Other failures, such as EACCES, leave it a file that could not be opened.
    opened.kind = opened.error == ENOENT ? PathKind::kMissing : PathKind::kFile;
    return opened;
  }
  struct stat now {};
  // Asks the descriptor, not the path: the name may have come to mean something else since the
  // first look, and kind, size and identity must describe what was really opened.
  if (::fstat(fd, &now) != 0) {
    opened.error = errno;
    ::close(fd);
    return opened;
  }
  opened.kind = KindOf(now.st_mode);
  if (opened.kind != PathKind::kFile) {
    ::close(fd);
    return opened;
  }
  opened.handle = fd;
  opened.size = static_cast<std::uint64_t>(now.st_size);
  // Device and inode together name the file, so two paths to one file, such as hard links, give
  // equal identities.
  opened.identity = {static_cast<std::uint64_t>(now.st_dev), static_cast<std::uint64_t>(now.st_ino)};
  return opened;
}

std::int64_t ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size, int* error) {
  for (;;) {
    // pread takes its own offset and leaves the descriptor's position alone, so reads do not
    // depend on their order. It may return fewer bytes than asked, and 0 at the end of the file.
    const ssize_t got = ::pread(static_cast<int>(file), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    *error = errno;
    return -1;
  }
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) ::close(static_cast<int>(file));
}

int SyncToDisk(int descriptor) { return ::fsync(descriptor) == 0 ? 0 : errno; }

// A new or renamed entry belongs to the folder's data, so flushing the file alone need not make
// its name last. Failure is not reported.
void SyncFolder(const char* path) {
  const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
}

// link refuses a name that is taken, giving EEXIST, and never replaces it.
int MakeHardLink(const char* existing, const char* name) { return ::link(existing, name) == 0 ? 0 : errno; }

int RenameFile(const char* from, const char* to) { return ::rename(from, to) == 0 ? 0 : errno; }

int RemoveFile(const char* path) { return ::unlink(path) == 0 ? 0 : errno; }

bool IsReadOnlyFile(const char* path) {
  // Only a refusal of permission counts; a missing path gives false.
  return ::access(path, W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

// A folder that cannot be opened gives the same empty list as one without entries.
std::vector<std::string> FolderEntries(const char* path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool ProcessMayBeAlive(std::int64_t pid) {
  // Signal 0 delivers nothing and only checks the target. EPERM still means that a process exists,
  // so only ESRCH counts as gone.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

std::vector<std::string> DesktopOpenCommand() {
  return {"xdg-open"};
}

void UseParentConsole() {}

}  // namespace chompo
