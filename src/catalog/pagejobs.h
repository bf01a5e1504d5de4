#pragma once
#include "fileops/thumbqueue.h"

namespace nubo {

class AppContext;

// The jobs of one page of the display order, in cell order: only that page's entries are
// looked at, however long the list. Cells beyond `createdCells` are left out.
QList<ThumbnailJob> PageJobs(const AppContext& app, const QString& folder, int page, int cellsPerPage,
    int createdCells, int skipCache);

// The pictures to make ahead once the page starting at display position `pageFirst` is done:
// the following pages, then the earlier ones. Archive members are left to their pages (each
// would be extracted).
QList<ThumbnailRequest> AheadRequests(const AppContext& app, const QString& folder, int pageFirst, int cellsPerPage);

} // namespace nubo
