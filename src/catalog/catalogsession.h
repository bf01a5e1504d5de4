#pragma once
#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace nubo {

struct CatalogEntry;
struct CatalogListState;

// Cell colours: caption on panel.
struct CellColours {
    QColor caption;
    QColor panel;
    bool operator==(const CellColours&) const = default;
};
namespace cellcolour {
inline const QColor kBlack(0, 0, 0), kWhite(255, 255, 255);
inline const QColor kGray(192, 192, 192), kGreen(0, 255, 0), kPurple(128, 0, 128);
inline const QColor kDarkBlue(0, 0, 128), kYellow(255, 255, 0), kCyan(0, 255, 255);
inline const CellColours kPlain { kBlack, kGray };
inline const CellColours kSelected { kBlack, kGreen };
inline const CellColours kHighlighted { kWhite, kPurple };
inline const CellColours kDeleteMark { kWhite, kDarkBlue };
inline const CellColours kCopyMark { kBlack, kYellow };
inline const CellColours kMoveMark { kBlack, kCyan };
} // namespace cellcolour

// One cell of the page: the entry it shows (an index into CatalogList, -1 when empty) and
// its colours.
struct CatalogCell {
    int entry = -1;
    QString caption;
    CellColours colours = cellcolour::kPlain;
};

enum class CatalogModeId { View = 0, Select = 1, CopyDeleteMove = 2 };

// The catalog's modes, highlight, selection, marks, status texts and toolbar state, over the
// catalog list. No widgets: the window paints what this holds.
class CatalogSession {
public:
    explicit CatalogSession(CatalogListState& cat);

    CatalogListState& cat;
    int CatalogMode = 0;
    int CatalogSelectedCount = 0, DeleteMarkCount = 0, CopyMarkCount = 0, MoveMarkCount = 0;
    int CurrentEntry = 0; // 1-based entry number; 0 none
    QString CurrentFileName;
    QList<CatalogCell> cells; // created cells; cell i (1-based) is cells[i - 1]
    int FilledCells = 0;
    int highlighted = 0; // cell number, 0 none
    CellColours savedColours;
    QString savedPanel0[2];
    int savedPanel0Form = 0;
    QString panel0[2]; // full and short form
    int panel0Form = 0;
    QString panel1;
    QString panel2[3];
    int panel2Form = 0;
    QString panel3;
    int conditionChangedCount = 0; // set by condition selection
    bool panel3ShowsCondition = false;

    // Selects or releases a main-list row (the main window's side of SyncMainListSelection).
    std::function<void(int row, bool selected)> mainListSync;
    // Reads an entry's size, depth and format when the hand-over left them for later.
    std::function<void(CatalogEntry& e)> fetchInfo;

    // Counters, mode, current picture and status texts back to their start.
    void InitVariable();
    // Makes sure `count` cells exist and clears all of them (captions empty, plain colours).
    void ClearCells(int count);
    // Puts entry index `entry` into cell (1-based) and paints its state colours.
    void FillCell(int cell, int entry);
    void PaintCellState(int cell);
    CatalogEntry* EntryOfCell(int cell);

    void EnterViewMode();
    void EnterSelectMode();
    void EnterCopyDeleteMoveMode();
    void EnterMode(int mode);
    // Panel 1 click: view -> select -> copy-delete-move -> view.
    void CycleMode();

    // A click on a filled cell with the left or another button; false for an empty cell.
    bool ClickCell(int cell, bool leftButton);
    void ToggleCellSelection(int cell);
    void SetCellSelected(int cell, bool value);
    void SyncMainListSelection(int entry, bool value);
    // mnuSASelect(index): every entry; mnuSPSelect(index): the cells of the page.
    void SelectAll(int index);
    void SelectPage(int index);
    // mnuRFrame: selection colours painted again.
    void RepaintSelectionFrames();
    // The highlight removed (after files changed).
    void ClearHighlight();

    void SetPanel0Texts(int cell);
    void SetPanel2Texts(int entry);
    // The texts shown in panels 0 and 2 now.
    QString Panel0Text() const { return panel0[panel0Form]; }
    QString Panel2Text() const { return panel2[panel2Form]; }
    void TogglePanel0() { panel0Form = 1 - panel0Form; }
    void CyclePanel2() { panel2Form = (panel2Form + 1) % 3; }
    // Panel 3 click: the selected count (recounted) or the condition selection's count.
    void TogglePanel3();

    // Renaming in place: the first former name is kept; renames are pending afterwards.
    void CommitRename(int cell, const QString& text);
    bool renamesPending = false;

    // The enabled state of every toolbar key.
    QMap<QString, bool> ToolButtonEnable(bool conditionsSet) const;
    // Whether any filled cell of the page is selected (the select menu's release items).
    bool AnyFilledCellSelected() const;

private:
    CatalogCell* cellAt(int cell);
    void clearAllMarks();
};

// "#,###,###,###": thousands separated by commas; 0 gives an empty text.
QString GroupedNumber(qint64 n);

} // namespace nubo
