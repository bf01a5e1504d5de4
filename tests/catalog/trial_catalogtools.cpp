// A stand-in catalog for trying the catalog tools by hand: the pictures of one folder as
// catalog entries, the first page's cells in a list, and one button per tool.
#include "catalog/catalogmodel.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/imageinfolist.h"
#include "catalog/ui/slideshowdlg.h"
#include "catalog/ui/wallpaperdlg.h"
#include "core/appcontext.h"
#include "core/liststate.h"
#include "core/paths.h"
#include "core/startup.h"
#include "core/ui/qtprompter.h"
#include "imaging/fileinfo.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace nubo;

// Window hosting the catalog tools over the first page only: the host methods below map the list's
// cells to the first cellsPerPage_ entries of the display order, and each tool button refreshes
// the list afterwards.
class TrialCatalog : public QWidget, public ConditionCatalogHost {
public:
    TrialCatalog(AppContext& app, int cellsPerPage) : app_(app), cellsPerPage_(cellsPerPage)
    {
        setObjectName(QStringLiteral("TrialCatalog"));
        setWindowTitle(QStringLiteral("catalog stand-in"));
        list_ = new QListWidget(this);
        list_->setObjectName(QStringLiteral("cells"));
        status_ = new QLabel(this);
        auto* l = new QVBoxLayout(this);
        l->addWidget(list_);
        l->addWidget(status_);
        auto* row = new QHBoxLayout;
        l->addLayout(row);
        // Makes one named button; each click runs the tool and then refresh(), so selection
        // changes made by the tool show in the list and the status line. The helper captures row
        // and this by reference and is only called while the constructor runs.
        auto add = [&](const char* name, const QString& text, std::function<void()> f) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(QLatin1String(name));
            connect(b, &QPushButton::clicked, this, [this, f] {
                f();
                refresh();
            });
            row->addWidget(b);
        };
        // The button lambdas keep this reference into app_; main declares the AppContext before
        // the window, so it outlives every click.
        CatalogListState& cat = app_.browser.catalog;
        add("Item", QStringLiteral("条件設定"), [this, &cat] { OpenConditionDialog(app_, cat, *this, this); });
        // The two selection buttons differ only in the fourth argument passed to
        // RunConditionSelection.
        add("ItemSelect", QStringLiteral("条件選択"), [this, &cat] { RunConditionSelection(app_, cat, *this, 0, this); });
        add("ItemRelease", QStringLiteral("条件非選択"), [this, &cat] { RunConditionSelection(app_, cat, *this, 1, this); });
        add("InfoList", QStringLiteral("情報リスト"), [this, &cat] {
            // A fresh CatalogModel is built over the shared list on every click, with CatalogMode
            // set to 1 before the info list is shown.
            CatalogModel session(cat);
            session.CatalogMode = 1;
            ShowInfoList(app_, session, this);
        });
        add("Slide", QStringLiteral("ｽﾗｲﾄﾞ"), [this, &cat] {
            SlideSource s;
            // Every entry in display order goes into the show, each carrying its catalog index k;
            // only the first cellsPerPage_ entries also count as cells of the page.
            for (int i = 0; i < cat.DisplayOrder.size(); ++i) {
                const int k = cat.DisplayOrder[i];
                const CatalogEntry& e = cat.CatalogList[k];
                const SlidePicture p { JoinPath(app_.browser.list.CurrentFolder, e.name), e.archiveName,
                    e.selected != 0, k };
                s.entries << p;
                if (i < cellsPerPage_)
                    s.cells << p;
            }
            // The last value is the page count by ceiling division: 29 entries at 12 cells give
            // (29 + 11) / 12 = 3.
            s.paging = { cellsPerPage_, 1, int((cat.DisplayOrder.size() + cellsPerPage_ - 1) / cellsPerPage_) };
            // Flipping between 0 and -1 means an index returned twice leaves its entry as it was.
            for (int k : RunSlideShow(app_, s, this)) // a mark toggles its entry
                cat.CatalogList[k].selected = cat.CatalogList[k].selected ? 0 : -1;
        });
        add("Wall", QStringLiteral("壁紙"), [this, &cat] {
            // currentRow() is 0-based and cells start at 1, hence row + 1; with no current row
            // (-1) the dialog gets an empty path.
            const int row = list_->currentRow();
            OpenWallpaperDialog(app_, row >= 0 ? JoinPath(app_.browser.list.CurrentFolder, cat.CatalogList[CellEntry(row + 1)].name) : QString(), this);
        });
        add("Option", QStringLiteral("ｵﾌﾟｼｮﾝ"), [this] { ShowCatalogOptions(app_, {}, this); });
        // Passes the newly current picture to a wallpaper dialog only if one is already open;
        // refresh() blocks this list's signals, so rebuilding sends nothing here.
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            if (WallDlg* w = WallDlg::Open(); w && row >= 0)
                w->TakePicture(JoinPath(app_.browser.list.CurrentFolder, app_.browser.catalog.CatalogList[CellEntry(row + 1)].name));
        });
        refresh();
        resize(900, 500);
    }
    // Rebuilds the rows from the filled cells, keeps the current row by index, and counts the
    // selected entries of the whole catalog, not only of the page.
    void refresh()
    {
        const CatalogListState& cat = app_.browser.catalog;
        // Signals stay blocked through clear() and setCurrentRow() so the rebuild does not reach
        // the wallpaper hook as a row change.
        list_->blockSignals(true);
        const int row = list_->currentRow();
        list_->clear();
        for (int c = 1; c <= FilledCells(); ++c) {
            const CatalogEntry& e = cat.CatalogList[CellEntry(c)];
            // Each row shows a filled or empty box for the selection, then name, size and bit
            // depth; selected rows get a green background, the rest gray.
            auto* it = new QListWidgetItem(QStringLiteral("%1 %2  %3x%4 %5bit").arg(e.selected ? "■" : "□", e.name).arg(e.width).arg(e.height).arg(e.bits), list_);
            it->setBackground(e.selected ? QColor(192, 255, 192) : QColor(192, 192, 192));
        }
        list_->setCurrentRow(row);
        list_->blockSignals(false);
        int selected = 0;
        for (const CatalogEntry& e : cat.CatalogList)
            selected += e.selected != 0;
        status_->setText(QStringLiteral("選択 %1 / %2").arg(selected).arg(cat.CatalogList.size()));
    }
    // At most one page: 5 pictures at 12 cells per page give 5 filled cells, 40 pictures give 12.
    int FilledCells() const override { return int(qMin<qsizetype>(cellsPerPage_, app_.browser.catalog.DisplayOrder.size())); }
    // Cell numbers start at 1; a cell past the display order yields -1 instead of failing.
    int CellEntry(int cell) const override { return app_.browser.catalog.DisplayOrder.value(cell - 1, -1); }
    bool DisplayHoldsAll() const override { return true; }
    // Both notifications are ignored: each button refreshes the whole list after its tool returns.
    void EntrySelectionChanged(int, bool) override {}
    void PaintCell(int, bool) override {}

private:
    AppContext& app_;
    int cellsPerPage_;
    QListWidget* list_;
    QLabel* status_;
};

// Loads the pictures of the folder named by the first argument, or of the current folder, as
// catalog entries in name order, then shows the window with the second argument as cells per page,
// 12 when absent.
int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QtPrompter prompter;
    AppContext app(prompter, MakeCoreState(ResolveProgramDir(QApplication::applicationDirPath()), QString()));
    app.LoadSettings();
    app.browser.list.CurrentFolder = folder;
    CatalogListState& cat = app.browser.catalog;
    // Only plain files, sorted by name; files that are not pictures are skipped before any header
    // is read.
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        CatalogEntry e;
        e.name = name;
        // No main list row stands behind these entries.
        e.listRow = -1;
        PictureInfo info;
        if (!IsPictureFile(JoinPath(folder, name), false))
            continue;
        // A header that cannot be read (non-zero result) leaves size, depth and format at their
        // defaults; the entry is still added.
        if (GetFileInfo(JoinPath(folder, name), &info) == 0) {
            e.width = info.width;
            e.height = info.height;
            e.bits = info.bits;
            e.formatCode = info.format;
        }
        e.extension = QFileInfo(name).suffix().toLower();
        // The index is taken before the append, so DisplayOrder runs 0, 1, 2 and so on in name
        // order.
        cat.DisplayOrder.append(int(cat.CatalogList.size()));
        cat.CatalogList.append(e);
    }
    cat.EntryCount = int(cat.DisplayOrder.size());
    TrialCatalog w(app, argc > 2 ? atoi(argv[2]) : 12);
    prompter.setParent(&w);
    w.show();
    return QApplication::exec();
}
