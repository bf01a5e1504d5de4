/*
 * Runs the catalog window: a grid of picture cells over the catalog model, paged by a vertical
 * scroll bar and filled page by page by a CatalogFill that signals thumbnails, progress,
 * completion and notices back to this window. Changing page goes through PanelpicDisp, which
 * cancels any running fill, clears the cells, resets the page range and starts a new fill;
 * silence_ keeps the scroll bar's own valueChanged from re-entering it. Selection, mode and file
 * commands act on the shared model and the app's catalog list, then repaint cells and panels and
 * re-evaluate the tool buttons. Caption renames go through a floating line edit committed on Enter
 * or focus loss, and closing saves the window geometry in twips.
 */
#include "catalog/ui/picview.h"
#include "catalog/ui/catalogprint.h"
#include "browser/ui/maskdlg.h"
#include "catalog/ui/slideshowdlg.h"
#include "catalog/ui/wallpaperdlg.h"

#include "browser/catalogbuild.h"
#include "fileops/ui/msgdlg.h"
#include "catalog/cataloggrid.h"
#include "catalog/listprint.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/filenames.h"
#include "core/liststate.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/timeline.h"
#include "core/ui/fittedtext.h"
#include "fileops/safecopy.h"
#include "fileops/ui/printer.h"
#include "imaging/surface.h"
#include "imaging/ui/picturenotices.h"
#include "settings/ui/fileio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

namespace nubo {

PicView::PicView(AppContext& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
    , model_(app.browser.catalog)
    , fill_(app, model_)
{
    setObjectName(QStringLiteral("PicView"));
    setWindowTitle(QStringLiteral("画像一覧 "));
    if (parent)
        setWindowIcon(parent->windowIcon());
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("picArea"));
    setCentralWidget(area_);
    cells_ = new CatalogCells(model_, area_);
    connect(cells_, &CatalogCells::Clicked, this, &PicView::cellClicked);
    connect(cells_, &CatalogCells::DoubleClicked, this, &PicView::cellDoubleClicked);
    buildMenus();
    buildToolbar();
    buildStatusBar();

    vscroll_ = new QScrollBar(Qt::Vertical, area_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    // Pages count from 1; setPageRange widens the range once the grid is known.
    vscroll_->setMinimum(1);
    vscroll_->setMaximum(1);
    vscroll_->setPageStep(1);
    vscroll_->hide();
    connect(vscroll_, &QScrollBar::valueChanged, this, [this](int page) {
        // silence_ is set while this window moves the bar itself, so only a user's scroll starts a
        // page here.
        if (silence_)
            return;
        PanelpicDisp(page);
    });

    text2_ = new QLineEdit(area_);
    text2_->setObjectName(QStringLiteral("Text2"));
    QFont f2 = text2_->font();
    f2.setPointSizeF(9);
    text2_->setFont(f2);
    text2_->hide();
    // The filter gives the caption editor its Esc (abandon) and focus-loss (commit) behaviour.
    text2_->installEventFilter(this);
    connect(text2_, &QLineEdit::returnPressed, this, [this] { commitEdit(); });

    pageTimer_ = new QTimer(this);
    pageTimer_->setSingleShot(true);
    connect(pageTimer_, &QTimer::timeout, this, [this] {
        if (!app_.settings.select.SerialDisp)
            return;
        // With serial display on, each expiry turns one page; at the last page serial display
        // switches itself off instead of wrapping.
        if (currentPage_ < vscroll_->maximum())
            vscroll_->setValue(currentPage_ + 1);
        else
            app_.settings.select.SerialDisp = false;
    });

    connect(&model_, &CatalogModel::PanelsChanged, this, &PicView::updatePanels);
    connect(&fill_, &CatalogFill::ThumbnailShown, cells_, &CatalogCells::ShowThumbnail);
    connect(&fill_, &CatalogFill::Progress, this, [this](const QString& text) { SetFittedText(panel3d3_[0], text); });
    connect(&fill_, &CatalogFill::PageFilled, this, &PicView::fillFinished);
    connect(&fill_, &CatalogFill::RangeChanged, this, &PicView::setPageRange);
    connect(&fill_, &CatalogFill::ListExamined, this, &PicView::listExamined);
    connect(&fill_, &CatalogFill::FolderCached, this, &PicView::FolderCached);
    connect(
        &fill_, &CatalogFill::StampSaved, this, [this](const QString& path) { ShowNote(OldVersionTrashedNote(path)); });
    connect(&fill_, &CatalogFill::StampFailed, this, [this](const QString& path, int error) {
        setBusy(false); // the message is read with the normal pointer
        app_.prompter.Ask(StampSaveErrorText(error, path, 0), Buttons::Ok, Icon::None, StampSaveErrorTitle());
    });
    connect(&fill_, &CatalogFill::Notice, this, [this](int entry, int notice) {
        const CatalogEntry* e = model_.Entry(entry);
        // Notices are numbered from 1 with one switch each; a vanished entry or a switched-off
        // notice shows nothing.
        if (!e || !app_.imaging.NoticeSwitches[notice - 1])
            return;
        // The loader asks its own question (and may switch it off).
        ImageSurface scratch;
        int rc = 0;
        // The picture is loaded only so the loader raises its notice; the surface is dropped when
        // the lambda returns.
        LoadPictureToSurface(app_, scratch, JoinPath(folder(), e->name), e->archiveName, &rc);
    });
    model_.fetchInfo = [this](CatalogEntry& e) { (void)FetchEntryInfo(e, folder(), app_.settings.select.ExifRotate); };
    model_.mainListSync = [this](int row, bool value) {
        // Rows are mirrored to the main list only while the catalog shows the main window's folder
        // and a sync hook is set.
        if (showsMainFolder && showsMainFolder() && mainListSync)
            mainListSync(row, value);
    };
    confirm = [this](const CatalogConfirm& c) {
        // The answer comes back through CancelMark, which is cleared first so a value left from an
        // earlier dialog cannot cancel this confirmation.
        app_.ops.CancelMark = false;
        MsgDlg dlg(app_, this);
        dlg.PrepareMsgDlg();
        dlg.setWindowTitle(c.caption);
        dlg.SetQuestion(c.line1);
        dlg.SetDestinationCaption(c.line2);
        // Confirmations that need a destination start at the configured copy folder and offer a
        // reference folder picker.
        if (c.destination) {
            dlg.pickReference = [this, &dlg](const QString& start) { return PickReferenceFolder(app_, start, &dlg); };
            dlg.ShowDestination(app_.settings.env.CopyDir, true);
            dlg.cmdAlias->hide();
        }
        dlg.ShowConditionButton(false);
        dlg.exec();
        return !app_.ops.CancelMark;
    };
    app_.ops.StopRequested = false;
    SetNoticeSwitches(app_);
    model_.InitVariable();
    // Initial size of 10920 by 7110 twips; OpenCatalog later applies the saved geometry.
    resize(px(10920), px(7110, false));
}

PicView::~PicView()
{
    fill_.Cancel();
    // Restores the application override cursor if a fill left it set, so it does not stay busy
    // after the window is gone.
    setBusy(false);
    model_.DropMemberCopy();
}

int PicView::px(double twips, bool horizontal) const
{
    // Twips over twips per pixel, rounded: 300 twips at 15 per pixel gives 20 pixels.
    return RoundEven(twips / (horizontal ? TwipsPerPixelX() : TwipsPerPixelY()));
}

QString PicView::folder() const
{
    return WithoutTrailingSlash(app_.browser.list.CurrentFolder);
}

// ---- building ----------------------------------------------------------------------------

void PicView::ShowNote(const QString& text)
{
    SetFittedText(note_, text);
}

QString PicView::Note() const
{
    return FullText(note_);
}

// ---- layout ------------------------------------------------------------------------------

void PicView::relayout(bool force)
{
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const int statusH = px(kStatusBarHeight, false);
    picStatusBar_->setGeometry(0, area_->height() - statusH, area_->width(), statusH);
    const int noteLeft = px(9800);
    note_->setGeometry(noteLeft, px(60, false), qMax(0, area_->width() - noteLeft - px(60)), px(300, false));
    RefitText(note_);
    const int scrollW = vscroll_->sizeHint().width();
    vscroll_->setGeometry(area_->width() - scrollW, 0, scrollW, area_->height() - statusH);
    // While OpenCatalog sets the geometry only the status bar, note and scroll bar follow; the
    // cell grid is computed once afterwards by the forced call.
    if (resizeInhibit_ && !force)
        return;
    // The grid is computed in twips from the client area, less the scroll bar's width.
    const CatalogGrid g = ComputeCatalogGrid(area_->width() * tx, area_->height() * ty, scrollW * tx, 0);
    // Same cell count and columns: the cells are only re-placed and the page is not refilled.
    if (g.CellsPerPage() == grid_.CellsPerPage() && g.columns == grid_.columns && !force) {
        cells_->Place(grid_.CellsPerPage(), grid_.columns);
        return;
    }
    // Taken before the grid changes so PageAfterRelayout can derive the page from the old first
    // entry under the new cell count.
    const int first = fill_.PageFirst();
    grid_ = g;
    // An area too small for one cell gets no page range and no fill.
    if (grid_.CellsPerPage() == 0) {
        cells_->Ensure(grid_.CellsPerPage());
        return;
    }
    setPageRange();
    cells_->Ensure(grid_.CellsPerPage());
    cells_->Place(grid_.CellsPerPage(), grid_.columns);
    // A forced relayout leaves the refill to its caller, as OpenCatalog does with PanelpicDisp(1).
    if (!force && isVisible() && !fillInhibit_)
        PanelpicDisp(PageAfterRelayout(first, app_.browser.catalog.EntryCount, grid_.CellsPerPage()));
}

void PicView::setPageRange()
{
    const int cells = grid_.CellsPerPage();
    if (cells <= 0)
        return;
    const int entries = app_.browser.catalog.EntryCount;
    // setMaximum can clamp the value and emit valueChanged; silence_ keeps that from starting a
    // page.
    silence_ = true;
    if (checkingMode())
        vscroll_->setMaximum(CheckingPageCount(entries, cells, !fill_.RowsLeft(), currentPage_));
    else
        vscroll_->setMaximum(CatalogPageCount(entries, cells));
    silence_ = false;
    // With checking on, the bar shows even when all entries fit on one page.
    vscroll_->setVisible(entries > cells || app_.settings.select.NOCHKView);
    vscroll_->raise();
}

int PicView::LastPage() const
{
    return vscroll_->maximum();
}

void PicView::paintCells()
{
    // Cells are painted from the first to the number created.
    cells_->Paint(1, cells_->Created());
    updatePanels();
}

void PicView::updatePanels()
{
    SetFittedText(panel3d3_[0], model_.Panel0Text());
    SetFittedText(panel3d3_[1], model_.panel1);
    SetFittedText(panel3d3_[2], model_.Panel2Text());
    SetFittedText(panel3d3_[3], model_.panel3);
}

// ---- pages -------------------------------------------------------------------------------

void PicView::InitVariable()
{
    stopRequested_ = false;
    app_.ops.StopRequested = false;
    model_.InitVariable();
    SetNoticeSwitches(app_);
    setMode(0);
}

void PicView::OpenCatalog(bool mainWindowNormal)
{
    AlbumListMode = false; // the main window's list again
    const IniStore& ini = app_.ini;
    // Without a primary screen a 1024 by 768 screen is assumed for the default centring.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    const int h = int(ini.Read(keys::PicViewHeight));
    const int w = int(ini.Read(keys::PicViewWidth));
    // The default left and top centre the window, taking 15 twips per pixel: (1024 × 15 − 10000) /
    // 2 = 2680 twips.
    const int left = int(ini.Read(keys::PicViewLeft, (screen.width() * 15 - w) / 2));
    const int top = int(ini.Read(keys::PicViewTop, (screen.height() * 15 - h) / 2));
    const int state = int(ini.Read(keys::WindowState2));
    // The lists were just handed over: with checking on, nothing of the main list is examined yet.
    fill_.ResetChecking(app_.settings.select.NOCHKView);
    // resizeInhibit_ keeps the geometry changes below from recomputing the grid and fillInhibit_
    // keeps show() from starting a fill; relayout(true) and PanelpicDisp(1) then do both once.
    resizeInhibit_ = true;
    setWindowTitle(QStringLiteral("画像一覧 ") + app_.browser.list.CurrentFolder);
    if (mainWindowNormal) {
        QRect g(px(left), px(top, false), qMax(px(w), 200), qMax(px(h, false), 150));
        if (const QScreen* s = QGuiApplication::primaryScreen()) // inside the work area, title bar and all
            g = KeepInsideWorkArea(g.adjusted(0, 0, 0, style()->pixelMetric(QStyle::PM_TitleBarHeight)),
                s->availableGeometry())
                    .adjusted(0, 0, 0, -style()->pixelMetric(QStyle::PM_TitleBarHeight));
        setGeometry(g);
        // State 2 is maximized, as written by resizeEvent and closeEvent.
        if (state == 2)
            setWindowState(Qt::WindowMaximized);
    }
    resizeInhibit_ = false;
    fillInhibit_ = true;
    show();
    raise();
    activateWindow();
    fillInhibit_ = false;
    if (layout())
        layout()->activate(); // the cells are counted in the client area as shown
    relayout(true);
    InitVariable();
    PanelpicDisp(1);
    QTimer::singleShot(0, this, [] { Milestone("catalog-window"); });
}

void PicView::PanelpicDisp(int page)
{
    // The running fill is cancelled and the serial timer stopped before the cells are cleared, so
    // nothing of the old page is drawn into the new one.
    silence_ = true;
    text1_->setText(QString::number(page));
    currentPage_ = page;
    fill_.Cancel();
    pageTimer_->stop();
    cells_->ClearImages();
    cells_->Ensure(grid_.CellsPerPage());
    setPageRange();
    // Moved only when different and under silence_, so the bar's valueChanged does not call this
    // again.
    if (vscroll_->value() != page)
        vscroll_->setValue(page);
    model_.ClearCells(cells_->Created());
    silence_ = false;
    fillPage(page, app_.settings.select.CacheNoFind ? 1 : 0);
}

bool PicView::checkingMode() const
{
    // Album lists never use checking mode.
    return (app_.settings.select.NOCHKView || fill_.Examining()) && !AlbumListMode;
}

void PicView::listExamined()
{
    // The shown count is rewritten only while panel 0 shows that count and not another of its
    // texts.
    if (panel3d3_[0]->text().startsWith(QStringLiteral("表示画像数(")))
        SetFittedText(panel3d3_[0], ShownCountText(fill_.Shown(), app_.browser.catalog.EntryCount));
    startAhead();
}

void PicView::fillPage(int page, int skipCache)
{
    const bool checking = checkingMode();
    // Checking needs a page size to examine, so with no cells the fill is cancelled instead.
    if (fillInhibit_ || (checking && grid_.CellsPerPage() <= 0)) {
        fill_.Cancel();
        return;
    }
    stopRequested_ = false;
    app_.ops.StopRequested = false;
    // Cleared so an Esc pressed before this fill does not stop serial display when it finishes.
    lastKey_ = 0;
    fill_.Start(page, grid_.CellsPerPage(), cells_->Created(), skipCache, checking);
    if (checking || model_.FilledCells > 0)
        setBusy(true);
    toolButtonEnable();
}

void PicView::MainListRebuilt()
{
    fill_.MainListRebuilt();
}

void PicView::fillFinished()
{
    setBusy(false);
    toolButtonEnable();
    // The page's shown count: shown up to 40 with the page starting at 31 gives 10.
    Milestone("page-filled", fill_.Shown() - fill_.PageFirst() + 1);
    emit PageFilled(currentPage_);
    // Serial display arms the timer for PageTimer seconds (a negative setting counts as 0), unless
    // the fill was stopped or Esc was the last key.
    if (!stopRequested_ && app_.settings.select.SerialDisp && lastKey_ != Qt::Key_Escape)
        pageTimer_->start(qMax(0, app_.settings.select.PageTimer) * 1000);
    startAhead();
}

void PicView::startAhead()
{
    const SelectOptions& s = app_.settings.select;
    // Only cache files the page fill would take: made, looked for, and no stamp to be saved
    // into the pictures as their pages are shown.
    if (!s.CacheAhead || !s.Cache || s.CacheNoFind || s.SaveStamp || stopRequested_ || Filling()
        || fill_.Examining() || !isVisible())
        return;
    // Nothing is read ahead while a page fills, while the main list is examined, or while the
    // window is hidden.
    fill_.StartAhead(grid_.CellsPerPage());
}

void PicView::setBusy(bool busy)
{
    // One hourglass for the fill, however often a page is left half filled for another.
    if (busy == busyCursor_)
        return;
    // Override cursors stack, so each set must be matched by one restore; busyCursor_ keeps them
    // paired.
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PicView::stopFill()
{
    stopRequested_ = true;
    app_.ops.StopRequested = true;
    // Stop returns false when nothing was running; the cursor, buttons and PageFilled are then
    // left alone.
    if (!fill_.Stop())
        return;
    setBusy(false);
    toolButtonEnable();
    emit PageFilled(currentPage_);
}

void PicView::Redisplay(bool selectedOnly, int skipCache)
{
    fill_.Redisplay(selectedOnly, skipCache);
}

void PicView::SortCatalog(int key, int order)
{
    BusyCursor busy;
    // Examination is finished before the catalog list is sorted; the key and order are recorded
    // after page 1 is shown.
    fill_.FinishExamining();
    SelListSort(app_.browser.catalog, key, order);
    PanelpicDisp(1);
    app_.browser.catalog.CatalogSortKey = key;
    app_.browser.catalog.CatalogSortOrder = order;
}

// ---- modes, selection, toolbar -------------------------------------------------------------

void PicView::setMode(int mode)
{
    model_.EnterMode(mode);
    // Mode indexes 0, 1 and 2 are view, select and all for both menu actions and toolbar buttons;
    // only the one for mode is checked.
    const char* items[3] = { "mnuMView", "mnuMSelect", "mnuMAll" };
    const char* keys[3] = { "ViewMode", "SelectMode", "AllMode" };
    for (int i = 0; i < 3; ++i) {
        actions_[QLatin1String(items[i])]->setChecked(i == mode);
        buttons_[QLatin1String(keys[i])]->setChecked(i == mode);
    }
    paintCells();
    toolButtonEnable();
}

// ---- the catalog tools ----------------------------------------------------------------------

void PicView::afterTool()
{
    paintCells();
    updatePanels();
    toolButtonEnable();
}

void PicView::AlbumListCommand()
{
    if (!albumHooks.pictures)
        return;
    FileDialogRequest request;
    request.folder = app_.settings.env.AlbumDir;
    // Filter text in the prompter's description|pattern| form.
    request.filter = QStringLiteral("ｱﾙﾊﾞﾑ(*.ALF)|*.alf|");
    const auto chosen = app_.prompter.OpenFile(request);
    if (!chosen || chosen->path.isEmpty())
        return;
    const AlbumPictureList pictures = albumHooks.pictures(chosen->path);
    // The running fill is stopped before the album list replaces the catalog list it reads.
    stopFill();
    setBusy(true);
    const QString shown = BuildAlbumCatalogList(app_, pictures);
    AlbumListMode = true;
    setWindowTitle(QStringLiteral("アルバム画像一覧 ") + DisplayName(shown));
    InitVariable();
    PanelpicDisp(1);
    setMode(0);
    setBusy(false);
}

void PicView::AlbumCommand()
{
    if (!albumHooks.create)
        return;
    // An open editor only comes to the front; a new one takes the current picture.
    QStringList paths;
    if (!(albumOpen && albumOpen()) && !model_.CurrentFileName.isEmpty() && !currentPicturePath().isEmpty())
        paths << currentPicturePath();
    albumHooks.create(paths);
}

QString PicView::currentPicturePath() const
{
    return model_.PlainPath(model_.CurrentIndex(), folder());
}

void PicView::resizeCurrent()
{
    if (!resizePicture || model_.CurrentFileName.isEmpty() || model_.CurrentEntry <= 0)
        return;
    if (!QFileInfo::exists(JoinPath(folder(), model_.CurrentFileName))) {
        app_.prompter.Message(QStringLiteral("画像ファイルは削除されました"));
        return;
    }
    const int entry = model_.CurrentIndex();
    // The entry index is captured, so the new size lands on the picture that was resized even if
    // the current picture changes meanwhile.
    resizePicture(folder(), model_.CurrentFileName,
        [this, entry](QSize size, int bits) { model_.SetEntrySize(entry, size, bits); });
}

void PicView::slideShow()
{
    const SlideSource source = SlideSource::Of(model_, folder(), { CellsPerPage(), currentPage_, LastPage() });
    const QList<int> marked = RunSlideShow(app_, source, this);
    // Slide show marks are applied only in modes 0 and 1.
    if (model_.CatalogMode > 1)
        return;
    model_.ApplySlideMarks(marked);
    afterTool();
}

void PicView::selectAll(int index)
{
    BusyCursor busy;
    model_.SelectAll(index);
    toolButtonEnable();
}

void PicView::selectPage(int index)
{
    model_.SelectPage(index);
    toolButtonEnable();
}

void PicView::cellClicked(int cell, bool left)
{
    // An open caption edit is committed before the click can move the current cell.
    if (text2_->isVisible())
        commitEdit();
    if (!model_.ClickCell(cell, left))
        return;
    // With the wallpaper dialog open and in view mode, the clicked picture goes to it.
    if (WallDlg* wall = WallDlg::Open(); wall && model_.CatalogMode == 0)
        wall->TakePicture(JoinPath(folder(), model_.CurrentFileName));
    toolButtonEnable();
}

void PicView::cellDoubleClicked(int cell, bool onCaption)
{
    const int entry = model_.EntryOfCellIndex(cell);
    if (entry < 0)
        return;
    if (onCaption) {
        const QRect caption = cells_->CaptionRect(cell);
        // The editor sits over the caption, 80 twips higher, with its whole text selected;
        // editCell_ remembers the cell for commitEdit.
        editCell_ = cell;
        text2_->setGeometry(caption.x(), caption.y() - px(80, false), caption.width(), text2_->sizeHint().height());
        text2_->setText(cells_->Caption(cell));
        text2_->show();
        text2_->raise();
        text2_->setFocus();
        text2_->selectAll();
        return;
    }
    BusyCursor busy;
    model_.SetCurrent(entry);
    const QString path = viewPath(entry);
    if (path.isEmpty())
        return;
    // With an album editor open, the picture is added to it instead of being viewed.
    if (albumOpen && albumOpen() && addToAlbum) {
        addToAlbum(path);
        return;
    }
    openCurrent(path);
}

QString PicView::viewPath(int entry)
{
    const QString path = model_.ViewPath(entry, folder(), app_.imaging.WorkExtract);
    if (path.isEmpty())
        app_.prompter.Message(QStringLiteral("画像ファイルは削除されました。"));
    return path;
}

void PicView::openCurrent(const QString& path)
{
    if (!openImage)
        return;
    // The viewer may outlive this window; the QPointer makes stepping return false once it is
    // gone.
    QPointer<PicView> self(this);
    openImage(path, model_.CurrentEntry,
        [self](int step, QString* next, int* entry) { return self && self->StepPicture(step, next, entry); });
}

bool PicView::StepPicture(int step, QString* path, int* entry)
{
    // Neighbours are found by position in display order; a position of 0 or less gives no step.
    const int at = model_.PositionOf(model_.CurrentIndex());
    const int k = at > 0 ? model_.EntryAt(at + step) : -1;
    if (k < 0)
        return false;
    const QString p = viewPath(k);
    if (p.isEmpty())
        return false;
    // After k becomes current, the path and the 1-based entry number k + 1 go back to the viewer.
    model_.SetCurrent(k);
    *path = p;
    *entry = k + 1;
    return true;
}

void PicView::commitEdit(bool applyNow)
{
    if (!text2_->isVisible())
        return;
    // Hiding first means the FocusOut that hiding may send finds the editor hidden, so the edit is
    // committed only once.
    text2_->hide();
    const int cell = editCell_;
    editCell_ = 0;
    const CatalogEntry* e = cell > 0 ? model_.EntryOfCell(cell) : nullptr;
    if (!e || text2_->text() == e->name)
        return; // nothing to rename
    // With applyNow false, as from closeEvent, the rename waits for ApplyRenames there.
    model_.CommitRename(cell, text2_->text());
    // The file is renamed as the editor closes, and both lists follow at once.
    if (applyNow)
        QTimer::singleShot(0, this, [this] {
            if (model_.renamesPending)
                RefreshAfterFileChange();
        });
}

void PicView::pageBoxEnter()
{
    // Text that gives no page yields 0 or less; the same page refills directly, another goes
    // through the scroll bar's valueChanged.
    const int page = PageFromEntry(text1_->text(), vscroll_->maximum());
    if (page > 0) {
        if (page == vscroll_->value())
            PanelpicDisp(page);
        else
            vscroll_->setValue(page);
    }
}

void PicView::copyToClipboard()
{
    if (model_.CurrentFileName.isEmpty())
        return;
    ImageSurface s;
    int rc = 0;
    {
        BusyCursor busy;
        // A member is loaded through its archive.
        const CatalogEntry* e = model_.Entry(model_.CurrentIndex());
        LoadPictureToSurface(app_, s, JoinPath(folder(), model_.CurrentFileName), e ? e->archiveName : QString(), &rc);
    }
    if (s.HasBitmap())
        (void)s.CopyToClipboard(); // the clipboard reports nothing a user could act on
}

// ---- file commands ---------------------------------------------------------------------------

void PicView::DeleteCommand()
{
    // When nothing was deleted only the cells are repainted; otherwise both lists and the page are
    // rebuilt.
    if (CatalogDeleteCommand(app_, model_, folder(), confirm, archiveHooks))
        RefreshAfterFileChange();
    else
        paintCells();
}

void PicView::CopyCommand()
{
    // Copying leaves the shown folder as it was, so no refresh follows.
    CatalogCopyCommand(app_, model_, folder(), confirm, archiveHooks, FileWriter::System());
}

void PicView::MoveCommand()
{
    if (CatalogMoveCommand(app_, model_, folder(), confirm, archiveHooks, FileWriter::System()))
        RefreshAfterFileChange();
}

void PicView::AllProcCommand()
{
    if (CatalogAllProcCommand(app_, model_, folder(), confirm, archiveHooks, FileWriter::System()))
        RefreshAfterFileChange();
}

void PicView::RefreshAfterFileChange()
{
    BusyCursor busy;
    // The fill rebuilds through the given hooks and returns the page to show, from the current
    // page and cell count.
    PanelpicDisp(fill_.RefreshAfterFileChange({ showsMainFolder, rebuildMainList, rebuildCatalogList }, archiveHooks,
        checkingMode(), vscroll_->value(), grid_.CellsPerPage()));
}

// ---- events --------------------------------------------------------------------------------

bool PicView::eventFilter(QObject* o, QEvent* e)
{
    if (o == text2_) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            // Hidden before any commit, so the FocusOut that follows finds the editor hidden and
            // commitEdit does nothing.
            text2_->hide(); // the name stays as it was
            editCell_ = 0;
            return true;
        }
        if (e->type() == QEvent::FocusOut)
            commitEdit();
        return false;
    }
    if (o == text1_) {
        if (e->type() == QEvent::FocusIn) {
            pageBoxFocused_ = true;
            // Deferred so the selection survives the line edit's own focus-in handling.
            QTimer::singleShot(0, text1_, &QLineEdit::selectAll);
        } else if (e->type() == QEvent::FocusOut) {
            pageBoxFocused_ = false;
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                pageBoxEnter();
                return true;
            }
            if (k->key() == Qt::Key_Escape || k->text().isEmpty() || k->key() == Qt::Key_Backspace)
                return false;
            const QChar ch = k->text().at(0);
            // The typed character is checked against a page number from 1 to 999, with the
            // selection (or the cursor) as the span it replaces; 0 means rejected and the key is
            // eaten.
            const int key = NumericKeyFilter(text1_->text(), text1_->selectionStart() < 0 ? text1_->cursorPosition()
                                                                                          : text1_->selectionStart(),
                int(text1_->selectedText().size()), ch.unicode(), 1, 999);
            return key == 0;
        }
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (o == panel3d3_[i] && e->type() == QEvent::MouseButtonRelease) {
            // A click on a status panel cycles it; panel 1 steps the mode 0, 1, 2, then back to 0.
            if (i == 0)
                model_.TogglePanel0();
            else if (i == 1)
                setMode((model_.CatalogMode + 1) % 3);
            else if (i == 2)
                model_.CyclePanel2();
            else
                model_.TogglePanel3();
            updatePanels();
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void PicView::changeEvent(QEvent* e)
{
    // The tool buttons are re-evaluated each time the window becomes active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        toolButtonEnable();
    QMainWindow::changeEvent(e);
}

void PicView::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // A minimize is neither saved nor relaid out; state 1 is only written at close.
    if (isMinimized())
        return;
    app_.ini.Write(keys::WindowState2, isMaximized() ? 2 : 0);
    relayout(false);
}

void PicView::closeEvent(QCloseEvent* e)
{
    if (conditionRunning_) {
        // A condition run in progress is asked to stop first.
        app_.ops.StopRequested = true;
        e->ignore();
        return;
    }
    app_.ops.PrintStopRequested = true;
    if (printing_) { // the print ends at the next picture; the window stays until then
        e->ignore();
        return;
    }
    stopFill();
    pageTimer_->stop();
    fill_.Cancel();
    // Waited for after the cancel, so renames are applied with no fill running.
    fill_.WaitForIdle();
    commitEdit(false);
    // Renames collected in the window are applied now; the main list is rebuilt only when
    // ApplyRenames reports true.
    if (fill_.ApplyRenames(archiveHooks) && rebuildMainList)
        rebuildMainList();
    IniStore& ini = app_.ini;
    ini.BeginBatch();
    ini.Write(keys::WindowState2, isMaximized() ? 2 : isMinimized() ? 1 : 0);
    // Geometry is saved in twips only for a normal window, so a maximized close keeps the last
    // normal size: x at 100 pixels with 15 twips per pixel is stored as 1500.
    if (!isMaximized() && !isMinimized()) {
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QRect g = geometry();
        ini.Write(keys::PicViewLeft, RoundEven(g.x() * tx));
        ini.Write(keys::PicViewTop, RoundEven(g.y() * ty));
        ini.Write(keys::PicViewWidth, RoundEven(g.width() * tx));
        ini.Write(keys::PicViewHeight, RoundEven(g.height() * ty));
    }
    ini.EndBatch();
    CatalogListState& cat = app_.browser.catalog;
    // A SaveStamp value replaced for this window is put back.
    if (cat.SaveStampKept) {
        app_.settings.select.SaveStamp = cat.SavedSaveStamp;
        cat.SaveStampKept = false;
    }
    if (sortDlg_)
        sortDlg_->close();
    if (sortDialog)
        sortDialog(false);
    e->accept();
    emit Closed();
}

void PicView::turnPage(int step)
{
    // Clamped to the bar's range; at either end nothing happens.
    const int page = qBound(vscroll_->minimum(), vscroll_->value() + step, vscroll_->maximum());
    if (page != vscroll_->value())
        vscroll_->setValue(page);
}

void PicView::wheelEvent(QWheelEvent* e)
{
    // One notch of the wheel turns one page; a touchpad's small steps add up to one.
    wheelRest_ += e->angleDelta().y();
    // 120 is one notch: a delta of +240 turns two pages back and leaves 0; +60 turns none and
    // waits for more.
    while (qAbs(wheelRest_) >= 120) {
        turnPage(wheelRest_ > 0 ? -1 : 1);
        wheelRest_ -= wheelRest_ > 0 ? 120 : -120;
    }
    e->accept();
}

void PicView::PrintAllCommand()
{
    // printing_ is handed to the print run; closeEvent keeps the window open while it is set.
    RunCatalogListPrint(app_, ListPrintCellsOf(model_, folder()), archiveHooks, this, printing_);
}

void PicView::PrintCommand()
{
    if (!albumHooks.print)
        return;
    // An open editor only comes to the front; a new one takes the current picture (view mode)
    // or the selected ones in entry order (select mode).
    QStringList paths;
    if (!(albumOpen && albumOpen())) {
        if (model_.CatalogMode == int(CatalogModeId::View)) {
            if (!model_.CurrentFileName.isEmpty() && !currentPicturePath().isEmpty())
                paths << currentPicturePath();
        } else if (model_.CatalogMode == int(CatalogModeId::Select)) {
            const CatalogListState& cat = app_.browser.catalog;
            // Bounded by both EntryCount and the list size; selected pictures are taken in list
            // order.
            for (int i = 0; i < cat.EntryCount && i < cat.CatalogList.size(); ++i)
                if (cat.CatalogList.at(i).selected)
                    paths << JoinPath(folder(), cat.CatalogList.at(i).name);
        }
    }
    albumHooks.print(paths);
}

void PicView::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the highlighted cell only when the page box does not have the focus, since
        // there Enter jumps to a page.
        if (model_.highlighted > 0 && !pageBoxFocused_ && openImage) {
            // The highlighted picture is opened, and numbered, whatever was opened since.
            model_.SetPanel0Texts(model_.highlighted);
            const int entry = model_.HighlightedEntry();
            model_.SetCurrent(entry);
            if (const QString path = viewPath(entry); !path.isEmpty())
                openCurrent(path);
        }
        return;
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        // The pages turn as a scrolling list would, also from the page box.
        turnPage(e->key() == Qt::Key_PageDown ? 1 : -1);
        return;
    case Qt::Key_Space:
        hide();
        return;
    case Qt::Key_Escape:
        if (conditionRunning_) {
            app_.ops.StopRequested = true; // the run asks whether to stop
            return;
        }
        app_.ops.PrintStopRequested = true;
        lastKey_ = Qt::Key_Escape;
        // Esc first stops a waiting serial timer and serial display; otherwise it stops a running
        // fill, and only with neither does it close the window.
        app_.settings.select.SerialDisp = app_.settings.select.SerialDisp && !pageTimer_->isActive();
        if (pageTimer_->isActive()) {
            pageTimer_->stop();
            app_.settings.select.SerialDisp = false;
            return;
        }
        if (Filling())
            stopFill();
        else
            close();
        return;
    default:
        // Other keys are remembered so fillFinished can tell whether Esc was the last one.
        lastKey_ = e->key();
        QMainWindow::keyPressEvent(e);
    }
}

} // namespace nubo
