/*
 * Turns the catalog's display order into thumbnail work. PageJobs maps one page's positions onto
 * grid cells and catalog entries. AheadRequests lists the pictures beyond that page to make
 * afterwards. Both read DisplayOrder, which holds list indices by 1-based display position, and
 * skip positions whose index falls outside CatalogList.
 */
#include "catalog/pagejobs.h"

#include "catalog/cataloggrid.h"
#include "core/appcontext.h"

namespace nubo {

QList<ThumbnailJob> PageJobs(const AppContext& app, const QString& folder, int page, int cellsPerPage,
    int createdCells, int skipCache)
{
    const CatalogListState& cat = app.browser.catalog;
    const PageRange range = PageRangeOf(page, cellsPerPage);
    QList<ThumbnailJob> jobs;
    int cell = 0;
    // No job is made when range.first is not positive. Positions past EntryCount are never
    // visited, so a short last page yields fewer jobs.
    for (int p = range.first; range.first > 0 && p <= range.last && p <= cat.EntryCount; ++p) {
        // The cell is counted before the entry check, so a position with a bad index still uses up
        // its cell number and later jobs keep their place on the grid.
        if (++cell > createdCells)
            break;
        const int entry = cat.DisplayOrder.value(p - 1, -1);
        if (entry < 0 || entry >= cat.CatalogList.size())
            continue;
        ThumbnailJob j;
        j.cell = cell;
        j.entry = entry;
        j.request = ThumbnailRequest::Of(app, folder, cat.CatalogList[entry], skipCache);
        jobs << j;
    }
    return jobs;
}

QList<ThumbnailRequest> AheadRequests(const AppContext& app, const QString& folder, int pageFirst, int cellsPerPage)
{
    const CatalogListState& cat = app.browser.catalog;
    QList<ThumbnailRequest> out;
    if (pageFirst < 1 || cellsPerPage <= 0)
        return out;
    // For example, pageFirst 21 and cellsPerPage 20 give next 41. Positions 41 to EntryCount come
    // first, then 1 to 20, and the page itself is left out.
    const int next = pageFirst + cellsPerPage; // the first position after the page
    out.reserve(cat.EntryCount);
    auto take = [&](int p) {
        const int entry = cat.DisplayOrder.value(p - 1, -1);
        if (entry < 0 || entry >= cat.CatalogList.size() || !cat.CatalogList[entry].archiveName.isEmpty())
            return;
        out << ThumbnailRequest::Of(app, folder, cat.CatalogList[entry], 0);
    };
    for (int p = next; p <= cat.EntryCount; ++p)
        take(p);
    for (int p = 1; p < pageFirst && p <= cat.EntryCount; ++p)
        take(p);
    return out;
}

} // namespace nubo
