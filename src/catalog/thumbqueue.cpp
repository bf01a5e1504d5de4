#include "catalog/thumbqueue.h"

#include <QMetaObject>
#include <QThread>

namespace nubo {

ThumbnailQueue::ThumbnailQueue(QObject* parent, int threads)
    : QObject(parent)
    , current_(std::make_shared<std::atomic<quint64>>(0))
{
    qRegisterMetaType<nubo::ThumbnailResult>();
    pool_.setMaxThreadCount(threads > 0 ? threads : qMax(1, QThread::idealThreadCount()));
}

ThumbnailQueue::~ThumbnailQueue()
{
    Cancel();
    pool_.waitForDone();
}

quint64 ThumbnailQueue::Start(const ThumbnailOptions& options, const QList<ThumbnailJob>& jobs)
{
    Cancel();
    const quint64 batch = batch_;
    outstanding_ = int(jobs.size());
    if (jobs.isEmpty()) {
        QMetaObject::invokeMethod(this, [this, batch] {
            if (batch == batch_)
                emit Finished(batch);
        }, Qt::QueuedConnection);
        return batch;
    }
    std::shared_ptr<std::atomic<quint64>> current = current_;
    for (const ThumbnailJob& job : jobs) {
        pool_.start([this, current, batch, options, job] {
            if (current->load() != batch)
                return; // dropped before it began
            ThumbnailResult r = MakeThumbnail(options, job.request);
            if (current->load() != batch)
                return;
            QMetaObject::invokeMethod(this, [this, batch, job, r] { deliver(batch, job.cell, job.entry, r); },
                Qt::QueuedConnection);
        });
    }
    return batch;
}

void ThumbnailQueue::Cancel()
{
    ++batch_;
    current_->store(batch_);
    pool_.clear();
    outstanding_ = 0;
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
    if (outstanding_ == 0 && batch == batch_)
        emit Finished(batch);
}

} // namespace nubo
