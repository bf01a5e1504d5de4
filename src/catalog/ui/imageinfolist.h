#pragma once
#include "catalog/imageinfo.h"

#include <QDialog>
#include <functional>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTableWidget;

namespace nubo {

class AppContext;

// "ファイル情報リスト": the grid of the catalog's pictures.
class InfoList : public QDialog {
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

private:
    void refreshMarks();
    AppContext& app_;
    const CatalogListState& catalog_;
    InfoListState state_;
};

struct InfoListOutcome {
    int highlightEntry = -1; // catalog list index whose cell the catalog highlights; -1 none
};
// "情報リスト(&L)": shows the list modal and leaves its selection on the entries and the main list.
InfoListOutcome ShowInfoList(AppContext& app, CatalogListState& catalog, int mode, int currentEntry, QWidget* parent,
    std::function<void(const QString& path, int number)> openPicture = {});

} // namespace nubo
