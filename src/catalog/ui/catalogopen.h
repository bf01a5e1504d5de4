#pragma once
#include "catalog/albumlist.h"
#include "catalog/ui/picview.h"
#include "catalog/catalogcommands.h"

#include <QString>

#include <functional>

namespace nubo {

class AppContext;
class DrvView;

// Lets the main window open the catalog: one catalog window at a time, created on first use,
// mirroring its selection into the main list.
// openImage opens the image window on a cell's picture (modeless); archiveHooks copy, delete and
// rename archive members. Returns the catalog window while one is open (else null).
std::function<PicView*()> ConnectCatalog(AppContext& app, DrvView& main,
    decltype(PicView::openImage) openImage = {}, CatalogArchiveHooks archiveHooks = {},
    CatalogAlbumHooks albumHooks = {});

} // namespace nubo
