#pragma once
#include <QString>
#include <cstddef>
#include <functional>
#include <sys/types.h>

namespace nubo {

// The one place where file bytes are written, replaceable so that a test can make the disk
// run full (or fail otherwise) at a chosen moment.
struct FileWriter {
    // Writes like ::write; returns the bytes written or -1 with errno set.
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
    static FileWriter System();
};

// Copies a file's bytes into a temporary file in the target's folder and renames it over the
// target only when every byte is on disk, so a failed copy never leaves a partial target and
// never harms an existing one. The modification time and permission bits follow the source.
// With overwrite false an existing target is an error (58). Returns 0 or an error number.
int CopyFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer);

// Moves a file: a rename within one file system; across file systems a complete copy whose
// length is checked before the source is removed. Returns 0 or an error number; on any error
// the source is still in place.
int MoveFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer);

// Renames a file or folder without replacing anything; 0 or an error number (58 when the
// new name exists).
int RenameNoReplace(const QString& from, const QString& to);

// True when both paths name the same file (same device and inode).
bool SameFile(const QString& a, const QString& b);
// True when the two paths lie on different file systems (as far as they exist).
bool OnDifferentDevices(const QString& a, const QString& b);

// Moves a file or folder to the desktop's trash; only where its file system has no trash is
// it deleted for good (a folder then without following links or crossing into other file
// systems). Returns 0 or an error number.
int DeleteToTrash(const QString& path);
// Deletes a file (or a link, as a link) for good. Returns 0 or an error number.
int RemoveFileForGood(const QString& path);

} // namespace nubo
