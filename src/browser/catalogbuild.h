#pragma once
#include "browser/filelist.h"
#include "core/liststate.h"
#include "imaging/fileinfo.h"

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
// the error number (the entry stays, with what could be read). The picture itself is not opened:
// its size, depth and format come later (FetchEntryInfo, or with its thumbnail).
int ImageStoreProc(CatalogListState& cat, FileListState& list, int row, int k, int& count);

// Reads the size, depth and format of an entry's picture when they were not read yet (a
// member's come with its extraction); true when the entry has them. A file that cannot be read
// keeps the facts it had.
bool FetchEntryInfo(CatalogEntry& e, const QString& folder, bool upright = true);
// The same for every entry of the display order (for the windows that show them all).
void FetchCatalogInfo(CatalogListState& cat, const QString& folder, bool upright = true);

// Appends the entries of list row `row` (file entry index k) when it holds a picture, as the
// list builder does; returns how many were added. An entry that could not be read completely is
// reported and kept. A row that gives no entry is marked examined (catalog position -1).
// isPicture: what IsPictureFile said of the row's file when it was asked already (-1: ask).
int AddCatalogEntry(
    AppContext& app, FileListState& list, CatalogListState& cat, int row, int k, int& count, int isPicture = -1);

// What the catalog reads of a row's file when the hand-over left the row for later: whether it
// is a picture (as IsPictureFile says), its header facts and its details, in one visit.
struct RowExamination {
    int row = -1; // main-list row at the hand-over
    int k = -1; // index in FileList
    QString name;
    int chosen = -1; // the entry's chosen field
    bool archive = false; // an "lzh" row: its members are extracted when it is appended
    bool picture = false;
    bool infoRead = false; // info holds the picture's size, depth and format
    PictureInfo info; // upright
    bool found = false; // the details below were read (the list had none)
    FileListEntry details;
};
// Reads what an examination needs of a file: safe on any thread, touches nothing shared.
// wantDetails: the list has not read the file's date, size and attributes.
RowExamination ExamineRowFile(const QString& folder, const QString& name, bool upright, bool wantDetails);
// Appends the entries of an examined row at the end of CatalogList (and of the display order
// when chosen), as the hand-over would have; an archive is extracted here. The row must still
// be the one examined. Returns the entries added.
int AddExaminedRow(AppContext& app, FileListState& list, CatalogListState& cat, const RowExamination& x);
// The rows a hand-over left for the catalog to examine, in list order: those chosen whose
// catalog position is still 0. Their examinations carry only row, k, name and chosen.
QList<RowExamination> RowsLeftToExamine(const FileListState& list);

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

// How much of the list a hand-over examines. Whole: every chosen row, before the catalog opens.
// FirstPicture: the rows up to the first that gives a picture (so the catalog is opened only when
// it has something to show); the catalog examines the rest off the UI thread (RowsLeftToExamine)
// while its window is already up.
enum class HandOver { Whole, FirstPicture };

// Turns the selected rows (every row when none or all are selected) into CatalogList and
// DisplayOrder; an archive's pictures become entries of their own when LHADisp is on. With
// archiveRow >= 0 only that archive's pictures are taken (an archive opened by double-click), and
// the list remembers it (CatalogArchive) for the builds after a change; an opening from the list
// clears it first. Returns the entries made.
int BuildCatalogList(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow = -1,
    HandOver how = HandOver::Whole);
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
PrepareResult PrepareCatalog(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow = -1,
    HandOver how = HandOver::Whole);
PrepareResult PrepareCatalog(AppContext& app, ListProgressHost* progress, HandOver how = HandOver::Whole);

} // namespace nubo
