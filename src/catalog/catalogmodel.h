#pragma once
#include "catalog/condition.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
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

// The catalog model: the entries in list order (CatalogList), the display order that sorting
// makes (DisplayOrder, positions 1 ... EntryCount), the cells of the page shown, the mode, the
// highlight, the selection (mirrored into the main list), the marks, the status texts and the
// toolbar state. No widgets: a window shows what this holds and repaints what the signals name.
//
// Three numbers must never be confused: an entry (index into CatalogList; CurrentEntry is the
// entry + 1), a position (1-based place in the display order) and a cell (1-based place on the
// page). Every "current picture" is an entry; EntryAt, PositionOf and CellOf translate.
class CatalogModel : public QObject {
    Q_OBJECT
public:
    explicit CatalogModel(CatalogListState& cat, QObject* parent = nullptr);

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

    // ---- entries, positions and cells
    const CatalogEntry* Entry(int entry) const;
    // The entry at a position of the display order (1-based); -1 outside it.
    int EntryAt(int position) const;
    // The position (1-based) of an entry in the display order; 0 when it is not shown.
    int PositionOf(int entry) const;
    // The cell (1-based) of the page showing an entry; 0 when it is not on the page.
    int CellOf(int entry) const;
    // The entry of a cell; -1 for an empty cell.
    int EntryOfCellIndex(int cell) const;
    CatalogEntry* EntryOfCell(int cell);
    // The current picture's entry (-1 none) and the highlighted cell's entry (-1 none).
    int CurrentIndex() const { return CurrentEntry - 1; }
    int HighlightedEntry() const { return EntryOfCellIndex(highlighted); }
    // The entry becomes the current picture: its number and its name (its former name while a
    // rename made in place is pending, the name its file still has).
    void SetCurrent(int entry);
    // The name of an entry's file as it is on disk now (the former name until renames apply).
    QString FileNameOf(int entry) const;
    // A path to view an entry by: a plain file's own path, or an archive member's copy in the
    // work folder through `extract` (the copy made for the previous call is removed first).
    // Empty when the file or the member is gone.
    using Extract = std::function<int(const QString& archivePath, const QString& member, QString* extracted)>;
    QString ViewPath(int entry, const QString& folder, const Extract& extract);
    // The path of a plain picture's file; empty for an archive member, which has none.
    QString PlainPath(int entry, const QString& folder) const;
    // An entry's picture was saved at another size and depth (the resize dialog).
    void SetEntrySize(int entry, QSize size, int bits);
    // Removes the last member copy ViewPath made.
    void DropMemberCopy();

    // Counters, mode, current picture and status texts back to their start.
    void InitVariable();
    // Makes sure `count` cells exist and clears all of them (captions empty, plain colours).
    void ClearCells(int count);
    // Puts entry index `entry` into cell (1-based) and paints its state colours.
    void FillCell(int cell, int entry);
    // Empties cells whose thumbnail never came (a stopped fill); FilledCells follows.
    void DropCells(const QList<int>& cellsToEmpty);
    void PaintCellState(int cell);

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
    // Entries whose selection changed elsewhere (the information list): the main list follows,
    // the count is taken again and the page repainted.
    void SetSelection(const QList<QPair<int, bool>>& entries);
    // The selected count taken again over every entry.
    void RecountSelection();
    // Marks made during a slideshow, as entries: each toggles the selection of its cell on the
    // page; entries not on the page are passed over.
    void ApplySlideMarks(const QList<int>& entries);
    // mnuRFrame: selection colours painted again.
    void RepaintSelectionFrames();
    // The highlight removed (after files changed).
    void ClearHighlight();
    // An entry's facts were rewritten (size, depth, date ...): its cell is repainted.
    void EntryChanged(int entry);

    void SetPanel0Texts(int cell);
    void SetPanel2Texts(int entry);
    // The texts shown in panels 0 and 2 now.
    QString Panel0Text() const { return panel0[panel0Form]; }
    QString Panel2Text() const { return panel2[panel2Form]; }
    void TogglePanel0();
    void CyclePanel2();
    // Panel 3 click: the selected count (recounted) or the condition selection's count.
    void TogglePanel3();
    // A status text set from outside (the fill's progress, a condition run).
    void SetPanel3(const QString& text);

    // Renaming in place: the first former name is kept; renames are pending afterwards.
    void CommitRename(int cell, const QString& text);
    bool renamesPending = false;

    // The enabled state of every toolbar key.
    QMap<QString, bool> ToolButtonEnable(bool conditionsSet) const;
    // Whether any filled cell of the page is selected (the select menu's release items).
    bool AnyFilledCellSelected() const;

    // A condition run's view of the page.
    ConditionCatalogHost& ConditionHost() { return host_; }

signals:
    // Cells first ... last (1-based) show other captions or colours.
    void CellsChanged(int first, int last);
    // The status texts changed.
    void PanelsChanged();
    // The current picture is another entry.
    void CurrentChanged(int entry);

private:
    class Host : public ConditionCatalogHost {
    public:
        explicit Host(CatalogModel& m)
            : m_(m)
        {
        }
        int FilledCells() const override { return m_.FilledCells; }
        int CellEntry(int cell) const override { return m_.EntryOfCellIndex(cell); }
        bool DisplayHoldsAll() const override;
        void EntrySelectionChanged(int entry, bool selected) override;
        void PaintCell(int cell, bool selected) override;

    private:
        CatalogModel& m_;
    };
    Host host_ { *this };
    CatalogCell* cellAt(int cell);
    void clearAllMarks();
    void allCellsChanged();
    QString memberCopy_; // the work copy of the member last viewed
};

// "#,###,###,###": thousands separated by commas; 0 gives an empty text.
QString GroupedNumber(qint64 n);

} // namespace nubo
