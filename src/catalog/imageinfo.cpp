/*
 * Builds the rows of the information list over the catalog's pictures, in display order, and keeps
 * the marks column that shows selection and the cursor. The constructor fills each row's texts
 * from its catalog entry and, in view mode, puts the cursor on the current entry. Click,
 * SelectErrors and ClearSelection then change the marks, and SelectionOnClose and CursorEntry read
 * them back for the catalog when the list closes. The marks are the only selection state: "*"
 * selected, ">" cursor, ">>" both.
 */
#include "catalog/imageinfo.h"

#include "core/liststate.h"
#include "core/inistore.h"
#include "imaging/formatnames.h"

namespace nubo {

namespace {
const QString kSelected = QStringLiteral("*");
const QString kCursor = QStringLiteral(">");
const QString kCursorSelected = QStringLiteral(">>");
} // namespace

const InfoColumn& InfoListColumn(int column)
{
    // Out-of-range columns are clamped to the nearest real column.
    static const InfoColumn columns[kInfoColumns] = {
        { " ", 2 },
        { "番号", 8 },
        { "ﾌｧｲﾙ名", 24 },
        { "図形の大きさ", 20 },
        { "色数", 8 },
        { "階層", 8 },
        { "ﾌｫｰﾏｯﾄﾀｲﾌﾟ", 30 },
        { "ﾌｧｲﾙﾀｲﾌﾟ", 10 },
    };
    return columns[qBound(0, column, kInfoColumns - 1)];
}

InfoListState::InfoListState(const CatalogListState& catalog, int mode, int currentEntry) : mode_(mode)
{
    // Numbers count display positions from 1, so a row whose entry index is out of range still
    // gets its number but no other text.
    int number = 0;
    for (int e : catalog.DisplayOrder) {
        ++number;
        Row r;
        r.entry = e;
        if (e >= 0 && e < catalog.CatalogList.size()) {
            const CatalogEntry& c = catalog.CatalogList[e];
            r.mark = c.selected != 0 ? kSelected : QString();
            r.texts[2] = c.name;
            r.texts[3] = QString::number(c.width) + QStringLiteral(" × ") + QString::number(c.height);
            r.texts[4] = ColourName(c.bits);
            r.texts[5] = QString::number(c.bits);
            r.texts[6] = FormatName(c.formatCode);
            // A picture the catalog could not load shows its error number here.
            r.texts[7] = c.loadState > 0 ? QString::number(c.loadState) : c.extension;
        }
        r.texts[1] = QString::number(number);
        rows_.append(r);
    }
    // The rows follow the display order: the cursor goes to the current entry's row, wherever
    // sorting put it.
    for (int row = 1; mode_ == 0 && currentEntry >= 1 && row <= Rows(); ++row)
        if (rows_[row - 1].entry == currentEntry - 1)
            cursor_ = row;
    // If no row matches, as always happens outside view mode, cursor_ stays 0 and no row carries a
    // cursor mark.
    if (cursor_ >= 1) {
        // A selected row keeps its selection while it carries the cursor.
        rows_[cursor_ - 1].mark = rows_[cursor_ - 1].mark == kSelected ? kCursorSelected : kCursor;
    }
}

QString InfoListState::Text(int row, int column) const
{
    if (row < 1 || row > Rows() || column < 0 || column >= kInfoColumns)
        return QString();
    // Column 0 is the mark; every other column comes from the row's texts.
    return column == 0 ? rows_[row - 1].mark : rows_[row - 1].texts[column];
}

QString InfoListState::CountLabel() const
{
    return QStringLiteral("画像ファイル数：") + QString::number(Rows()) + QStringLiteral("個");
}

int InfoListState::TopRow() const
{
    // Grid rows include the header row 0. Example: 30 data rows give 31 grid rows. Cursor 20 gives
    // 20 + 17 = 37, which is not below 30, so the top is 31 - 18 = 13. Cursor 5 gives 22 < 30, so
    // row 5 itself is the top.
    const int gridRows = Rows() + 1;
    if (gridRows < 19 || cursor_ < 1)
        return 1;
    if (cursor_ + 17 >= gridRows - 1)
        return gridRows - 18;
    return cursor_;
}

void InfoListState::Click(int row)
{
    if (row < 1 || row > Rows())
        return;
    // View mode moves the cursor but keeps each row's selection: "*" under the cursor becomes ">>"
    // and turns back into "*" when the cursor leaves. Select mode toggles "*". Copy-delete-move
    // mode ignores clicks.
    if (mode_ == 0) {
        if (cursor_ >= 1) {
            QString& old = rows_[cursor_ - 1].mark;
            old = old == kCursorSelected ? kSelected : QString();
        }
        QString& now = rows_[row - 1].mark;
        now = now == kSelected ? kCursorSelected : kCursor;
        cursor_ = row;
    } else if (mode_ == 1) {
        QString& m = rows_[row - 1].mark;
        m = m == kSelected ? QString() : kSelected;
    }
}

void InfoListState::SelectErrors()
{
    if (mode_ > 1)
        return;
    for (int i = 0; i < rows_.size(); ++i)
        if (IniStore::LeadingInteger(rows_[i].texts[7]) > 0)
            rows_[i].mark = (mode_ == 0 && i + 1 == cursor_) ? kCursorSelected : kSelected;
}

void InfoListState::ClearSelection()
{
    if (mode_ > 1)
        return;
    // Cursor marks are cleared along with the rest, while cursor_ keeps its row.
    for (Row& r : rows_)
        r.mark.clear();
}

int InfoListState::CursorEntry() const
{
    // Only view mode has a cursor. The result is a list index, not the 1-based entry number the
    // constructor takes.
    return mode_ == 0 && cursor_ >= 1 ? rows_[cursor_ - 1].entry : -1;
}

int InfoListState::EntryOfRow(int row) const
{
    return row >= 1 && row <= Rows() ? rows_[row - 1].entry : -1;
}

QList<QPair<int, bool>> InfoListState::SelectionOnClose() const
{
    QList<QPair<int, bool>> out;
    if (mode_ > 1)
        return out;
    for (const Row& r : rows_)
        if (r.entry >= 0)
            out.append({ r.entry, r.mark == kSelected || (mode_ == 0 && r.mark == kCursorSelected) });
    return out;
}

} // namespace nubo
