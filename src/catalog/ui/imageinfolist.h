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
class CatalogSession;

// "ファイル情報リスト": the grid of the catalog's pictures.
class InfoList : public DialogBase {
    Q_OBJECT
public:
    InfoList(AppContext& app, const CatalogListState& catalog, int mode, int currentEntry, QWidget* parent = nullptr);
    InfoListState& State() { return state_; }
    // Opens a picture (path, row number) on a double click; unset: nothing happens.
    std::function<void(const QString& path, int number)> openPicture;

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
InfoListOutcome ShowInfoList(AppContext& app, CatalogSession& session, QWidget* parent,
    std::function<void(const QString& path, int number)> openPicture = {});

} // namespace nubo
