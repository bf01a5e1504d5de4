/*
 * The program's main window: the constructor builds the drive bar, toolbar, folder tree, two
 * file-list views and five status panels, and wires their signals to this class. Layout runs in
 * twips through ComputeMainLayout inside relayout, and the results are turned back into pixels for
 * each widget; resizeMark_ keeps relayout from running inside itself. Load applies the stored
 * settings and window geometry, reads the drives, picks the start folder or the file given on the
 * command line, and lists it. Every change of folder passes through setTreePath or ShowFolder,
 * then selectTreeItem and BuildFileList, which move the drive marker, remember the folder for its
 * drive, fill rows_ and recompute the toolbar. Row clicks and selection changes refresh the status
 * panels and the toolbar, and closeEvent saves the settings once.
 */
#include "browser/ui/drvview.h"
#include "core/printoptions.h"

#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "browser/filelistmodel.h"
#include "browser/mainlist.h"
#include "browser/mask.h"
#include "browser/ui/drivebarwidget.h"
#include "browser/ui/listprogress.h"
#include "browser/ui/mainactions.h"
#include "browser/ui/maskdlg.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/about.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/ui/fittedtext.h"
#include "core/startup.h"
#include "core/ui/aboutdlg.h"
#include "core/ui/dialogbase.h"
#include "fileops/foldermodel.h"
#include "imaging/fileinfo.h"
#include "imaging/loadpicture.h"
#include "imaging/formatnames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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

namespace {
// The layout constants and stored sizes are in twips, but widgets take pixels; these two helpers
// turn twips into horizontal or vertical pixels.
int pxX(int twips)
{
    return TwipsToPixelsX(twips);
}
int pxY(int twips)
{
    return TwipsToPixelsY(twips);
}
} // namespace

DrvView::DrvView(AppContext& app, MainList& rows, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
    , rows_(rows)
{
    setObjectName(QStringLiteral("DrvView"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(QIcon::fromTheme(QStringLiteral("nubo"), QIcon::fromTheme(QStringLiteral("image-x-generic"))));
    InstallFontSubstitutes();

    central_ = new QWidget(this);
    setCentralWidget(central_);

    driveBar_ = new DriveBarWidget(central_);
    connect(driveBar_, &DriveBarWidget::Clicked, this, &DrvView::DriveClicked);

    toolbar_ = new QToolBar(central_);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(20, 20));

    // Our own model of the folders: it carries names that are not UTF-8 exactly.
    dirModel_ = new FolderTreeModel(this);
    dirModel_->SetFolderIcon(style()->standardIcon(QStyle::SP_DirIcon));
    dirMain_ = new QTreeView(central_);
    dirMain_->setObjectName(QStringLiteral("dirMain"));
    dirMain_->setModel(dirModel_);
    // Only the first column (the name) stays visible, so the tree shows folder names alone.
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        dirMain_->hideColumn(c);
    dirMain_->setHeaderHidden(true);
    dirMain_->setUniformRowHeights(true);
    connect(dirMain_, &QTreeView::clicked, this, &DrvView::treeClicked);
    // Folders load in the background: keep the shown folder in sight as its parents arrive.
    // Folders load and sort in the background, moving rows after the folder shown was marked: keep
    // it in sight while its parents arrive, for a moment after the program put it there.
    const auto keepShownFolderInSight = [this] {
        // The timer is started only by selectTreeItem, so folders the user scrolls to by hand are
        // never pulled back. After 3000 ms the listing is left alone; for example, a parent that
        // arrives 5 s later does not re-centre the tree.
        if (!treeShown_.isValid() || treeShown_.elapsed() > 3000)
            return;
        const QModelIndex idx = dirModel_->index(treePath_);
        // Scrolls only while the tree's current item is still the folder the program chose, so a
        // folder the user picked meanwhile keeps its place.
        if (idx.isValid() && dirMain_->currentIndex() == idx)
            dirMain_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    };
    connect(dirModel_, &FolderTreeModel::FolderListed, this, keepShownFolderInSight);
    connect(dirModel_, &QAbstractItemModel::layoutChanged, this, keepShownFolderInSight);
    // With DirClick off, a plain click only selects, and activation opens the folder. With
    // DirClick on, treeClicked already handles the click, so activation does nothing here.
    connect(dirMain_, &QTreeView::activated, this, [this](const QModelIndex& i) {
        if (!app_.settings.select.DirClick)
            setTreePath(dirModel_->filePath(i));
    });

    const QFont listFont(QStringLiteral("ＭＳ Ｐゴシック"), 10);
    list0_ = new QListView(central_);
    list0_->setObjectName(QStringLiteral("List1_0"));
    list0_->setFlow(QListView::TopToBottom);
    list0_->setWrapping(true);
    list0_->setResizeMode(QListView::Adjust);
    list0_->setUniformItemSizes(true);
    list0_->setTextElideMode(Qt::ElideRight);
    list1_ = new QTreeView(central_);
    list1_->setObjectName(QStringLiteral("List1_1"));
    list1_->setRootIsDecorated(false);
    list1_->setUniformRowHeights(true);
    list1_->setItemsExpandable(false);
    list1_->setAllColumnsShowFocus(true);
    list1_->hide();
    // The same set-up runs for index 0 (list view) and index 1 (detail view), reached through
    // List1.
    for (int v = 0; v < 2; ++v) {
        // Both views show the one model and share its one selection.
        QAbstractItemView* view = List1(v);
        view->setModel(rows_.Model());
        view->setSelectionModel(rows_.Selection());
        view->setFont(listFont);
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        // Filters are installed on both the viewport and the view, so mouse and drop events on the
        // viewport and key events on the view all reach this window's eventFilter.
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        // Only the row is passed on: a click in any column of the detail view counts as a click on
        // that row.
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ClickRow(i.row()); });
        connect(
            view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { DoubleClickRow(i.row()); });
    }
    // The detail columns are not stretched; applyColumns sets their widths after each relayout.
    list1_->header()->setStretchLastSection(false);
    list1_->header()->setSectionResizeMode(QHeaderView::Interactive);
    // After each listing the name and size widths are measured again, and fitColumns then runs
    // relayout.
    connect(&rows_, &MainList::FolderListed, this, &DrvView::fitColumns);

    // The handle between the tree and the list: dragged, it gives the tree its width.
    treeHandle_ = new QWidget(central_);
    treeHandle_->setObjectName(QStringLiteral("treeHandle"));
    treeHandle_->setCursor(Qt::SplitHCursor);
    treeHandle_->setToolTip(QStringLiteral("ﾄﾞﾗｯｸﾞでﾌｫﾙﾀﾞとﾌｧｲﾙ一覧の幅を変えます"));
    // The handle and the tree both send their events to eventFilter, where dragging sets
    // treeWidthPx_.
    treeHandle_->installEventFilter(this);
    dirMain_->installEventFilter(this);
    connect(&rows_, &MainList::SelectionChanged, this, &DrvView::selectionChanged);

    statusBar_ = new QWidget(central_);
    statusBar_->setObjectName(QStringLiteral("picStatusBar"));
    // Design widths in twips, one per status panel; each is kept in the panel's "designWidth"
    // property and read back by layoutPanels.
    const int widths[5] = { 2415, 1395, 705, 2175, 1125 };
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setProperty("designWidth", widths[i]);
    }
    progress_ = new ListProgressWindow(this);

    // The file commands get this window as their host, and the menus and toolbar are built after
    // they exist.
    commands_ = std::make_unique<FileCommands>(app_, *this);
    buildMenus();
    buildToolbar();
}

DrvView::~DrvView() = default;

QAbstractItemView* DrvView::List1(int index) const
{
    // Any index other than 1 gives the list view, so a DrvListID outside 0 and 1 falls back to
    // view 0.
    return index == 1 ? static_cast<QAbstractItemView*>(list1_) : list0_;
}

QString DrvView::CurrentFolder() const
{
    return treePath_;
}

QWidget* DrvView::DriveIcon(int index) const
{
    return driveBar_->Icon(index);
}

QFrame* DrvView::NowDrvMarker() const
{
    return driveBar_->Marker();
}

QAction* DrvView::MenuItem(const QString& name) const
{
    return actions_->Find(name);
}

QAction* DrvView::ToolButton(const QString& key) const
{
    return actions_->Button(key);
}

QAction* DrvView::act(MainAction a) const
{
    return (*actions_)[a];
}

// ---- drive bar ----------------------------------------------------------------------------

void DrvView::SetDrives(const QList<DriveEntry>& drives)
{
    // relayout follows because the number of drives decides drivesPerRow_ and the height of the
    // drive bar.
    drives_ = drives;
    driveBar_->SetDrives(drives_);
    relayout();
}

void DrvView::placeDrives()
{
    // The marker goes where currentDrive_ already points. currentDrive_ then follows the listed
    // folder, but stays unchanged while there are no drives or nothing has been listed yet.
    driveBar_->Place(drivesPerRow_, currentDrive_);
    const int index = imgDrvIndex(rows_.State().ListFolder, drives_);
    if (!drives_.isEmpty() && !rows_.State().ListFolder.isEmpty())
        currentDrive_ = index;
}

void DrvView::DriveClicked(int index)
{
    // Index drives_.size() is the folder register icon; anything below 0 or beyond it is ignored.
    if (index < 0 || index > drives_.size())
        return;
    if (index == drives_.size()) {
        bool doubleClicked = false;
        const QString folder = commands_->OpenFolderRegister(&doubleClicked);
        // An empty result leaves the folder and the marker as they were.
        if (folder.isEmpty())
            return;
        setTreePath(folder);
        // setTreePath has already listed the folder; the drive index is taken again from the
        // cleaned treePath_ before the marker is placed.
        currentDrive_ = imgDrvIndex(treePath_, drives_);
        placeDrives();
        // A double-clicked alias asks for its pictures at once.
        if (doubleClicked && actions_->Button(QStringLiteral("List"))->isEnabled())
            picViewDisplay();
        return;
    }
    const QString mp = drives_[index].mountPoint;
    const int err = FolderError(mp);
    // A drive that is not ready gives a message and the current folder stays; other errors fall
    // through to the folder check below.
    if (err == ErrDeviceUnavailable || err == ErrDiskNotReady) {
        app_.prompter.Ask(QStringLiteral("デバイスが準備されていません"), Buttons::Ok, Icon::Exclamation, QString());
        return;
    }
    // The drive's own current folder is where the tree last was on it.
    QString target = driveFolders_.value(mp, mp);
    if (FolderError(target) != 0)
        target = mp;
    setTreePath(target);
}

// ---- layout -------------------------------------------------------------------------------

void DrvView::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    relayout();
}

void DrvView::relayout()
{
    // Skips a minimised window, a call made during relayout itself (the setMinimum calls below can
    // resize and come back here), and resize events that arrive before central_ exists in the
    // constructor.
    if (isMinimized() || resizeMark_ || !central_)
        return;
    resizeMark_ = true;
    setMinimumWidth(pxX(kMainMinWidth));
    MainLayoutInput in;
    // ComputeMainLayout takes and returns twips; every geometry below converts its results with
    // pxX or pxY.
    in.scaleWidth = PixelsToTwipsX(central_->width());
    in.scaleHeight = PixelsToTwipsY(central_->height());
    in.driveCount = int(drives_.size());
    const int toolbarPx = toolbar_->sizeHint().height();
    in.toolbarHeight = PixelsToTwipsY(toolbarPx);
    in.toolbarShown = !toolbar_->isHidden();
    // The status bar is one line of the window font plus 8 px of padding.
    const int statusPx = fontMetrics().height() + 8;
    in.statusHeight = PixelsToTwipsY(statusPx);
    // Without a dragged width the tree takes a third of the width, held between 120 and 260 px;
    // for example, 900 px gives 300, which is cut to 260. A dragged width is held between 60 px
    // and the width minus 160, so the list keeps at least 160 px. The std::max keeps the upper
    // bound at least 60 in narrow windows, since std::clamp needs low ≤ high.
    const int autoTree = std::clamp(central_->width() / 3, 120, 260);
    const int treePx = treeWidthPx_ > 0 ? std::clamp(treeWidthPx_, 60, std::max(60, central_->width() - 160)) : autoTree;
    in.treeWidth = PixelsToTwipsX(treePx);
    const MainLayout l = ComputeMainLayout(in);
    drivesPerRow_ = l.drivesPerRow;
    central_->setMinimumHeight(pxY(l.minHeight));
    driveBar_->setGeometry(0, 0, central_->width(), pxY(l.driveBarHeight));
    placeDrives();
    if (in.toolbarShown)
        toolbar_->setGeometry(0, pxY(l.toolbarTop), central_->width(), toolbarPx);
    const int top = pxY(l.treeTop);
    // The tree and lists fill from their top down to the status bar, and the height is never
    // negative.
    const int height = std::max(central_->height() - statusPx - top, 0);
    constexpr int handlePx = 5;
    // The handle takes the last 5 px of the tree's width, and the tree shrinks by the same amount.
    dirMain_->setGeometry(0, top, std::max(pxX(in.treeWidth) - handlePx, 0), height);
    treeHandle_->setGeometry(std::max(pxX(in.treeWidth) - handlePx, 0), top, handlePx, height);
    // The tree shows partial rows, so it always meets the status bar: nothing to take off.
    heightCorrection_ = 0;
    // Both views get the same rectangle; BuildFileList and SetView decide which one is shown.
    for (int v = 0; v < 2; ++v)
        List1(v)->setGeometry(pxX(l.listLeft), top, central_->width() - pxX(l.listLeft), height);
    // The inner width of the list, less its frame on both sides.
    const int listPx = central_->width() - pxX(l.listLeft) - 2 * list0_->frameWidth();
    // Columns as the layout divides the width, widened to the longest name listed.
    const int colWidth = std::clamp(std::max(listPx / std::max(1, l.listColumns), nameColumnPx_), 40, std::max(40, listPx));
    list0_->setGridSize(QSize(colWidth, pxY(15 * 15)));
    applyColumns();
    statusBar_->setGeometry(0, central_->height() - statusPx, central_->width(), statusPx);
    layoutPanels();
    resizeMark_ = false;
}

void DrvView::setPanel(int i, const QString& text)
{
    // Every panel is placed again, since the widths handed out in layoutPanels depend on all five
    // texts.
    SetFittedText(panels_[i], text);
    layoutPanels();
}

void DrvView::layoutPanels()
{
    // Each panel has its design width; the room the bar has beyond them goes first to a text
    // that needs it (the name, then the format), the rest to the last panel. What still does
    // not fit is shortened, with the whole text as the tool tip.
    int widths[5];
    int spare = statusBar_->width();
    for (int i = 0; i < 5; ++i) {
        widths[i] = pxX(panels_[i]->property("designWidth").toInt());
        spare -= widths[i];
    }
    // Panels grow in the order name, format, size, bits; each takes what its text needs beyond its
    // design width, but never more than is left. For example, a 800 px bar with 600 px of design
    // widths leaves 200: a name needing 100 more takes 100, and a format needing 150 more gets the
    // remaining 100. Growth is never negative, so a short text keeps its design width.
    for (int i : { 0, 3, 1, 2 }) {
        const int grow = std::clamp(FittedTextWidth(panels_[i], FullText(panels_[i])) - widths[i], 0, std::max(0, spare));
        widths[i] += grow;
        spare -= grow;
    }
    int x = 0;
    const int h = statusBar_->height() - 2;
    for (int i = 0; i < 5; ++i) {
        // The last panel reaches the right edge; if the others already pass it, the last keeps its
        // design width.
        panels_[i]->setGeometry(x, 1, i == 4 ? std::max(widths[i], statusBar_->width() - x) : widths[i], h);
        x += widths[i];
        // Text is refitted after the panel has its final width, so shortening and the tool tip
        // match what is shown.
        RefitText(panels_[i]);
    }
}

void DrvView::fitColumns()
{
    // Measured once per listing: the cost per name does not grow with the folder.
    const QFontMetrics fm(list0_->font());
    const FileListState& list = rows_.State();
    int widest = 0;
    // The size column is at least as wide as seven digits, even for an empty folder.
    int widestSize = fm.horizontalAdvance(QStringLiteral("0000000"));
    for (int r = 0; r < list.RowCount(); ++r) {
        const FileListEntry* e = list.EntryOfRow(r);
        widest = std::max(widest, fm.horizontalAdvance(ListRowText(*e)));
        widestSize = std::max(widestSize, fm.horizontalAdvance(QString::number(e->size)));
    }
    // The widest name plus two average characters and 8 px of padding; relayout then applies this
    // to the grid and the detail columns.
    nameColumnPx_ = widest + 2 * fm.averageCharWidth() + 8;
    sizeColumnPx_ = widestSize + 16;
    relayout();
}

void DrvView::applyColumns()
{
    const QFontMetrics fm(list0_->font());
    // The date column is sized to a sample timestamp plus 16 px.
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + 16;
    // What remains for the name column after date and size. The name column is held between 120 px
    // and that room, and stays 120 even when the room is smaller. For example, 700 px − 130 − 80
    // leaves 490, and a 180 px name gets 196.
    const int room = list1_->viewport()->width() - dateWidth - sizeColumnPx_;
    QHeaderView* header = list1_->header();
    header->resizeSection(0, std::clamp(nameColumnPx_ + 16, 120, std::max(120, room)));
    header->resizeSection(1, dateWidth);
    header->resizeSection(2, sizeColumnPx_);
}

void DrvView::applyGeometry()
{
    const PicViewSettings& pv = app_.settings.picView;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // The stored corner is the outer frame's, so the title bar stays on the screen.
    QRect outer(RoundEven(pv.DrvViewLeft / tx), RoundEven(pv.DrvViewTop / ty), RoundEven(pv.DrvViewWidth / tx),
        RoundEven(pv.DrvViewHeight / ty));
    if (const QScreen* s = screen() ? screen() : QApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        // A first start gets a good share of the screen, not the small design size.
        if (!app_.ini.Has(keys::DrvViewWidth) && !app_.ini.Has(keys::DrvViewHeight))
            outer = FirstMainWindowRect(area);
        // The frame's title bar and borders are not known yet: room is left for them.
        const QSize deco(0, style()->pixelMetric(QStyle::PM_TitleBarHeight));
        // Only height is added for the title bar, and it is taken off again after the clamp, so
        // the work area is checked for the whole frame while the client size is kept.
        outer = KeepInsideWorkArea(QRect(outer.topLeft(), outer.size() + deco), area);
        outer.setSize(outer.size() - deco);
    }
    resize(outer.size());
    move(outer.topLeft());
    // 2 maximises and 1 minimises, the same coding StoredWindowState writes; any other value
    // leaves the window normal.
    if (pv.Windowstate1 == 2)
        setWindowState(Qt::WindowMaximized);
    else if (pv.Windowstate1 == 1)
        setWindowState(Qt::WindowMinimized);
}

// ---- load, folder tree and list building ---------------------------------------------------

void DrvView::Load()
{
    // While loading_ is set, selectionChanged does not touch the toolbar, and listing runs as it
    // does at start-up, without progress windows.
    loading_ = true;
    TraceMessage(app_, QStringLiteral("メイン画面をロードします"));
    if (const QScreen* s = QApplication::primaryScreen()) {
        app_.core.ScreenWidthPixels = s->geometry().width();
        app_.core.ScreenHeightPixels = s->geometry().height();
        app_.core.ScreenColorBits = s->depth();
    }
    app_.core.ProgressThreshold = 80;
    // resize and move in applyGeometry raise resize events; resizeMark_ makes relayout skip them
    // until the settings are all in place.
    resizeMark_ = true;
    app_.LoadSettings();
    ApplyMaskSettings(rows_.Mask(), app_.types.MaskExtensionList, MaskIniFileGet(app_.ini));
    act(MainAction::VPicCount)->setChecked(app_.settings.picView.PicCount);
    act(MainAction::VToolBar)->setChecked(app_.settings.picView.ToolBar);
    toolbar_->setVisible(app_.settings.picView.ToolBar);
    applyGeometry();
    // The stored tree width is in twips; 0 or a missing key keeps the automatic third.
    if (const int tree = int(app_.ini.Read(keys::TreeWidth)); tree > 0)
        treeWidthPx_ = pxX(tree);
    resizeMark_ = false;
    TraceMessage(app_, QStringLiteral("メイン画面をロードを続けます"));
    TraceMessage(app_, QStringLiteral("ﾄﾞﾗｲﾌﾞのﾀｲﾌﾟを取得しﾄﾞﾗｲﾌﾞｲﾒｰｼﾞをﾛｰﾄﾞします"));
    drives_ = ListDrives();
    driveBar_->SetDrives(drives_);
    TraceMessage(app_, QStringLiteral("初期ファイルを読み込みます"));

    QString path = ChooseStartFolder(app_.core.WindowsDir, app_.settings.env, app_.settings.picView.EndDir);
    const int err = FolderError(path);
    // An unusable start folder falls back to WindowsDir. A folder that does not exist falls back
    // without a message; other errors show one first.
    if (err != 0) {
        if (err == ErrDeviceIO)
            app_.prompter.Message(
                path + QStringLiteral(" デバイス I/O エラーです(") + QString::number(err) + QLatin1Char(')'));
        else if (err == ErrDeviceUnavailable || err == ErrPathFileAccess)
            app_.prompter.Message(
                QStringLiteral("起動時の指定ﾃﾞｨﾚｸﾄﾘのﾄﾞﾗｲﾌﾞの準備ができていません。無視します。\r\n\r\n    ﾄﾞﾗｲﾌﾞ: ")
                + path.left(1));
        else if (err != ErrPathNotFound)
            app_.prompter.Message(QStringLiteral("err") + QString::number(err) + QStringLiteral(" DrvViewLoad"));
        path = app_.core.WindowsDir;
    }
    // A path given on the command line is taken from where nubo was started.
    const QString given = AbsoluteFromCurrent(StripQuotes(app_.core.CommandLine));
    QDir::setCurrent(path);
    currentDrive_ = imgDrvIndex(path, drives_);
    EnsureCacheFolder(app_.core.ProgramDir, app_.settings.env);
    EnsureWorkFolder(app_.core.ProgramDir, app_.settings.env);
    rows_.Clear();

    const QString file = given;
    // An existing folder is listed with no row chosen. A picture file lists its folder, selects
    // its row and opens the image window. Anything else lists the start folder.
    if (!file.isEmpty() && FolderError(file) == ErrNone) {
        ShowFolder(WithoutTrailingSlash(file)); // a folder opens with nothing selected
    } else if (!file.isEmpty() && IsPictureFile(file, app_.settings.select.LHADisp)) {
        ShowFolder(DirectoryPart(file));
        const QString want = FileNamePart(file);
        const FileListState& list = rows_.State();
        int found = -1;
        // The named file itself; only when it is not listed, a row whose name matches it
        // without regard to blanks and case.
        for (int r = 0; r < list.RowCount() && found < 0; ++r)
            if (list.EntryOfRow(r)->name == want)
                found = r;
        for (int r = 0; r < list.RowCount() && found < 0; ++r)
            if (list.EntryOfRow(r)->name.trimmed().compare(want.trimmed(), Qt::CaseInsensitive) == 0)
                found = r;
        if (found >= 0) {
            QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
            const QModelIndex idx = view->model()->index(found, 0);
            // Select together with Rows makes the row current and selects it as well.
            view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            view->scrollTo(idx);
        }
        app_.core.CurrentFileName = file;
        if (imageOpener_)
            imageOpener_(app_.core.CurrentFileName, QString(), found + 1, false);
    } else {
        ShowFolder(path);
    }
    loading_ = false;
    // Once loading_ is cleared, a full layout runs with the final window size and column widths.
    relayout();
}

void DrvView::ShowFolder(const QString& folder)
{
    const QString f = WithoutTrailingSlash(folder);
    // A command may have made, moved or removed folders here.
    dirModel_->Refresh(f);
    dirModel_->Refresh(DirectoryPart(f));
    // For the folder already shown, the folder is listed again without going back into the recent
    // folders.
    if (f == treePath_) {
        // The tree may highlight another item (a sub-folder just deleted or moved away).
        selectTreeItem(f);
        BuildFileList();
    } else {
        setTreePath(f);
    }
}

void DrvView::setTreePath(const QString& path)
{
    // treePath_ is set even when the tree has no row for the path yet (its parents still loading),
    // so the listing below still goes to that folder.
    selectTreeItem(path);
    // Only a folder that can be entered and read goes to the recent folders.
    if (FolderError(treePath_) == ErrNone && ::access(NativeName(treePath_).constData(), R_OK) == 0)
        commands_->combo2Regproc(treePath_);
    BuildFileList();
}

void DrvView::selectTreeItem(const QString& path)
{
    // cleanPath folds "." and ".." and doubled slashes, and the trailing slash is removed, so the
    // path matches the tree's indexes and the keys of driveFolders_.
    treePath_ = WithoutTrailingSlash(QDir::cleanPath(path));
    const QModelIndex idx = dirModel_->index(treePath_);
    if (idx.isValid()) {
        // Every ancestor is expanded so the row can be seen before it is made current.
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            dirMain_->expand(p);
        dirMain_->setCurrentIndex(idx);
        dirMain_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
        // This opens the 3-second window in which keepShownFolderInSight re-centres this row as
        // folders load.
        treeShown_.start();
    }
}

void DrvView::treeClicked(const QModelIndex& index)
{
    // NoUpdate clears the current row but keeps the selection.
    List1(app_.settings.picView.DrvListID)
        ->selectionModel()
        ->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    setPanel(0, QString());
    if (app_.settings.select.DirClick) {
        const QString clicked = dirModel_->filePath(index);
        // sub is true when the clicked folder sits directly inside the folder shown.
        // FolderHasPictures is recomputed by setTreePath, so the check is made against the newly
        // listed folder.
        const bool sub = DirectoryPart(clicked) == treePath_;
        setTreePath(clicked);
        if (sub && rows_.State().FolderHasPictures && catalogOpener_)
            picViewDisplay();
    }
    ToolbarAfterTreeClick(toolbarState_, facts());
    applyToolbar();
}

void DrvView::BuildFileList()
{
    BusyCursor busy;
    FileListState& list = rows_.State();
    // An unusable folder falls back to its drive's mount point, or to "/" when imgDrvIndex finds
    // no drive (for example, with no drives at all).
    if (FolderError(treePath_) != 0) {
        const int d = imgDrvIndex(treePath_, drives_);
        treePath_ = d < drives_.size() ? drives_[d].mountPoint : QStringLiteral("/");
        const QModelIndex idx = dirModel_->index(treePath_);
        if (idx.isValid())
            dirMain_->setCurrentIndex(idx);
    }
    // Relative paths used by later commands resolve against the listed folder.
    QDir::setCurrent(treePath_);
    currentDrive_ = imgDrvIndex(treePath_, drives_);
    // Remembers the last folder per mount point for DriveClicked.
    if (currentDrive_ < drives_.size())
        driveFolders_.insert(drives_[currentDrive_].mountPoint, treePath_);
    placeDrives();

    const int view = app_.settings.picView.DrvListID;
    rows_.SetView(view);
    List1(1 - view)->hide();
    List1(view)->show();
    // The detail flag asks for details only in view 1; during start-up or Load the listing runs
    // quietly.
    rows_.ListFolder(treePath_, view == 1, app_.core.ProgressThreshold, app_.core.StartingUp || loading_, progress_);
    const auto isPicture = [this](const QString& p) { return IsPictureFile(p, app_.settings.select.LHADisp); };
    // Pictures are counted only while the picture-count menu item is checked.
    if (act(MainAction::VPicCount)->isChecked())
        list.PictureCount = CountListedPictures(list, 0, isPicture);
    // Panels 0–3 describe a chosen row, and none is chosen after a new listing; panel 4 shows the
    // new counts.
    for (int i = 0; i < 4; ++i)
        SetFittedText(panels_[i], QString());
    refreshPanel4();
    // ClearTime 1 clears the cache at every listing; ClearTime 0 clears it at close instead.
    if (app_.settings.select.ClearTime == 1)
        ClearCache(app_, 0);
    list.FolderHasPictures = FolderHasPicture(list, isPicture, app_.settings.select.BMPExistNOCHK,
        app_.core.ProgressThreshold, app_.core.StartingUp || loading_, progress_);
    ToolbarAfterBuild(toolbarState_, facts());
    applyToolbar();
}

void DrvView::SetView(int view)
{
    app_.settings.picView.DrvListID = view;
    act(MainAction::VList)->setChecked(view == 0);
    act(MainAction::VDetail)->setChecked(view == 1);
    toolbarState_.pressed = view == 1 ? QStringLiteral("Detail") : QStringLiteral("Flist");
    rows_.SetView(view);
    List1(1 - view)->hide();
    List1(view)->show();
    // Details are loaded only the first time the detail view is shown for a listing, not during
    // the listing itself.
    if (view == 1 && !rows_.State().DetailsLoaded) {
        BusyCursor busy;
        rows_.LoadDetails();
    }
    applyToolbar();
}

void DrvView::SortList(int key, int order)
{
    BusyCursor busy;
    // The window is disabled during the sort, so no clicks reach the rows while they are
    // reordered.
    setEnabled(false);
    rows_.Sort(key, order);
    setEnabled(true);
}

// ---- selection and rows ------------------------------------------------------------------

int DrvView::currentRow() const
{
    const QModelIndex i = List1(app_.settings.picView.DrvListID)->currentIndex();
    // -1 when the shown view has no current row.
    return i.isValid() ? i.row() : -1;
}

void DrvView::refreshPanel4()
{
    // Rows, then selected rows in brackets; for example, 120 rows with 3 selected read "120(3)".
    setPanel(4, QString::number(rows_.State().RowCount()) + QLatin1Char('(')
        + QString::number(rows_.State().SelectedCount) + QLatin1Char(')'));
}

void DrvView::selectionChanged()
{
    refreshPanel4();
    // During Load the toolbar is computed once at the end of BuildFileList instead of on each
    // change.
    if (!loading_) {
        ToolbarAfterClick(toolbarState_, facts());
        applyToolbar();
    }
}

void DrvView::ClickRow(int row)
{
    FileListState& list = rows_.State();
    FileListEntry* e = list.EntryOfRow(row);
    // A row with no entry (out of range) is ignored.
    if (!e)
        return;
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    // Makes the row current without touching the selection, which the view's multi-selection click
    // has already changed.
    if (view->currentIndex().row() != row)
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    list.SelectionChanged = true;
    const QString tail = e->name.right(4).toLower();
    // Program files are passed to the icon list only while its follow hook is set.
    if (iconList_.follow && (tail == QLatin1String(".exe") || tail == QLatin1String(".dll")))
        iconList_.follow(list.ListFolder, e->name);
    for (int i = 0; i < 4; ++i)
        SetFittedText(panels_[i], QString());
    // The 1-based row in brackets, then the name's display form; for example, row 0 gives "(1)"
    // before the name.
    setPanel(0, QLatin1Char('(') + QString::number(row + 1) + QLatin1Char(')') + DisplayName(e->name));
    const QString path = JoinPath(list.ListFolder, e->name);
    // Archives with the lzh extension are skipped here even when IsPictureFile accepts them.
    if (ExtensionPart(e->name) != QLatin1String("lzh") && IsPictureFile(path, app_.settings.select.LHADisp)) {
        PictureInfo info;
        // the zero facts of a file not recognised are shown; a photo's size as it shows
        (void)GetUprightInfo(path, &info, app_.settings.select.ExifRotate);
        setPanel(1, QString::number(info.width) + QStringLiteral(" × ") + QString::number(info.height));
        setPanel(2, QString::number(info.bits) + QStringLiteral("ﾋﾞｯﾄ"));
        setPanel(3, FormatName(info.format));
        // The detected format is kept on the entry for later use.
        e->formatCode = info.format;
    }
    refreshPanel4();
    ToolbarAfterClick(toolbarState_, facts());
    applyToolbar();
}

void DrvView::SelectAllRows()
{
    rows_.SelectAll();
    // Marks the selection as changed, as a single click does.
    rows_.State().SelectionChanged = true;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, true);
    applyToolbar();
}

void DrvView::ReleaseAllRows()
{
    rows_.ReleaseAll();
    rows_.State().SelectionChanged = true;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, false);
    applyToolbar();
}

void DrvView::SelectPictureRows()
{
    FileListState& list = rows_.State();
    BusyCursor busy;
    // Progress is shown only above the threshold and never at start-up. It steps every 32 entries;
    // with 320 rows the steps read 0 %, 10 % … 90 %.
    const bool shown = list.RowCount() > app_.core.ProgressThreshold && !app_.core.StartingUp;
    if (shown)
        progress_->ShowProgress(QStringLiteral("画像ファイルを選択中...."), true);
    int seen = 0;
    const int pictures = rows_.SelectWhere([&](const FileListEntry& e) {
        if (shown && seen % 32 == 0)
            progress_->StepProgress(seen * 100 / list.RowCount(), e.name);
        ++seen;
        return IsPictureFile(JoinPath(list.ListFolder, e.name), app_.settings.select.LHADisp);
    });
    if (shown)
        progress_->CloseProgress();
    // SelectWhere's result, the number of rows that matched, becomes the picture count.
    list.PictureCount = pictures;
    list.SelectionChanged = true;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, true);
    // The Select button stays usable whenever there are rows.
    toolbarState_.Set(QStringLiteral("Select"), list.RowCount() > 0);
    applyToolbar();
}

// ---- shutdown ------------------------------------------------------------------------------

int DrvView::StoredWindowState() const
{
    // Minimised is tested first, so a maximised window that is minimised is stored as 1.
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

bool DrvView::saveSettings()
{
    IniStore& ini = app_.ini;
    // All writes go in one batch; EndBatch's result tells whether the file took them.
    ini.BeginBatch();
    const int state = StoredWindowState();
    // Size and place are stored only for a normal window, so a maximised or minimised close keeps
    // the last normal geometry. pos() is the frame's corner, as applyGeometry expects, and the
    // size is the client area.
    if (state == 0) {
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QRect g = geometry();
        ini.Write(keys::DrvViewLeft, RoundEven(pos().x() * tx));
        ini.Write(keys::DrvViewTop, RoundEven(pos().y() * ty));
        ini.Write(keys::DrvViewWidth, RoundEven(g.width() * tx));
        ini.Write(keys::DrvViewHeight, RoundEven(g.height() * ty) + heightCorrection_);
    }
    ini.Write(keys::DrvListID, app_.settings.picView.DrvListID);
    // The tree width is written only after the handle has been dragged; otherwise the automatic
    // width stays.
    if (treeWidthPx_ > 0)
        ini.Write(keys::TreeWidth, PixelsToTwipsX(treeWidthPx_));
    ini.Write(keys::Windowstate1, state);
    ini.WriteText(keys::EndDir, treePath_);
    ini.WriteOn(keys::PicCount, act(MainAction::VPicCount)->isChecked());
    ini.WriteOn(keys::ToolBar, act(MainAction::VToolBar)->isChecked());
    return ini.EndBatch();
}

void DrvView::closeEvent(QCloseEvent* e)
{
    bool saved = true;
    // closed_ makes cache clearing and saving happen once, even when a close event arrives again.
    if (!closed_) {
        closed_ = true;
        if (app_.settings.select.ClearTime == 0)
            ClearCache(app_, 0);
        saved = saveSettings();
    }
    e->accept();
    // Closing the main window closes every other window of the program as well.
    QApplication::closeAllWindows();
    // Settings the disk did not take (a full disk, a file not read whole) are not lost without
    // a word.
    if (!saved)
        app_.prompter.Message(
            QStringLiteral("設定ﾌｧｲﾙに書き込めませんでした。今回変更した設定は保存されていません。\r\n\r\n"
                           "ﾌｧｲﾙ名: ")
                + DisplayName(app_.ini.path()),
            QStringLiteral("設定ﾌｧｲﾙの保存ｴﾗｰ"), Icon::Exclamation);
}

} // namespace nubo
