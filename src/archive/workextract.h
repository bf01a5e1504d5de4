#pragma once
// Archive members as pictures: which members a list shows, and loading one through the work
// folder.
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo::lha {

// The members of an archive (files only, in archive order) that `isPicture` accepts by name.
// Empty when the archive cannot be read.
QStringList PictureMembers(const QString& archive, const std::function<bool(const QString& name)>& isPicture);

// Extracts one member into the work folder under a name no other load uses (so two loads cannot
// overwrite each other's file); *extracted receives its path. 0 on success, else an archiver
// result. The caller deletes the file when done with it.
[[nodiscard]] int WorkExtract(const QString& workDir, const QString& archive, const QString& member,
                              QString* extracted, QString* error = nullptr);

// The loader's present contract: the member (named in full, or by its last part) is written to
// workDir under its own file name. 0 on success, else an archiver result.
[[nodiscard]] int ExtractForDisplay(const QString& workDir, const QString& archive, const QString& member);

} // namespace nubo::lha
