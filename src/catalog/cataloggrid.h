#pragma once
#include <QPoint>
#include <QSize>
#include <QString>

namespace nubo {

// Cell and status bar measures of the catalog, in twips.
constexpr int kCellWidth = 1500;
constexpr int kCellHeight = 1380;
constexpr int kStateBarHeight = 255;
constexpr int kStatusBarHeight = 435; // the state bar plus 180
// The picture area of a cell (cell width - 120, cell height - 360).
constexpr int kPictureAreaWidth = kCellWidth - 120;
constexpr int kPictureAreaHeight = kCellHeight - 360;

struct CatalogGrid {
    int columns = 0;
    int rows = 0;
    int CellsPerPage() const { return columns * rows; }
};

// Columns from the client width less the scroll bar, rows from the client height less the
// toolbar and the status bar. A window smaller than one cell gives 0.
CatalogGrid ComputeCatalogGrid(double clientWidthTw, double clientHeightTw, double scrollWidthTw,
    double toolbarHeightTw);

// Number of pages of a list: EntryCount / CellsPerPage, raised when there is a remainder;
// at least 1. 0 when no cell fits (the page range is then left alone).
int CatalogPageCount(int entryCount, int cellsPerPage);

// Pages of the scroll bar while the list is still being examined: the pages known so far, and
// while rows remain the page after the last full one; never fewer than the current page.
// `done` when every row was examined (or no more will be). 0 when no cell fits.
int CheckingPageCount(int entryCount, int cellsPerPage, bool done, int currentPage);

// First and last position (1-based, in the display order) of a page.
struct PageRange {
    int first = 0;
    int last = 0;
};
PageRange PageRangeOf(int page, int cellsPerPage);

// The page shown after the number of cells changed: the page holding the first position of the
// current page, or page 1 when that position lies beyond the list.
int PageAfterRelayout(int currentFirst, int entryCount, int cellsPerPage);

// The page number typed into the page box and confirmed with Enter: above the last page gives
// the last page; 0, an empty or unreadable text gives 0 (the page stays as it is).
int PageFromEntry(const QString& text, int lastPage);

// Top left corner of cell i (1-based) in a grid of `columns`, below the toolbar; twips.
QPoint CellOrigin(int cell, int columns, int toolbarHeightTw);

// Where a thumbnail of a size (twips) sits inside its cell: centred across, and centred in the
// picture part above the caption.
QPoint ThumbnailOffset(QSize thumbnailTw);

// "表示画像数(n/m)".
QString ShownCountText(int shown, int entryCount);

} // namespace nubo
