/*
 * Builds the modal picture information grid from an InfoListState made over the catalog, showing
 * the state's cell texts, marks and count. Clicks and the two edit menu items change the selection
 * inside the state, after which only the mark column is rewritten. Double clicks hand the row's
 * catalog entry to openPicture. ShowInfoList runs the dialog, writes the state's closing selection
 * back to the model, and reports the cursor entry for highlighting only when the dialog was
 * accepted.
 */
#include "catalog/ui/imageinfolist.h"

#include "catalog/catalogmodel.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/liststate.h"
#include "core/paths.h"
#include "core/routines.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace nubo {

InfoList::InfoList(AppContext& app, const CatalogListState& catalog, int mode, int currentEntry, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), app_(app), catalog_(catalog),
      state_(catalog, mode, currentEntry)
{
    BusyCursor busy;
    setObjectName(QStringLiteral("InfoList"));
    setWindowTitle(QStringLiteral("ファイル情報リスト"));
    auto* bar = new QMenuBar(this);
    QMenu* edit = bar->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEE[0] = edit->addAction(QStringLiteral("エラー選択(&M)"));
    mnuEE[0]->setObjectName(QStringLiteral("mnuEE_0"));
    mnuEE[1] = edit->addAction(QStringLiteral("選択クリア(&C)"));
    mnuEE[1]->setObjectName(QStringLiteral("mnuEE_1"));
    // Only modes 0 and 1 may change the selection; in the other modes both menu items stay
    // disabled.
    const bool editable = mode <= 1;
    for (QAction* a : mnuEE)
        a->setEnabled(editable);

    Grid1 = new QTableWidget(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setColumnCount(kInfoColumns);
    QStringList headers;
    for (int c = 0; c < kInfoColumns; ++c)
        headers << QString::fromUtf8(InfoListColumn(c).header);
    Grid1->setHorizontalHeaderLabels(headers);
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid1->setWordWrap(false);
    const int rows = state_.Rows();
    // An empty list still shows seven blank rows. The state's rows are 1-based and the grid's
    // 0-based, hence r - 1.
    Grid1->setRowCount(rows == 0 ? 7 : rows);
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < kInfoColumns; ++c) {
            auto* item = new QTableWidgetItem(state_.Text(r, c));
            if (c == 1 || c == 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid1->setItem(r - 1, c, item);
        }
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 6);

    lblTotalCount = new QLabel(rows > 0 ? state_.CountLabel() : QString(), this);
    lblTotalCount->setObjectName(QStringLiteral("lblTotalCount"));
    cmdCancel = new QPushButton(QStringLiteral("終了"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(bar);
    l->addWidget(Grid1);
    auto* under = new QHBoxLayout;
    under->addWidget(lblTotalCount);
    under->addStretch();
    under->addWidget(cmdCancel);
    l->addLayout(under);
    // The size is given in twips, e.g. 11400 twips at 15 twips per pixel is 760 pixels.
    setFixedSize(TwipsToPixels(11400), TwipsToPixels(6600));

    if (rows > 0) {
        Grid1->setCurrentCell(0, 0);
        // TopRow is 1-based like all state rows, so its grid row is one less.
        if (state_.CursorRow() > 0)
            Grid1->scrollToItem(Grid1->item(state_.TopRow() - 1, 0), QAbstractItemView::PositionAtTop);
    }
    connect(Grid1, &QTableWidget::cellClicked, this, [this](int row, int) {
        // The state decides which marks change, so the whole mark column is rewritten after each
        // click.
        state_.Click(row + 1);
        refreshMarks();
    });
    connect(Grid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Rows with no catalog entry give a negative entry and open nothing.
        if (openPicture && state_.EntryOfRow(row + 1) >= 0)
            openPicture(state_.EntryOfRow(row + 1));
    });
    connect(mnuEE[0], &QAction::triggered, this, [this] {
        state_.SelectErrors();
        refreshMarks();
    });
    connect(mnuEE[1], &QAction::triggered, this, [this] {
        state_.ClearSelection();
        refreshMarks();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::accept);
    CentreOnScreen();
}

void InfoList::refreshMarks()
{
    // The mark lives only in column 0; rows without an item are skipped.
    for (int r = 1; r <= state_.Rows(); ++r)
        if (QTableWidgetItem* it = Grid1->item(r - 1, 0))
            it->setText(state_.Mark(r));
}

void InfoList::resizeEvent(QResizeEvent* e)
{
    DialogBase::resizeEvent(e);
    // Column widths follow the grid's width on every resize and on first show, when the layout has
    // sized the grid.
    sizeColumns();
}

void InfoList::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    sizeColumns();
}

void InfoList::sizeColumns()
{
    // Each column gets its percent of the inner width, never under 12 pixels: an inner width of
    // 700 and a 10 percent column give 70.
    const int w = Grid1->width() - 2 * Grid1->frameWidth();
    for (int c = 0; c < kInfoColumns; ++c)
        Grid1->setColumnWidth(c, qMax(12, w * InfoListColumn(c).percent / 100));
}

InfoListOutcome ShowInfoList(
    AppContext& app, CatalogModel& model, QWidget* parent, std::function<void(int entry)> openPicture)
{
    // The dialog reads the model's catalog, mode and current entry once, here.
    InfoList dlg(app, model.cat, model.CatalogMode, model.CurrentEntry, parent);
    dlg.openPicture = std::move(openPicture);
    // Esc and the close box leave the selection like "終了" but ask for no highlight.
    const bool ended = dlg.exec() == QDialog::Accepted;
    // Written back however the dialog closed; only the returned highlight depends on how.
    model.SetSelection(dlg.State().SelectionOnClose());
    return { ended ? dlg.State().CursorEntry() : -1 };
}

} // namespace nubo
