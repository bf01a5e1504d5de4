#pragma once
#include "catalog/thumbcache.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace nubo {

class AppContext;

// One thumbnail to make for a cell of the page.
struct ThumbnailJob {
    int cell = 0;
    int entry = -1;
    ThumbnailRequest request;
};

// The jobs of one page of the display order, in cell order: only that page's entries are
// looked at, however long the list. Cells beyond `createdCells` are left out.
QList<ThumbnailJob> PageJobs(const AppContext& app, const QString& folder, int page, int cellsPerPage,
    int createdCells, int skipCache);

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
    void Cancel();
    bool Busy() const { return outstanding_ > 0 || open_; }
    quint64 Batch() const { return batch_; }
    int Threads() const { return pool_.maxThreadCount(); }
    // Waits until the workers are idle (closing, tests).
    void WaitForIdle();

signals:
    void Ready(quint64 batch, int cell, int entry, const nubo::ThumbnailResult& result);
    void Finished(quint64 batch);

private:
    void deliver(quint64 batch, int cell, int entry, const ThumbnailResult& result);
    QThreadPool pool_;
    std::shared_ptr<std::atomic<quint64>> current_;
    ThumbnailOptions options_;
    quint64 batch_ = 0;
    int outstanding_ = 0;
    bool open_ = false;
};

} // namespace nubo

Q_DECLARE_METATYPE(nubo::ThumbnailResult)
