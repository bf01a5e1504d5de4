#pragma once
#include "catalog/catalogcommands.h"
#include "catalog/checkingfill.h"
#include "fileops/thumbqueue.h"

#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>

namespace nubo {

class AppContext;
class CatalogModel;

// How the catalog's lists meet the main window's (set by whoever opens the catalog).
struct CatalogListHooks {
    std::function<bool()> showsMainFolder; // the catalog shows the main window's folder, list current
    std::function<void()> rebuildMainList; // lists the main window's folder again
    std::function<void()> rebuildCatalogList; // hands the main list over again
};

// The one updater of the catalog model's pages. A page is filled in three phases:
//
//  1. Hand-over: the entries the main window handed over are the display order; the positions
//     of the page already in it go into their cells at once (the model's FillCell).
//  2. Examining: with checking on (NOCHKView), a position beyond the display order waits for
//     the next rows of the main list to be examined, a slice at a time between events
//     (CheckingFill); each row may add several entries.
//  3. Thumbnails: each filled cell's thumbnail is made on the queue's workers; as it comes in,
//     the facts read on the way (size, depth, format, date) are written into its entry and
//     ThumbnailShown hands the picture to the window.
//
// After files changed (RefreshAfterFileChange) the hand-over is done again: renames made in
// place are applied, both lists rebuilt or reconciled, and the counters taken again.
// Nothing here touches a widget: the window listens to the signals.
class CatalogFill : public QObject {
    Q_OBJECT
public:
    CatalogFill(AppContext& app, CatalogModel& model, QObject* parent = nullptr);
    ~CatalogFill() override;

    // The catalog opened on a new hand-over: with checking on nothing is examined yet; without,
    // the rows the hand-over left are examined on worker threads (CheckingFill::StartExamining).
    void ResetChecking(bool checking);
    // The rows the hand-over left are still being examined: the display order is not complete.
    bool Examining() const { return checking_.Examining(); }
    // Waits for the rest of the examination (a command acts on the whole list).
    void FinishExamining() { checking_.FinishExamining(); }
    // Fills cells 1 ... createdCells of a page (phases 1 to 3); `checking` examines the main list.
    void Start(int page, int cellsPerPage, int createdCells, int skipCache, bool checking);
    // The filled cells (or the selected ones) made again, from the cache or not.
    void Redisplay(bool selectedOnly, int skipCache);
    // Drops whatever is outstanding; the cells stay as they are.
    void Cancel();
    // Stops a fill where it is: cells whose thumbnail had not come are emptied. False when
    // nothing was being filled.
    bool Stop();
    bool Busy() const { return queue_.Busy() || checking_.Running(); }
    // The rest of the folder into the cache, the following pages first.
    void StartAhead(int cellsPerPage);
    void StopAhead(bool wait) { queue_.StopAhead(wait); }
    void WaitForIdle() { queue_.WaitForIdle(); }

    // The main list was listed again: a checking fill examines no further rows of it.
    void MainListRebuilt();
    // Whether rows of the main list may still be examined.
    bool RowsLeft() const { return checking_.RowsLeft(); }
    CatalogChecking& Checking() { return checking_.State(); }

    // The renames made in place applied to the files (a failure is told, the others go on).
    // False when none was pending.
    bool ApplyRenames(const CatalogArchiveHooks& archives);
    // After a command changed files: renames applied, the lists rebuilt or reconciled with
    // what is gone, the counters taken again. Returns the page to show: `page` again, or 1
    // when its first position is past the end now.
    int RefreshAfterFileChange(
        const CatalogListHooks& lists, const CatalogArchiveHooks& archives, bool checking, int page, int cellsPerPage);

    int Shown() const { return shown_; } // the display positions shown so far, counted from 1
    int PageFirst() const { return pageFirst_; }
    ThumbnailQueue& Queue() { return queue_; }
    QString Folder() const;

signals:
    // A cell's thumbnail came in (null when nothing could be shown).
    void ThumbnailShown(int cell, const QImage& image);
    // Another cell is shown: "表示画像数(shown/EntryCount)".
    void Progress(const QString& text);
    // Every thumbnail of the page is in (not sent after Stop or Cancel).
    void PageFilled();
    // The examining ended: the pages the scroll bar reaches may have changed.
    void RangeChanged();
    // The rows the hand-over left are all examined (the display order is complete).
    void ListExamined();
    // A picture file now carries a stamp (the old version went to the trash).
    void StampSaved(const QString& path);
    // A stamp could not be saved into a picture.
    void StampFailed(const QString& path, int error);
    // The loader has a notice (1 GIF, 2 Photoshop transparency) about an entry's picture.
    void Notice(int entry, int notice);
    // Every picture of the list has its cache file.
    void FolderCached();

private:
    void cellFound(int cell, int entry);
    void checkingFinished();
    void thumbnailReady(quint64 batch, int cell, int entry, const ThumbnailResult& r);
    void progress();

    AppContext& app_;
    CatalogModel& model_;
    ThumbnailQueue queue_;
    CheckingFill checking_;
    QSet<int> arrived_; // cells whose thumbnail came in
    quint64 batch_ = 0;
    int pageFirst_ = 0;
    int shown_ = 0;
    int skipCache_ = 0;
};

} // namespace nubo
