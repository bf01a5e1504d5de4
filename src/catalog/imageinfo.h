#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace nubo {

struct CatalogListState;

// The information list's columns: header and width in per cent of the grid's width.
struct InfoColumn {
    const char* header;
    int percent;
};
inline constexpr int kInfoColumns = 8;
const InfoColumn& InfoListColumn(int column);

// The information list over the catalog's pictures, in display order, without the window.
class InfoListState {
public:
    // mode: 0 view, 1 select, 2 copy-delete-move; currentEntry: the catalog's current entry
    // number (entry index + 1, 0 none). The rows follow the display order.
    InfoListState(const CatalogListState& catalog, int mode, int currentEntry);

    int Rows() const { return int(rows_.size()); } // data rows, row 1 ... Rows()
    // The text of a data row (1 based) and column.
    QString Text(int row, int column) const;
    QString Mark(int row) const { return row >= 1 && row <= Rows() ? rows_[row - 1].mark : QString(); }
    QString CountLabel() const;
    int CursorRow() const { return cursor_; }
    // The first row shown so that the cursor row is in sight (grid rows, header row 0).
    int TopRow() const;

    void Click(int row);
    // "エラー選択(&M)": rows whose file type column holds a number above 0.
    void SelectErrors();
    // "選択クリア(&C)".
    void ClearSelection();
    // The catalog entry whose cell the catalog highlights when the list closes; -1 for none.
    int CursorEntry() const;
    // The catalog entry (list index) a data row shows; -1 for none.
    int EntryOfRow(int row) const;
    // The selected state the list leaves on each catalog entry (list index) when it closes; empty
    // when nothing changes (copy-delete-move mode).
    QList<QPair<int, bool>> SelectionOnClose() const;

private:
    struct Row {
        int entry = -1;
        QString texts[kInfoColumns];
        QString mark;
    };
    QList<Row> rows_;
    int mode_;
    int cursor_ = 0;
};

} // namespace nubo
