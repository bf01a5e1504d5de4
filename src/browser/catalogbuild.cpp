/*
 * Builds the catalog, the list of pictures picked from the main file list, into CatalogList and
 * DisplayOrder. buildCatalogList walks the rows in RowOrder and calls AddCatalogEntry for each
 * chosen row. That call sends an "lzh" row to LzhImageStore, which extracts the archive, keeps its
 * pictures and removes the work folder, and a picture row to ImageStoreProc. A FirstPicture
 * hand-over stops at the first picture; the other rows are added later through RowsLeftToExamine,
 * ExamineRowFile and AddExaminedRow, or one row at a time by CheckNextListRow after
 * ResetCatalogChecking. FileListEntry.catalogPosition is the state they share: 0 means not
 * examined, -1 means examined with nothing to show, and a positive value is the entry's position.
 */
#include "browser/catalogbuild.h"

#include "browser/mainlist.h"

#include "archive/workextract.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/textfile.h"
#include "imaging/fileinfo.h"
#include "imaging/loadpicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

namespace nubo {

namespace {

// Size and depth of an icon or MAG picture, which the probe does not report: the loader decodes it.
bool loadedFacts(const QString& path, const QString& ext, CatalogEntry& e)
{
    // Only these two extensions are decoded; for any other the file is not opened and e is left as
    // it was.
    if (ext != QLatin1String("ico") && ext != QLatin1String("mag"))
        return false;
    LoadOptions o;
    o.upright = false;
    const LoadedPicture lp = LoadPicture(path, o);
    // A null image or a placeholder counts as a failure, and no field of e is written.
    if (lp.image.isNull() || lp.placeholder)
        return false;
    e.width = lp.image.width();
    e.height = lp.image.height();
    e.bits = lp.image.depth();
    // Each of the two kinds gets a format code of its own, so later checks for formatCode == 0 see
    // the facts as present.
    e.formatCode = ext == QLatin1String("ico") ? 80 : 81;
    return true;
}

// The details the list already read.
void takeDetails(CatalogEntry& e, const FileListEntry& fe)
{
    e.extension = fe.extension;
    e.dateText = fe.dateText;
    e.size = fe.size;
    e.attributes = fe.attributes;
}

} // namespace

QList<ArchivePicture> LzhExractChk(const QString& workDir, const QString& archive, QString* workFolder)
{
    QList<ArchivePicture> out;
    QList<lha::WorkFile> files;
    // Cleared first, so a failed extraction hands back an empty folder name rather than one left
    // over from before.
    workFolder->clear();
    if (lha::WorkExtractAll(workDir, archive, workFolder, &files) != 0)
        return out;
    QSet<QString> names;
    for (const lha::WorkFile& f : std::as_const(files)) {
        const QString name = FileNamePart(f.path);
        // Pictures only; an archive inside the archive is not opened.
        if (names.contains(name) || ExtensionPart(name) == QLatin1String("lzh") || !IsPictureFile(f.path, false)) {
            QFile::remove(f.path);
            continue;
        }
        names.insert(name);
        ArchivePicture p;
        p.name = name;
        p.path = f.path;
        PictureInfo info;
        // When the probe fails, width, height, bits and formatCode stay 0, and LzhImageStore takes
        // formatCode 0 as its cue to decode the copy.
        if (GetUprightInfo(f.path, &info) == 0) {
            p.width = info.width;
            p.height = info.height;
            p.bits = info.bits;
            p.formatCode = info.format;
        }
        out << p;
    }
    return out;
}

void RemoveArchiveWork(const QString& workDir, const QString& workFolder)
{
    lha::RemoveWorkFiles(workDir, workFolder);
}

int LzhImageStore(AppContext& app, CatalogListState& cat, FileListState& list, int row, int k, int& count)
{
    FileListEntry& fe = list.FileList[k];
    const QString path = JoinPath(list.ListFolder, fe.name);
    QString work;
    const QList<ArchivePicture> pictures = LzhExractChk(app.settings.env.WorkDir, path, &work);
    // A successful extraction with no pictures still leaves a folder behind, so it is removed here
    // too; count is unchanged.
    if (pictures.isEmpty()) {
        RemoveArchiveWork(app.settings.env.WorkDir, work);
        return 0;
    }
    CatalogEntry t;
    t.name = fe.name;
    if (list.DetailsLoaded) {
        takeDetails(t, fe);
    } else {
        t.extension = ExtensionPart(fe.name);
    }
    // -1 when the catalog takes every file, else the row's own selected value.
    t.chosen = list.CatalogAllFiles ? -1 : fe.selected;
    // One position for every member, that of the first: the selection refresh finds them all
    // through the archive's row, and no plain picture shares it.
    t.position = count + 1;
    t.listRow = row;
    // Example: with count 4 and three pictures, all three entries and the archive row carry
    // position 5, and count ends at 7.
    fe.catalogPosition = count + 1;
    for (const ArchivePicture& p : pictures) {
        ++count;
        CatalogEntry e = t;
        e.archiveName = fe.name;
        e.name = p.name;
        e.width = p.width;
        e.height = p.height;
        e.bits = p.bits;
        e.formatCode = p.formatCode;
        e.informationFetched = 1;
        // The date, size and attributes come from the extracted copy on disk, through a scratch
        // list entry named after it. The result of the read is ignored.
        FileListEntry work;
        work.name = FileNamePart(p.path);
        (void)FillEntryDetails(work, DirectoryPart(p.path));
        e.dateText = work.dateText;
        e.size = work.size;
        e.attributes = work.attributes;
        // Done while the extracted copy still exists, since the folder is removed right after the
        // loop.
        if (e.formatCode == 0)
            (void)loadedFacts(p.path, ExtensionPart(p.name), e);
        cat.CatalogList << e;
    }
    RemoveArchiveWork(app.settings.env.WorkDir, work);
    return int(pictures.size());
}

int ImageStoreProc(CatalogListState& cat, FileListState& list, int row, int k, int& count)
{
    FileListEntry& fe = list.FileList[k];
    int error = 0;
    // Incremented first, so positions start at 1: with count 0 the entry gets position 1.
    ++count;
    CatalogEntry e;
    e.position = count;
    e.name = fe.name;
    if (list.DetailsLoaded) {
        takeDetails(e, fe);
    } else {
        e.extension = ExtensionPart(fe.name);
        // By the exact name: a Shift-JIS picture is as present as any other.
        FileListEntry listed;
        listed.name = fe.name;
        // A failed read sets ErrFileNotFound, but the entry is still appended below.
        if (!FillEntryDetails(listed, list.ListFolder))
            error = ErrFileNotFound;
        else
            takeDetails(e, listed);
    }
    e.chosen = list.CatalogAllFiles ? -1 : fe.selected;
    e.listRow = row;
    fe.catalogPosition = count;
    // The header is read later, with the picture (FetchEntryInfo): the catalog opens at once.
    e.informationFetched = 0;
    cat.CatalogList << e;
    return error;
}

bool FetchEntryInfo(CatalogEntry& e, const QString& folder, bool upright)
{
    // Already fetched: returns true without touching the disk.
    if (e.informationFetched != 0)
        return true;
    if (!e.archiveName.isEmpty())
        return false; // a member's facts come from its extraction
    const QString path = JoinPath(folder, e.name);
    PictureInfo info;
    // The probe counts only with bits above 0 and a nonzero format; anything less falls back to
    // decoding ico and mag files.
    if (GetUprightInfo(path, &info, upright) == 0 && info.bits > 0 && info.format != 0) {
        e.width = info.width;
        e.height = info.height;
        e.bits = info.bits;
        e.formatCode = info.format;
    } else if (!loadedFacts(path, ExtensionPart(e.name), e)) { // kinds the probe does not report
        return false; // a file not recognised keeps the facts it had
    }
    e.informationFetched = 1;
    return true;
}

void FetchCatalogInfo(CatalogListState& cat, const QString& folder, bool upright)
{
    // Only entries in the display order are read, and an index outside CatalogList is skipped.
    for (int k : std::as_const(cat.DisplayOrder))
        if (k >= 0 && k < cat.CatalogList.size())
            (void)FetchEntryInfo(cat.CatalogList[k], folder, upright);
}

void RebuildDisplayOrder(CatalogListState& cat, bool allFiles)
{
    cat.DisplayOrder.clear();
    for (int i = 0; i < cat.CatalogList.size(); ++i)
        if (allFiles || cat.CatalogList[i].chosen != 0)
            cat.DisplayOrder << i;
    // EntryCount always follows the size of the display order.
    cat.EntryCount = int(cat.DisplayOrder.size());
}

int AddCatalogEntry(AppContext& app, FileListState& list, CatalogListState& cat, int row, int k, int& count, int isPicture)
{
    const int before = count;
    const QString name = list.FileList[k].name;
    const QString path = JoinPath(list.ListFolder, name);
    // An "lzh" row never reaches ImageStoreProc: with LHADisp off it adds nothing and is marked -1
    // below.
    if (ExtensionPart(name) == QLatin1String("lzh")) {
        if (app.settings.select.LHADisp)
            LzhImageStore(app, cat, list, row, k, count);
    } else if (isPicture >= 0 ? isPicture != 0 : IsPictureFile(path, app.settings.select.LHADisp)) {
        const int err = ImageStoreProc(cat, list, row, k, count);
        if (err != 0) {
            QString title = QStringLiteral("ImageStoreProc err=") + QString::number(err) + QStringLiteral(" fn=") + path;
            ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
        }
    }
    // This also covers an archive that held no pictures and a row that is not a picture.
    if (count == before)
        list.FileList[k].catalogPosition = -1; // examined: nothing to show
    return count - before;
}

RowExamination ExamineRowFile(const QString& folder, const QString& name, bool upright, bool wantDetails)
{
    RowExamination x;
    x.name = name;
    const QString ext = ExtensionPart(name);
    // Returns before any disk access; its members are only extracted when AddExaminedRow appends
    // the row.
    if (ext == QLatin1String("lzh")) {
        x.archive = true; // a picture only through its members
        return x;
    }
    const QString path = JoinPath(folder, name);
    // One header read answers both questions: IsPictureFile's and the entry's facts.
    const int rc = GetUprightInfo(path, &x.info, upright);
    x.picture = IsPictureInfo(path, rc, x.info);
    if (!x.picture)
        return x;
    // The same test FetchEntryInfo applies, so a row read here needs no second read later.
    x.infoRead = rc == 0 && x.info.bits > 0 && x.info.format != 0;
    if (!x.infoRead) {
        // A scratch entry, used only to reuse loadedFacts for ico and mag files.
        CatalogEntry e;
        if (loadedFacts(path, ext, e)) {
            x.info.width = e.width;
            x.info.height = e.height;
            x.info.bits = e.bits;
            x.info.format = e.formatCode;
            x.infoRead = true;
        }
    }
    if (wantDetails) {
        x.details.name = name;
        x.found = FillEntryDetails(x.details, folder);
    }
    return x;
}

int AddExaminedRow(AppContext& app, FileListState& list, CatalogListState& cat, const RowExamination& x)
{
    // A file index that no longer exists adds nothing.
    if (x.k < 0 || x.k >= list.FileList.size())
        return 0;
    // The row as it is now (the list may have been sorted since).
    int row = x.row;
    // If the recorded row no longer holds this file, RowOrder is searched; a file gone from it
    // gets row -1.
    if (list.RowOrder.value(row, -1) != x.k)
        row = int(list.RowOrder.indexOf(x.k));
    // New entries continue after the existing ones: with 10 entries, a picture gets position 11 at
    // index 10.
    int count = int(cat.CatalogList.size());
    const int before = count;
    if (x.archive) {
        (void)AddCatalogEntry(app, list, cat, row, x.k, count, 0);
    } else if (!x.picture) {
        list.FileList[x.k].catalogPosition = -1;
    } else {
        FileListEntry& fe = list.FileList[x.k];
        CatalogEntry e;
        e.position = ++count;
        e.name = fe.name;
        if (list.DetailsLoaded) {
            takeDetails(e, fe);
        } else {
            e.extension = ExtensionPart(fe.name);
            if (x.found)
                takeDetails(e, x.details);
        }
        e.listRow = row;
        fe.catalogPosition = count;
        if (x.infoRead) {
            e.width = x.info.width;
            e.height = x.info.height;
            e.bits = x.info.bits;
            e.formatCode = x.info.format;
            e.informationFetched = 1;
        }
        cat.CatalogList << e;
        // The entry is kept and reported in the same form AddCatalogEntry uses.
        if (!list.DetailsLoaded && !x.found) {
            QString title = QStringLiteral("ImageStoreProc err=") + QString::number(ErrFileNotFound)
                + QStringLiteral(" fn=") + JoinPath(list.ListFolder, fe.name);
            ShowErrorBox(app.prompter, ErrFileNotFound, title, app.ops.OperationCode);
        }
    }
    // chosen comes from the examination, replacing what LzhImageStore set; only nonzero entries
    // join the display order.
    for (int i = before; i < count; ++i) {
        CatalogEntry& e = cat.CatalogList[i];
        e.chosen = x.chosen;
        if (e.chosen != 0)
            cat.DisplayOrder << i;
    }
    cat.EntryCount = int(cat.DisplayOrder.size());
    // PictureCount grows by the entries added rather than being recounted.
    list.PictureCount += count - before;
    return count - before;
}

QList<RowExamination> RowsLeftToExamine(const FileListState& list)
{
    QList<RowExamination> out;
    for (int r = 0; r < list.RowCount(); ++r) {
        const int k = list.RowOrder[r];
        const FileListEntry& fe = list.FileList[k];
        // Rows already handed over or marked -1 are skipped, and so are unselected rows unless the
        // catalog takes every file.
        if (fe.catalogPosition != 0 || (fe.selected == 0 && !list.CatalogAllFiles))
            continue;
        RowExamination x;
        x.row = r;
        x.k = k;
        x.name = fe.name;
        // As the hand-over chooses: every row when none is selected, else the selected ones.
        x.chosen = list.SelectedCount == 0 ? -1 : fe.selected;
        out << x;
    }
    return out;
}

void ResetCatalogChecking(FileListState& list, CatalogListState& cat)
{
    // True when no file or every file is selected.
    list.CatalogAllFiles = list.SelectedCount == 0 || list.SelectedCount == list.FileCount();
    list.CatalogPagesFrozen = false;
    // Every row goes back to "not examined", so CheckNextListRow looks at each of them again.
    for (FileListEntry& fe : list.FileList)
        fe.catalogPosition = 0;
    cat.CatalogList.clear();
    cat.DisplayOrder.clear();
    cat.EntryCount = 0;
    cat.CatalogSortKey = 0;
    cat.CatalogSortOrder = 1;
}

int CheckNextListRow(AppContext& app, FileListState& list, CatalogListState& cat, CatalogChecking& checking)
{
    const int n = list.RowCount();
    int added = 0;
    if (!checking.ListExhausted && checking.NextListRow >= 0 && checking.NextListRow < n) {
        // The row advances even when it is skipped, so each call looks at exactly one row.
        const int row = checking.NextListRow++;
        const int k = list.RowOrder[row];
        const FileListEntry& fe = list.FileList[k];
        // A row already handed over (the list sorted again meanwhile) is not added twice.
        if ((!checking.selectionOnly || fe.selected != 0) && fe.catalogPosition == 0) {
            int count = int(cat.CatalogList.size());
            added = AddCatalogEntry(app, list, cat, row, k, count);
            // Example: with 5 entries and 2 added, count is 7 and indices 5 and 6 are shown with
            // chosen -1.
            for (int i = count - added; i < count; ++i) {
                cat.CatalogList[i].chosen = -1;
                cat.DisplayOrder << i;
            }
            cat.EntryCount = int(cat.DisplayOrder.size());
        }
    }
    // A NextListRow already at or past the end marks the list exhausted; a negative one neither
    // examines a row nor exhausts the list.
    if (checking.NextListRow >= n)
        checking.ListExhausted = true;
    return added;
}

void RelinkCatalogRows(FileListState& list, CatalogListState& cat)
{
    QHash<QString, int> rowOf;
    // When two rows share a name, the later row wins.
    for (int r = 0; r < list.RowCount(); ++r)
        rowOf.insert(list.FileList[list.RowOrder[r]].name, r);
    for (CatalogEntry& e : cat.CatalogList) {
        // The name on disk: the archive's for a member, else the former name when one is set, else
        // the entry's own name.
        const QString disk = !e.archiveName.isEmpty() ? e.archiveName : !e.formerName.isEmpty() ? e.formerName : e.name;
        const int r = rowOf.value(disk, -1);
        e.listRow = r; // -1: its row is gone
        if (r < 0)
            continue;
        FileListEntry& fe = list.FileList[list.RowOrder[r]];
        // Only a position still at 0 is filled, so an archive row keeps the one position its
        // members share.
        if (fe.catalogPosition == 0)
            fe.catalogPosition = e.position;
    }
}

// Which rows to hand over are pictures (IsPictureFile reads each file's header), asked on
// several threads at once: the questions wait on the disk, not on the processor. -1 for rows
// not handed over.
static QList<char> probePictures(const FileListState& list, bool lhaDisp)
{
    const int n = list.RowCount();
    // -1 stays for rows that are not handed over; the tasks fill only chosen rows.
    QList<char> out(n, char(-1));
    QThreadPool pool;
    pool.setMaxThreadCount(8);
    // Each task writes only its own range of 16 answers, so no two threads write the same element.
    char* answers = out.data();
    constexpr int kChunk = 16;
    for (int begin = 0; begin < n; begin += kChunk) {
        pool.start([&list, answers, lhaDisp, begin, end = std::min(n, begin + kChunk)] {
            for (int j = begin; j < end; ++j) {
                const FileListEntry& fe = list.FileList[list.RowOrder[j]];
                if (fe.selected != 0 || list.CatalogAllFiles)
                    answers[j] = IsPictureFile(JoinPath(list.ListFolder, fe.name), lhaDisp) ? 1 : 0;
            }
        });
    }
    // The tasks hold list and a raw pointer into out, so they must all finish before out is
    // returned.
    pool.waitForDone();
    return out;
}

static int buildCatalogList(AppContext& app, FileListState& list, CatalogListState& cat, ListProgressHost* progress,
    int archiveRow = -1, HandOver how = HandOver::Whole)
{
    // A later build with no row given goes back to the remembered archive, looked up by name.
    if (archiveRow < 0 && !list.CatalogArchive.isEmpty()) {
        // Built again after a change: still that one archive, wherever its row is now.
        for (int r = 0; r < list.RowCount() && archiveRow < 0; ++r)
            if (list.EntryOfRow(r)->name == list.CatalogArchive)
                archiveRow = r;
        if (archiveRow < 0)
            archiveRow = list.RowCount(); // gone: nothing to show
    }
    if (archiveRow >= 0) {
        // One double-clicked archive: its pictures, whatever LHADisp says.
        cat.CatalogList.clear();
        cat.CatalogSortKey = 0;
        cat.CatalogSortOrder = 1;
        int count = 0;
        for (FileListEntry& fe : list.FileList)
            fe.catalogPosition = -1; // no other row is the catalog's to examine
        list.CatalogAllFiles = true; // every member is chosen
        if (archiveRow < list.RowCount()) {
            list.CatalogArchive = list.EntryOfRow(archiveRow)->name;
            LzhImageStore(app, cat, list, archiveRow, list.RowOrder[archiveRow], count);
        }
        // The next opening builds from the whole list again.
        list.CatalogAllFiles = false;
        list.PictureCount = count;
        // With nothing found, CancelMark is set and 0 returned, and the catalog is not opened.
        if (count == 0) {
            app.ops.CancelMark = true;
            return 0;
        }
        RebuildDisplayOrder(cat, true);
        return count;
    }
    const int n = list.RowCount();
    // The same rule ResetCatalogChecking applies.
    list.CatalogAllFiles = list.SelectedCount == 0 || list.SelectedCount == list.FileCount();
    cat.CatalogList.clear();
    cat.CatalogSortKey = 0;
    cat.CatalogSortOrder = 1;
    for (FileListEntry& fe : list.FileList)
        fe.catalogPosition = 0; // not examined
    int count = 0;
    if (how == HandOver::FirstPicture) {
        // Nothing here grows with the folder: the rows after the first picture are the catalog's
        // to examine once its window is up.
        for (int j = 0; j < n && count == 0; ++j) {
            const int k = list.RowOrder[j];
            if (list.FileList[k].selected != 0 || list.CatalogAllFiles)
                AddCatalogEntry(app, list, cat, j, k, count);
        }
    } else {
        // The bar is shown only when a progress host is given and NOCHKView is off.
        const bool shown = progress && !app.settings.select.NOCHKView;
        if (shown)
            progress->ShowProgress(QStringLiteral("画像ファイルを検索中...."), true);
        // All headers are read concurrently first; the walk below then only looks up each row's
        // answer.
        const QList<char> pictures = probePictures(list, app.settings.select.LHADisp);
        QElapsedTimer tick;
        tick.start();
        for (int j = 0; j < n; ++j) {
            const int k = list.RowOrder[j];
            const FileListEntry& fe = list.FileList[k];
            if (fe.selected != 0 || list.CatalogAllFiles)
                AddCatalogEntry(app, list, cat, j, k, count, pictures.value(j, -1));
            else
                list.FileList[k].catalogPosition = -1; // not chosen: nothing to examine later
            // The bar moves a few times a second at most: drawing it per file cost more than the files.
            if (shown && (tick.elapsed() >= 40 || j + 1 == n)) {
                // 64-bit arithmetic keeps the percentage from overflowing: j 49 of n 200 gives 25.
                // n is at least 1 inside the loop.
                progress->StepProgress(int((j + 1) * 100LL / n), fe.name);
                tick.restart();
            }
        }
        if (shown)
            progress->CloseProgress();
    }
    list.PictureCount = count;
    if (count == 0) {
        app.ops.CancelMark = true;
        return 0;
    }
    RebuildDisplayOrder(cat, list.CatalogAllFiles);
    return count;
}

void UpdateCatalogChoice(FileListState& list, CatalogListState& cat)
{
    // Matched by catalog position rather than by walking both lists side by side, so a list
    // sorted again since the hand-over still finds its entries, and the walk always ends.
    QHash<int, int> selectedAt;
    // Members of one archive share a position, so one lookup gives them all the archive row's
    // selection.
    for (const FileListEntry& fe : list.FileList)
        if (fe.catalogPosition > 0)
            selectedAt.insert(fe.catalogPosition, fe.selected);
    for (CatalogEntry& e : cat.CatalogList) {
        // With nothing selected, every entry is shown (-1).
        if (list.SelectedCount == 0)
            e.chosen = -1;
        else
            e.chosen = selectedAt.value(e.position, 0);
    }
    // allFiles false: entries whose chosen is 0 leave the display order.
    RebuildDisplayOrder(cat, false);
}

static PrepareResult prepareCatalog(AppContext& app, FileListState& list, CatalogListState& cat,
    ListProgressHost* progress, int archiveRow = -1, HandOver how = HandOver::Whole)
{
    PrepareResult r;
    SelectOptions& so = app.settings.select;
    if (so.SaveStamp) {
        r.asked = true;
        const Answer a = app.prompter.Ask(QStringLiteral("JPEGの縮小を保持するにチェックがあります。\r\n"
                                                         "チェックがあると表示速度が遅くなります。\r\n"
                                                         "チェックを無視しますか？"),
            Buttons::YesNoCancel, Icon::Exclamation, QString());
        // Any answer other than Yes or No returns before anything is built, with asked true and
        // cancelled false.
        if (a != Answer::Yes && a != Answer::No)
            return r;
        // The setting is saved and marked as kept before it may be turned off; Yes clears it, No
        // leaves it on.
        cat.SavedSaveStamp = so.SaveStamp;
        cat.SaveStampKept = true;
        if (a == Answer::Yes)
            so.SaveStamp = false;
    }
    int made = 0;
    // When the catalog takes every file and no archive was opened, the existing list is only
    // refreshed, not rebuilt.
    if (list.CatalogAllFiles && archiveRow < 0) {
        UpdateCatalogChoice(list, cat);
        made = int(cat.CatalogList.size());
    } else {
        made = buildCatalogList(app, list, cat, progress, archiveRow, how);
        // Read after the build, where CancelMark is set when nothing was found.
        r.cancelled = app.ops.CancelMark;
    }
    // Example: 120 rows and 37 entries give "120(37)".
    r.panel4 = QString::number(list.RowCount()) + QLatin1Char('(') + QString::number(made) + QLatin1Char(')');
    return r;
}

int BuildCatalogList(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow, HandOver how)
{
    return buildCatalogList(app, rows.State(), rows.Catalog(), progress, archiveRow, how);
}

// Works on the shared list and catalog held by app.browser.
int BuildCatalogList(AppContext& app, ListProgressHost* progress)
{
    return buildCatalogList(app, app.browser.list, app.browser.catalog, progress);
}

PrepareResult PrepareCatalog(AppContext& app, MainList& rows, ListProgressHost* progress, int archiveRow, HandOver how)
{
    return prepareCatalog(app, rows.State(), rows.Catalog(), progress, archiveRow, how);
}

PrepareResult PrepareCatalog(AppContext& app, ListProgressHost* progress, HandOver how)
{
    return prepareCatalog(app, app.browser.list, app.browser.catalog, progress, -1, how);
}

} // namespace nubo
