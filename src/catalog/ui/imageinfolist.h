#pragma once
#include "catalog/imageinfo.h"
#include "core/ui/dialogbase.h"

#include <functional>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;

namespace nubo {

class AppContext;
class CatalogModel;

// "ファイル情報リスト": the grid of the catalog's pictures.
class InfoList : public DialogBase {
    Q_OBJECT
public:
    InfoList(AppContext& app, const CatalogListState& catalog, int mode, int currentEntry, QWidget* parent = nullptr);
    InfoListState& State() { return state_; }
    // Opens a row's picture (its catalog entry) on a double click; unset: nothing happens.
    std::function<void(int entry)> openPicture;

    QTableWidget* Grid1;
    QLabel* lblTotalCount;
    QPushButton* cmdCancel;
    QAction* mnuEE[2];

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void sizeColumns();
    void refreshMarks();
    AppContext& app_;
    const CatalogListState& catalog_;
    InfoListState state_;
};

struct InfoListOutcome {
    int highlightEntry = -1; // catalog list index whose cell the catalog highlights; -1 none
};
// "情報リスト(&L)": shows the list modal and leaves its selection on the entries and the main
// list; the selected count is counted again and the page's selection colours painted again.
InfoListOutcome ShowInfoList(
    AppContext& app, CatalogModel& model, QWidget* parent, std::function<void(int entry)> openPicture = {});

} // namespace nubo
