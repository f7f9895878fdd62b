// The few file and process calls that each operating system makes its own way; one implementation file each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace chompo {

// Errors are said as the C library's numbers (ENOENT, EEXIST, ENOSPC, ...) everywhere: the callers decide on
// them, and std::strerror words them.

// What a path is. A FIFO, a socket or a block device exist only where the system has them; on Windows a
// named pipe counts as a FIFO and a reparse point as a link.
enum class PathKind { kMissing, kFile, kFolder, kFifo, kCharacterDevice, kBlockDevice, kSocket, kLink, kOther };

// For messages: "a file", "a folder", "a FIFO (named pipe)", "a character device", ...
std::string DescribeFileType(PathKind kind);

// What a path is, with its size and when it was last written.
struct PathInfo {
  PathKind kind = PathKind::kMissing;
  int error = 0;  // why it could not be looked at; ENOENT for kMissing
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970
};
// follow: what a chain of links ends at; otherwise the path itself, so that a link is kLink.
PathInfo LookAtPath(const char* path, bool follow);

// The same file under any of its names: device and inode, or on Windows the volume's serial number and the
// file's index (never the C library's st_ino, which is 0 there).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file open for reading; kNoFile when none.
using FileHandle = std::intptr_t;
constexpr FileHandle kNoFile = -1;

struct OpenedFile {
  FileHandle handle = kNoFile;
  PathKind kind = PathKind::kMissing;  // what was found: the handle is open only for kFile
  int error = 0;                       // when nothing was found or it could not be opened
  std::uint64_t size = 0;
  FileIdentity identity;
};
// Opens a regular file for reading, in binary, without ever waiting: a FIFO, a device or a folder that took
// the file's place is found and refused at once, without reading from it.
OpenedFile OpenForReading(const char* path);
// Reads at most size bytes at offset, without moving any position: the count, 0 at the end, -1 with *error.
std::int64_t ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size, int* error);
void CloseFile(FileHandle file);

// Flushes a file Qt holds open (QFileDevice::handle()) to the disk: 0, or the error.
int SyncToDisk(int descriptor);
// Flushes a folder's entries, so that a rename in it lasts; nothing where the system does that itself.
void SyncFolder(const char* path);

// A second name for a file: 0, or the error (EEXIST when the name is taken).
int MakeHardLink(const char* existing, const char* name);
// Renames to a name that is free; 0, or the error. Callers never rename over a file.
int RenameFile(const char* from, const char* to);
// Removes a file (never a folder, never what a link leads to): 0, or the error.
int RemoveFile(const char* path);
// The file exists but this user may not write to it.
bool IsReadOnlyFile(const char* path);
// The names in a folder, without "." and ".."; empty when it cannot be read.
std::vector<std::string> FolderEntries(const char* path);

// Whether a process may still be running: false only when it is known to be gone.
bool ProcessMayBeAlive(std::int64_t pid);

// The command that hands a file to the desktop's own viewer, before the file's path; empty where the system's
// "open" verb does that (Qt's desktop services ask it).
std::vector<std::string> DesktopOpenCommand();

// Where the program was started from a console, its output goes there (a Windows program without a console
// window has none of its own); nothing elsewhere.
void UseParentConsole();

}  // namespace chompo
