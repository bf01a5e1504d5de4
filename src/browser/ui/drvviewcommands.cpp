// What the main window does with its rows: double clicks, views, the file commands' view of
// the window, keys and drops.
#include "browser/ui/drvview.h"

#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "browser/filelistmodel.h"
#include "browser/mainlist.h"
#include "browser/ui/drivebarwidget.h"
#include "browser/ui/listprogress.h"
#include "browser/ui/mainactions.h"
#include "browser/mask.h"
#include "browser/ui/maskdlg.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/about.h"
#include "core/ui/aboutdlg.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/timeline.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/ui/help.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include "fileops/foldermodel.h"
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include <unistd.h>

namespace nubo {

// ---- double click, views and the web page -----------------------------------------------

void DrvView::showPicture(int row)
{
    const FileListEntry* e = rows_.State().EntryOfRow(row);
    if (!e || !imageOpener_)
        return;
    const QString path = JoinPath(rows_.State().ListFolder, e->name);
    if (!IsPictureFile(path, app_.settings.select.LHADisp))
        return;
    app_.core.CurrentFileName = path;
    imageOpener_(path, QString(), row + 1, false);
}

void DrvView::DoubleClickRow(int row)
{
    const FileListEntry* e = rows_.State().EntryOfRow(row);
    if (!e)
        return;
    BusyCursor busy;
    // The row is made current and selected in the list view chosen by DrvListID before anything
    // opens, so later commands see this row as the current one.
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The album adder gets the first chance at the full path; when it returns true the double
    // click is used up and nothing else opens.
    if (albumAdder_ && albumAdder_(JoinPath(rows_.State().ListFolder, e->name)))
        return;
    // The last four characters are lowercased, so "PIC.LZH" gives ".lzh". A name like "page.html"
    // gives "html", which matches no branch and falls to showPicture.
    const QString tail = e->name.right(4).toLower();
    if (tail == QLatin1String(".lzh")) {
        // archiveMark_ is true only while the archive is being handled, and it is cleared after
        // either branch.
        archiveMark_ = true;
        // With Dbclick equal to 1 the archive's pictures are shown one after another; any other
        // value builds a catalog of that single archive.
        if (app_.settings.select.Dbclick == 1) {
            bool found = false;
            (void)showArchive(row, &found);
            if (!found)
                app_.prompter.Message(QStringLiteral("画像データは含まれていません"));
        } else {
            archiveCatalog(row);
        }
        archiveMark_ = false;
    } else if (tail == QLatin1String(".htm")) {
        openWebPage(e->name);
    } else if (tail == QLatin1String(".exe") || tail == QLatin1String(".dll")) {
        listCommand();
    } else {
        // Every other name goes to showPicture, which quietly ignores files that are not pictures.
        showPicture(row);
    }
}

// The archive is extracted into a work folder under WorkDir, each extracted picture is opened in
// turn, and then the work folder is removed. When the last opener call returned 27, that value is
// passed back; any other result becomes 0, so viewCommand's sequence sees only these two values
// from an archive.
int DrvView::showArchive(int row, bool* found)
{
    *found = false;
    const FileListEntry* e = rows_.State().EntryOfRow(row);
    if (!e || !imageOpener_)
        return 0;
    const QString archive = JoinPath(rows_.State().ListFolder, e->name);
    QString work;
    // LzhExractChk fills work with the extraction folder that RemoveArchiveWork deletes
    // afterwards.
    const QList<ArchivePicture> pictures = LzhExractChk(app_.settings.env.WorkDir, archive, &work);
    *found = !pictures.isEmpty();
    // The indices 0 to n-1 walk the extracted pictures in order. An empty list means the opener is
    // never called and last stays 0.
    QList<int> members;
    for (int i = 0; i < pictures.size(); ++i)
        members << i;
    int last = 0;
    // Every member taken out is a picture, whatever LHADisp says; the setting stays the user's.
    RunViewSequence(
        members, [](int) { return true; },
        [&](int i) {
            app_.core.CurrentFileName = pictures[i].path;
            // The archive path goes as the second argument. The row number is one-based, so row 0
            // is passed as 1.
            last = imageOpener_(pictures[i].path, archive, row + 1, true);
            return last;
        },
        app_.prompter);
    // Cleanup runs after the sequence ends, however many pictures were shown. The early return
    // above happens before extraction, so it leaves nothing to remove.
    RemoveArchiveWork(app_.settings.env.WorkDir, work);
    return last == 27 ? 27 : 0;
}

void DrvView::archiveCatalog(int row)
{
    // The folder is synced even when no catalog opener is installed.
    rows_.State().CurrentFolder = rows_.State().ListFolder;
    if (!catalogOpener_)
        return;
    BusyCursor busy;
    // CancelMark is cleared so that a cancel left from an earlier preparation does not stop this
    // one.
    app_.ops.CancelMark = false;
    // Only this row is prepared. picViewDisplay instead passes -1 with HandOver::FirstPicture.
    const PrepareResult r = PrepareCatalog(app_, rows_, progress_, row);
    refreshPanel4(); // rows and the selected count, never the pictures handed over
    // A cancelled preparation gets the same message as an archive with no pictures.
    if (r.cancelled) {
        app_.prompter.Message(QStringLiteral("画像データは含まれていません"));
        return;
    }
    catalogOpener_(false);
    // The catalog holds one archive, not the list: the next opening from the list builds again.
    rows_.State().ListRebuilt = false;
    // Setting SelectionChanged is what defeats picViewDisplay's reuse test, which needs both flags
    // false.
    rows_.State().SelectionChanged = true;
}

void DrvView::openWebPage(const QString& name)
{
    // Nothing happens without a current row.
    if (currentRow() < 0)
        return;
    const QString browser = EffectiveBrowser(app_.settings.htm);
    // A relative browser name is looked up on the search path. findExecutable returns an empty
    // string when the program is not found, and the check below then reports it.
    const QString program = QFileInfo(browser).isAbsolute() ? browser : QStandardPaths::findExecutable(browser);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        app_.prompter.Message(QStringLiteral("指定ﾌﾞﾗｳｻﾞがありません"));
        return;
    }
    // Started directly, never through a shell: the page path stays one argument.
    QProcess::startDetached(program, { JoinPath(rows_.State().ListFolder, name) });
}

// Example of the case choice: current row 2 with selection {} or {2} behaves as a double click on
// row 2; selection {1,4} runs a sequence over rows 1 and 4.
void DrvView::viewCommand()
{
    const FileListState& list = rows_.State();
    const int cur = currentRow();
    const QList<int> sel = rows_.SelectedRows();
    if (cur >= 0 && (sel.isEmpty() || (sel.size() == 1 && sel.first() == cur))) {
        DoubleClickRow(cur);
        return;
    }
    if (!imageOpener_)
        return;
    QList<int> rows = sel;
    // rows can only be empty here when there is no current row and nothing is selected; in that
    // case every row is offered.
    if (rows.isEmpty())
        for (int r = 0; r < list.RowCount(); ++r)
            rows << r;
    RunViewSequence(
        rows,
        [&](int r) {
            const QString n = list.EntryOfRow(r)->name;
            return IsPictureFile(JoinPath(list.ListFolder, n), app_.settings.select.LHADisp);
        },
        [&](int r) {
            const QString path = JoinPath(list.ListFolder, list.EntryOfRow(r)->name);
            if (ExtensionPart(path) == QLatin1String("lzh")) {
                // An archive's pictures in turn; Escape among them ends the whole sequence.
                bool found = false;
                // The archive's flag is not needed here; only the 0 or 27 from showArchive becomes
                // this step's result.
                return showArchive(r, &found);
            }
            app_.core.CurrentFileName = path;
            return imageOpener_(path, QString(), r + 1, true);
        },
        app_.prompter);
    // The main window is shown again once the sequence has finished.
    show();
}

// This is the same suffix test DoubleClickRow uses to send .exe and .dll rows here.
static bool isProgramFile(const QString& name)
{
    const QString tail = name.right(4).toLower();
    return tail == QLatin1String(".exe") || tail == QLatin1String(".dll");
}

void DrvView::listCommand()
{
    // With no current row the entry is null, and the catalog path is taken.
    const FileListEntry* e = rows_.State().EntryOfRow(currentRow());
    if (e && isProgramFile(e->name)) {
        rows_.State().CurrentFolder = rows_.State().ListFolder;
        // When no icon-list handler is installed, the only effect is the folder sync.
        if (iconList_.show)
            iconList_.show(rows_.State().ListFolder, e->name);
        return;
    }
    picViewDisplay();
}

void DrvView::picViewDisplay()
{
    // Milestone marks points on the timeline around the catalog build.
    Milestone("catalog-command");
    rows_.State().CurrentFolder = rows_.State().ListFolder;
    if (!catalogOpener_)
        return;
    // A loaded catalog whose list did not change is only shown again.
    if (!rows_.State().ListRebuilt && !rows_.State().SelectionChanged && catalogOpener_(true))
        return;
    BusyCursor busy;
    app_.ops.CancelMark = false;
    // The archive restriction left by archiveCatalog is dropped so the catalog covers the whole
    // list.
    rows_.State().CatalogArchive.clear(); // the whole list again
    // With NOCHKView there is no preparation pass here, so no progress is shown and nothing can be
    // cancelled before the catalog opens.
    if (app_.settings.select.NOCHKView) {
        // The catalog examines the rows itself while it fills its pages.
        ResetCatalogChecking(rows_.State(), rows_.Catalog());
    } else {
        rows_.State().CatalogPagesFrozen = false;
        // The rows after the first picture are examined by the catalog once its window is up.
        const PrepareResult r = PrepareCatalog(app_, rows_, progress_, -1, HandOver::FirstPicture);
        Milestone("catalog-list");
        refreshPanel4(); // rows and the selected count, never the pictures handed over
        // On cancel both flags keep their values, so the next call prepares again instead of
        // reusing.
        if (r.cancelled)
            return;
    }
    // The result is ignored here. The call with true above returns whether a loaded catalog could
    // be reused.
    catalogOpener_(false);
    // Both flags cleared means an unchanged list is reused on the next call.
    rows_.State().ListRebuilt = false;
    rows_.State().SelectionChanged = false;
}

void DrvView::openHelp(const QString& page)
{
    OpenHelp(app_, page);
}

void DrvView::SetImageWindowOpener(ImageWindowOpener f)
{
    imageOpener_ = std::move(f);
    // Passing an empty function disables FView again. The toolbar is reapplied because available()
    // reads these openers.
    act(MainAction::FView)->setEnabled(bool(imageOpener_));
    applyToolbar();
}

void DrvView::SetArchiveOpeners(ArchiveOpeners f)
{
    archiveOpeners_ = std::move(f);
    // The Melt and Freeze menu items follow unpack and pack separately.
    act(MainAction::FMelt)->setEnabled(bool(archiveOpeners_.unpack));
    act(MainAction::FFreeze)->setEnabled(bool(archiveOpeners_.pack));
    applyToolbar();
}

void DrvView::SetConversionOpener(ConversionOpener f)
{
    conversionOpener_ = std::move(f);
    applyToolbar();
}

void DrvView::SetMenuCommand(const QString& name, std::function<void()> f)
{
    // An unknown name is ignored. Each call adds another connection, so wiring one name twice runs
    // both functions.
    QAction* a = actions_->Find(name);
    if (!a)
        return;
    connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
    a->setEnabled(true);
    // available() looks a key's menu action up in wiredMenus_ by its objectName.
    wiredMenus_ << name; // its toolbar button, if it has one, is available from now on
    applyToolbar();
}

void DrvView::SetCatalogOpener(CatalogOpener f)
{
    catalogOpener_ = std::move(f);
    applyToolbar();
}

MaskDlg* DrvView::maskDialog()
{
    // The dialog is created once, owned by this window, and shown as its own top-level window.
    // Every MaskChanged rebuilds the file list.
    if (!maskDlg_) {
        maskDlg_ = new MaskDlg(app_, rows_.Mask(), this);
        maskDlg_->setWindowFlag(Qt::Window);
        connect(maskDlg_, &MaskDlg::MaskChanged, this, &DrvView::BuildFileList);
    }
    return maskDlg_;
}

SortDlg* DrvView::sortDialog()
{
    if (!sortDlg_) {
        sortDlg_ = new SortDlg(this);
        sortDlg_->setWindowFlag(Qt::Window);
        // One dialog serves the main list and the catalog: it remembers whose it is.
        connect(sortDlg_, &SortDlg::SortRequested, this, [this](int target, int key, int order) {
            // Target 0 means the main list. Any other target goes to catalogSorter_ when one is
            // installed, and is dropped otherwise.
            if (target == 0)
                SortList(key, order);
            else if (catalogSorter_)
                catalogSorter_(key, order);
        });
    }
    return sortDlg_;
}

// ---- what the file commands see -----------------------------------------------------------

QString DrvView::ListFolder() const
{
    return WithoutTrailingSlash(rows_.State().ListFolder);
}

QString DrvView::TreeFolder() const
{
    // The highlighted item, which the tree may hold apart from the listed folder.
    const QModelIndex i = dirMain_->currentIndex();
    // With no valid current index, treePath_ is returned as stored, trailing slash included.
    return i.isValid() ? WithoutTrailingSlash(dirModel_->filePath(i)) : treePath_;
}

// RowNames and RowSelection walk the rows in the same order, so index r of each belongs to row r.
QStringList DrvView::RowNames() const
{
    QStringList names;
    const FileListState& list = rows_.State();
    for (int r = 0; r < list.RowCount(); ++r)
        names << list.EntryOfRow(r)->name;
    return names;
}

QList<bool> DrvView::RowSelection() const
{
    QList<bool> sel;
    const FileListState& list = rows_.State();
    for (int r = 0; r < list.RowCount(); ++r)
        sel << (list.EntryOfRow(r)->selected != 0);
    return sel;
}

void DrvView::SetRowSelected(int row, bool selected)
{
    rows_.SelectRow(row, selected);
}

QDateTime DrvView::RowDate(int row) const
{
    const FileListEntry* e = rows_.State().EntryOfRow(row);
    if (!e || e->dateText.isEmpty())
        return QDateTime();
    // Text that does not match this exact format yields an invalid QDateTime, the same as an empty
    // date.
    return QDateTime::fromString(e->dateText, QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString DrvView::CurrentRowName() const
{
    const FileListEntry* e = rows_.State().EntryOfRow(currentRow());
    return e ? e->name : QString();
}

void DrvView::RebuildList()
{
    BuildFileList();
}

void DrvView::FolderRenamed(const QString& from, const QString& to)
{
    // Example: from "/a/b", to "/a/c" maps "/a/b/x/" to "/a/c/x/" and keeps the trailing slash.
    // "/a/bc" is left unchanged, because only from itself or from plus '/' match.
    const auto follow = [&](const QString& path) {
        const QString p = WithoutTrailingSlash(path);
        if (p != from && !p.startsWith(from + QLatin1Char('/')))
            return path;
        const QString moved = to + p.mid(from.size());
        return path.endsWith(QLatin1Char('/')) ? moved + QLatin1Char('/') : moved;
    };
    rows_.State().CurrentFolder = follow(rows_.State().CurrentFolder);
    rows_.State().ListFolder = follow(rows_.State().ListFolder);
    // The tree moves to the mapped path, not just the stored folders.
    selectTreeItem(follow(treePath_));
}

// ---- keys and drops ----------------------------------------------------------------------

void DrvView::KeyDown(int qtKey, Qt::KeyboardModifiers mods)
{
    // MainKeyCommand turns the key and its Shift, Ctrl and Alt flags into one table command;
    // MainKey::None does nothing.
    switch (MainKeyCommand(qtKey, mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier)) {
    case MainKey::TimeEstimate:
        app_.prompter.Message(SearchTimeMessage(rows_.State().FileCount()));
        break;
    case MainKey::Sort:
        // Target 0 opens the sort dialog for the main list rather than the catalog.
        sortDialog()->OpenSortDialog(0);
        break;
    // The keys reach the commands whatever the toolbar shows; each command refuses what it cannot do.
    case MainKey::Delete:
        commands_->DeleteCommand();
        break;
    case MainKey::Copy:
        commands_->CopyCommand();
        break;
    case MainKey::Move:
        commands_->MoveCommand();
        break;
    case MainKey::Rename:
        commands_->RenameCommand();
        break;
    case MainKey::Make:
        commands_->MakeFolderCommand();
        break;
    case MainKey::Find:
        commands_->OpenSearchDlg();
        break;
    case MainKey::ArchiveUtility:
        // The archive utility may not be installed; the key then does nothing.
        if (archiveOpeners_.utility)
            archiveOpeners_.utility();
        break;
    case MainKey::ShowCatalog: // the catalog arrives with its own window
    case MainKey::None:
        break;
    }
}

void DrvView::keyPressEvent(QKeyEvent* e)
{
    // handledKey_ holds the event eventFilter already ran through KeyDown. When that same event
    // reaches the window, it is not handled a second time.
    if (e != handledKey_)
        KeyDown(e->key(), e->modifiers());
    QMainWindow::keyPressEvent(e);
}

bool DrvView::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (o == list0_ || o == list1_ || o == dirMain_)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The window sees keys before its controls.
        handledKey_ = k;
        KeyDown(k->key(), k->modifiers());
        // The filter runs before the view moves, so Shift+Up or Shift+Down toggles the row being
        // left. The arrow has no text, so it is not consumed and the view still moves afterwards.
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && k->modifiers() == Qt::ShiftModifier
            && o != dirMain_) {
            auto* view = static_cast<QAbstractItemView*>(o);
            const QModelIndex cur = view->currentIndex();
            if (cur.isValid())
                view->selectionModel()->select(cur, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        }
        // A letter of the key table is the window's alone: it never reaches the type-ahead search.
        const bool tableKey = MainKeyCommand(k->key(), k->modifiers() & Qt::ShiftModifier,
                                  k->modifiers() & Qt::ControlModifier, k->modifiers() & Qt::AltModifier)
            != MainKey::None;
        // A key is consumed only when the table maps it and it produces visible text. Arrows,
        // function keys and unmapped letters still reach the control.
        return tableKey && !k->text().trimmed().isEmpty();
    }
    // Every move and press on the handle is swallowed. Only a held left button resizes the tree.
    if (o == treeHandle_ && (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonPress)) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->buttons() & Qt::LeftButton) {
            // The width is the cursor's x in central_ plus 3, at least 60 pixels: x=40 gives 60,
            // x=200 gives 203.
            treeWidthPx_ = std::max(60, int(treeHandle_->mapTo(central_, m->position().toPoint()).x()) + 3);
            relayout();
        }
        return true;
    }
    if (o == list0_->viewport() || o == list1_->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            // Drags without URLs go on to the base filter and are not accepted here.
            if (d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            QStringList paths;
            // URLs that are not local files are skipped without a message.
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile())
                    paths << u.toLocalFile();
            d->acceptProposedAction();
            // Questions wait until the drag has ended in the other program.
            QMetaObject::invokeMethod(
                this, [this, paths] { DropFiles(paths); }, Qt::QueuedConnection);
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void DrvView::DropFiles(const QStringList& paths)
{
    // n is the total count of dropped paths and goes into every question.
    const int n = int(paths.size());
    for (const QString& p : paths) {
        const QString name = FileNamePart(WithoutTrailingSlash(p));
        const Answer a = app_.prompter.Ask(
            DropQuestion(name, rows_.State().ListFolder, n), Buttons::YesNoCancel, Icon::Exclamation, QString());
        // Cancel stops the remaining paths. No skips only this one.
        if (a == Answer::Cancel)
            return;
        if (a != Answer::Yes)
            continue;
        const int err = CopyDroppedFile(p, rows_.State().ListFolder);
        if (err != 0) {
            QString title;
            // A failed copy shows an error box with an empty title and moves on to the next path.
            ShowErrorBox(app_.prompter, err, title, app_.ops.OperationCode);
            continue;
        }
        // The list is rebuilt after each successful copy, so it is current before the next
        // question.
        BuildFileList();
    }
}

void DrvView::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // While loading_ is set, activation does not touch the toolbar.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !loading_) {
        ToolbarOnActivate(toolbarState_, facts());
        applyToolbar();
    }
}

} // namespace nubo
