#pragma once
#include "fileops/safecopy.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

class AppContext;
class IniStore;

// The rows of the main window's list as the file engines see them.
struct FileRows {
    QString listFolder; // folder of the listed files
    QStringList names; // every row's name as the file system spells it (blanks are part of a name)
    QList<bool> selected; // per row
    int SelectedCount() const;
    QStringList SelectedNames() const;
};

// The small progress window of the delete engine, replaceable in tests.
class OperationProgress {
public:
    virtual ~OperationProgress() = default;
    virtual void Open(const QString& caption) = 0;
    virtual void SetFile(const QString& path) = 0; // empty hides the file line
    virtual void SetPercent(int percent) = 0;
    virtual void ShowWindow() = 0;
    virtual void Close() = 0;
    // True once the user asked to stop; the command ends after the file in hand.
    virtual bool StopRequested() { return false; }
};

// The cache folder of a picture: CacheDir mirrors the picture's whole absolute folder.
QString CacheFolderFor(const QString& cacheDir, const QString& picturePath);
// The cache file of a plain picture, named exactly like it; an archive member's name is
// followed by "." and the member's type suffix (for example "x.gif.09$"). Nothing is created.
QString CacheFilePath(const QString& cacheDir, const QString& picturePath, const QString& memberSuffix = QString());
// Deletes a picture's cache file for good when there is one (never outside the cache folder).
void DeleteCacheFileOf(AppContext& app, const QString& picturePath);
// True when cacheFile may be touched as the cache file of picturePath: a plain file below the
// marked cache root cacheDir, and not the picture itself.
bool IsCacheFileOf(const QString& cacheDir, const QString& cacheFile, const QString& picturePath);
// True when cacheFile may be written as the cache file of picturePath: its folder lies below the
// marked cache root cacheDir, and it is either missing or a plain file that is not the picture.
bool MayWriteCacheFile(const QString& cacheDir, const QString& cacheFile, const QString& picturePath);

// Creates every missing folder of an absolute path; returns 0 when it exists afterwards,
// else the error number of the last folder test.
int MakeFolderPath(const QString& path);

// The question before something that cannot go to the trash is deleted for good; answered once
// for the whole command (answer starts at 0; 1 yes, 2 no).
TrashFallback AskDeleteForGood(AppContext& app, int& answer);

// Asks and deletes the selected rows (to the trash; what cannot go there only after a
// "delete for good?" question); true when anything was deleted. removed receives the names
// that are gone, so the list can drop those rows instead of reading the folder again.
bool ImageFileDelete(AppContext& app, const FileRows& rows, OperationProgress* progress = nullptr,
    QStringList* removed = nullptr);
// Copies the selected rows into CopyDir, asking before overwriting; true when the list must be rebuilt.
bool CopySelectedFiles(AppContext& app, const FileRows& rows, const FileWriter& writer = FileWriter::System(),
    OperationProgress* progress = nullptr);
// Moves the selected rows into CopyDir; true when anything was moved.
bool MoveSelectedFiles(AppContext& app, const FileRows& rows, const FileWriter& writer = FileWriter::System(),
    OperationProgress* progress = nullptr);

// Mode 0 empties a cache folder for good and leaves it in place (protected folders are
// refused); mode 1 deletes the cache files of the given pictures. False on any failure.
bool ClearCache(AppContext& app, const QString& folder, int mode, const QStringList& picturePaths = QStringList());

// The destination history of the copy and move dialogs: at most 21 folders, newest first.
constexpr int kDestinationHistoryMax = 21;
QStringList ReadDestinationHistory(const IniStore& ini);
// The chosen folder goes to the top; an entry equal to it (case ignored) is dropped.
QStringList PushDestination(QStringList history, const QString& folder);
// Writes CopyDir, DirListCnt and DirName0.. in one batch.
void WriteDestinationHistory(IniStore& ini, const QString& copyDir, const QStringList& history);

// The new name of file index (1 based) under a rename pattern; renameNew is the name typed
// for that file when the pattern has no wildcard.
QString RenamePatternName(const QString& pattern, const QString& oldName, int index, const QString& renameNew);
// Renames every file by the pattern in folder; never replaces an existing file. Returns the
// number renamed.
int RenameFiles(
    const QString& folder, const QStringList& oldNames, const QString& pattern, const QStringList& renameNew);

} // namespace nubo
