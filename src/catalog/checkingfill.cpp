#include "catalog/checkingfill.h"

#include "catalog/cataloggrid.h"
#include "core/appcontext.h"

#include <QElapsedTimer>
#include <QTimer>

namespace nubo {

CheckingFill::CheckingFill(AppContext& app, QObject* parent)
    : QObject(parent)
    , app_(app)
{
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
