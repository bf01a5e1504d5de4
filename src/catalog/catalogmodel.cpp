/*
 * Keeps the state of the catalog page over a shared CatalogListState: the cells and which entry
 * each shows, the mode, the highlighted cell, the selection and mark counters, and the status
 * panel texts. Every change rewrites entry flags, cell colours or texts, and then emits
 * CellsChanged or PanelsChanged so that a window repaints only what changed. Selection changes go
 * through SyncMainListSelection to the mainListSync callback. Condition runs reach the page
 * through the Host adapter. ViewPath holds at most one extracted archive-member copy at a time and
 * removes the previous one when it makes a new one.
 */
#include "catalog/catalogmodel.h"

#include "core/liststate.h"
#include "core/paths.h"
#include "imaging/formatnames.h"

#include <QFile>
#include <QFileInfo>

namespace nubo {

using namespace cellcolour;

// Holds a reference only, so the list state must outlive the model.
CatalogModel::CatalogModel(CatalogListState& c, QObject* parent)
    : QObject(parent)
    , cat(c)
{
}

// ---- entries, positions and cells

const CatalogEntry* CatalogModel::Entry(int entry) const
{
    return entry >= 0 && entry < cat.CatalogList.size() ? &cat.CatalogList[entry] : nullptr;
}

int CatalogModel::EntryAt(int position) const
{
    // Checked against both EntryCount and the DisplayOrder size, so only the first EntryCount
    // positions count.
    if (position < 1 || position > cat.EntryCount || position > cat.DisplayOrder.size())
        return -1;
    const int entry = cat.DisplayOrder[position - 1];
    // A stale display-order value outside CatalogList gives -1 as well.
    return Entry(entry) ? entry : -1;
}

int CatalogModel::PositionOf(int entry) const
{
    const qsizetype at = cat.DisplayOrder.indexOf(entry);
    // A match beyond EntryCount counts as not shown.
    return at >= 0 && at < cat.EntryCount ? int(at) + 1 : 0;
}

int CatalogModel::CellOf(int entry) const
{
    // Searches only up to FilledCells; an empty entry (-1) finds nothing.
    for (int i = 0; entry >= 0 && i < FilledCells && i < cells.size(); ++i)
        if (cells[i].entry == entry)
            return i + 1;
    return 0;
}

int CatalogModel::EntryOfCellIndex(int cell) const
{
    if (cell < 1 || cell > cells.size())
        return -1;
    const int entry = cells[cell - 1].entry;
    return Entry(entry) ? entry : -1;
}

void CatalogModel::SetCurrent(int entry)
{
    const CatalogEntry* e = Entry(entry);
    if (!e)
        return;
    // Stored 1-based so that 0 can mean none; entry 0 becomes 1.
    CurrentEntry = entry + 1;
    CurrentFileName = FileNameOf(entry);
    emit CurrentChanged(entry);
}

QString CatalogModel::FileNameOf(int entry) const
{
    const CatalogEntry* e = Entry(entry);
    if (!e)
        return QString();
    return e->formerName.isEmpty() ? e->name : e->formerName;
}

QString CatalogModel::ViewPath(int entry, const QString& folder, const Extract& extract)
{
    const CatalogEntry* e = Entry(entry);
    if (!e)
        return QString();
    const QString name = FileNameOf(entry);
    if (e->archiveName.isEmpty()) {
        const QString path = JoinPath(folder, name);
        return QFileInfo::exists(path) ? path : QString();
    }
    // A member has no file of its own: it is viewed from a copy in the work folder, never from
    // a file of the same name beside its archive.
    QString copy;
    // Extract must return 0 and produce an existing file. On any failure, or with no callback, the
    // result is empty and the previous copy is kept.
    if (!extract || extract(JoinPath(folder, e->archiveName), name, &copy) != 0 || !QFileInfo::exists(copy))
        return QString();
    // The old copy is removed only after the new one was made.
    DropMemberCopy();
    memberCopy_ = copy;
    return copy;
}

QString CatalogModel::PlainPath(int entry, const QString& folder) const
{
    const CatalogEntry* e = Entry(entry);
    return e && e->archiveName.isEmpty() ? JoinPath(folder, e->name) : QString();
}

void CatalogModel::SetEntrySize(int entry, QSize size, int bits)
{
    if (!Entry(entry))
        return;
    CatalogEntry& e = cat.CatalogList[entry];
    e.width = size.width();
    e.height = size.height();
    e.bits = bits;
    // Refreshes panel 2 with the new size and depth.
    SetPanel2Texts(entry);
}

void CatalogModel::DropMemberCopy()
{
    if (!memberCopy_.isEmpty())
        QFile::remove(memberCopy_);
    memberCopy_.clear();
}

void CatalogModel::InitVariable()
{
    // Cells and their captions stay as they are; only counters, mode and texts reset.
    FilledCells = 0;
    CatalogMode = 0;
    CurrentFileName.clear();
    CurrentEntry = 0;
    CatalogSelectedCount = DeleteMarkCount = CopyMarkCount = MoveMarkCount = 0;
    highlighted = 0;
    for (QString* t : { &panel0[0], &panel0[1], &panel2[0], &panel2[1], &panel2[2], &savedPanel0[0], &savedPanel0[1] })
        t->clear();
    panel0Form = panel2Form = 0;
    panel1.clear();
    panel3.clear();
    renamesPending = false;
    allCellsChanged();
}

void CatalogModel::allCellsChanged()
{
    // PanelsChanged is emitted even when there are no cells.
    if (!cells.isEmpty())
        emit CellsChanged(1, int(cells.size()));
    emit PanelsChanged();
}

CatalogCell* CatalogModel::cellAt(int cell)
{
    return cell >= 1 && cell <= cells.size() ? &cells[cell - 1] : nullptr;
}

CatalogEntry* CatalogModel::EntryOfCell(int cell)
{
    const CatalogCell* c = cellAt(cell);
    // An empty cell (entry -1) or a stale index gives null.
    if (!c || c->entry < 0 || c->entry >= cat.CatalogList.size())
        return nullptr;
    return &cat.CatalogList[c->entry];
}

void CatalogModel::ClearCells(int count)
{
    // Cells only grow; those beyond `count` are cleared too.
    while (cells.size() < count)
        cells << CatalogCell();
    for (CatalogCell& c : cells)
        c = CatalogCell();
    FilledCells = 0;
    if (highlighted > 0)
        highlighted = 0; // the highlighted cell is gone with its page
    panel2[0].clear();
    panel2[1].clear();
    panel2[2].clear();
    allCellsChanged();
}

void CatalogModel::FillCell(int cell, int entry)
{
    // `cell` must be at least 1; missing cells before it are created empty.
    while (cells.size() < cell)
        cells << CatalogCell();
    CatalogCell& c = cells[cell - 1];
    c.entry = entry;
    c.caption = entry >= 0 && entry < cat.CatalogList.size() ? cat.CatalogList[entry].name : QString();
    // FilledCells is the highest filled cell number, not a count, so filling out of order still
    // covers every filled cell.
    if (cell > FilledCells)
        FilledCells = cell;
    PaintCellState(cell);
}

void CatalogModel::DropCells(const QList<int>& cellsToEmpty)
{
    for (int cell : cellsToEmpty)
        if (CatalogCell* c = cellAt(cell))
            *c = CatalogCell();
    int filled = 0;
    // E.g. cells 1–6 filled, with 5 and 6 dropped: FilledCells becomes 4.
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].entry >= 0)
            filled = i + 1;
    FilledCells = filled;
    allCellsChanged();
}

void CatalogModel::PaintCellState(int cell)
{
    CatalogCell* c = cellAt(cell);
    const CatalogEntry* e = EntryOfCell(cell);
    if (!c)
        return;
    // Starts from plain, so an empty cell or an unmarked, unselected entry ends plain; the
    // highlight is not repainted here.
    c->colours = kPlain;
    if (e && CatalogMode == 2) {
        // Both marks show the move colour, even though clicks set them one at a time (left sets
        // mark2, the other button sets mark1).
        if (e->mark1 && e->mark2)
            c->colours = kMoveMark;
        else if (e->mark2)
            c->colours = kDeleteMark;
        else if (e->mark1)
            c->colours = kCopyMark;
    } else if (e && e->selected) {
        c->colours = kSelected;
    }
    emit CellsChanged(cell, cell);
}

void CatalogModel::clearAllMarks()
{
    DeleteMarkCount = CopyMarkCount = MoveMarkCount = 0;
    // Clears the marks of every entry, not just those on the page.
    for (CatalogEntry& e : cat.CatalogList)
        e.mark1 = e.mark2 = 0;
}

void CatalogModel::EnterViewMode()
{
    CatalogMode = 0;
    panel1 = QStringLiteral("表示ﾓｰﾄﾞ");
    panel3.clear();
    clearAllMarks();
    // Selected (green) cells keep their colour; marks and the highlight go back to plain.
    for (int i = 1; i <= FilledCells; ++i)
        if (cells[i - 1].colours.panel != kGreen)
            cells[i - 1].colours = kPlain;
    // The highlight survives the mode change and is painted again with its panel texts.
    if (CatalogCell* h = cellAt(highlighted)) {
        h->colours = kHighlighted;
        SetPanel0Texts(highlighted);
        if (const CatalogCell* hc = cellAt(highlighted))
            SetPanel2Texts(hc->entry);
    } else {
        panel2[0].clear();
        panel2[1].clear();
        panel2[2].clear();
    }
    allCellsChanged();
}

void CatalogModel::EnterSelectMode()
{
    CatalogMode = 1;
    panel1 = QStringLiteral("選択ﾓｰﾄﾞ");
    panel3.clear();
    clearAllMarks();
    for (int i = 1; i <= FilledCells; ++i) {
        const QColor p = cells[i - 1].colours.panel;
        // Keeps selected and highlighted cells; RepaintSelectionFrames then paints all cells again
        // from the entries' selection.
        if (p != kGreen && p != kPurple)
            cells[i - 1].colours = kPlain;
    }
    RepaintSelectionFrames();
}

void CatalogModel::EnterCopyDeleteMoveMode()
{
    CatalogMode = 2;
    panel1 = QStringLiteral("複写･削除･移動ﾓｰﾄﾞ");
    // Marks are not cleared on entering this mode; each filled cell is painted from its entry's
    // marks.
    for (int i = 1; i <= FilledCells; ++i)
        PaintCellState(i);
    emit PanelsChanged();
}

void CatalogModel::EnterMode(int mode)
{
    if (mode == 1)
        EnterSelectMode();
    else if (mode == 2)
        EnterCopyDeleteMoveMode();
    else
        EnterViewMode();
}

void CatalogModel::CycleMode()
{
    // E.g. mode 2 goes to 0.
    EnterMode((CatalogMode + 1) % 3);
}

bool CatalogModel::ClickCell(int cell, bool leftButton)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return false;
    if (CatalogMode == 0 && leftButton) {
        // The previous highlight gets back its saved colours and panel 0 texts. Clicking the
        // highlighted cell again only removes the highlight.
        if (CatalogCell* h = cellAt(highlighted)) {
            h->colours = savedColours;
            panel0[0] = savedPanel0[0];
            panel0[1] = savedPanel0[1];
            panel0Form = savedPanel0Form;
            const bool same = highlighted == cell;
            emit CellsChanged(highlighted, highlighted);
            highlighted = 0;
            if (same) {
                SetPanel2Texts(c->entry);
                return true;
            }
        }
        // The cell's colours and panel 0 are saved so that the next click or ClearHighlight can
        // restore them.
        savedColours = c->colours;
        savedPanel0[0] = panel0[0];
        savedPanel0[1] = panel0[1];
        savedPanel0Form = panel0Form;
        c->colours = kHighlighted;
        highlighted = cell;
        emit CellsChanged(cell, cell);
        SetCurrent(c->entry);
        SetPanel0Texts(cell);
    } else if (CatalogMode == 0 || CatalogMode == 1) {
        ToggleCellSelection(cell);
    } else {
        if (leftButton) {
            // Left toggles the delete mark (mark2), other buttons the copy mark (mark1); each
            // counter moves by one with its flag.
            e->mark2 = e->mark2 ? 0 : 1;
            DeleteMarkCount += e->mark2 ? 1 : -1;
        } else {
            e->mark1 = e->mark1 ? 0 : 1;
            CopyMarkCount += e->mark1 ? 1 : -1;
        }
        PaintCellState(cell);
        // Panel 3 shows delete plus copy marks.
        panel3 = QString::number(DeleteMarkCount + CopyMarkCount);
    }
    SetPanel2Texts(c->entry);
    emit CellsChanged(cell, cell);
    return true;
}

void CatalogModel::ToggleCellSelection(int cell)
{
    const CatalogEntry* e = EntryOfCell(cell);
    if (!e)
        return;
    SetCellSelected(cell, !e->selected);
    panel3 = QString::number(CatalogSelectedCount);
    // If the toggled cell is highlighted, its saved colours take the new selection colour, so
    // removing the highlight shows it.
    if (cell == highlighted)
        savedColours = cells[cell - 1].colours;
    emit PanelsChanged();
}

void CatalogModel::SetCellSelected(int cell, bool value)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    // An entry with no main-list row (listRow < 0) can't be selected.
    if (!c || !e || e->listRow < 0)
        return;
    // The count moves only when the state really changes, so selecting twice counts once.
    if (value != (e->selected != 0))
        CatalogSelectedCount += value ? 1 : -1;
    c->colours = value ? kSelected : kPlain;
    e->selected = value ? -1 : 0;
    SyncMainListSelection(c->entry, value);
    emit CellsChanged(cell, cell);
}

void CatalogModel::SyncMainListSelection(int entry, bool value)
{
    if (!mainListSync || entry < 0 || entry >= cat.CatalogList.size())
        return;
    const CatalogEntry& e = cat.CatalogList[entry];
    if (e.listRow < 0)
        return;
    // Releasing an archive member keeps the archive's row selected while another member with the
    // same row is still selected.
    if (!value && !e.archiveName.isEmpty()) {
        // Another member of the same archive still selected keeps the archive's row.
        for (const CatalogEntry& o : cat.CatalogList)
            if (&o != &e && o.listRow == e.listRow && (o.selected != 0) != value)
                return;
    }
    mainListSync(e.listRow, value);
}

void CatalogModel::SelectAll(int index)
{
    // Index 0 selects; any other index releases.
    const bool value = index == 0;
    for (int i = 0; i < cat.CatalogList.size(); ++i) {
        CatalogEntry& e = cat.CatalogList[i];
        e.selected = value ? -1 : 0;
        SyncMainListSelection(i, value);
    }
    // The count is set outright, with no sum over the entries.
    CatalogSelectedCount = value ? cat.EntryCount : 0;
    for (int i = 1; i <= FilledCells; ++i)
        cells[i - 1].colours = value ? kSelected : kPlain;
    panel3 = QString::number(CatalogSelectedCount);
    allCellsChanged();
}

void CatalogModel::SelectPage(int index)
{
    for (int i = 1; i <= FilledCells; ++i)
        SetCellSelected(i, index == 0);
    panel3 = QString::number(CatalogSelectedCount);
    emit PanelsChanged();
}

void CatalogModel::SetSelection(const QList<QPair<int, bool>>& entries)
{
    for (const auto& [entry, on] : entries) {
        if (!Entry(entry))
            continue;
        cat.CatalogList[entry].selected = on ? -1 : 0;
        SyncMainListSelection(entry, on);
    }
    RecountSelection();
    RepaintSelectionFrames();
}

void CatalogModel::RecountSelection()
{
    int n = 0;
    for (const CatalogEntry& e : cat.CatalogList)
        n += e.selected ? 1 : 0;
    CatalogSelectedCount = n;
}

void CatalogModel::ApplySlideMarks(const QList<int>& entries)
{
    // Ignored in copy-delete-move mode.
    if (CatalogMode > 1)
        return;
    for (int entry : entries)
        if (const int cell = CellOf(entry))
            ToggleCellSelection(cell);
}

void CatalogModel::RepaintSelectionFrames()
{
    for (int i = 1; i <= FilledCells; ++i) {
        const CatalogEntry* e = EntryOfCell(i);
        CatalogCell& c = cells[i - 1];
        if (e && e->selected)
            c.colours = kSelected;
        else if (c.colours.panel != kPurple)
            c.colours = kPlain;
    }
    allCellsChanged();
}

void CatalogModel::ClearHighlight()
{
    if (CatalogCell* h = cellAt(highlighted)) {
        h->colours = savedColours;
        emit CellsChanged(highlighted, highlighted);
    }
    // Reset even when the cell number was out of range.
    highlighted = 0;
}

void CatalogModel::EntryChanged(int entry)
{
    if (const int cell = CellOf(entry)) {
        if (CatalogCell* c = cellAt(cell))
            c->caption = cat.CatalogList[entry].name;
        emit CellsChanged(cell, cell);
    }
}

void CatalogModel::SetPanel0Texts(int cell)
{
    const CatalogCell* c = cellAt(cell);
    const CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return;
    // Archive members show the archive's name; the short form stops at the first dot, e.g.
    // "a.tar.gz" gives "a".
    const QString name = e->archiveName.isEmpty() ? c->caption : e->archiveName;
    // The entry is shown 1-based: entry 4 gives "No.5".
    panel0[0] = QStringLiteral("No.") + QString::number(c->entry + 1) + QStringLiteral("  ") + name;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    panel0[1] = dot >= 0 ? name.left(dot) : name;
    emit PanelsChanged();
}

void CatalogModel::SetPanel2Texts(int entry)
{
    // An out-of-range entry clears all three panel 2 texts.
    if (entry < 0 || entry >= cat.CatalogList.size()) {
        panel2[0].clear();
        panel2[1].clear();
        panel2[2].clear();
        emit PanelsChanged();
        return;
    }
    // Called before the fields are read so that values left for later are filled in.
    if (fetchInfo)
        fetchInfo(cat.CatalogList[entry]);
    const CatalogEntry& e = cat.CatalogList[entry];
    panel2[0] = QString::number(e.width) + QStringLiteral("×") + QString::number(e.height) + QStringLiteral("ﾋﾟｸｾﾙ ")
        + QString::number(e.bits) + QStringLiteral("ﾋﾞｯﾄ");
    panel2[1] = FormatName(e.formatCode);
    // A zero size shows "()" because GroupedNumber gives an empty text for 0.
    panel2[2] = e.dateText + QStringLiteral(" (") + GroupedNumber(e.size) + QLatin1Char(')');
    emit PanelsChanged();
}

void CatalogModel::TogglePanel0()
{
    // Alternates between 0 and 1.
    panel0Form = 1 - panel0Form;
    emit PanelsChanged();
}

void CatalogModel::CyclePanel2()
{
    // Cycles 0, 1, 2.
    panel2Form = (panel2Form + 1) % 3;
    emit PanelsChanged();
}

void CatalogModel::SetPanel3(const QString& text)
{
    panel3 = text;
    emit PanelsChanged();
}

void CatalogModel::TogglePanel3()
{
    panel3ShowsCondition = !panel3ShowsCondition;
    if (panel3ShowsCondition) {
        SetPanel3(QString::number(conditionChangedCount));
        return;
    }
    // The count is taken again in case selections changed elsewhere.
    RecountSelection();
    SetPanel3(QString::number(CatalogSelectedCount));
}

void CatalogModel::CommitRename(int cell, const QString& text)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return;
    c->caption = text;
    // Only the first rename keeps the name the file has on disk: a → b → c leaves formerName "a".
    if (e->formerName.isEmpty())
        e->formerName = e->name;
    e->name = text;
    renamesPending = true;
    emit CellsChanged(cell, cell);
}

bool CatalogModel::AnyFilledCellSelected() const
{
    for (int i = 0; i < FilledCells && i < cells.size(); ++i) {
        const int k = cells[i].entry;
        if (k >= 0 && k < cat.CatalogList.size() && cat.CatalogList[k].selected)
            return true;
    }
    return false;
}

QMap<QString, bool> CatalogModel::ToolButtonEnable(bool conditionsSet) const
{
    QMap<QString, bool> m;
    const bool filled = FilledCells > 0;
    const bool selected = CatalogSelectedCount > 0;
    const bool copyMode = CatalogMode == 2;
    const bool marks = DeleteMarkCount > 0 || CopyMarkCount > 0 || MoveMarkCount > 0;
    for (const char* k : { "AlbumNew", "AlbumList", "Item", "Wall" })
        m.insert(QLatin1String(k), true);
    m.insert(QStringLiteral("Size"), !CurrentFileName.isEmpty());
    m.insert(QStringLiteral("Copy"), !CurrentFileName.isEmpty());
    m.insert(QStringLiteral("Print"), filled);
    m.insert(QStringLiteral("ItemSelect"), conditionsSet);
    m.insert(QStringLiteral("ItemRelease"), conditionsSet);
    for (const char* k : { "PicDelete", "PicCopy", "PicMove" })
        m.insert(QLatin1String(k), selected && !copyMode);
    m.insert(QStringLiteral("AllProc"), marks && copyMode);
    for (const char* k : { "PrintAll", "Slide", "InfoList", "ReDispAllCache", "ReDispAll", "ReSelFrame" })
        m.insert(QLatin1String(k), filled);
    // Compares the overall selected count with FilledCells; e.g. 12 filled and 12 selected
    // disables both select keys.
    const bool allShownSelected = selected && CatalogSelectedCount == FilledCells;
    m.insert(QStringLiteral("AllSelect"), !allShownSelected);
    m.insert(QStringLiteral("PicSelect"), !allShownSelected);
    // The release and cache keys need one or more selected entries anywhere in the list.
    for (const char* k : { "AllRelease", "PicRelease", "ReDispPicCache", "ReDispPic" })
        m.insert(QLatin1String(k), CatalogSelectedCount >= 1);
    return m;
}

bool CatalogModel::Host::DisplayHoldsAll() const
{
    // Equal sizes mean the display order holds every entry.
    return m_.cat.DisplayOrder.size() == m_.cat.CatalogList.size();
}

void CatalogModel::Host::EntrySelectionChanged(int entry, bool selected)
{
    // Adds or subtracts one per call without looking at the entry's earlier state; the entry and
    // cell are left to the caller.
    m_.CatalogSelectedCount += selected ? 1 : -1;
    m_.SyncMainListSelection(entry, selected);
}

void CatalogModel::Host::PaintCell(int cell, bool)
{
    // The flag is ignored; the colours come from the entry's own state.
    m_.PaintCellState(cell);
}

QString GroupedNumber(qint64 n)
{
    if (n == 0)
        return QString();
    // The sign is set aside while grouping and put back after it.
    QString digits = QString::number(n < 0 ? -n : n);
    // Inserts from the right every three digits: 1234567 gives "1,234,567".
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace nubo
