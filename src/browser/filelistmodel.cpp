/*
 * Exposes a FileListState, held by reference, to Qt item views as a flat three-column table of
 * name, date and size. Rows follow the list's RowOrder through EntryOfRow. view_ picks between the
 * plain list view and the detail view (1) for the name column and for RowTextRole. EntryIndexRole
 * hands back the entry index behind a row.
 */
#include "browser/filelistmodel.h"

#include "core/filenames.h"
#include "browser/filelist.h"

namespace nubo {

FileListModel::FileListModel(const FileListState& list, QObject* parent)
    : QAbstractTableModel(parent)
    , list_(list)
{
}

int FileListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list_.RowCount();
}

int FileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const
{
    const FileListEntry* e = list_.EntryOfRow(index.row());
    // Returns nothing for rows that have no entry.
    if (!e)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return view_ == 1 ? DisplayName(e->name) : ListRowText(*e);
        if (index.column() == 1)
            return e->dateText;
        return QString::number(e->size);
    case Qt::TextAlignmentRole:
        return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case EntryIndexRole:
        // The permutation value maps a display row back to its entry in FileList.
        return list_.RowOrder[index.row()];
    case RowTextRole:
        return view_ == 1 ? DetailRowText(*e) : ListRowText(*e);
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const names[] = { "名前", "日付", "サイズ" };
    return section >= 0 && section < 3 ? QString::fromUtf8(names[section]) : QVariant();
}

void FileListModel::SetView(int view)
{
    if (view == view_)
        return;
    view_ = view;
    // Only column 0 and RowTextRole depend on the view, so only that column is signalled. An empty
    // list needs no signal, since index(0, 0) would not be valid.
    if (list_.RowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(list_.RowCount() - 1, 0), { Qt::DisplayRole, RowTextRole });
}

} // namespace nubo
