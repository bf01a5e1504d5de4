/*
 * Runs thumbnail jobs on a thread pool and reports the results on the queue's own thread. Each
 * batch has a number. Cancel and Begin raise it and publish it through a shared atomic, which
 * workers check before and after MakeThumbnail so that work of an older batch is dropped. Results
 * reach deliver through a queued invokeMethod. deliver counts down outstanding_ and emits Ready,
 * then emits Finished once the batch is sealed and nothing remains.
 */
#include "catalog/thumbqueue.h"

#include "catalog/cataloggrid.h"
#include "core/appcontext.h"

#include <QMetaObject>
#include <QThread>

namespace nubo {

QList<ThumbnailJob> PageJobs(const AppContext& app, const QString& folder, int page, int cellsPerPage,
    int createdCells, int skipCache)
{
    const CatalogListState& cat = app.browser.catalog;
    const PageRange range = PageRangeOf(page, cellsPerPage);
    QList<ThumbnailJob> jobs;
    int cell = 0;
    for (int p = range.first; range.first > 0 && p <= range.last && p <= cat.EntryCount; ++p) {
        if (++cell > createdCells)
            break;
        const int entry = cat.DisplayOrder.value(p - 1, -1);
        if (entry < 0 || entry >= cat.CatalogList.size())
            continue;
        ThumbnailJob j;
        j.cell = cell;
        j.entry = entry;
        j.request = ThumbnailRequest::Of(app, folder, cat.CatalogList[entry], skipCache);
        jobs << j;
    }
    return jobs;
}

ThumbnailQueue::ThumbnailQueue(QObject* parent, int threads)
    : QObject(parent)
    , current_(std::make_shared<std::atomic<quint64>>(0))
{
    qRegisterMetaType<nubo::ThumbnailResult>();
    // A thread count of 0 or less means the ideal count, and never fewer than one.
    pool_.setMaxThreadCount(threads > 0 ? threads : qMax(1, QThread::idealThreadCount()));
}

ThumbnailQueue::~ThumbnailQueue()
{
    // Cancel removes queued jobs and makes running ones skip delivery. waitForDone then lets
    // running workers end before the members they use go away.
    Cancel();
    pool_.waitForDone();
}

quint64 ThumbnailQueue::Start(const ThumbnailOptions& options, const QList<ThumbnailJob>& jobs)
{
    const quint64 batch = Begin(options);
    for (const ThumbnailJob& job : jobs)
        Add(job);
    Seal();
    return batch;
}

quint64 ThumbnailQueue::Begin(const ThumbnailOptions& options)
{
    // Cancelling raises batch_, so the number returned always belongs to a new batch.
    Cancel();
    options_ = options;
    open_ = true;
    return batch_;
}

void ThumbnailQueue::Add(const ThumbnailJob& job)
{
    if (!open_)
        return;
    // The job is counted before it starts, so Seal and deliver see it in flight.
    ++outstanding_;
    const quint64 batch = batch_;
    std::shared_ptr<std::atomic<quint64>> current = current_;
    // The options and job are copied into the task, so a later Begin cannot change work already
    // running.
    pool_.start([this, current, batch, options = options_, job] {
        if (current->load() != batch)
            return; // dropped before it began
        ThumbnailResult r = MakeThumbnail(options, job.request);
        // This is checked again after the slow MakeThumbnail, so a batch cancelled meanwhile posts
        // nothing.
        if (current->load() != batch)
            return;
        QMetaObject::invokeMethod(this, [this, batch, job, r] { deliver(batch, job.cell, job.entry, r); },
            Qt::QueuedConnection);
    });
}

void ThumbnailQueue::Seal()
{
    if (!open_)
        return;
    open_ = false;
    // Finished for an empty batch is posted rather than emitted, so it arrives after Start
    // returns. It is dropped if another batch has begun by then.
    if (outstanding_ == 0) {
        const quint64 batch = batch_;
        QMetaObject::invokeMethod(this, [this, batch] {
            if (batch == batch_)
                emit Finished(batch);
        }, Qt::QueuedConnection);
    }
}

void ThumbnailQueue::Cancel()
{
    ++batch_;
    current_->store(batch_);
    // Jobs not yet started are removed. Started ones run on, but their results fail the batch
    // check.
    pool_.clear();
    outstanding_ = 0;
    open_ = false;
}

void ThumbnailQueue::WaitForIdle()
{
    pool_.waitForDone();
}

void ThumbnailQueue::deliver(quint64 batch, int cell, int entry, const ThumbnailResult& result)
{
    if (batch != batch_)
        return;
    --outstanding_;
    emit Ready(batch, cell, entry, result);
    // The repeated batch check covers a Ready handler that starts a new batch.
    if (outstanding_ == 0 && !open_ && batch == batch_)
        emit Finished(batch);
}

} // namespace nubo
