#pragma once
#include "browser/filelist.h"
#include "core/liststate.h"

namespace nubo {

class AppContext;
class MainList;

// What the catalog hand-over needs besides the two lists.
struct CatalogBuildOptions {
    bool lhaDisp = false;
    bool noChkView = false; // the catalog checks pictures itself while it fills
    bool listDetailsLoaded = false;
};

// A picture found in an archive extracted into the work folder.
struct ArchivePicture {
    QString name; // the member's file name
    QString path; // its extracted copy
    int width = 0, height = 0, bits = 0, formatCode = 0;
};
// Extracts the archive whole into a folder of its own inside workDir and returns the pictures in
// it, in archive order, one per file name (the first of a name wins); every other file is
// deleted. *workFolder receives the folder, which the caller removes with RemoveArchiveWork.
// Empty when the archive cannot be extracted.
QList<ArchivePicture> LzhExractChk(const QString& workDir, const QString& archive, QString* workFolder);
void RemoveArchiveWork(const QString& workDir, const QString& workFolder);

// Appends one entry per picture inside the archive at list row `row` (file entry index k); the
// members share one position, that of the first of them. Returns the pictures found.
int LzhImageStore(AppContext& app, CatalogListState& cat, FileListState& list, int row, int k, int& count);

// Appends one entry for a plain picture at list row `row` (file entry index k); returns 0 or
// the error number (the entry stays, with what could be read).
int ImageStoreProc(CatalogListState& cat, FileListState& list, int row, int k, int& count, bool upright = true);

// Appends the entries of list row `row` (file entry index k) when it holds a picture, as the
// list builder does; returns how many were added. An entry that could not be read completely is
// reported and kept.
int AddCatalogEntry(AppContext& app, FileListState& list, CatalogListState& cat, int row, int k, int& count);

// How far the catalog's checking fill has examined the main list.
struct CatalogChecking {
    int NextListRow = 0;
    bool ListExhausted = false;
    // Only the rows selected when the catalog opened are examined (the main list's selection
    // follows the catalog's afterwards, and is gone once the list is listed again).
    bool selectionOnly = false;
};

// The start of the checking fill: the catalog list emptied, the entry order as listed.
void ResetCatalogChecking(FileListState& list, CatalogListState& cat);
// Examines the next row of the main list (rows not chosen are passed over when the main window
// works on its selection) and appends what it adds to the display order. Returns the entries
// added; sets ListExhausted once every row was examined. Costs the same at any row.
int CheckNextListRow(AppContext& app, FileListState& list, CatalogListState& cat, CatalogChecking& checking);

// After the main list was listed again under the catalog: each entry finds its row again by the
// file's name on disk (the archive's for a member), so selections keep reaching the right rows.
void RelinkCatalogRows(FileListState& list, CatalogListState& cat);

// Turns the selected rows (every row when none or all are selected) into CatalogList and
// DisplayOrder; an archive's pictures become entries of their own when LHADisp is on. With
// archiveRow >= 0 only that archive's pictures are taken (an archive opened by double-click), and
// the list remembers it (CatalogArchive) for the builds after a change; an opening from the list
// clears it first. Returns the entries made.
int BuildCatalogList(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow = -1);
// The same over the program's shared list (what the main list's owner works on).
int BuildCatalogList(AppContext& app, ListProgressHost* progress);
// Refreshes the chosen fields of an existing CatalogList from the main list's selection.
void UpdateCatalogChoice(FileListState& list, CatalogListState& cat);
// DisplayOrder from the chosen entries (every entry when allFiles).
void RebuildDisplayOrder(CatalogListState& cat, bool allFiles);

struct PrepareResult {
    bool cancelled = false; // nothing can be shown: the catalog is not opened
    bool asked = false;
    QString panel4; // empty when the panel is left alone
};
// The catalog opening's hand-over: the reduced-JPEG question, then build or refresh.
PrepareResult PrepareCatalog(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow = -1);
PrepareResult PrepareCatalog(AppContext& app, ListProgressHost* progress);

} // namespace nubo
