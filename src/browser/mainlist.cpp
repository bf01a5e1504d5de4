#include "browser/mainlist.h"

#include "browser/filelistmodel.h"

#include <QItemSelectionModel>

namespace nubo {

MainList::MainList(QObject* parent)
    : MainList(*new BrowserState, parent)
{
    own_.reset(&state_);
}

MainList::MainList(BrowserState& shared, QObject* parent)
    : QObject(parent)
    , state_(shared)
    , list_(shared.list)
    , model_(new FileListModel(list_, this))
    , selection_(new QItemSelectionModel(model_, this))
{
    connect(selection_, &QItemSelectionModel::selectionChanged, this, &MainList::followSelection);
}

MainList::~MainList()
{
    // Before the rows they read go with a list of our own.
    delete selection_;
    delete model_;
}

bool MainList::IsRowSelected(int row) const
{
    const FileListEntry* e = list_.EntryOfRow(row);
    return e && e->selected != 0;
}

QList<int> MainList::SelectedRows() const
{
    QList<int> rows;
    for (int r = 0; r < list_.RowCount(); ++r)
        if (list_.EntryOfRow(r)->selected != 0)
            rows << r;
    return rows;
}

int MainList::RowOfEntry(int entry) const
{
    return int(list_.RowOrder.indexOf(entry));
}

// The entries follow the selection model, row by changed row, so a click costs the same in a
// big folder as in a small one.
void MainList::followSelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The signal carries the net change: rows of `selected` are selected now, rows of
    // `deselected` are not; no look-up in the whole selection per row.
    bool changed = false;
    const auto follow = [&](const QItemSelection& ranges, int now) {
        for (const QItemSelectionRange& range : ranges) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                FileListEntry* e = list_.EntryOfRow(r);
                if (!e || e->selected == now)
                    continue;
                list_.SelectedCount += now != 0 ? 1 : -1;
                e->selected = now;
                changed = true;
            }
        }
    };
    follow(deselected, 0);
    follow(selected, -1);
    if (changed) {
        list_.SelectionChanged = true;
        Q_EMIT SelectionChanged();
    }
}

void MainList::changeRows(const QList<int>& rows, bool selected)
{
    QItemSelection sel;
    const int last = model_->columnCount() - 1;
    for (int r : rows)
        if (r >= 0 && r < list_.RowCount())
            sel.merge(QItemSelection(model_->index(r, 0), model_->index(r, last)), QItemSelectionModel::Select);
    if (!sel.isEmpty())
        selection_->select(sel, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void MainList::SelectRow(int row, bool selected)
{
    changeRows({ row }, selected);
}

void MainList::SelectRows(const QList<int>& rows, bool selected)
{
    changeRows(rows, selected);
}

void MainList::SelectEntry(int entry, bool selected)
{
    SelectRow(RowOfEntry(entry), selected);
}

void MainList::SelectAll()
{
    if (list_.RowCount() == 0)
        return;
    selection_->select(QItemSelection(model_->index(0, 0), model_->index(list_.RowCount() - 1, model_->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

void MainList::ReleaseAll()
{
    selection_->clearSelection();
}

int MainList::SelectWhere(const std::function<bool(const FileListEntry&)>& accept)
{
    for (int r = 0; r < list_.RowCount(); ++r) {
        FileListEntry* e = list_.EntryOfRow(r);
        e->selected = accept(*e) ? -1 : 0;
    }
    applyEntrySelection();
    return list_.SelectedCount;
}

// Puts the entries' marks into the selection model in runs of neighbouring rows.
void MainList::applyEntrySelection()
{
    QItemSelection sel;
    const int last = model_->columnCount() - 1;
    int count = 0;
    for (int r = 0; r < list_.RowCount(); ++r) {
        if (list_.EntryOfRow(r)->selected == 0)
            continue;
        int end = r;
        while (end + 1 < list_.RowCount() && list_.EntryOfRow(end + 1)->selected != 0)
            ++end;
        sel.append(QItemSelectionRange(model_->index(r, 0), model_->index(end, last)));
        count += end - r + 1;
        r = end;
    }
    const int before = list_.SelectedCount;
    list_.SelectedCount = count;
    // The entries already hold the new marks: the model only catches up, and followSelection
    // finds nothing to change.
    selection_->select(sel, QItemSelectionModel::ClearAndSelect);
    if (count != before || count > 0) {
        list_.SelectionChanged = true;
        Q_EMIT SelectionChanged();
    }
}

void MainList::ListFolder(const QString& folder, bool details, int progressThreshold, bool startingUp,
    ListProgressHost* progress)
{
    model_->BeginReset();
    BuildFileListEntries(list_, state_.mask, folder, details, progressThreshold, startingUp, progress);
    list_.SelectedCount = 0;
    model_->EndReset();
    Q_EMIT FolderListed();
}

void MainList::Clear()
{
    model_->BeginReset();
    list_ = FileListState();
    model_->EndReset();
}

void MainList::Sort(int key, int order)
{
    model_->BeginReset();
    SortMainList(list_, key, order);
    model_->EndReset();
    applyEntrySelection();
}

void MainList::LoadDetails()
{
    model_->BeginReset();
    LoadListDetails(list_);
    model_->EndReset();
    applyEntrySelection();
}

void MainList::SetView(int view)
{
    model_->SetView(view);
}

} // namespace nubo
