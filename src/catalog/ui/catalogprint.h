#pragma once
#include "catalog/catalogcommands.h"
#include "catalog/listprint.h"

#include <QList>

class QWidget;

namespace nubo {

class AppContext;

// "一覧印刷(&A)": the page's pictures as a grid on one sheet, with the progress window and its
// stop button; `window` is disabled and `printing` set while the print runs.
void RunCatalogListPrint(AppContext& app, const QList<ListPrintCell>& cells, const CatalogArchiveHooks& hooks,
    QWidget* window, bool& printing);

} // namespace nubo
