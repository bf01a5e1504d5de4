#pragma once
#include <QString>
#include <cstdint>

namespace nubo {

// folder + "/" + name, with no doubled separator.
QString JoinPath(const QString& folder, const QString& name);
// The text after the last "/"; the whole text when there is none.
QString FileNamePart(const QString& path);
// The text before the last "/", without a trailing "/"; "/" for a file in the root; empty for a bare name.
QString DirectoryPart(const QString& path);
// The text after the first dot of the file name, trimmed and lower-cased; empty without a dot.
QString ExtensionPart(const QString& name);
// The name of a file-list row: the text before the first TAB.
QString ListEntryName(const QString& row);
// Trimmed, then one leading and one trailing double quote removed.
QString StripQuotes(const QString& text);
// A path as given on a command line made absolute against the current folder, by its bytes.
QString AbsoluteFromCurrent(const QString& path);
// Removes one trailing "/" unless the path is the root.
QString WithoutTrailingSlash(const QString& path);

// 0 when the folder can be entered, else the error number (76 missing, 70 no permission ...).
int FolderError(const QString& path);
// Like FolderError; the drive check is meaningless here, so both behave alike for roots.
int FolderErrorNoDrive(const QString& path);
// Total bytes of every file below folder; symbolic links are not followed. 0 on error.
std::int64_t FolderSize(const QString& folder);
// Makes one folder level; true when it exists afterwards.
bool MakeFolderOneLevel(const QString& path);

} // namespace nubo
