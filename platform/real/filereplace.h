// Writing a file so that a crash or a full disk never leaves half of it, and keeping a file aside before it
// is replaced or removed.
#pragma once

#include <QByteArray>
#include <string>

namespace chompo {

// The system's reason for an error, in the words a player reads.
std::string SystemReason(int error);
// The folder a path lies in: "." for a bare name.
QByteArray FolderOf(const QByteArray& path);

// A new file beside target, filled, flushed to the disk and renamed over target (QSaveFile): a crash leaves the
// old file or the new one, never half of each. The old file's permissions carry over. False with the reason
// when target was left as it was. Where the file system makes unnamed files, a kill leaves nothing behind.
bool ReplaceFile(const QByteArray& target, const QByteArray& bytes, std::string* reason);

// No write takes this long: a temporary file this old belongs to a writer that died.
constexpr int kStaleTemporarySeconds = 600;
// Removes the temporary files that earlier versions' writes, killed before their rename, left beside target:
// only regular files of their own name pattern (.NAME.RANDOM.new), last written kStaleTemporarySeconds or
// more ago, so that a running copy's write goes on. Returns how many were removed.
int RemoveStaleTemporaries(const QByteArray& target);

// Keeps the file as it is under target.damaged (or .damaged.2, ...): a second name for the same file where
// the file system allows, a copy elsewhere. A name that already holds this very file counts as kept. *copy is
// the name it is kept under.
bool CopyAside(const QByteArray& target, QByteArray* copy, std::string* reason);

}  // namespace chompo
