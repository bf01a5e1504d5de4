#pragma once
#include "core/textfile.h" // FileWriter

#include <QString>
#include <functional>
#include <sys/stat.h>

namespace nubo {

// Copies a file's bytes into a temporary file in the target's folder and renames it over the
// target only when every byte is on disk, so a failed copy never leaves a partial target and
// never harms an existing one. The modification time and permission bits follow the source.
// With overwrite false an existing target is an error (58). Returns 0 or an error number.
[[nodiscard]] int CopyFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer);

// The same, recording the source's state as its copy started (see SameVersion).
[[nodiscard]] int CopyFileRecorded(const QString& source, const QString& target, bool overwrite,
    const FileWriter& writer, struct stat* sourceBefore);

// Moves a file: a rename within one file system; across file systems a complete copy whose
// length is checked before the source is removed. Returns 0 or an error number; on any error
// the source is still in place.
[[nodiscard]] int MoveFileSafely(const QString& source, const QString& target, bool overwrite, const FileWriter& writer);

// Renames a file or folder without replacing anything; 0 or an error number (58 when the
// new name exists).
[[nodiscard]] int RenameNoReplace(const QString& from, const QString& to);

// True when both paths name the same file (same device and inode).
bool SameFile(const QString& a, const QString& b);
// True when the two paths lie on different file systems (as far as they exist).
bool OnDifferentDevices(const QString& a, const QString& b);

// Asked when a file or folder could not go to the trash (no trash on its file system, a name
// too long for the trash's record, a full or unwritable trash): true deletes it for good.
using TrashFallback = std::function<bool(const QString& path, int error)>;

// Moves a file or folder to the desktop's trash. When that fails it is deleted for good only
// if fallback says so (a folder then without following links or entering mount points).
// Returns 0 or an error number.
[[nodiscard]] int DeleteToTrash(const QString& path, const TrashFallback& fallback = {});
// True when two stat results describe the same, unchanged file: device, inode, size and
// modification time.
bool SameVersion(const struct stat& a, const struct stat& b);
// Replaces a user's file by a new version, keeping the old one: write(temporary) makes the
// complete new file under a free name beside the target; then the old version goes to the trash
// and the new file takes its name and permissions. A target not there yet is written in place.
// Nothing is replaced when the old version cannot go to the trash (*trashError then holds why).
// 0 or an error number (imaging codes from write pass through); *trashed says the old version
// is in the trash.
[[nodiscard]] int ReplaceKeepingOld(const QString& target, const std::function<int(const QString& path)>& write,
    int* trashError = nullptr, bool* trashed = nullptr);
// The note shown after ReplaceKeepingOld sent a picture's old version to the trash.
QString OldVersionTrashedNote(const QString& path);
// Deletes a file (or a link, as a link) for good. Returns 0 or an error number.
[[nodiscard]] int RemoveFileForGood(const QString& path);

} // namespace nubo
