/*
 * Drives the filling of catalog pages by joining a ThumbnailQueue, which makes thumbnails on
 * workers, to a CheckingFill, which finds cells while the main list is examined, and passing
 * results to the window as signals. Start either fills at once the cells that PageJobs gives and
 * starts a batch, or opens an empty batch that cellFound feeds job by job until checkingFinished
 * seals it. Every result carries its batch number, and results from any batch but batch_ are
 * dropped, so a replaced fill cannot write into the page. Each result updates its entry, arrived_
 * and shown_; Stop uses arrived_ to empty the cells still waiting. RefreshAfterFileChange applies
 * pending renames, rebuilds or reconciles both lists, and works out the page to show.
 */
#include "catalog/catalogfill.h"

#include "browser/catalogbuild.h"
#include "catalog/cataloggrid.h"
#include "catalog/catalogmodel.h"
#include "catalog/pagejobs.h"
#include "core/appcontext.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/timeline.h"

namespace nubo {

CatalogFill::CatalogFill(AppContext& app, CatalogModel& model, QObject* parent)
    : QObject(parent)
    , app_(app)
    , model_(model)
    , checking_(app)
{
    connect(&queue_, &ThumbnailQueue::Ready, this, &CatalogFill::thumbnailReady);
    // Only the current batch finishing means this page is complete; an older batch's Finished is
    // ignored.
    connect(&queue_, &ThumbnailQueue::Finished, this, [this](quint64 batch) {
        if (batch == batch_)
            emit PageFilled();
    });
    connect(&queue_, &ThumbnailQueue::AheadFinished, this, [this] {
        Milestone("folder-cached");
        emit FolderCached();
    });
    connect(&checking_, &CheckingFill::CellFound, this, &CatalogFill::cellFound);
    connect(&checking_, &CheckingFill::Finished, this, &CatalogFill::checkingFinished);
    // Examining the leftover rows changes how many positions exist, so the range is announced as
    // well.
    connect(&checking_, &CheckingFill::Examined, this, [this] {
        emit RangeChanged();
        emit ListExamined();
    });
}

CatalogFill::~CatalogFill()
{
    checking_.Cancel();
    queue_.Cancel();
}

QString CatalogFill::Folder() const
{
    // The trailing slash is dropped so that JoinPath and the comparison with ListFolder see the
    // same form.
    return WithoutTrailingSlash(app_.browser.list.CurrentFolder);
}

void CatalogFill::ResetChecking(bool checking)
{
    checking_.Cancel();
    const FileListState& list = app_.browser.list;
    if (checking)
        checking_.State() = CatalogChecking { 0, false, !list.CatalogAllFiles };
    else
        checking_.StartExamining(); // the rows the hand-over left, while the window is up
}

void CatalogFill::Cancel()
{
    checking_.Cancel();
    queue_.Cancel();
}

void CatalogFill::Start(int page, int cellsPerPage, int createdCells, int skipCache, bool checking)
{
    // Cancelling first, and then replacing batch_, makes late results from the previous fill fail
    // the batch test.
    Cancel();
    arrived_.clear();
    skipCache_ = skipCache;
    const PageRange range = PageRangeOf(page, cellsPerPage);
    pageFirst_ = range.first;
    // shown_ counts display positions. If the page starts at 41, it starts at 40, and each
    // arriving thumbnail adds one.
    shown_ = range.first - 1;
    if (checking) {
        // Phases 1 and 2: the cells come one by one as the main list is examined.
        batch_ = queue_.Begin(ThumbnailOptions::From(app_));
        checking_.Start(page, cellsPerPage, createdCells);
        return;
    }
    const QList<ThumbnailJob> jobs = PageJobs(app_, Folder(), page, cellsPerPage, createdCells, skipCache);
    // Cells take their entries before any job is queued, so thumbnailReady always finds them
    // filled.
    for (const ThumbnailJob& j : jobs)
        model_.FillCell(j.cell, j.entry);
    if (!jobs.isEmpty())
        progress();
    batch_ = queue_.Start(ThumbnailOptions::From(app_), jobs);
}

void CatalogFill::cellFound(int cell, int entry)
{
    const CatalogEntry* e = model_.Entry(entry);
    // Cells are 1-based; a cell out of range or an unknown entry is ignored.
    if (cell < 1 || cell > model_.cells.size() || !e)
        return;
    model_.FillCell(cell, entry);
    ThumbnailJob j;
    j.cell = cell;
    j.entry = entry;
    // skipCache_ is the value Start saved, so found cells honour the same cache choice as the
    // page.
    j.request = ThumbnailRequest::Of(app_, Folder(), *e, skipCache_);
    queue_.Add(j);
    progress();
}

void CatalogFill::checkingFinished()
{
    emit RangeChanged();
    // Sealing tells the queue that no more jobs will join this batch.
    queue_.Seal();
}

void CatalogFill::MainListRebuilt()
{
    FileListState& list = app_.browser.list;
    // This acts only with NOCHKView set, rows still left, and the pages not already frozen.
    if (!app_.settings.select.NOCHKView || checking_.State().ListExhausted || list.CatalogPagesFrozen)
        return;
    list.CatalogPagesFrozen = true;
    if (checking_.Running()) {
        // What was found keeps coming in; no further rows are examined.
        checking_.Cancel();
        // Sealing here lets thumbnails of the cells already found still arrive and finish the
        // page.
        checkingFinished();
    } else {
        emit RangeChanged();
    }
}

void CatalogFill::progress()
{
    emit Progress(ShownCountText(shown_, app_.browser.catalog.EntryCount));
}

void CatalogFill::thumbnailReady(quint64 batch, int cell, int entry, const ThumbnailResult& r)
{
    // Results of an older batch, or for a cell out of range, change nothing.
    if (batch != batch_ || cell < 1 || cell > model_.cells.size())
        return;
    CatalogListState& cat = app_.browser.catalog;
    if (entry >= 0 && entry < cat.CatalogList.size()) {
        // Phase 3: what the worker read on the way is the entry's now.
        CatalogEntry& e = cat.CatalogList[entry];
        bool changed = false;
        // Image facts are taken once, and only when the result carries both a depth and a format.
        if (e.informationFetched == 0 && r.info.bits > 0 && r.info.format != 0) {
            e.width = r.info.width;
            e.height = r.info.height;
            e.bits = r.info.bits;
            e.formatCode = r.info.format;
            e.informationFetched = 1;
            changed = true;
        }
        // A size of 0 marks an entry whose date is not yet known. The date comes from the
        // modification time; the size is kept only when the worker read one.
        if (e.size == 0 && r.modified.isValid()) {
            e.dateText = r.modified.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
            if (r.size >= 0)
                e.size = r.size;
            changed = true;
        }
        if (changed)
            model_.EntryChanged(entry);
        const QString path = JoinPath(Folder(), e.name);
        if (r.stampSaved) {
            e.stampSaved = 1;
            emit StampSaved(path);
        }
        if (r.stampError != 0)
            emit StampFailed(path, r.stampError);
        if (r.notice != 0)
            emit Notice(entry, r.notice);
    }
    // The cell counts as arrived even when its entry index is invalid, so Stop will not empty it.
    arrived_.insert(cell);
    emit ThumbnailShown(cell, r.image);
    ++shown_;
    // The milestone counts within the page: with pageFirst_ 41, the first thumbnail gives 41 - 41
    // + 1 = 1.
    Milestone("thumbnail", shown_ - pageFirst_ + 1);
    progress();
}

bool CatalogFill::Stop()
{
    if (!Busy())
        return false;
    Cancel();
    // Cells whose thumbnail had not come stay as they were cleared.
    QList<int> empty;
    // Only cells holding an entry (entry >= 0) that got no thumbnail are dropped.
    for (int cell = 1; cell <= model_.cells.size(); ++cell)
        if (!arrived_.contains(cell) && model_.cells[cell - 1].entry >= 0)
            empty << cell;
    model_.DropCells(empty);
    progress();
    return true;
}

void CatalogFill::Redisplay(bool selectedOnly, int skipCache)
{
    QList<ThumbnailJob> jobs;
    for (int cell = 1; cell <= model_.FilledCells; ++cell) {
        const CatalogEntry* e = model_.EntryOfCell(cell);
        if (!e || (selectedOnly && !e->selected))
            continue;
        ThumbnailJob j;
        j.cell = cell;
        j.entry = model_.EntryOfCellIndex(cell);
        j.request = ThumbnailRequest::Of(app_, Folder(), *e, skipCache);
        jobs << j;
    }
    // Progress counts from the page start again, and the new batch makes results of any earlier
    // one stale.
    shown_ = pageFirst_ - 1;
    batch_ = queue_.Start(ThumbnailOptions::From(app_), jobs);
}

void CatalogFill::StartAhead(int cellsPerPage)
{
    // The ahead requests start from pageFirst_, so the following pages are cached first.
    queue_.StartAhead(ThumbnailOptions::From(app_), AheadRequests(app_, Folder(), pageFirst_, cellsPerPage));
}

bool CatalogFill::ApplyRenames(const CatalogArchiveHooks& archives)
{
    if (!model_.renamesPending)
        return false;
    for (const RenameFailure& f : ApplyPendingRenames(app_.browser.catalog, Folder(), archives)) {
        QString title = QStringLiteral("picViewunload Err=") + QString::number(f.error);
        ShowErrorBox(app_.prompter, f.error, title, app_.ops.OperationCode);
    }
    // The pending flag is cleared even when some renames failed; those entries keep their former
    // names.
    model_.renamesPending = false;
    return true;
}

int CatalogFill::RefreshAfterFileChange(
    const CatalogListHooks& lists, const CatalogArchiveHooks& archives, bool checking, int page, int cellsPerPage)
{
    CatalogListState& cat = app_.browser.catalog;
    const QString folder = Folder();
    // Renames made in place are applied first: the list is built again from the folder.
    ApplyRenames(archives);
    // The sort key and order are saved before the rebuilds and written back at the end, so the
    // catalog keeps its sort.
    const int key = cat.CatalogSortKey, order = cat.CatalogSortOrder;
    const bool mainFolder = lists.showsMainFolder && lists.showsMainFolder();
    FileListState& list = app_.browser.list;
    if (checking) {
        // The list is still being examined: what went leaves the display order, and the rows
        // that went with it are no longer counted in the main list built again.
        const bool rowsLeft = checking_.RowsLeft();
        const int rowsGone = DropDeletedEntries(cat, folder);
        if (mainFolder && lists.rebuildMainList) {
            lists.rebuildMainList();
            list.ListRebuilt = false; // both lists agree again
            RelinkCatalogRows(list, cat);
            // The pictures still selected here are selected in the new main list too.
            for (int k = 0; k < cat.CatalogList.size(); ++k)
                if (cat.CatalogList[k].selected)
                    model_.SyncMainListSelection(k, true);
            if (rowsLeft) {
                CatalogChecking& c = checking_.State();
                // The rows that went had already been examined, so the next row moves back by
                // their number; for example, 50 with 3 gone becomes 47.
                c.NextListRow = qMax(0, c.NextListRow - rowsGone);
                c.ListExhausted = c.NextListRow >= list.RowCount();
                // Unfreezing lets the examination go on into the rebuilt main list.
                list.CatalogPagesFrozen = false;
            }
        }
    } else {
        if (mainFolder) {
            if (lists.rebuildMainList)
                lists.rebuildMainList();
            if (lists.rebuildCatalogList)
                lists.rebuildCatalogList();
        } else {
            // The main list was listed again since the hand-over: the catalog keeps its list but
            // drops what is gone, and a main list of the same folder is listed again too.
            DropDeletedEntries(cat, folder);
            if (lists.rebuildMainList && WithoutTrailingSlash(list.ListFolder) == folder) {
                lists.rebuildMainList();
                RelinkCatalogRows(list, cat);
                list.ListRebuilt = false; // both lists agree again
            }
        }
        cat.CatalogSortKey = key;
        cat.CatalogSortOrder = order;
        SelListSort(cat, key, order);
    }
    // DropDeletedEntries and the rebuilds leave no delete mark counted.
    model_.DeleteMarkCount = 0;
    model_.RecountSelection();
    if (model_.CatalogMode != 2 && !model_.panel3.isEmpty() && !model_.panel3ShowsCondition)
        model_.SetPanel3(QString::number(model_.CatalogSelectedCount));
    model_.highlighted = 0;
    // For example, page 3 at 20 cells per page starts at 41. With EntryCount 35, page 1 is shown
    // instead.
    const int first = (page - 1) * cellsPerPage + 1;
    return first > cat.EntryCount ? 1 : page;
}

} // namespace nubo
