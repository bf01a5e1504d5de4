#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace nubo {

class AppContext;
class CatalogModel;
struct CatalogListState;
struct FileWriter;

// What the confirmation dialog of a catalog command shows.
struct CatalogConfirm {
    int operationCode = 0;
    QString caption;
    QString line1;
    QString line2;
    bool destination = false; // the destination box (with CopyDir) and the folder button
};
// Shows the confirmation; false when cancelled. After OK with a destination, CopyDir holds it.
using ConfirmFn = std::function<bool(const CatalogConfirm&)>;

// Archive members are copied, deleted and renamed through the archiver; while these are unset,
// members are passed over.
struct CatalogArchiveHooks {
    // Extracts a member into the work folder under a name of its own and hands back that path;
    // 0 on success. The caller removes the copy.
    std::function<int(const QString& archivePath, const QString& member, QString* extracted)> extract;
    // Deletes a member from its archive; 0 on success.
    std::function<int(const QString& archivePath, const QString& member)> remove;
    // Renames a member inside its archive; 0 on success.
    std::function<int(const QString& archivePath, const QString& member, const QString& newName)> rename;
};

struct CopyOutcome {
    bool extractionFailed = false;
    bool stopped = false; // Cancel, a full disk or another copy error ended the copying
    QSet<int> arrived; // entries whose picture reached the destination in this run
    QSet<int> moved; // entries moved (their files are gone from the folder)
};

// Copies (and moves) the given entries into dest, in list order. confirm 0 overwrites without
// asking; otherwise every existing target is asked about, with the question for all of them
// when confirm > 1. `moveSet` entries are moved through the safe move engine.
CopyOutcome CopyMarkedFiles(AppContext& app, CatalogListState& cat, const QString& folder, const QString& dest,
    const QList<int>& entries, const QSet<int>& moveSet, int confirm, const CatalogArchiveHooks& hooks,
    const FileWriter& writer);

// Deletes the given entries to the trash (with their cache files), asking per file unless
// confirm is 0. Returns whether any file was deleted; *deleted receives the entries deleted.
bool DeleteMarkedFiles(AppContext& app, CatalogListState& cat, const QString& folder, const QList<int>& entries,
    int confirm, const CatalogArchiveHooks& hooks, QSet<int>* deleted = nullptr);

// The four commands of the catalog. They return whether files changed (the catalog must be
// refreshed); a copy never changes the catalog.
bool CatalogDeleteCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks);
void CatalogCopyCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer);
bool CatalogMoveCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer);
bool CatalogAllProcCommand(AppContext& app, CatalogModel& s, const QString& folder, const ConfirmFn& confirm,
    const CatalogArchiveHooks& hooks, const FileWriter& writer);

// The renames made in place, applied when the window closes: every entry with a former name is
// renamed from it to its name, never replacing a file (a member inside its archive, through
// hooks.rename). Returns the failures as "former name -> name" with their error numbers; the
// others go on.
struct RenameFailure {
    QString from, to;
    int error = 0;
};
QList<RenameFailure> ApplyPendingRenames(
    CatalogListState& cat, const QString& folder, const CatalogArchiveHooks& hooks = {});

// After files changed while the list is still being examined: the entries carrying the delete
// mark whose files are gone (and the marked archive members) leave the display order, losing
// their choice, marks and selection; the others only lose the delete mark. Returns how many
// rows of the main list went with them.
int DropDeletedEntries(CatalogListState& cat, const QString& folder);

// DisplayOrder rebuilt from the chosen entries, sorted by key (0 entry order, 1 name,
// 2 extension, 3 size, 4 date) in order 1 ascending or 2 descending.
void SelListSort(CatalogListState& cat, int key, int order);

} // namespace nubo
