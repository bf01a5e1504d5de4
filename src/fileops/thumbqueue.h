#pragma once
#include "fileops/thumbnails.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace nubo {

// One thumbnail to make for a cell of the page.
struct ThumbnailJob {
    int cell = 0;
    int entry = -1;
    ThumbnailRequest request;
};

// Makes the thumbnails of a page on a pool of worker threads (one per core), in the order
// given, and reports each as soon as it is ready. A new batch or Cancel drops whatever is
// still outstanding; results of a dropped batch are never reported.
class ThumbnailQueue : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailQueue(QObject* parent = nullptr, int threads = 0);
    ~ThumbnailQueue() override;

    // Starts a batch of known jobs and returns its number.
    quint64 Start(const ThumbnailOptions& options, const QList<ThumbnailJob>& jobs);
    // A batch whose jobs arrive one by one (the page is filled while the list is examined):
    // Begin, Add each, then Seal; Finished comes once it is sealed and every job is in.
    quint64 Begin(const ThumbnailOptions& options);
    void Add(const ThumbnailJob& job);
    void Seal();
    // Drops what is outstanding, the work ahead included.
    void Cancel();
    bool Busy() const { return outstanding_ > 0 || open_; }

    // The rest of the folder into the cache, in the order given, on threads of lower priority:
    // only missing or outdated cache files are made, and nothing is reported but the end
    // (AheadFinished, once every job ran). A new batch, StopAhead or Cancel drops it at once.
    void StartAhead(const ThumbnailOptions& options, const QList<ThumbnailRequest>& requests);
    // With wait, returns once no job ahead runs any more (before files are changed).
    void StopAhead(bool wait = false);
    bool AheadBusy() const { return aheadLeft_ > 0; }
    quint64 Batch() const { return batch_; }
    int Threads() const { return pool_.maxThreadCount(); }
    // Waits until the workers are idle (closing, tests).
    void WaitForIdle();

signals:
    void Ready(quint64 batch, int cell, int entry, const nubo::ThumbnailResult& result);
    void Finished(quint64 batch);
    void AheadFinished();

private:
    void deliver(quint64 batch, int cell, int entry, const ThumbnailResult& result);
    QThreadPool pool_;
    QThreadPool ahead_;
    std::shared_ptr<std::atomic<quint64>> current_;
    std::shared_ptr<std::atomic<quint64>> aheadCurrent_;
    quint64 aheadBatch_ = 0;
    int aheadLeft_ = 0;
    ThumbnailOptions options_;
    quint64 batch_ = 0;
    int outstanding_ = 0;
    bool open_ = false;
};

} // namespace nubo

Q_DECLARE_METATYPE(nubo::ThumbnailResult)
