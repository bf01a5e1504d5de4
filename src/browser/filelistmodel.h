#pragma once
#include "core/liststate.h"

#include <QAbstractTableModel>

namespace nubo {

// The rows of the main list, read straight from the file list state: name, date and size. The
// list view shows column 0 as " name"; the detail view shows all three columns.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int EntryIndexRole = Qt::UserRole; // the entry's index in FileList
    static constexpr int RowTextRole = Qt::UserRole + 1; // the list box row text of the shown view

    explicit FileListModel(const FileListState& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // 0 list view, 1 detail view: decides the row texts.
    void SetView(int view);
    int View() const { return view_; }
    // Around a change of the state that the views must not read half-done.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

private:
    const FileListState& list_;
    int view_ = 0;
};

} // namespace nubo
