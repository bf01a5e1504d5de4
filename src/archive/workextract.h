#pragma once
// Archive members as pictures: which members a list shows, and loading them through the work
// folder. Every load writes under a name of its own, so two loads never overwrite each other's
// files; the caller removes what it was handed (RemoveWorkFiles) when done with it.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo::lha {

struct Entry;

// The members of an archive (files only, in archive order) that `isPicture` accepts by name.
// Empty when the archive cannot be read.
QStringList PictureMembers(const QString& archive, const std::function<bool(const QString& name)>& isPicture);

// The stored name a list's member name stands for: the exact name, else the first file whose
// last part is that name (lists carry members by their file name). Empty when none.
QString ResolveMember(const QList<Entry>& entries, const QString& member);

// Extracts one member into the work folder under a fresh name that ends in the member's file
// name; *extracted receives its path. 0 on success, else an archiver result.
[[nodiscard]] int WorkExtract(const QString& workDir, const QString& archive, const QString& member,
                              QString* extracted, QString* error = nullptr);

// One file of an archive extracted whole into the work folder.
struct WorkFile {
    QString member; // the stored name
    QString path;   // the extracted copy
};
// Extracts every file of the archive into a fresh folder inside the work folder; *folder receives
// it and *files the files in archive order (folders and links are left out). 0 on success.
[[nodiscard]] int WorkExtractAll(const QString& workDir, const QString& archive, QString* folder,
                                 QList<WorkFile>* files, QString* error = nullptr);

// Removes a file or folder made by the two calls above; anything outside the work folder is
// left alone.
void RemoveWorkFiles(const QString& workDir, const QString& path);

// Deletes one member, or renames it, named as the lists carry it; the archive is rewritten
// through a complete temporary file. 0 on success, else an archiver result.
[[nodiscard]] int DeleteMember(const QString& archive, const QString& member, QString* error = nullptr);
[[nodiscard]] int RenameMember(const QString& archive, const QString& member, const QString& newName,
                               QString* error = nullptr);

} // namespace nubo::lha
