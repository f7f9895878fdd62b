// The file and process calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>

#include "system.h"

namespace chompo {

namespace {

// Paths come as QFile::encodeName gives them; the system's wide calls take them back whole.
std::wstring Wide(const char* path) { return QFile::decodeName(path).toStdWString(); }

int ErrorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
      return ENOSYS;
    default:
      return EIO;
  }
}

std::int64_t UnixSeconds(FILETIME time) {
  // FILETIME counts 100 ns from 1601.
  const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return static_cast<std::int64_t>(ticks / 10000000) - 11644473600LL;
}

// Opens what the path is for its attributes only: no data is read, so a device or a pipe is not disturbed.
HANDLE OpenForLooking(const std::wstring& path, bool follow) {
  return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// What an open handle is; a disk file's details in *info.
PathKind KindOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      return PathKind::kCharacterDevice;
    case FILE_TYPE_PIPE:
      return PathKind::kFifo;
    case FILE_TYPE_DISK:
      break;
    default:
      return PathKind::kOther;
  }
  if (!::GetFileInformationByHandle(handle, info)) return PathKind::kOther;
  if (info->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::kLink;
  if (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kFolder;
  return PathKind::kFile;
}

std::uint64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

}  // namespace

PathInfo LookAtPath(const char* path, bool follow) {
  PathInfo result;
  const HANDLE handle = OpenForLooking(Wide(path), follow);
  if (handle == INVALID_HANDLE_VALUE) {
    result.error = ErrorNumber(::GetLastError());
    return result;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  result.kind = KindOf(handle, &info);
  if (result.kind != PathKind::kCharacterDevice && result.kind != PathKind::kFifo) {
    result.size = SizeOf(info);
    result.modified = UnixSeconds(info.ftLastWriteTime);
  }
  ::CloseHandle(handle);
  return result;
}

OpenedFile OpenForReading(const char* path) {
  OpenedFile opened;
  const std::wstring wide = Wide(path);
  // Looked at before it is opened for reading: opening a device can have effects of its own.
  const PathInfo before = LookAtPath(path, true);
  opened.kind = before.kind;
  opened.error = before.error;
  if (before.kind != PathKind::kFile) return opened;
  // Shared for deleting too: another copy of the program may replace the file while it is read.
  const HANDLE handle =
      ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    opened.error = ErrorNumber(::GetLastError());
    return opened;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  opened.kind = KindOf(handle, &info);
  if (opened.kind != PathKind::kFile) {
    ::CloseHandle(handle);
    return opened;
  }
  opened.handle = reinterpret_cast<FileHandle>(handle);
  opened.size = SizeOf(info);
  opened.identity = {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  return opened;
}

std::int64_t ReadAt(FileHandle file, std::uint64_t offset, void* buffer, std::size_t size, int* error) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (::ReadFile(reinterpret_cast<HANDLE>(file), buffer, want, &got, &at)) return got;
  const DWORD why = ::GetLastError();
  if (why == ERROR_HANDLE_EOF) return 0;
  *error = ErrorNumber(why);
  return -1;
}

void CloseFile(FileHandle file) {
  if (file != kNoFile) ::CloseHandle(reinterpret_cast<HANDLE>(file));
}

int SyncToDisk(int descriptor) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  return ::FlushFileBuffers(handle) ? 0 : ErrorNumber(::GetLastError());
}

// Windows has no flush for a folder's entries; NTFS's journal keeps the rename whole (done or not done).
void SyncFolder(const char*) {}

int MakeHardLink(const char* existing, const char* name) {
  return ::CreateHardLinkW(Wide(name).c_str(), Wide(existing).c_str(), nullptr) ? 0
                                                                                : ErrorNumber(::GetLastError());
}

int RenameFile(const char* from, const char* to) {
  // No MOVEFILE_REPLACE_EXISTING: a name that is taken stays as it is, and a move to another disk is refused.
  return ::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), 0) ? 0 : ErrorNumber(::GetLastError());
}

int RemoveFile(const char* path) { return ::DeleteFileW(Wide(path).c_str()) ? 0 : ErrorNumber(::GetLastError()); }

bool IsReadOnlyFile(const char* path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::vector<std::string> FolderEntries(const char* path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileW((Wide(path) + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(QFile::encodeName(QString::fromStdWString(name)).toStdString());
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

bool ProcessMayBeAlive(std::int64_t pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // No such process is the one refusal that says it is gone; any other (not allowed to ask) may hide one.
  if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool running = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

std::vector<std::string> DesktopOpenCommand() {
  return {};
}

void UseParentConsole() {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // Only streams that go nowhere are pointed at the console: output sent to a file or a pipe stays there.
  if (::_fileno(stdout) < 0 || ::_get_osfhandle(::_fileno(stdout)) < 0) std::freopen("CONOUT$", "w", stdout);
  if (::_fileno(stderr) < 0 || ::_get_osfhandle(::_fileno(stderr)) < 0) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace chompo
