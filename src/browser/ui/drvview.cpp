#include "browser/ui/drvview.h"

#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "browser/ui/filelistmodel.h"
#include "browser/ui/listprogress.h"
#include "browser/mask.h"
#include "browser/ui/maskdlg.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/ui/aboutdlg.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

namespace nubo {

namespace {
int pxX(int twips)
{
    return RoundEven(twips / TwipsPerPixelX());
}
int pxY(int twips)
{
    return RoundEven(twips / TwipsPerPixelY());
}
int twX(int px)
{
    return RoundEven(px * TwipsPerPixelX());
}
int twY(int px)
{
    return RoundEven(px * TwipsPerPixelY());
}

const QStringList kTreeSensitive
    = { QStringLiteral("Delete"), QStringLiteral("Copy"), QStringLiteral("Move"), QStringLiteral("Rename") };

// A small picture standing in where the desktop has no icon of that name.
QIcon letterIcon(const QString& text, const QColor& colour)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(150));
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect(), Qt::AlignCenter, text);
    return QIcon(pm);
}

QIcon themedIcon(const char* name, const QIcon& fallback)
{
    return QIcon::fromTheme(QLatin1String(name), fallback);
}
} // namespace

DrvView::DrvView(AppContext& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("DrvView"));
    setWindowTitle(QStringLiteral("クヌア (ヌボ)"));
    for (const auto& [win, ipa] : { std::pair { "ＭＳ ゴシック", "IPAGothic" },
             std::pair { "ＭＳ Ｐゴシック", "IPAPGothic" }, std::pair { "ＭＳ 明朝", "IPAMincho" } })
        if (QFont::substitutes(QString::fromUtf8(win)).isEmpty())
            QFont::insertSubstitution(QString::fromUtf8(win), QLatin1String(ipa));

    central_ = new QWidget(this);
    setCentralWidget(central_);

    picDrvBox_ = new QWidget(central_);
    picDrvBox_->setObjectName(QStringLiteral("picDrvBox"));
    picDrvBox_->setAutoFillBackground(true);
    QPalette pal = picDrvBox_->palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    picDrvBox_->setPalette(pal);
    nowDrv_ = new QFrame(picDrvBox_);
    nowDrv_->setObjectName(QStringLiteral("NowDrv"));
    nowDrv_->setStyleSheet(QStringLiteral("background-color: #FFFFC0; border: 1px solid #808000;"));

    toolbar_ = new QToolBar(central_);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setIconSize(QSize(20, 20));

    dirModel_ = new QFileSystemModel(this);
    dirModel_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    dirModel_->setRootPath(QStringLiteral("/"));
    dirMain_ = new QTreeView(central_);
    dirMain_->setObjectName(QStringLiteral("dirMain"));
    dirMain_->setModel(dirModel_);
    for (int c = 1; c < dirModel_->columnCount(); ++c)
        dirMain_->hideColumn(c);
    dirMain_->setHeaderHidden(true);
    dirMain_->setUniformRowHeights(true);
    connect(dirMain_, &QTreeView::clicked, this, &DrvView::treeClicked);
    // Folders load in the background: keep the shown folder in sight as its parents arrive.
    // Folders load and sort in the background, moving rows after the folder shown was marked: keep
    // it in sight while its parents arrive, for a moment after the program put it there.
    const auto keepShownFolderInSight = [this] {
        if (!treeShown_.isValid() || treeShown_.elapsed() > 3000)
            return;
        const QModelIndex idx = dirModel_->index(treePath_);
        if (idx.isValid() && dirMain_->currentIndex() == idx)
            dirMain_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
    };
    connect(dirModel_, &QFileSystemModel::directoryLoaded, this, keepShownFolderInSight);
    connect(dirModel_, &QAbstractItemModel::layoutChanged, this, keepShownFolderInSight);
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
    for (int v = 0; v < 2; ++v) {
        model_[v] = new FileListModel(app_.browser.list, v, this);
        QAbstractItemView* view = List1(v);
        view->setModel(model_[v]);
        view->setFont(listFont);
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
        connect(
            view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, v] { selectionChangedIn(v); });
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ClickRow(i.row()); });
        connect(
            view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { DoubleClickRow(i.row()); });
    }
    list1_->header()->setStretchLastSection(false);
    list1_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics fm(listFont);
    list1_->header()->resizeSection(1, fm.horizontalAdvance(QStringLiteral("0000/00/00 00:00")) + 16);
    list1_->header()->resizeSection(2, fm.horizontalAdvance(QStringLiteral("0000000000")) + 16);
    dirMain_->installEventFilter(this);

    statusBar_ = new QWidget(central_);
    statusBar_->setObjectName(QStringLiteral("picStatusBar"));
    const int widths[5] = { 2415, 1395, 705, 2175, 1125 };
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setProperty("designWidth", widths[i]);
    }
    progress_ = new ListProgressWindow(this);

    commands_ = std::make_unique<FileCommands>(app_, *this);
    buildMenus();
    buildToolbar();
}

DrvView::~DrvView() = default;

QAbstractItemView* DrvView::List1(int index) const
{
    return index == 1 ? static_cast<QAbstractItemView*>(list1_) : list0_;
}

QString DrvView::CurrentFolder() const
{
    return treePath_;
}

QWidget* DrvView::DriveIcon(int index) const
{
    return index >= 0 && index < imgDrv_.size() ? imgDrv_[index] : nullptr;
}

// ---- menus and toolbar ------------------------------------------------------------------

void DrvView::buildMenus()
{
    struct Item {
        const char* name;
        const char* text;
    };
    auto add = [this](QMenu* menu, const Item& it) {
        QAction* a = menu->addAction(QString::fromUtf8(it.text));
        a->setObjectName(QLatin1String(it.name));
        actions_.insert(QLatin1String(it.name), a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    const Item fileItems[] = { { "mnuFList", "一覧表示(&L)" }, { "mnuFView", "表示(&V)" }, { "mnuFDelete", "削除(&D)" },
        { "mnuFCopy", "複写(&C)" }, { "mnuFMove", "移動(&M)" }, { "mnuFRename", "名前の変更(&R)..." },
        { "mnuFAttr", "属性(&A)" }, { "mnuFMake", "ﾌｫﾙﾀﾞの作成(&W)..." }, { "mnuFMelt", "解凍(&E)" },
        { "mnuFFreeze", "圧縮(&F)" }, { "mnuFSort", "ﾌｧｲﾙの分類..." }, { "mnuFConv", "ﾌｧｲﾙ変換(&H)..." },
        { "mnuFprint", "印刷(&P)..." }, { "mnuFAlbum", "ｱﾙﾊﾞﾑの作成(&A)..." },
        { "mnuFBrowser", "ﾌﾞﾗｳｻﾞ用画面一覧編集(&B)..." }, { "mnuFEnv", "環境設定(&K)..." }, { "mnuQuit", "終了(&X)" } };
    for (const Item& it : fileItems) {
        if (QLatin1String(it.name) == QLatin1String("mnuFAttr") || QLatin1String(it.name) == QLatin1String("mnuFSort")
            || QLatin1String(it.name) == QLatin1String("mnuFprint")
            || QLatin1String(it.name) == QLatin1String("mnuFEnv") || QLatin1String(it.name) == QLatin1String("mnuQuit"))
            file->addSeparator();
        add(file, it);
    }
    connect(file, &QMenu::aboutToShow, this, &DrvView::mirrorMenus);

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    const Item viewItems[] = { { "mnuVlist", "一覧(&L)" }, { "mnuVDetail", "詳細(&D)" },
        { "mnuVLately", "最新の情報に更新(&R)" }, { "mnuVSelect", "全て選択(&S)" }, { "mnuVRelease", "全て解除(&H)" },
        { "mnuVpicCount", "画像ﾌｧｲﾙの選択(&G)" }, { "mnuVToolBar", "ﾂｰﾙﾊﾞｰ(&T)" } };
    for (const Item& it : viewItems) {
        if (QLatin1String(it.name) == QLatin1String("mnuVLately")
            || QLatin1String(it.name) == QLatin1String("mnuVToolBar"))
            view->addSeparator();
        add(view, it);
    }
    for (const char* n : { "mnuVlist", "mnuVDetail", "mnuVpicCount", "mnuVToolBar" })
        actions_[QLatin1String(n)]->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, [this] {
        const bool rows = app_.browser.list.RowCount() > 0;
        actions_[QStringLiteral("mnuVSelect")]->setEnabled(rows);
        actions_[QStringLiteral("mnuVRelease")]->setEnabled(rows);
    });

    QAction* mask = menuBar()->addAction(QStringLiteral("ﾏｽｸ(&M)"));
    mask->setObjectName(QStringLiteral("mnuMask"));
    actions_.insert(QStringLiteral("mnuMask"), mask);

    QMenu* search = menuBar()->addMenu(QStringLiteral("検索(&S)"));
    search->setObjectName(QStringLiteral("mnuSearch"));
    add(search, { "mnuSFile", "ﾌｧｲﾙ検索(&F)" });
    add(search, { "mnuSBMP", "画像検索(&B)" });

    QMenu* option = menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    option->setObjectName(QStringLiteral("mnuOption"));
    add(option, { "mnuOList", "一覧に関するｵﾌﾟｼｮﾝ(&L)" });
    option->addSeparator();
    add(option, { "mnuOToolBarUpdate", "ﾂｰﾙﾊﾞｰの変更(&U)" });
    add(option, { "mnuOToolBarRestore", "ﾂｰﾙﾊﾞｰの状態を戻す(&R)" });
    add(option, { "mnuOToolBarSave", "ﾂｰﾙﾊﾞｰの保存(&S)" });

    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, { "mnuHContents", "目次(&C)" });
    add(help, { "mnuHKeyWord", "キーワードで検索(&S)" });
    add(help, { "mnuHHelp", "ヘルプの使い方" });
    help->addSeparator();
    add(help, { "mnuHAbout", "クヌアについて(&A)" });

    auto on = [this](const char* name, auto slot) {
        connect(actions_[QLatin1String(name)], &QAction::triggered, this, slot);
    };
    on("mnuQuit", [this] { close(); });
    on("mnuHAbout", [this] {
        About box(app_, this);
        box.exec();
    });
    on("mnuFList", [this] { picViewDisplay(); });
    on("mnuFView", [this] { viewCommand(); });
    on("mnuFSort", [this] { sortDialog()->OpenSortDialog(0); });
    on("mnuMask", [this] {
        MaskDlg* d = maskDialog();
        d->show();
        d->raise();
        d->activateWindow();
    });
    on("mnuVlist", [this] { SetView(0); });
    on("mnuVDetail", [this] { SetView(1); });
    on("mnuVLately", [this] {
        BuildFileList();
        UpdateToolbar();
    });
    on("mnuVSelect", [this] { SelectAllRows(); });
    on("mnuVRelease", [this] { ReleaseAllRows(); });
    on("mnuVpicCount", [this] { SelectPictureRows(); });
    on("mnuVToolBar", [this](bool checked) {
        app_.settings.picView.ToolBar = checked;
        toolbar_->setVisible(checked);
        relayout();
    });
    on("mnuOToolBarUpdate", [this] {
        SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), toolbarOrder_);
        customizeToolbar();
    });
    on("mnuOToolBarRestore", [this] { RestoreToolbar(); });
    on("mnuOToolBarSave", [this] { SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), toolbarOrder_); });
    on("mnuHContents", [this] { openHelp(QStringLiteral("contents")); });
    on("mnuHKeyWord", [this] { openHelp(QStringLiteral("keyword")); });
    on("mnuHHelp", [this] { openHelp(QStringLiteral("help")); });
    on("mnuFDelete", [this] { commands_->DeleteCommand(); });
    on("mnuFCopy", [this] { commands_->CopyCommand(); });
    on("mnuFMove", [this] { commands_->MoveCommand(); });
    on("mnuFRename", [this] { commands_->RenameCommand(); });
    on("mnuFMake", [this] { commands_->MakeFolderCommand(); });
    on("mnuSFile", [this] { commands_->OpenSearchDlg(); });
    on("mnuFMelt", [this] {
        if (archiveOpeners_.unpack)
            archiveOpeners_.unpack();
    });
    on("mnuFFreeze", [this] {
        if (archiveOpeners_.pack)
            archiveOpeners_.pack();
    });
    on("mnuFConv", [this] {
        if (conversionOpener_ && conversionOpener_(app_.browser.list.ListFolder, RowNames(), RowSelection()))
            BuildFileList();
    });

    // Commands of windows still to come: present, named, and disabled until they arrive.
    for (const char* n : { "mnuFAttr", "mnuFMelt", "mnuFFreeze", "mnuFprint", "mnuFAlbum", "mnuFBrowser",
             "mnuFEnv", "mnuSBMP", "mnuOList" })
        actions_[QLatin1String(n)]->setEnabled(false);
}

void DrvView::buildToolbar()
{
    QStyle* st = style();
    const QMap<QString, QIcon> icons
        = { { "List", themedIcon("view-preview", letterIcon("一", QColor(0x30, 0x70, 0xB0))) },
              { "View", themedIcon("image-x-generic", letterIcon("表", QColor(0x30, 0x70, 0xB0))) },
              { "Delete", themedIcon("edit-delete", st->standardIcon(QStyle::SP_TrashIcon)) },
              { "Copy", themedIcon("edit-copy", letterIcon("複", QColor(0x40, 0x90, 0x40))) },
              { "Move", themedIcon("go-jump", letterIcon("移", QColor(0x40, 0x90, 0x40))) },
              { "Rename", themedIcon("edit-rename", letterIcon("名", QColor(0x40, 0x90, 0x40))) },
              { "Make", themedIcon("folder-new", st->standardIcon(QStyle::SP_FileDialogNewFolder)) },
              { "Melt", themedIcon("archive-extract", letterIcon("解", QColor(0x90, 0x60, 0x20))) },
              { "Freeze", themedIcon("archive-insert", letterIcon("圧", QColor(0x90, 0x60, 0x20))) },
              { "Sort", themedIcon("view-sort-ascending", letterIcon("分", QColor(0x60, 0x60, 0x60))) },
              { "Conv", themedIcon("document-save-as", letterIcon("変", QColor(0x60, 0x60, 0x60))) },
              { "Print", themedIcon("document-print", letterIcon("印", QColor(0x60, 0x60, 0x60))) },
              { "Album", themedIcon("folder-pictures", letterIcon("ア", QColor(0xA0, 0x40, 0x80))) },
              { "Browser", themedIcon("text-html", letterIcon("ブ", QColor(0xA0, 0x40, 0x80))) },
              { "Env", themedIcon("preferences-system", letterIcon("環", QColor(0x60, 0x60, 0x60))) },
              { "Flist", themedIcon("view-list-icons", st->standardIcon(QStyle::SP_FileDialogListView)) },
              { "Detail", themedIcon("view-list-details", st->standardIcon(QStyle::SP_FileDialogDetailedView)) },
              { "Lately", themedIcon("view-refresh", st->standardIcon(QStyle::SP_BrowserReload)) },
              { "Select", themedIcon("edit-select-all", letterIcon("全", QColor(0x30, 0x30, 0x90))) },
              { "Release", themedIcon("edit-clear", letterIcon("解", QColor(0x30, 0x30, 0x90))) },
              { "Find", themedIcon("edit-find", st->standardIcon(QStyle::SP_FileDialogContentsView)) } };
    const QMap<QString, QString> menuOf = { { "List", "mnuFList" }, { "View", "mnuFView" }, { "Delete", "mnuFDelete" },
        { "Copy", "mnuFCopy" }, { "Move", "mnuFMove" }, { "Rename", "mnuFRename" }, { "Make", "mnuFMake" },
        { "Melt", "mnuFMelt" }, { "Freeze", "mnuFFreeze" }, { "Sort", "mnuFSort" }, { "Conv", "mnuFConv" },
        { "Print", "mnuFprint" }, { "Album", "mnuFAlbum" }, { "Browser", "mnuFBrowser" }, { "Env", "mnuFEnv" },
        { "Flist", "mnuVlist" }, { "Detail", "mnuVDetail" }, { "Lately", "mnuVLately" }, { "Select", "mnuVSelect" },
        { "Release", "mnuVRelease" }, { "Find", "mnuSFile" } };
    for (const QString& key : MainToolbarKeys()) {
        auto* a = new QAction(icons.value(key), key, this);
        a->setObjectName(key);
        a->setToolTip(MainToolbarToolTip(key));
        QAction* menu = actions_.value(menuOf.value(key));
        a->setStatusTip(
            menu ? QString(menu->text()).remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\.\\.\\."))) : key);
        if (key == QLatin1String("Flist") || key == QLatin1String("Detail"))
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, key, menu] {
            if (key == QLatin1String("Flist"))
                SetView(0);
            else if (key == QLatin1String("Detail"))
                SetView(1);
            else if (menu)
                menu->trigger();
        });
        buttons_.insert(key, a);
        toolbar_->addAction(a);
    }
    toolbarOrder_ = MainToolbarKeys();
    applyToolbar();
}

bool DrvView::available(const QString& key) const
{
    if (key == QLatin1String("List"))
        return bool(catalogOpener_);
    if (key == QLatin1String("View"))
        return bool(imageOpener_);
    if (key == QLatin1String("Melt") || key == QLatin1String("Freeze"))
        return bool(archiveOpeners_.unpack);
    if (key == QLatin1String("Conv"))
        return bool(conversionOpener_);
    static const QStringList ready = { "Delete", "Copy", "Move", "Rename", "Make", "Sort", "Flist", "Detail", "Lately",
        "Select", "Release", "Find" };
    return ready.contains(key);
}

bool DrvView::ButtonMixed(const QString& key) const
{
    const QAction* a = buttons_.value(key);
    return a && a->property("mixed").toBool();
}

void DrvView::applyToolbar()
{
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const bool on = toolbarState_.Enabled(it.key()) && available(it.key());
        it.value()->setEnabled(on);
        it.value()->setProperty("mixed", !on);
    }
    buttons_[QStringLiteral("Flist")]->setChecked(toolbarState_.pressed == QLatin1String("Flist"));
    buttons_[QStringLiteral("Detail")]->setChecked(toolbarState_.pressed == QLatin1String("Detail"));
    mirrorMenus();
}

void DrvView::mirrorMenus()
{
    // The file menu offers a command exactly when its toolbar button does.
    static const char* const mirrored[][2] = { { "mnuFList", "List" }, { "mnuFView", "View" },
        { "mnuFDelete", "Delete" }, { "mnuFCopy", "Copy" }, { "mnuFMove", "Move" }, { "mnuFRename", "Rename" },
        { "mnuFMelt", "Melt" }, { "mnuFFreeze", "Freeze" }, { "mnuFConv", "Conv" }, { "mnuFprint", "Print" } };
    if (buttons_.isEmpty())
        return;
    for (const auto& m : mirrored)
        actions_[QLatin1String(m[0])]->setEnabled(buttons_[QLatin1String(m[1])]->isEnabled());
}

ListFacts DrvView::facts() const
{
    const FileListState& list = app_.browser.list;
    ListFacts f;
    f.rows = list.RowCount();
    f.selected = list.SelectedCount;
    f.treeBelowRoot = !treePath_.isEmpty() && !IsDriveRoot(treePath_, drives_);
    const int row = currentRow();
    f.hasCurrentRow = row >= 0;
    if (const FileListEntry* e = list.EntryOfRow(row))
        f.currentExt = ExtensionPart(e->name);
    f.folderHasPictures = list.FolderHasPictures;
    f.maskAdmitsPictures = app_.browser.mask.MaskAdmitsPictures;
    f.drvListID = app_.settings.picView.DrvListID;
    if (list.SelectedCount > 0) {
        for (const FileListEntry& e : list.FileList) {
            if (e.selected != 0 && IsPictureFile(JoinPath(list.ListFolder, e.name), app_.settings.select.LHADisp)) {
                f.anySelectedPicture = true;
                break;
            }
        }
    }
    return f;
}

void DrvView::UpdateToolbar()
{
    UpdateToolbarState(toolbarState_, facts(), app_.browser.list.SelectionChanged);
    applyToolbar();
}

void DrvView::RestoreToolbar()
{
    if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), MainToolbarKeys())) {
        toolbarOrder_ = *order;
        toolbar_->clear();
        for (const QString& k : toolbarOrder_)
            toolbar_->addAction(buttons_[k]);
    }
    UpdateToolbar();
}

void DrvView::customizeToolbar()
{
    ToolbarCustomizeDlg dlg(MainToolbarKeys(), toolbarOrder_, this);
    for (const QString& k : MainToolbarKeys())
        dlg.SetIcon(k, buttons_[k]->icon(), buttons_[k]->statusTip());
    if (dlg.exec() != QDialog::Accepted)
        return;
    toolbarOrder_ = dlg.Order();
    toolbar_->clear();
    for (const QString& k : toolbarOrder_)
        toolbar_->addAction(buttons_[k]);
    relayout();
}

void DrvView::PressViewButton()
{
    SetView(app_.settings.picView.DrvListID != 0 ? 1 : 0);
}

// ---- drive bar ----------------------------------------------------------------------------

void DrvView::SetDrives(const QList<DriveEntry>& drives)
{
    drives_ = drives;
    buildDriveBar();
    relayout();
}

void DrvView::buildDriveBar()
{
    qDeleteAll(imgDrv_);
    qDeleteAll(lblDrvLet_);
    imgDrv_.clear();
    lblDrvLet_.clear();
    QStyle* st = style();
    const QIcon fallback[6] = { st->standardIcon(QStyle::SP_DriveFDIcon), st->standardIcon(QStyle::SP_DriveHDIcon),
        st->standardIcon(QStyle::SP_DriveNetIcon), st->standardIcon(QStyle::SP_DriveCDIcon),
        st->standardIcon(QStyle::SP_DriveHDIcon), st->standardIcon(QStyle::SP_DirLinkIcon) };
    const QSize box(pxX(390), pxY(210));
    auto makeIcon = [&](const QIcon& icon, bool border) {
        QPixmap pm(box * devicePixelRatioF());
        pm.setDevicePixelRatio(devicePixelRatioF());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        const int side = box.height() - (border ? 2 : 0);
        const QPixmap ic = icon.pixmap(QSize(side, side), devicePixelRatioF());
        p.drawPixmap(QPoint((box.width() - side) / 2, (box.height() - side) / 2), ic);
        return pm;
    };
    QFont letterFont(QStringLiteral("ＭＳ ゴシック"));
    letterFont.setPointSizeF(11.25);
    for (int i = 0; i <= drives_.size(); ++i) {
        const bool reg = i == drives_.size();
        auto* img = new QLabel(picDrvBox_);
        img->setObjectName(QStringLiteral("imgDrv_%1").arg(i));
        img->setFixedSize(box);
        const int kind = reg ? kRegisterIconIndex : int(drives_[i].kind);
        const QString theme = reg ? QStringLiteral("folder-bookmark") : DriveIconName(drives_[i].kind);
        img->setPixmap(makeIcon(QIcon::fromTheme(theme, fallback[kind]), !reg));
        if (!reg)
            img->setFrameStyle(QFrame::Box | QFrame::Plain);
        img->setProperty("tag", reg ? kRegisterTag : i);
        img->setToolTip(reg ? QString() : drives_[i].mountPoint);
        img->setCursor(Qt::PointingHandCursor);
        img->installEventFilter(this);
        auto* let = new QLabel(reg ? QString() : drives_[i].label, picDrvBox_);
        let->setObjectName(QStringLiteral("lblDrvLet_%1").arg(i));
        let->setFont(letterFont);
        let->setAttribute(Qt::WA_TranslucentBackground);
        let->setToolTip(img->toolTip());
        let->setProperty("tag", img->property("tag"));
        let->installEventFilter(this);
        imgDrv_ << img;
        lblDrvLet_ << let;
        img->show();
        let->show();
    }
    nowDrv_->lower();
}

void DrvView::placeDrives()
{
    const int count = int(imgDrv_.size());
    for (int i = 0; i < count; ++i) {
        const auto pos = CalcDrvPosition(i, drivesPerRow_);
        if (!pos)
            return;
        imgDrv_[i]->move(pxX(pos->x() + 60), pxY(pos->y() + 60));
        QLabel* let = lblDrvLet_[i];
        let->move(pxX(pos->x() + 480), pxY(pos->y()));
        // The label gets the room up to the next icon; the tool tip gives the whole name.
        const int room = pxX(730 - 480 + 60);
        let->setFixedSize(room, pxY(330));
        let->setText(
            let->fontMetrics().elidedText(i < drives_.size() ? drives_[i].label : QString(), Qt::ElideRight, room));
    }
    if (const auto pos = CalcDrvPosition(currentDrive_, drivesPerRow_)) {
        nowDrv_->setGeometry(pxX(pos->x()), pxY(pos->y()), pxX(615), pxY(315));
        nowDrv_->lower();
    }
    const int index = imgDrvIndex(app_.browser.list.ListFolder, drives_);
    if (!drives_.isEmpty() && !app_.browser.list.ListFolder.isEmpty())
        currentDrive_ = index;
}

void DrvView::DriveClicked(int index)
{
    if (index < 0 || index > drives_.size())
        return;
    if (index == drives_.size()) {
        bool doubleClicked = false;
        const QString folder = commands_->OpenFolderRegister(&doubleClicked);
        if (folder.isEmpty())
            return;
        setTreePath(folder);
        currentDrive_ = imgDrvIndex(treePath_, drives_);
        placeDrives();
        // A double-clicked alias asks for its pictures at once.
        if (doubleClicked && buttons_[QStringLiteral("List")]->isEnabled())
            picViewDisplay();
        return;
    }
    const QString mp = drives_[index].mountPoint;
    const int err = FolderError(mp);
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
    if (isMinimized() || resizeMark_ || !central_)
        return;
    resizeMark_ = true;
    setMinimumWidth(pxX(kMainMinWidth));
    MainLayoutInput in;
    in.scaleWidth = twX(central_->width());
    in.scaleHeight = twY(central_->height());
    in.driveCount = int(drives_.size());
    const int toolbarPx = toolbar_->sizeHint().height();
    in.toolbarHeight = twY(toolbarPx);
    in.toolbarShown = !toolbar_->isHidden();
    const int statusPx = fontMetrics().height() + 8;
    in.statusHeight = twY(statusPx);
    in.treeWidth = twX(std::clamp(central_->width() / 3, 120, 260));
    const MainLayout l = ComputeMainLayout(in);
    drivesPerRow_ = l.drivesPerRow;
    central_->setMinimumHeight(pxY(l.minHeight));
    picDrvBox_->setGeometry(0, 0, central_->width(), pxY(l.driveBarHeight));
    placeDrives();
    if (in.toolbarShown)
        toolbar_->setGeometry(0, pxY(l.toolbarTop), central_->width(), toolbarPx);
    const int top = pxY(l.treeTop);
    const int height = std::max(central_->height() - statusPx - top, 0);
    dirMain_->setGeometry(0, top, pxX(in.treeWidth), height);
    // The tree shows partial rows, so it always meets the status bar: nothing to take off.
    heightCorrection_ = 0;
    for (int v = 0; v < 2; ++v)
        List1(v)->setGeometry(pxX(l.listLeft), top, central_->width() - pxX(l.listLeft), height);
    const int listPx = central_->width() - pxX(l.listLeft) - 2 * list0_->frameWidth();
    const int colWidth = std::max(40, listPx / std::max(1, l.listColumns));
    list0_->setGridSize(QSize(colWidth, pxY(15 * 15)));
    statusBar_->setGeometry(0, central_->height() - statusPx, central_->width(), statusPx);
    int x = 0;
    for (int i = 0; i < 5; ++i) {
        const int w = pxX(panels_[i]->property("designWidth").toInt());
        panels_[i]->setGeometry(x, 1, i == 4 ? std::max(w, central_->width() - x) : w, statusPx - 2);
        x += w;
    }
    resizeMark_ = false;
}

void DrvView::applyGeometry()
{
    const PicViewSettings& pv = app_.settings.picView;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    setGeometry(RoundEven(pv.DrvViewLeft / tx), RoundEven(pv.DrvViewTop / ty), RoundEven(pv.DrvViewWidth / tx),
        RoundEven(pv.DrvViewHeight / ty));
    if (pv.Windowstate1 == 2)
        setWindowState(Qt::WindowMaximized);
    else if (pv.Windowstate1 == 1)
        setWindowState(Qt::WindowMinimized);
}

// ---- load, folder tree and list building ---------------------------------------------------

void DrvView::Load()
{
    loading_ = true;
    TraceMessage(app_, QStringLiteral("メイン画面をロードします"));
    if (const QScreen* s = QApplication::primaryScreen()) {
        app_.core.ScreenWidthPixels = s->geometry().width();
        app_.core.ScreenHeightPixels = s->geometry().height();
        app_.core.ScreenColorBits = s->depth();
    }
    app_.core.ProgressThreshold = 80;
    resizeMark_ = true;
    app_.LoadSettings();
    ApplyMaskSettings(app_.browser.mask, app_.types.MaskExtensionList, MaskIniFileGet(app_.ini));
    actions_[QStringLiteral("mnuVpicCount")]->setChecked(app_.settings.picView.PicCount);
    actions_[QStringLiteral("mnuVToolBar")]->setChecked(app_.settings.picView.ToolBar);
    toolbar_->setVisible(app_.settings.picView.ToolBar);
    applyGeometry();
    resizeMark_ = false;
    TraceMessage(app_, QStringLiteral("メイン画面をロードを続けます"));
    TraceMessage(app_, QStringLiteral("ﾄﾞﾗｲﾌﾞのﾀｲﾌﾟを取得しﾄﾞﾗｲﾌﾞｲﾒｰｼﾞをﾛｰﾄﾞします"));
    drives_ = ListDrives();
    buildDriveBar();
    TraceMessage(app_, QStringLiteral("初期ファイルを読み込みます"));

    QString path = ChooseStartFolder(app_.core.WindowsDir, app_.settings.env, app_.settings.picView.EndDir);
    const int err = FolderError(path);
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
    QDir::setCurrent(path);
    currentDrive_ = imgDrvIndex(path, drives_);
    EnsureCacheFolder(app_.core.ProgramDir, app_.settings.env);
    EnsureWorkFolder(app_.core.ProgramDir, app_.settings.env);
    app_.browser.list = FileListState();
    model_[0]->Reset();
    model_[1]->Reset();

    const QString file = StripQuotes(app_.core.CommandLine);
    if (!file.isEmpty() && IsPictureFile(file, app_.settings.select.LHADisp)) {
        ShowFolder(DirectoryPart(QFileInfo(file).absoluteFilePath()));
        const QString want = FileNamePart(file).trimmed();
        const FileListState& list = app_.browser.list;
        int found = -1;
        for (int r = 0; r < list.RowCount() && found < 0; ++r)
            if (list.EntryOfRow(r)->name.trimmed() == want)
                found = r;
        for (int r = 0; r < list.RowCount() && found < 0; ++r)
            if (list.EntryOfRow(r)->name.trimmed().compare(want, Qt::CaseInsensitive) == 0)
                found = r;
        if (found >= 0) {
            QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
            const QModelIndex idx = view->model()->index(found, 0);
            view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            view->scrollTo(idx);
        }
        app_.core.CurrentFileName = QFileInfo(file).absoluteFilePath();
        if (imageOpener_)
            imageOpener_(app_.core.CurrentFileName, QString(), found + 1, false);
    } else {
        ShowFolder(path);
    }
    loading_ = false;
    relayout();
}

void DrvView::ShowFolder(const QString& folder)
{
    const QString f = WithoutTrailingSlash(folder);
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
    selectTreeItem(path);
    commands_->combo2Regproc(treePath_);
    BuildFileList();
}

void DrvView::selectTreeItem(const QString& path)
{
    treePath_ = WithoutTrailingSlash(QDir::cleanPath(path));
    const QModelIndex idx = dirModel_->index(treePath_);
    if (idx.isValid()) {
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
            dirMain_->expand(p);
        dirMain_->setCurrentIndex(idx);
        dirMain_->scrollTo(idx, QAbstractItemView::PositionAtCenter);
        treeShown_.start();
    }
}

void DrvView::treeClicked(const QModelIndex& index)
{
    List1(app_.settings.picView.DrvListID)
        ->selectionModel()
        ->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    panels_[0]->clear();
    if (app_.settings.select.DirClick) {
        const QString clicked = dirModel_->filePath(index);
        const bool sub = DirectoryPart(clicked) == treePath_;
        setTreePath(clicked);
        if (sub && app_.browser.list.FolderHasPictures && catalogOpener_)
            picViewDisplay();
    }
    ToolbarAfterTreeClick(toolbarState_, facts());
    applyToolbar();
}

void DrvView::BuildFileList()
{
    BusyCursor busy;
    FileListState& list = app_.browser.list;
    if (FolderError(treePath_) != 0) {
        const int d = imgDrvIndex(treePath_, drives_);
        treePath_ = d < drives_.size() ? drives_[d].mountPoint : QStringLiteral("/");
        const QModelIndex idx = dirModel_->index(treePath_);
        if (idx.isValid())
            dirMain_->setCurrentIndex(idx);
    }
    QDir::setCurrent(treePath_);
    currentDrive_ = imgDrvIndex(treePath_, drives_);
    if (currentDrive_ < drives_.size())
        driveFolders_.insert(drives_[currentDrive_].mountPoint, treePath_);
    placeDrives();

    const int view = app_.settings.picView.DrvListID;
    clickMark_ = true;
    for (int v = 0; v < 2; ++v)
        model_[v]->BeginReset();
    List1(1 - view)->hide();
    List1(view)->show();
    BuildFileListEntries(list, app_.browser.mask, treePath_, view == 1, app_.core.ProgressThreshold,
        app_.core.StartingUp || loading_, progress_);
    for (int v = 0; v < 2; ++v)
        model_[v]->EndReset();
    clickMark_ = false;
    list.SelectedCount = 0;
    const auto isPicture = [this](const QString& p) { return IsPictureFile(p, app_.settings.select.LHADisp); };
    if (actions_[QStringLiteral("mnuVpicCount")]->isChecked())
        list.PictureCount = CountListedPictures(list, 0, isPicture);
    for (int i = 0; i < 4; ++i)
        panels_[i]->clear();
    refreshPanel4();
    if (app_.settings.select.ClearTime == 1)
        ClearCache(app_, 0);
    list.FolderHasPictures = FolderHasPicture(list, isPicture, app_.settings.select.BMPExistNOCHK,
        app_.core.ProgressThreshold, app_.core.StartingUp || loading_, progress_);
    ToolbarAfterBuild(toolbarState_, facts());
    applyToolbar();
}

void DrvView::ViewListMake()
{
    clickMark_ = true;
    for (int v = 0; v < 2; ++v)
        model_[v]->Reset();
    restoreSelection();
    clickMark_ = false;
}

void DrvView::restoreSelection()
{
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    const FileListState& list = app_.browser.list;
    QItemSelection sel;
    const int cols = view->model()->columnCount() - 1;
    for (int r = 0; r < list.RowCount(); ++r) {
        if (list.EntryOfRow(r)->selected == 0)
            continue;
        int end = r;
        while (end + 1 < list.RowCount() && list.EntryOfRow(end + 1)->selected != 0)
            ++end;
        sel.select(view->model()->index(r, 0), view->model()->index(end, cols));
        r = end;
    }
    syncing_ = true;
    view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void DrvView::SetView(int view)
{
    app_.settings.picView.DrvListID = view;
    actions_[QStringLiteral("mnuVlist")]->setChecked(view == 0);
    actions_[QStringLiteral("mnuVDetail")]->setChecked(view == 1);
    toolbarState_.pressed = view == 1 ? QStringLiteral("Detail") : QStringLiteral("Flist");
    List1(1 - view)->hide();
    List1(view)->show();
    if (view == 1 && !app_.browser.list.DetailsLoaded) {
        BusyCursor busy;
        LoadListDetails(app_.browser.list);
        ViewListMake();
    } else {
        restoreSelection();
    }
    applyToolbar();
}

void DrvView::SortList(int key, int order)
{
    BusyCursor busy;
    setEnabled(false);
    SortMainList(app_.browser.list, key, order);
    ViewListMake();
    setEnabled(true);
}

// ---- selection and rows ------------------------------------------------------------------

int DrvView::currentRow() const
{
    const QModelIndex i = List1(app_.settings.picView.DrvListID)->currentIndex();
    return i.isValid() ? i.row() : -1;
}

QList<int> DrvView::selectedRows() const
{
    QList<int> rows;
    const FileListState& list = app_.browser.list;
    for (int r = 0; r < list.RowCount(); ++r)
        if (list.EntryOfRow(r)->selected != 0)
            rows << r;
    return rows;
}

void DrvView::refreshPanel4()
{
    panels_[4]->setText(QString::number(app_.browser.list.RowCount()) + QLatin1Char('(')
        + QString::number(app_.browser.list.SelectedCount) + QLatin1Char(')'));
}

void DrvView::selectionChangedIn(int view)
{
    if (syncing_ || view != app_.settings.picView.DrvListID)
        return;
    FileListState& list = app_.browser.list;
    const QItemSelectionModel* sm = List1(view)->selectionModel();
    int count = 0;
    for (int r = 0; r < list.RowCount(); ++r) {
        FileListEntry* e = list.EntryOfRow(r);
        e->selected = sm->isRowSelected(r, QModelIndex()) ? -1 : 0;
        count += e->selected != 0;
    }
    if (count != list.SelectedCount) {
        list.SelectedCount = count;
        list.SelectionChanged = true;
    }
    refreshPanel4();
    if (!clickMark_) {
        ToolbarAfterClick(toolbarState_, facts());
        applyToolbar();
    }
}

void DrvView::ClickRow(int row)
{
    FileListState& list = app_.browser.list;
    FileListEntry* e = list.EntryOfRow(row);
    if (clickMark_ || !e)
        return;
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    if (view->currentIndex().row() != row)
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    list.SelectionChanged = true;
    for (int i = 0; i < 4; ++i)
        panels_[i]->clear();
    panels_[0]->setText(QLatin1Char('(') + QString::number(row + 1) + QLatin1Char(')') + DisplayName(e->name));
    const QString path = JoinPath(list.ListFolder, e->name);
    if (ExtensionPart(e->name) != QLatin1String("lzh") && IsPictureFile(path, app_.settings.select.LHADisp)) {
        PictureInfo info;
        (void)GetFileInfo(path, &info); // the zero facts of a file not recognised are shown
        panels_[1]->setText(QString::number(info.width) + QStringLiteral(" × ") + QString::number(info.height));
        panels_[2]->setText(QString::number(info.bits) + QStringLiteral("ﾋﾞｯﾄ"));
        panels_[3]->setText(FormatName(info.format));
        e->formatCode = info.format;
    }
    refreshPanel4();
    ToolbarAfterClick(toolbarState_, facts());
    applyToolbar();
}

void DrvView::SelectAllRows()
{
    FileListState& list = app_.browser.list;
    clickMark_ = true;
    for (FileListEntry& e : list.FileList)
        e.selected = -1;
    list.SelectedCount = list.FileCount();
    restoreSelection();
    clickMark_ = false;
    list.SelectionChanged = true;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, true);
    applyToolbar();
}

void DrvView::ReleaseAllRows()
{
    FileListState& list = app_.browser.list;
    clickMark_ = true;
    for (FileListEntry& e : list.FileList)
        e.selected = 0;
    list.SelectedCount = 0;
    restoreSelection();
    clickMark_ = false;
    list.SelectionChanged = true;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, false);
    applyToolbar();
}

void DrvView::SelectPictureRows()
{
    FileListState& list = app_.browser.list;
    BusyCursor busy;
    clickMark_ = true;
    const bool shown = list.RowCount() > app_.core.ProgressThreshold && !app_.core.StartingUp;
    if (shown)
        progress_->ShowProgress(QStringLiteral("画像ファイルを選択中...."), true);
    int pictures = 0;
    for (int r = 0; r < list.RowCount(); ++r) {
        FileListEntry* e = list.EntryOfRow(r);
        const bool pic = IsPictureFile(JoinPath(list.ListFolder, e->name), app_.settings.select.LHADisp);
        e->selected = pic ? -1 : 0;
        pictures += pic;
        if (shown && r % 32 == 0)
            progress_->StepProgress(r * 100 / list.RowCount(), e->name);
    }
    if (shown)
        progress_->CloseProgress();
    list.SelectedCount = pictures;
    list.PictureCount = pictures;
    list.SelectionChanged = true;
    restoreSelection();
    clickMark_ = false;
    refreshPanel4();
    ToolbarAfterSelectAll(toolbarState_, true);
    toolbarState_.Set(QStringLiteral("Select"), list.RowCount() > 0);
    applyToolbar();
}

// ---- double click, views and the web page -----------------------------------------------

void DrvView::showPicture(int row)
{
    const FileListEntry* e = app_.browser.list.EntryOfRow(row);
    if (!e || !imageOpener_)
        return;
    const QString path = JoinPath(app_.browser.list.ListFolder, e->name);
    if (!IsPictureFile(path, app_.settings.select.LHADisp))
        return;
    app_.core.CurrentFileName = path;
    imageOpener_(path, QString(), row + 1, false);
}

void DrvView::DoubleClickRow(int row)
{
    const FileListEntry* e = app_.browser.list.EntryOfRow(row);
    if (!e)
        return;
    BusyCursor busy;
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    view->selectionModel()->setCurrentIndex(
        view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString tail = e->name.right(4).toLower();
    if (tail == QLatin1String(".lzh")) {
        // Archive members are shown once the archiver is in.
        archiveMark_ = false;
    } else if (tail == QLatin1String(".htm")) {
        openWebPage(e->name);
    } else if (tail == QLatin1String(".exe") || tail == QLatin1String(".dll")) {
        picViewDisplay();
    } else {
        showPicture(row);
    }
}

void DrvView::openWebPage(const QString& name)
{
    if (currentRow() < 0)
        return;
    const QString browser = EffectiveBrowser(app_.settings.htm);
    const QString program = QFileInfo(browser).isAbsolute() ? browser : QStandardPaths::findExecutable(browser);
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        app_.prompter.Message(QStringLiteral("指定ﾌﾞﾗｳｻﾞがありません"));
        return;
    }
    // Started directly, never through a shell: the page path stays one argument.
    QProcess::startDetached(program, { JoinPath(app_.browser.list.ListFolder, name) });
}

void DrvView::viewCommand()
{
    const FileListState& list = app_.browser.list;
    const int cur = currentRow();
    const QList<int> sel = selectedRows();
    if (cur >= 0 && (sel.isEmpty() || (sel.size() == 1 && sel.first() == cur))) {
        DoubleClickRow(cur);
        return;
    }
    if (!imageOpener_)
        return;
    QList<int> rows = sel;
    if (rows.isEmpty())
        for (int r = 0; r < list.RowCount(); ++r)
            rows << r;
    RunViewSequence(
        rows,
        [&](int r) {
            const QString n = list.EntryOfRow(r)->name;
            return ExtensionPart(n) != QLatin1String("lzh")
                && IsPictureFile(JoinPath(list.ListFolder, n), app_.settings.select.LHADisp);
        },
        [&](int r) {
            const QString path = JoinPath(list.ListFolder, list.EntryOfRow(r)->name);
            app_.core.CurrentFileName = path;
            return imageOpener_(path, QString(), r + 1, true);
        },
        app_.prompter);
    show();
}

void DrvView::picViewDisplay()
{
    app_.browser.list.CurrentFolder = app_.browser.list.ListFolder;
    if (!catalogOpener_)
        return;
    // A loaded catalog whose list did not change is only shown again.
    if (!app_.browser.list.ListRebuilt && !app_.browser.list.SelectionChanged && catalogOpener_(true))
        return;
    BusyCursor busy;
    app_.ops.CancelMark = false;
    if (!app_.settings.select.NOCHKView) {
        const PrepareResult r = PrepareCatalog(app_, progress_);
        if (!r.panel4.isEmpty())
            panels_[4]->setText(r.panel4);
        if (r.cancelled)
            return;
    }
    catalogOpener_(false);
    app_.browser.list.ListRebuilt = false;
    app_.browser.list.SelectionChanged = false;
}

void DrvView::openHelp(const QString& anchor)
{
    if (!QFileInfo::exists(app_.core.HelpFilePath))
        return;
    QUrl url = QUrl::fromLocalFile(app_.core.HelpFilePath);
    url.setFragment(anchor);
    QDesktopServices::openUrl(url);
}

void DrvView::SetImageWindowOpener(ImageWindowOpener f)
{
    imageOpener_ = std::move(f);
    actions_[QStringLiteral("mnuFView")]->setEnabled(bool(imageOpener_));
    applyToolbar();
}

void DrvView::SetArchiveOpeners(ArchiveOpeners f)
{
    archiveOpeners_ = std::move(f);
    actions_[QStringLiteral("mnuFMelt")]->setEnabled(bool(archiveOpeners_.unpack));
    actions_[QStringLiteral("mnuFFreeze")]->setEnabled(bool(archiveOpeners_.pack));
    applyToolbar();
}

void DrvView::SetConversionOpener(ConversionOpener f)
{
    conversionOpener_ = std::move(f);
    applyToolbar();
}

void DrvView::SetMenuCommand(const QString& name, std::function<void()> f)
{
    QAction* a = actions_.value(name);
    if (!a)
        return;
    connect(a, &QAction::triggered, this, [f = std::move(f)] { f(); });
    a->setEnabled(true);
}

void DrvView::SetCatalogOpener(CatalogOpener f)
{
    catalogOpener_ = std::move(f);
    applyToolbar();
}

MaskDlg* DrvView::maskDialog()
{
    if (!maskDlg_) {
        maskDlg_ = new MaskDlg(app_, this);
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
        connect(sortDlg_, &SortDlg::SortRequested, this, [this](int target, int key, int order) {
            if (target == 0)
                SortList(key, order);
        });
    }
    return sortDlg_;
}

// ---- what the file commands see -----------------------------------------------------------

QString DrvView::ListFolder() const
{
    return WithoutTrailingSlash(app_.browser.list.ListFolder);
}

QString DrvView::TreeFolder() const
{
    // The highlighted item, which the tree may hold apart from the listed folder.
    const QModelIndex i = dirMain_->currentIndex();
    return i.isValid() ? WithoutTrailingSlash(dirModel_->filePath(i)) : treePath_;
}

QStringList DrvView::RowNames() const
{
    QStringList names;
    const FileListState& list = app_.browser.list;
    for (int r = 0; r < list.RowCount(); ++r)
        names << list.EntryOfRow(r)->name;
    return names;
}

QList<bool> DrvView::RowSelection() const
{
    QList<bool> sel;
    const FileListState& list = app_.browser.list;
    for (int r = 0; r < list.RowCount(); ++r)
        sel << (list.EntryOfRow(r)->selected != 0);
    return sel;
}

void DrvView::SetRowSelected(int row, bool selected)
{
    FileListState& list = app_.browser.list;
    FileListEntry* e = list.EntryOfRow(row);
    if (!e || (e->selected != 0) == selected)
        return;
    e->selected = selected ? -1 : 0;
    list.SelectedCount += selected ? 1 : -1;
    list.SelectionChanged = true;
    QAbstractItemView* view = List1(app_.settings.picView.DrvListID);
    syncing_ = true;
    view->selectionModel()->select(view->model()->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    syncing_ = false;
    refreshPanel4();
    ToolbarAfterClick(toolbarState_, facts());
    applyToolbar();
}

QDateTime DrvView::RowDate(int row) const
{
    const FileListEntry* e = app_.browser.list.EntryOfRow(row);
    if (!e || e->dateText.isEmpty())
        return QDateTime();
    return QDateTime::fromString(e->dateText, QStringLiteral("yyyy/MM/dd HH:mm"));
}

QString DrvView::CurrentRowName() const
{
    const FileListEntry* e = app_.browser.list.EntryOfRow(currentRow());
    return e ? e->name : QString();
}

void DrvView::RebuildList()
{
    BuildFileList();
}

void DrvView::FolderRenamed(const QString& from, const QString& to)
{
    const auto follow = [&](const QString& path) {
        const QString p = WithoutTrailingSlash(path);
        if (p != from && !p.startsWith(from + QLatin1Char('/')))
            return path;
        const QString moved = to + p.mid(from.size());
        return path.endsWith(QLatin1Char('/')) ? moved + QLatin1Char('/') : moved;
    };
    app_.browser.list.CurrentFolder = follow(app_.browser.list.CurrentFolder);
    app_.browser.list.ListFolder = follow(app_.browser.list.ListFolder);
    selectTreeItem(follow(treePath_));
}

// ---- keys and drops ----------------------------------------------------------------------

void DrvView::KeyDown(int qtKey, Qt::KeyboardModifiers mods)
{
    switch (MainKeyCommand(qtKey, mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier)) {
    case MainKey::TimeEstimate:
        app_.prompter.Message(SearchTimeMessage(app_.browser.list.FileCount()));
        break;
    case MainKey::Sort:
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
    case MainKey::ShowCatalog: // the catalog arrives with its own window
    case MainKey::ArchiveUtility:
        if (archiveOpeners_.utility)
            archiveOpeners_.utility();
        break;
    case MainKey::None:
        break;
    }
}

void DrvView::keyPressEvent(QKeyEvent* e)
{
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
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && k->modifiers() == Qt::ShiftModifier
            && o != dirMain_) {
            auto* view = static_cast<QAbstractItemView*>(o);
            const QModelIndex cur = view->currentIndex();
            if (cur.isValid())
                view->selectionModel()->select(cur, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        }
        return false;
    }
    if (o == list0_->viewport() || o == list1_->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            auto* d = static_cast<QDropEvent*>(e);
            if (d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            QStringList paths;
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
    if (e->type() == QEvent::MouseButtonRelease) {
        const QVariant tag = o->property("tag");
        if (tag.isValid() && (imgDrv_.contains(o) || lblDrvLet_.contains(o))) {
            const int t = tag.toInt();
            DriveClicked(t == kRegisterTag ? int(drives_.size()) : t);
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void DrvView::DropFiles(const QStringList& paths)
{
    const int n = int(paths.size());
    for (const QString& p : paths) {
        const QString name = FileNamePart(WithoutTrailingSlash(p));
        const Answer a = app_.prompter.Ask(
            DropQuestion(name, app_.browser.list.ListFolder, n), Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a == Answer::Cancel)
            return;
        if (a != Answer::Yes)
            continue;
        const int err = CopyDroppedFile(p, app_.browser.list.ListFolder);
        if (err != 0) {
            QString title;
            ShowErrorBox(app_.prompter, err, title, app_.ops.OperationCode);
            continue;
        }
        BuildFileList();
    }
}

void DrvView::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !loading_) {
        ToolbarOnActivate(toolbarState_, facts());
        applyToolbar();
    }
}

// ---- shutdown ------------------------------------------------------------------------------

int DrvView::StoredWindowState() const
{
    if (windowState() & Qt::WindowMinimized)
        return 1;
    if (windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void DrvView::saveSettings()
{
    IniStore& ini = app_.ini;
    const QString sec = QStringLiteral("PicView");
    ini.BeginBatch();
    const int state = StoredWindowState();
    if (state == 0) {
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QRect g = geometry();
        ini.WriteIniInt(sec, QStringLiteral("DrvViewLeft"), RoundEven(g.x() * tx));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewTop"), RoundEven(g.y() * ty));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewWidth"), RoundEven(g.width() * tx));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewHeight"), RoundEven(g.height() * ty) + heightCorrection_);
    }
    ini.WriteIniInt(sec, QStringLiteral("DrvListID"), app_.settings.picView.DrvListID);
    ini.WriteIniInt(sec, QStringLiteral("Windowstate1"), state);
    ini.WriteIniString(sec, QStringLiteral("EndDir"), treePath_);
    ini.WriteIniString(
        sec, QStringLiteral("PicCount"), MenuFlag(actions_[QStringLiteral("mnuVpicCount")]->isChecked()));
    ini.WriteIniString(sec, QStringLiteral("ToolBar"), MenuFlag(actions_[QStringLiteral("mnuVToolBar")]->isChecked()));
    ini.EndBatch();
}

void DrvView::closeEvent(QCloseEvent* e)
{
    if (!closed_) {
        closed_ = true;
        if (app_.settings.select.ClearTime == 0)
            ClearCache(app_, 0);
        saveSettings();
    }
    e->accept();
    QApplication::closeAllWindows();
}

} // namespace nubo
