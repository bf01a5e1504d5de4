#pragma once
// Reading, extracting and rewriting LHA archives.
#include "archive/lhaformat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace nubo::lha {

// Lists the members of an archive. False with *error when the file cannot be read or a header
// is damaged (members before it are still in *entries).
[[nodiscard]] bool ReadEntries(const QString& archive, QList<Entry>* entries, QString* error);

// Whether a member name matches a pattern: the exact name, a folder holding it, or a pattern
// with * and ? (a pattern without a folder part also matches the last part of the name).
bool MemberMatches(const QString& member, const QString& pattern);

struct ExtractOptions {
    // Called before each member; returning false stops with ErrCancelled.
    std::function<bool(const QString& member)> progress;
    // Written into instead of the member's own name (single-member loads into the work folder).
    QString renameTo;
};

// Extracts the members matching any pattern (all when none) into destDir. Refuses members that
// would land outside destDir; an existing file is replaced only by a complete, checked file.
[[nodiscard]] bool Extract(const QString& archive, const QString& destDir, const QStringList& patterns,
                           QString* error, const ExtractOptions& options = {});

struct Checked {
    Entry entry;
    bool ok = false;
    QString error;
};
// Decodes every member without writing anything and checks its CRC. False only when the archive
// cannot be read at all or a header is damaged (*checked then holds the members before it).
[[nodiscard]] bool Verify(const QString& archive, QList<Checked>* checked, QString* error);

// Decodes one member into memory, refusing members larger than maxSize.
[[nodiscard]] bool ReadMember(const QString& archive, const QString& member, QByteArray* data, qint64 maxSize,
                              QString* error);

enum class AddMode { Add, Update, Move };

struct AddItem {
    QString sourcePath; // file or folder on disk
    QString memberName; // name inside the archive ('/' between folders)
};

// Adds (or updates, or moves) files into the archive, creating it when missing. Folders are
// added with their contents. The archive is rewritten through a temporary file.
[[nodiscard]] bool Add(const QString& archive, const QList<AddItem>& items, AddMode mode, QString* error);

// Deletes the members matching the patterns; fails when nothing matches.
[[nodiscard]] bool Delete(const QString& archive, const QStringList& patterns, QString* error);

// Renames one member (a folder renames everything under it).
[[nodiscard]] bool Rename(const QString& archive, const QString& member, const QString& newName, QString* error);

// Member names are relative paths without "." or ".." parts; returns the cleaned name or an
// empty string when the name cannot be stored safely.
QString CleanMemberName(const QString& name);

} // namespace nubo::lha
