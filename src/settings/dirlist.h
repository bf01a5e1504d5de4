#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nubo {

class IniStore;

// An alias entry: the name left-aligned in 48 characters (cut when longer), a TAB, the folder.
constexpr int kAliasNameWidth = 48;
QString AliasEntry(const QString& name, const QString& folder);
// The trimmed name before the TAB and the trimmed folder after it.
QString AliasName(const QString& entry);
QString AliasFolder(const QString& entry);

// "dirlist.dat": one entry a line. The reader takes UTF-8 or Shift-JIS, drops lines that are
// too long, hold control characters or have no TAB, and reads at most kMaxAliases lines.
constexpr int kMaxAliases = 10000;
constexpr int kMaxAliasLine = 4096;
constexpr qint64 kMaxDirListBytes = 4 * 1024 * 1024;
QStringList ParseDirList(const QByteArray& bytes);
// The entries and, apart, every line the reader passed over (kept when the file is saved).
struct DirListLines {
    QStringList entries, rejected;
    bool complete = true; // false when the bytes are over the size limit
};
DirListLines SplitDirList(const QByteArray& bytes);
QStringList LoadDirList(const QString& path);
// Written whole through a temporary file, CR LF line ends. Lines of the file the reader passed
// over are kept after the entries; a file that could not be read whole (over the limit,
// unreadable, not a plain file) is not written (false).
[[nodiscard]] bool SaveDirList(const QString& path, const QStringList& entries);
// Sorted as the alias list shows them.
void SortAliases(QStringList& entries);
// Registers name for folder: an alias with the same trimmed name gets the new folder,
// otherwise the entry is added. The list stays sorted.
void RegisterAlias(QStringList& entries, const QString& name, const QString& folder);

// The recent folders of the alias register: at most 20, newest first, each ending in "/".
constexpr int kMaxRecentFolders = 20;
QString RecentFolderForm(const QString& folder);
// combo2Regproc: the folder goes to the top (moved when already there, else inserted after
// dropping the 20th entry of a full list).
void PushRecentFolder(QStringList& recent, const QString& folder);
QStringList ReadRecentFolders(const IniStore& ini);
void WriteRecentFolders(IniStore& ini, const QStringList& recent);

// The aliases made by automatic registration: "000" + the pattern's last three characters.
QStringList AutoAliases(const QStringList& folders, const QString& pattern);

} // namespace nubo
