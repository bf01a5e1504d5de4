/*
 * Runs thumbnail jobs on two thread pools: a page pool whose results come back to this object's
 * thread one by one, and a lower-priority pool that only fills the cache ahead. Each pool has a
 * batch number that only this object's thread raises; it also stores the number in a shared atomic
 * that queued workers read. A job whose batch is no longer current returns before it starts, or
 * drops its result. Results cross back through queued calls that check the batch again. A page
 * batch is Begin, Add for each job, then Seal; Start does all three.
 */
#include "fileops/thumbqueue.h"

#include <QMetaObject>
#include <QThread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nubo {

namespace {
// The work ahead yields to the page on screen and to the rest of the desktop: its threads run
// niced (Linux nices threads one by one).
void lowerThisThread()
{
    // Each thread is niced only once, on its first job ahead; the ahead pool has threads of its
    // own, so page jobs never run niced.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    (void)::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 10);
}
} // namespace

// Each job holds a copy of these shared counters, so a queued job can still read its counter after
// the object is gone.
ThumbnailQueue::ThumbnailQueue(QObject* parent, int threads)
    : QObject(parent)
    , current_(std::make_shared<std::atomic<quint64>>(0))
    , aheadCurrent_(std::make_shared<std::atomic<quint64>>(0))
{
    // Ready carries a ThumbnailResult through queued connections across threads, which needs the
    // type registered.
    qRegisterMetaType<nubo::ThumbnailResult>();
    pool_.setMaxThreadCount(threads > 0 ? threads : qMax(1, QThread::idealThreadCount()));
    ahead_.setMaxThreadCount(pool_.maxThreadCount());
}

ThumbnailQueue::~ThumbnailQueue()
{
    // Cancel makes queued jobs stale and clears them; the waits then let running jobs, which
    // capture this, end before the pools go.
    Cancel();
    pool_.waitForDone();
    ahead_.waitForDone();
}

void ThumbnailQueue::StartAhead(const ThumbnailOptions& options, const QList<ThumbnailRequest>& requests)
{
    StopAhead();
    if (requests.isEmpty())
        return;
    const quint64 batch = aheadBatch_;
    std::shared_ptr<std::atomic<quint64>> current = aheadCurrent_;
    aheadLeft_ = int(requests.size());
    // Each request is copied so it can be marked ensureOnly; nothing is reported for it, so facts
    // and header are not asked for.
    for (ThumbnailRequest r : requests) {
        r.ensureOnly = true;
        r.wantFacts = false;
        r.wantInfo = false;
        ahead_.start([this, current, batch, options, r] {
            if (current->load() != batch)
                return; // dropped before it began
            lowerThisThread();
            (void)MakeThumbnail(options, r);
            // Counting runs on this object's thread. With 3 requests, AheadFinished comes with the
            // third completion, unless StopAhead ran in between.
            QMetaObject::invokeMethod(this, [this, batch] {
                if (batch != aheadBatch_ || aheadLeft_ <= 0)
                    return;
                if (--aheadLeft_ == 0)
                    emit AheadFinished();
            }, Qt::QueuedConnection);
        });
    }
}

void ThumbnailQueue::StopAhead(bool wait)
{
    // The new number makes every queued and running job ahead stale; a running one still finishes
    // its file, but its completion is ignored.
    ++aheadBatch_;
    aheadCurrent_->store(aheadBatch_);
    ahead_.clear();
    aheadLeft_ = 0;
    if (wait)
        ahead_.waitForDone();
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
    Cancel();
    options_ = options;
    open_ = true;
    return batch_;
}

void ThumbnailQueue::Add(const ThumbnailJob& job)
{
    // Jobs added before Begin or after Seal or Cancel are dropped.
    if (!open_)
        return;
    ++outstanding_;
    const quint64 batch = batch_;
    std::shared_ptr<std::atomic<quint64>> current = current_;
    pool_.start([this, current, batch, options = options_, job] {
        if (current->load() != batch)
            return; // dropped before it began
        ThumbnailResult r = MakeThumbnail(options, job.request);
        // Skips posting when the batch was cancelled while the thumbnail was made.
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
    // When no job was added, or every one was delivered while the batch was open, deliver never
    // emitted Finished, so Seal posts it.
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
    StopAhead();
    ++batch_;
    current_->store(batch_);
    pool_.clear();
    outstanding_ = 0;
    open_ = false;
}

void ThumbnailQueue::WaitForIdle()
{
    pool_.waitForDone();
    ahead_.waitForDone();
}

void ThumbnailQueue::deliver(quint64 batch, int cell, int entry, const ThumbnailResult& result)
{
    // A stale result leaves outstanding_ alone, because it counts the jobs of the current batch.
    if (batch != batch_)
        return;
    --outstanding_;
    emit Ready(batch, cell, entry, result);
    // A slot on Ready may start or cancel a batch directly, so the batch is compared again before
    // Finished.
    if (outstanding_ == 0 && !open_ && batch == batch_)
        emit Finished(batch);
}

} // namespace nubo
