/*
 * Turns the client area's size in twips into a grid of catalog cells and works out the page
 * numbers, page ranges and cell positions of that grid. ComputeCatalogGrid gives the columns and
 * rows, and their product is the cells per page. The page functions take that product. CellOrigin
 * and ThumbnailOffset place cells and thumbnails with the same cell measures.
 */
#include "catalog/cataloggrid.h"

#include "core/routines.h"

#include <climits>

namespace nubo {

CatalogGrid ComputeCatalogGrid(double clientWidthTw, double clientHeightTw, double scrollWidthTw,
    double toolbarHeightTw)
{
    CatalogGrid g;
    const int width = RoundEven(clientWidthTw) - RoundEven(scrollWidthTw);
    // kStateBarHeight + 180 is kStatusBarHeight, so rows come from the height below the toolbar
    // and above the status bar; e.g. 4965 twips gives 4965 / 1380 = 3 rows.
    const int height = RoundEven(clientHeightTw) - RoundEven(toolbarHeightTw) - kStateBarHeight - 180;
    // A non-positive width or height gives 0 rather than a negative count.
    g.columns = width > 0 ? width / kCellWidth : 0;
    g.rows = height > 0 ? height / kCellHeight : 0;
    return g;
}

int CatalogPageCount(int entryCount, int cellsPerPage)
{
    if (cellsPerPage <= 0)
        return 0;
    // An empty list still has one page.
    if (entryCount <= cellsPerPage)
        return 1;
    // Ceiling division: 25 entries at 12 per page give 2 + 1 = 3 pages.
    return entryCount / cellsPerPage + (entryCount % cellsPerPage ? 1 : 0);
}

int CheckingPageCount(int entryCount, int cellsPerPage, bool done, int currentPage)
{
    if (cellsPerPage <= 0)
        return 0;
    // While unchecked rows remain, one page past the last full one is assumed: 24 or 25 entries at
    // 12 per page both give 3.
    const int known = done ? CatalogPageCount(entryCount, cellsPerPage) : entryCount / cellsPerPage + 1;
    return qMax(known, qMax(currentPage, 1));
}

PageRange PageRangeOf(int page, int cellsPerPage)
{
    if (page < 1 || cellsPerPage <= 0)
        return {};
    // Done in 64 bits so a large page number can't overflow; a last position above INT_MAX gives
    // {0, 0}.
    const qint64 first = qint64(page - 1) * cellsPerPage + 1;
    const qint64 last = qint64(page) * cellsPerPage;
    if (last > INT_MAX)
        return {};
    return { int(first), int(last) };
}

int PageAfterRelayout(int currentFirst, int entryCount, int cellsPerPage)
{
    if (cellsPerPage <= 0 || currentFirst < 1 || currentFirst > entryCount)
        return 1;
    // E.g. first position 25 with 10 cells per page now gives page 3.
    return (currentFirst - 1) / cellsPerPage + 1;
}

int PageFromEntry(const QString& text, int lastPage)
{
    const double v = LeadingNumber(text);
    // The negated comparison also rejects a NaN result.
    if (!(v > 0))
        return 0;
    // Clamped before rounding, so any value above the last page gives the last page.
    if (v > lastPage)
        return lastPage;
    const int page = RoundEven(v); // a scroll bar value takes whole numbers
    // A value that rounds to 0 gives 0, leaving the page as it is.
    return page >= 1 ? page : 0;
}

QPoint CellOrigin(int cell, int columns, int toolbarHeightTw)
{
    if (cell < 1 || columns < 1)
        return {};
    // E.g. cell 7 in 5 columns: c = 2, r = 1, origin (1500, toolbar + 1380).
    const int c = (cell - 1) % columns + 1;
    const int r = (cell - 1) / columns;
    return QPoint(kCellWidth * (c - 1), toolbarHeightTw + kCellHeight * r);
}

QPoint ThumbnailOffset(QSize thumbnailTw)
{
    // E.g. a 1200×900 thumbnail gives ((1500 − 1200) / 2, (1380 − 180 − 900) / 2) = (150, 150).
    return QPoint((kCellWidth - thumbnailTw.width()) / 2, (kCellHeight - 180 - thumbnailTw.height()) / 2);
}

QString ShownCountText(int shown, int entryCount)
{
    return QStringLiteral("表示画像数(") + QString::number(shown) + QLatin1Char('/') + QString::number(entryCount)
        + QLatin1Char(')');
}

} // namespace nubo
