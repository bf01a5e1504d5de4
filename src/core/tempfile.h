#pragma once
// New files written beside their target that never outlive the program as stray names.
#include <QByteArray>

#include <sys/types.h>

namespace nubo {

// Opens a new, empty file in `folder` for writing (and reading). Where the file system has them
// it is a file without a name (O_TMPFILE): a program killed while writing leaves nothing. Else
// it gets a hidden name ".nubo-<random>.tmp", locked while open, and *name receives it; such
// names that no running program holds are removed the first time a run writes into a folder.
// Returns the descriptor, or -1 with errno set.
[[nodiscard]] int OpenFolderTemp(const QByteArray& folder, mode_t mode, QByteArray* name);

// Gives the complete file the name `target` (in the same folder), replacing a file there unless
// `replace` is false (then EEXIST). The descriptor stays open. 0 or an errno value; on failure
// the target is as it was.
[[nodiscard]] int PlaceFolderTemp(int fd, const QByteArray& name, const QByteArray& target, bool replace = true);

// Renames without ever replacing an existing target: 0, or an errno value (EEXIST when taken).
[[nodiscard]] int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to);

// Removes a temporary file that was not placed (a file without a name needs nothing).
void DropFolderTemp(const QByteArray& name);

// Removes this program's temporary names left in a folder by runs that were killed: hidden
// ".nubo-" names of our making that no running program holds and that are a minute old.
void SweepFolderTemps(const QByteArray& folder);

} // namespace nubo
