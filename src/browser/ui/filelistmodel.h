#pragma once
#include "core/liststate.h"

#include <QAbstractTableModel>

namespace nubo {

// The rows of the main list, read straight from the file list state: view 0 one column of
// " name", view 1 name, date and size.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int EntryIndexRole = Qt::UserRole; // the entry's index in FileList
    static constexpr int RowTextRole = Qt::UserRole + 1; // the list box row text

    FileListModel(const FileListState& list, int view, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Shows the state's rows again.
    void Reset();
    // Around a change of the state that the views must not read half-done.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const FileListState& list_;
    int view_;
};

} // namespace nubo
