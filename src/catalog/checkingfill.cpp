#include "catalog/checkingfill.h"

#include "catalog/cataloggrid.h"
#include "core/appcontext.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QTimer>

#include <atomic>
#include <vector>

namespace nubo {

// The rows an examination reads, shared with its workers.
struct CheckingFill::Examination {
    QString folder; // the main list's folder when it started
    bool upright = true;
    bool wantDetails = false;
    std::vector<RowExamination> rows; // in list order
    std::vector<char> ready;
    QMutex mutex; // guards rows and ready once the workers run
    std::atomic<bool> stopped { false };
    size_t appended = 0; // rows appended so far (owner's thread)
};

CheckingFill::CheckingFill(AppContext& app, QObject* parent)
    : QObject(parent)
    , app_(app)
{
    // The questions wait on the disk more than on the processor.
    pool_.setMaxThreadCount(4);
}

CheckingFill::~CheckingFill()
{
    StopExamining();
    pool_.waitForDone();
}

void CheckingFill::StartExamining()
{
    StopExamining();
    const FileListState& list = app_.browser.list;
    state_ = CatalogChecking { list.RowCount(), false, false };
    const QList<RowExamination> left = RowsLeftToExamine(list);
    if (left.isEmpty()) {
        state_.ListExhausted = true;
        return;
    }
    auto exam = std::make_shared<Examination>();
    exam->folder = list.ListFolder;
    exam->upright = app_.settings.select.ExifRotate;
    exam->wantDetails = !list.DetailsLoaded;
    exam->rows.assign(left.begin(), left.end());
    exam->ready.assign(exam->rows.size(), 0);
    exam_ = exam;
    // Small pieces in list order: the first page's rows are read first, on every worker.
    constexpr size_t kPiece = 8;
    for (size_t begin = 0; begin < exam->rows.size(); begin += kPiece) {
        const size_t end = std::min(exam->rows.size(), begin + kPiece);
        pool_.start([this, exam, begin, end] {
            for (size_t i = begin; i < end && !exam->stopped; ++i) {
                QString name;
                {
                    QMutexLocker lock(&exam->mutex);
                    name = exam->rows[i].name;
                }
                RowExamination x = ExamineRowFile(exam->folder, name, exam->upright, exam->wantDetails);
                QMutexLocker lock(&exam->mutex);
                RowExamination& slot = exam->rows[i];
                x.row = slot.row;
                x.k = slot.k;
                x.chosen = slot.chosen;
                slot = std::move(x);
                exam->ready[i] = 1;
            }
            if (!exam->stopped)
                QMetaObject::invokeMethod(this, [this, exam] { drain(exam); }, Qt::QueuedConnection);
        });
    }
}

void CheckingFill::StopExamining()
{
    if (!exam_)
        return;
    exam_->stopped = true;
    exam_.reset();
    pool_.clear();
}

void CheckingFill::FinishExamining()
{
    if (!exam_)
        return;
    const std::shared_ptr<Examination> exam = exam_;
    pool_.waitForDone();
    drain(exam);
}

void CheckingFill::drain(const std::shared_ptr<Examination>& exam)
{
    if (exam != exam_)
        return; // stopped, or a later examination
    FileListState& list = app_.browser.list;
    CatalogListState& cat = app_.browser.catalog;
    // The main list listed again (another folder, or this one changed): its rows are not the
    // ones examined, and nothing more is appended.
    bool gone = list.ListFolder != exam->folder || list.ListFolder != list.CurrentFolder;
    int added = 0;
    while (!gone && exam->appended < exam->rows.size()) {
        RowExamination x;
        {
            QMutexLocker lock(&exam->mutex);
            if (!exam->ready[exam->appended])
                break;
            x = exam->rows[exam->appended];
        }
        if (x.k < 0 || x.k >= list.FileList.size() || list.FileList[x.k].name != x.name) {
            gone = true;
            break;
        }
        added += AddExaminedRow(app_, list, cat, x);
        ++exam->appended;
    }
    const bool done = gone || exam->appended == exam->rows.size();
    if (done) {
        exam->stopped = true;
        exam_.reset();
        state_.ListExhausted = true;
    }
    if (running_)
        step(run_); // a page waiting for these positions
    if (added > 0)
        emit Appended(added);
    if (done)
        emit Examined();
}

void CheckingFill::Start(int page, int cellsPerPage, int createdCells)
{
    Cancel();
    const PageRange range = PageRangeOf(page, cellsPerPage);
    next_ = range.first;
    last_ = range.last;
    cell_ = 0;
    cells_ = createdCells;
    running_ = true;
    schedule();
}

void CheckingFill::Cancel()
{
    ++run_;
    running_ = false;
}

void CheckingFill::schedule()
{
    const quint64 run = run_;
    QTimer::singleShot(0, this, [this, run] { step(run); });
}

bool CheckingFill::RowsLeft() const
{
    const FileListState& list = app_.browser.list;
    return !state_.ListExhausted && !list.CatalogPagesFrozen && list.ListFolder == list.CurrentFolder;
}

void CheckingFill::step(quint64 run)
{
    if (run != run_ || !running_)
        return;
    CatalogListState& cat = app_.browser.catalog;
    QElapsedTimer clock;
    clock.start();
    bool examined = false;
    while (next_ >= 1 && next_ <= last_ && cell_ < cells_) {
        if (next_ <= cat.EntryCount) {
            const int entry = cat.DisplayOrder.value(next_ - 1, -1);
            ++next_;
            ++cell_;
            emit CellFound(cell_, entry);
            if (run != run_ || !running_)
                return; // the receiver stopped the fill
            continue;
        }
        if (!RowsLeft())
            break;
        if (exam_)
            return; // the rows come from the examination's workers
        if (examined && clock.elapsed() >= sliceMs) {
            schedule();
            return;
        }
        (void)CheckNextListRow(app_, app_.browser.list, cat, state_);
        examined = true;
    }
    running_ = false;
    emit Finished(!RowsLeft());
}

} // namespace nubo
