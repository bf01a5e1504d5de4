/*
 * Holds the catalog page's state without widgets. Cells map 1-based cell numbers to CatalogList
 * indices, and CatalogMode (0 view, 1 select, 2 copy-delete-move) decides what a click does and
 * how cells are painted. Selection is stored on the entries themselves (selected is -1 or 0) and
 * is mirrored to the main list through mainListSync. Marks are kept in mark1 and mark2, with their
 * counts kept here. Highlighting a cell saves that cell's colours and its panel 0 texts, so
 * removing the highlight can restore them.
 */
#include "catalog/catalogsession.h"

#include "core/liststate.h"
#include "imaging/formatnames.h"

namespace nubo {

using namespace cellcolour;

CatalogSession::CatalogSession(CatalogListState& c)
    : cat(c)
{
}

void CatalogSession::InitVariable()
{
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
}

CatalogCell* CatalogSession::cellAt(int cell)
{
    // Cell 0, which is highlighted's "none" value, and numbers past the created cells give null,
    // so callers may pass highlighted unchecked.
    return cell >= 1 && cell <= cells.size() ? &cells[cell - 1] : nullptr;
}

CatalogEntry* CatalogSession::EntryOfCell(int cell)
{
    const CatalogCell* c = cellAt(cell);
    // Null for an empty cell (entry -1) or an index that no longer lies inside CatalogList.
    if (!c || c->entry < 0 || c->entry >= cat.CatalogList.size())
        return nullptr;
    return &cat.CatalogList[c->entry];
}

void CatalogSession::ClearCells(int count)
{
    // Cells are only grown, never shrunk, and every existing cell is reset, not just the first
    // count.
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
}

void CatalogSession::FillCell(int cell, int entry)
{
    // Grows cells when needed, so filling cell 5 with 3 cells created adds two. Cell 4 stays
    // empty, yet FilledCells becomes 5, because it tracks the highest filled cell number.
    while (cells.size() < cell)
        cells << CatalogCell();
    CatalogCell& c = cells[cell - 1];
    c.entry = entry;
    c.caption = entry >= 0 && entry < cat.CatalogList.size() ? cat.CatalogList[entry].name : QString();
    if (cell > FilledCells)
        FilledCells = cell;
    PaintCellState(cell);
}

void CatalogSession::PaintCellState(int cell)
{
    CatalogCell* c = cellAt(cell);
    const CatalogEntry* e = EntryOfCell(cell);
    if (!c)
        return;
    // Reset to plain first, so a cell with no entry ends plain. In mode 2, both marks paint move
    // colours, mark2 alone paints delete colours and mark1 alone paints copy colours. Other modes
    // show only the selection.
    c->colours = kPlain;
    if (!e)
        return;
    if (CatalogMode == 2) {
        if (e->mark1 && e->mark2)
            c->colours = kMoveMark;
        else if (e->mark2)
            c->colours = kDeleteMark;
        else if (e->mark1)
            c->colours = kCopyMark;
    } else if (e->selected) {
        c->colours = kSelected;
    }
}

void CatalogSession::clearAllMarks()
{
    DeleteMarkCount = CopyMarkCount = MoveMarkCount = 0;
    for (CatalogEntry& e : cat.CatalogList)
        e.mark1 = e.mark2 = 0;
}

void CatalogSession::EnterViewMode()
{
    CatalogMode = 0;
    panel1 = QStringLiteral("表示ﾓｰﾄﾞ");
    panel3.clear();
    clearAllMarks();
    // Marks are dropped and only green (selected) cells keep their colours, after which the
    // highlighted cell is painted again.
    for (int i = 1; i <= FilledCells; ++i)
        if (cells[i - 1].colours.panel != kGreen)
            cells[i - 1].colours = kPlain;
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
}

void CatalogSession::EnterSelectMode()
{
    CatalogMode = 1;
    panel1 = QStringLiteral("選択ﾓｰﾄﾞ");
    panel3.clear();
    clearAllMarks();
    for (int i = 1; i <= FilledCells; ++i) {
        const QColor p = cells[i - 1].colours.panel;
        // Select mode keeps both selected (green) and highlighted (purple) cells.
        if (p != kGreen && p != kPurple)
            cells[i - 1].colours = kPlain;
    }
    RepaintSelectionFrames();
}

void CatalogSession::EnterCopyDeleteMoveMode()
{
    CatalogMode = 2;
    panel1 = QStringLiteral("複写･削除･移動ﾓｰﾄﾞ");
    // Marks survive entry into this mode and are repainted from the entries, the highlighted cell
    // included.
    for (int i = 1; i <= FilledCells; ++i)
        PaintCellState(i);
}

void CatalogSession::EnterMode(int mode)
{
    if (mode == 1)
        EnterSelectMode();
    else if (mode == 2)
        EnterCopyDeleteMoveMode();
    else
        EnterViewMode();
}

void CatalogSession::CycleMode()
{
    // 0 goes to 1, 1 goes to 2, and 2 goes back to 0.
    EnterMode((CatalogMode + 1) % 3);
}

bool CatalogSession::ClickCell(int cell, bool leftButton)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return false;
    // In view mode, a left click moves the highlight. The previous cell gets back its saved
    // colours and panel 0 texts, and clicking the highlighted cell again only removes the
    // highlight.
    if (CatalogMode == 0 && leftButton) {
        if (CatalogCell* h = cellAt(highlighted)) {
            h->colours = savedColours;
            panel0[0] = savedPanel0[0];
            panel0[1] = savedPanel0[1];
            panel0Form = savedPanel0Form;
            const bool same = highlighted == cell;
            highlighted = 0;
            if (same) {
                SetPanel2Texts(c->entry);
                return true;
            }
        }
        // Saved before repainting, so removing the highlight brings back green on a selected cell.
        savedColours = c->colours;
        savedPanel0[0] = panel0[0];
        savedPanel0[1] = panel0[1];
        savedPanel0Form = panel0Form;
        c->colours = kHighlighted;
        // Prefers the name from before any in-place rename. CurrentEntry is 1-based, so entry
        // index 4 gives 5.
        CurrentFileName = e->formerName.isEmpty() ? e->name : e->formerName;
        CurrentEntry = c->entry + 1;
        highlighted = cell;
        SetPanel0Texts(cell);
    } else if (CatalogMode == 0 || CatalogMode == 1) {
        ToggleCellSelection(cell);
    } else {
        if (leftButton) {
            // A left click toggles the delete mark (mark2), any other button toggles the copy mark
            // (mark1), and panel 3 shows their sum.
            e->mark2 = e->mark2 ? 0 : 1;
            DeleteMarkCount += e->mark2 ? 1 : -1;
        } else {
            e->mark1 = e->mark1 ? 0 : 1;
            CopyMarkCount += e->mark1 ? 1 : -1;
        }
        PaintCellState(cell);
        panel3 = QString::number(DeleteMarkCount + CopyMarkCount);
    }
    SetPanel2Texts(c->entry);
    return true;
}

void CatalogSession::ToggleCellSelection(int cell)
{
    const CatalogEntry* e = EntryOfCell(cell);
    if (!e)
        return;
    SetCellSelected(cell, !e->selected);
    panel3 = QString::number(CatalogSelectedCount);
    if (cell == highlighted)
        savedColours = cells[cell - 1].colours;
}

void CatalogSession::SetCellSelected(int cell, bool value)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    // Entries without a main-list row cannot be selected here. The count changes only when the
    // state actually flips.
    if (!c || !e || e->listRow < 0)
        return;
    if (value != (e->selected != 0))
        CatalogSelectedCount += value ? 1 : -1;
    c->colours = value ? kSelected : kPlain;
    e->selected = value ? -1 : 0;
    SyncMainListSelection(c->entry, value);
}

void CatalogSession::SyncMainListSelection(int entry, bool value)
{
    if (!mainListSync || entry < 0 || entry >= cat.CatalogList.size())
        return;
    const CatalogEntry& e = cat.CatalogList[entry];
    if (e.listRow < 0)
        return;
    // When releasing, an archive member leaves the shared row selected while any other entry on
    // that row is still selected.
    if (!value && !e.archiveName.isEmpty()) {
        // Another member of the same archive still selected keeps the archive's row.
        for (const CatalogEntry& o : cat.CatalogList)
            if (&o != &e && o.listRow == e.listRow && (o.selected != 0) != value)
                return;
    }
    mainListSync(e.listRow, value);
}

void CatalogSession::SelectAll(int index)
{
    // Index 0 selects and any other index releases. Every entry is set, those with listRow < 0
    // included, and the count is taken from EntryCount rather than counted.
    const bool value = index == 0;
    for (int i = 0; i < cat.CatalogList.size(); ++i) {
        CatalogEntry& e = cat.CatalogList[i];
        e.selected = value ? -1 : 0;
        SyncMainListSelection(i, value);
    }
    CatalogSelectedCount = value ? cat.EntryCount : 0;
    for (int i = 1; i <= FilledCells; ++i)
        cells[i - 1].colours = value ? kSelected : kPlain;
    panel3 = QString::number(CatalogSelectedCount);
}

void CatalogSession::SelectPage(int index)
{
    for (int i = 1; i <= FilledCells; ++i)
        SetCellSelected(i, index == 0);
    panel3 = QString::number(CatalogSelectedCount);
}

void CatalogSession::RepaintSelectionFrames()
{
    for (int i = 1; i <= FilledCells; ++i) {
        const CatalogEntry* e = EntryOfCell(i);
        CatalogCell& c = cells[i - 1];
        if (e && e->selected)
            c.colours = kSelected;
        else if (c.colours.panel != kPurple)
            c.colours = kPlain;
    }
}

void CatalogSession::ClearHighlight()
{
    if (CatalogCell* h = cellAt(highlighted))
        h->colours = savedColours;
    highlighted = 0;
}

void CatalogSession::SetPanel0Texts(int cell)
{
    const CatalogCell* c = cellAt(cell);
    const CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return;
    // An archive member shows its archive's name. For entry index 4, the full form is "No.5
    // a.b.zip" and the short form is "a".
    const QString name = e->archiveName.isEmpty() ? c->caption : e->archiveName;
    panel0[0] = QStringLiteral("No.") + QString::number(c->entry + 1) + QStringLiteral("  ") + name;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    panel0[1] = dot >= 0 ? name.left(dot) : name;
}

void CatalogSession::SetPanel2Texts(int entry)
{
    if (entry < 0 || entry >= cat.CatalogList.size()) {
        panel2[0].clear();
        panel2[1].clear();
        panel2[2].clear();
        return;
    }
    // Runs before the entry is read, so details filled in late appear in the texts.
    if (fetchInfo)
        fetchInfo(cat.CatalogList[entry]);
    const CatalogEntry& e = cat.CatalogList[entry];
    panel2[0] = QString::number(e.width) + QStringLiteral("×") + QString::number(e.height) + QStringLiteral("ﾋﾟｸｾﾙ ")
        + QString::number(e.bits) + QStringLiteral("ﾋﾞｯﾄ");
    panel2[1] = FormatName(e.formatCode);
    // A size of 0 shows empty parentheses, since GroupedNumber(0) is empty.
    panel2[2] = e.dateText + QStringLiteral(" (") + GroupedNumber(e.size) + QLatin1Char(')');
}

void CatalogSession::TogglePanel3()
{
    panel3ShowsCondition = !panel3ShowsCondition;
    if (panel3ShowsCondition) {
        panel3 = QString::number(conditionChangedCount);
        return;
    }
    // Switching back recounts the selection from the entries and corrects CatalogSelectedCount.
    int n = 0;
    for (const CatalogEntry& e : cat.CatalogList)
        n += e.selected ? 1 : 0;
    CatalogSelectedCount = n;
    panel3 = QString::number(n);
}

void CatalogSession::CommitRename(int cell, const QString& text)
{
    CatalogCell* c = cellAt(cell);
    CatalogEntry* e = EntryOfCell(cell);
    if (!c || !e)
        return;
    c->caption = text;
    // Only the first rename records formerName, so later renames keep the name from before any
    // rename.
    if (e->formerName.isEmpty())
        e->formerName = e->name;
    e->name = text;
    renamesPending = true;
}

bool CatalogSession::AnyFilledCellSelected() const
{
    // Checks the entries behind the filled cells, not the counters.
    for (int i = 0; i < FilledCells && i < cells.size(); ++i) {
        const int k = cells[i].entry;
        if (k >= 0 && k < cat.CatalogList.size() && cat.CatalogList[k].selected)
            return true;
    }
    return false;
}

QMap<QString, bool> CatalogSession::ToolButtonEnable(bool conditionsSet) const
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
    // CatalogSelectedCount covers the whole list, so 12 entries selected anywhere, on a page of 12
    // filled cells, disables AllSelect.
    const bool allShownSelected = selected && CatalogSelectedCount == FilledCells;
    m.insert(QStringLiteral("AllSelect"), !allShownSelected);
    m.insert(QStringLiteral("PicSelect"), !allShownSelected);
    for (const char* k : { "AllRelease", "PicRelease", "ReDispPicCache", "ReDispPic" })
        m.insert(QLatin1String(k), CatalogSelectedCount >= 1);
    return m;
}

QString GroupedNumber(qint64 n)
{
    if (n == 0)
        return QString();
    QString digits = QString::number(n < 0 ? -n : n);
    // Inserts commas from the right: "1234567" becomes "1234,567" at 4, then "1,234,567" at 1. The
    // sign is removed first and put back afterwards.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace nubo
