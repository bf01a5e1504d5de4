#include "catalog/ui/picview.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/imageinfolist.h"
#include "catalog/ui/printoptiondlg.h"
#include "catalog/listprint.h"
#include "fileops/ui/printer.h"
#include "catalog/ui/slideshowdlg.h"
#include "catalog/ui/wallpaperdlg.h"

#include "browser/catalogbuild.h"
#include "fileops/safecopy.h"
#include "fileops/ui/msgdlg.h"
#include "browser/mainrules.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/ui/fittedtext.h"
#include "core/ui/help.h"
#include "core/liststate.h"
#include "browser/ui/maskdlg.h"
#include "catalog/cataloggrid.h"
#include "core/ui/aboutdlg.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/filenames.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/timeline.h"
#include "imaging/ui/picturenotices.h"
#include "imaging/surface.h"
#include "settings/ui/envdlg.h"
#include "settings/ui/fileio.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QProgressBar>
#include <QWheelEvent>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

#include <utility>

namespace nubo {

Q_LOGGING_CATEGORY(lcCatalog, "nubo.catalog", QtInfoMsg)

namespace {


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
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}

QString plainCaption(QString text)
{
    static const QRegularExpression marks(QStringLiteral("\\(&.\\)|&|\\.\\.\\."));
    return text.remove(marks);
}

void setColours(QWidget* w, const QColor& background, const QColor& text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

struct ToolKey {
    const char* key;
    const char* menu;
    const char* text; // the button's own text; empty: icon only
    const char* icon;
    const char* letter;
};
// The toolbar as designed carries the first 21 keys; the others run when a user adds them.
const ToolKey kToolKeys[] = {
    { "AlbumNew", "mnuFF_0", "", "folder-pictures", "ア" },
    { "AlbumList", "mnuFF_1", "", "document-open", "覧" },
    { "PicDelete", "mnuFDelete", "", "edit-delete", "削" },
    { "PicCopy", "mnuFCopy", "", "edit-copy", "複" },
    { "PicMove", "mnuFMove", "", "go-jump", "移" },
    { "AllProc", "mnuFAllProc", "複写・削除・移動", "system-run", "全" },
    { "Item", "mnuFJoken", "", "view-filter", "条" },
    { "Size", "mnuFResize", "ｻｲｽﾞ変更", "transform-scale", "サ" },
    { "PrintAll", "mnuFPrintAll", "", "document-print", "一" },
    { "Print", "mnuFPrint", "", "document-print-preview", "印" },
    { "Slide", "mnuFSlide", "", "media-playback-start", "ス" },
    { "Env", "mnuFEnv", "", "preferences-system", "環" },
    { "ViewMode", "mnuMView", "", "view-preview", "表" },
    { "SelectMode", "mnuMSelect", "選択ﾓｰﾄﾞ", "edit-select", "選" },
    { "AllMode", "mnuMAll", "複写・削除・移動ﾓｰﾄﾞ", "edit-copy", "移" },
    { "ItemSelect", "mnuSISelect_0", "条件選択", "view-filter", "条" },
    { "ItemRelease", "mnuSISelect_1", "条件非選択", "edit-clear", "条" },
    { "AllSelect", "mnuSASelect_0", "全ﾌｧｲﾙ選択", "edit-select-all", "全" },
    { "AllRelease", "mnuSASelect_1", "全ﾌｧｲﾙ非選択", "edit-select-none", "解" },
    { "PicSelect", "mnuSPSelect_0", "全画面選択", "edit-select-all", "頁" },
    { "PicRelease", "mnuSPSelect_1", "全画面非選択", "edit-select-none", "頁" },
    { "Copy", "mnuEEdit_0", "", "edit-copy", "写" },
    { "ReDispAllCache", "mnuRVAll_0", "", "view-refresh", "再" },
    { "ReDispAll", "mnuRVAll_1", "", "view-refresh", "再" },
    { "ReDispPicCache", "mnuRVSel_0", "", "view-refresh", "選" },
    { "ReDispPic", "mnuRVSel_1", "", "view-refresh", "選" },
    { "ReSelFrame", "mnuRFrame", "", "draw-rectangle", "枠" },
    { "Wall", "mnuTt_0", "", "preferences-desktop-wallpaper", "壁" },
    { "InfoList", "mnuTt_1", "", "view-list-details", "情" },
    { "Option", "mnuOView", "", "configure", "設" },
    { "Help", "mnuHContents", "", "help-contents", "ヘ" },
};
constexpr int kDesignedKeys = 21;

QStringList AllToolKeys()
{
    QStringList keys;
    for (const ToolKey& k : kToolKeys)
        keys << QLatin1String(k.key);
    return keys;
}

} // namespace

PicView::PicView(AppContext& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
    , session_(app.browser.catalog)
    , checking_(app)
{
    setObjectName(QStringLiteral("PicView"));
    setWindowTitle(QStringLiteral("画像一覧 "));
    if (parent)
        setWindowIcon(parent->windowIcon());
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("picArea"));
    setCentralWidget(area_);
    buildMenus();
    buildToolbar();
    buildStatusBar();

    vscroll_ = new QScrollBar(Qt::Vertical, area_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    vscroll_->setMinimum(1);
    vscroll_->setMaximum(1);
    vscroll_->setPageStep(1);
    vscroll_->hide();
    connect(vscroll_, &QScrollBar::valueChanged, this, [this](int page) {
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
    text2_->installEventFilter(this);
    connect(text2_, &QLineEdit::returnPressed, this, [this] { commitEdit(); });

    pageTimer_ = new QTimer(this);
    pageTimer_->setSingleShot(true);
    connect(pageTimer_, &QTimer::timeout, this, [this] {
        if (!app_.settings.select.SerialDisp)
            return;
        if (currentPage_ < vscroll_->maximum())
            vscroll_->setValue(currentPage_ + 1);
        else
            app_.settings.select.SerialDisp = false;
    });

    connect(&queue_, &ThumbnailQueue::Ready, this, &PicView::thumbnailReady);
    connect(&queue_, &ThumbnailQueue::Finished, this, &PicView::fillFinished);
    connect(&queue_, &ThumbnailQueue::AheadFinished, this, [this] {
        Milestone("folder-cached");
        emit FolderCached();
    });
    session_.fetchInfo = [this](CatalogEntry& e) { (void)FetchEntryInfo(e, folder(), app_.settings.select.ExifRotate); };
    connect(&checking_, &CheckingFill::CellFound, this, &PicView::cellFound);
    connect(&checking_, &CheckingFill::Finished, this, &PicView::checkingFinished);
    connect(&checking_, &CheckingFill::Examined, this, &PicView::listExamined);
    session_.mainListSync = [this](int row, bool value) {
        if (showsMainFolder && showsMainFolder() && mainListSync)
            mainListSync(row, value);
    };
    confirm = [this](const CatalogConfirm& c) {
        app_.ops.CancelMark = false;
        MsgDlg dlg(app_, this);
        dlg.PrepareMsgDlg();
        dlg.setWindowTitle(c.caption);
        dlg.SetQuestion(c.line1);
        dlg.SetDestinationCaption(c.line2);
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
    session_.InitVariable();
    resize(px(10920), px(7110, false));
}

PicView::~PicView()
{
    checking_.Cancel();
    queue_.Cancel();
    setBusy(false);
    if (!memberCopy_.isEmpty())
        QFile::remove(memberCopy_);
}

int PicView::px(double twips, bool horizontal) const
{
    return RoundEven(twips / (horizontal ? TwipsPerPixelX() : TwipsPerPixelY()));
}

QString PicView::folder() const
{
    return WithoutTrailingSlash(app_.browser.list.CurrentFolder);
}

// ---- building ----------------------------------------------------------------------------

void PicView::buildMenus()
{
    auto add = [this](QMenu* m, const QString& name, const QString& text, std::function<void()> f = {}) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        actions_.insert(name, a);
        if (f) {
            handlers_.insert(name, f);
            // Any command comes before the work ahead, which goes on afterwards.
            connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
                checking_.FinishExamining(); // commands act on the whole list
                queue_.StopAhead(true);
                f();
                startAhead();
            });
        } else
            a->setEnabled(false); // its window arrives with another part of the program
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "mnuFF_0", QStringLiteral("ｱﾙﾊﾞﾑの作成(&A)"), [this] { AlbumCommand(); });
    add(file, "mnuFF_1", QStringLiteral("ｱﾙﾊﾞﾑ一覧(&L)..."), [this] { AlbumListCommand(); });
    file->addSeparator();
    add(file, "mnuFDelete", QStringLiteral("削除(&D)"), [this] { DeleteCommand(); });
    add(file, "mnuFCopy", QStringLiteral("複写(&C)"), [this] { CopyCommand(); });
    add(file, "mnuFMove", QStringLiteral("移動(&M)"), [this] { MoveCommand(); });
    add(file, "mnuFAllProc", QStringLiteral("複写･削除･移動(&L)"), [this] { AllProcCommand(); });
    file->addSeparator();
    add(file, "mnuFJoken", QStringLiteral("条件設定(&J)..."), [this] {
        OpenConditionDialog(app_, session_, [this](int cell) { paintCell(cell); }, this, conditionStatus());
        afterTool();
    });
    add(file, "mnuFSlide", QStringLiteral("ｽﾗｲﾄﾞ(&S)..."), [this] { slideShow(); });
    add(file, "mnuFResize", QStringLiteral("ｻｲｽﾞ変更(&R)..."), [this] { resizeCurrent(); });
    file->addSeparator();
    add(file, "mnuFprinterSetup", QStringLiteral("ﾌﾟﾘﾝﾀ設定(&P)"), [this] { PrinterOf(app_).Setup(app_, this); });
    add(file, "mnuFPrintAll", QStringLiteral("一覧印刷(&A)"), [this] { PrintAllCommand(); });
    add(file, "mnuFPrint", QStringLiteral("印刷(&P)..."), [this] { PrintCommand(); });
    file->addSeparator();
    add(file, "mnuFEnv", QStringLiteral("環境設定(&K)..."), [this] {
        EnvDlg dlg(app_, this);
        dlg.RunModal();
    });
    file->addSeparator();
    add(file, "mnuFExit", QStringLiteral("終了(&X)"), [this] { close(); });
    connect(file, &QMenu::aboutToShow, this, &PicView::mirrorFileMenu);

    QMenu* mode = menuBar()->addMenu(QStringLiteral("ﾓｰﾄﾞ(&M)"));
    mode->setObjectName(QStringLiteral("mnuMode"));
    add(mode, "mnuMView", QStringLiteral("表示ﾓｰﾄﾞ(&V)"), [this] { setMode(0); })->setCheckable(true);
    add(mode, "mnuMSelect", QStringLiteral("選択ﾓｰﾄﾞ(&S)"), [this] { setMode(1); })->setCheckable(true);
    add(mode, "mnuMAll", QStringLiteral("複写･削除･移動ﾓｰﾄﾞ(&T)"), [this] { setMode(2); })->setCheckable(true);

    selectMenu_ = menuBar()->addMenu(QStringLiteral("選択(&S)"));
    selectMenu_->setObjectName(QStringLiteral("mnuSelect"));
    for (int i = 0; i < 2; ++i)
        add(selectMenu_, QStringLiteral("mnuSISelect_%1").arg(i), i ? QStringLiteral("条件非選択(&H)") : QStringLiteral("条件選択(&P)"),
            [this, i] {
                RunConditionSelection(app_, session_, [this](int cell) { paintCell(cell); }, i, this, conditionStatus());
                afterTool();
            });
    selectMenu_->addSeparator();
    add(selectMenu_, "mnuSASelect_0", QStringLiteral("全ﾌｧｲﾙ選択(&A)"), [this] { selectAll(0); });
    add(selectMenu_, "mnuSASelect_1", QStringLiteral("全ﾌｧｲﾙ非選択(&B)"), [this] { selectAll(1); });
    add(selectMenu_, "mnuSPSelect_0", QStringLiteral("全画面選択(&F)"), [this] { selectPage(0); });
    add(selectMenu_, "mnuSPSelect_1", QStringLiteral("全画面非選択(&N)"), [this] { selectPage(1); });
    connect(selectMenu_, &QMenu::aboutToShow, this, &PicView::fillSelectMenu);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    add(edit, "mnuEEdit_0", QStringLiteral("ｺﾋﾟｰ(&C)"), [this] { copyToClipboard(); });
    connect(edit, &QMenu::aboutToShow, this,
        [this] { actions_["mnuEEdit_0"]->setEnabled(!session_.CurrentFileName.isEmpty()); });

    QMenu* redisplay = menuBar()->addMenu(QStringLiteral("再表示(&R)"));
    redisplay->setObjectName(QStringLiteral("mnuRedisp"));
    add(redisplay, "mnuRVAll_0", QStringLiteral("ｷｬｯｼｭより表示中の全画像を再表示する(&A)"), [this] { Redisplay(false, 0); });
    add(redisplay, "mnuRVAll_1", QStringLiteral("ｷｬｯｼｭを再作成して表示中の全画像を再表示する(&B)"),
        [this] { Redisplay(false, 1); });
    add(redisplay, "mnuRVSel_0", QStringLiteral("ｷｬｯｼｭより表示中の選択画像を再表示する(&S)"), [this] { Redisplay(true, 0); });
    add(redisplay, "mnuRVSel_1", QStringLiteral("ｷｬｯｼｭを再作成して表示中の選択画像を再表示する(&T)"),
        [this] { Redisplay(true, 1); });
    redisplay->addSeparator();
    add(redisplay, "mnuRFrame", QStringLiteral("選択枠(&W)"), [this] {
        session_.RepaintSelectionFrames();
        paintCells();
    });
    redisplay->addSeparator();
    add(redisplay, "mnuSort", QStringLiteral("ｿｰﾄ(&B)"), [this] {
        if (sortDialog) {
            sortDialog(true);
            return;
        }
        if (!sortDlg_) {
            sortDlg_ = new SortDlg(this);
            sortDlg_->setWindowFlag(Qt::Window);
            connect(sortDlg_, &SortDlg::SortRequested, this, [this](int target, int key, int order) {
                if (target == 1)
                    SortCatalog(key, order);
            });
        }
        sortDlg_->OpenSortDialog(1);
    });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
    tools->setObjectName(QStringLiteral("mnuTool"));
    add(tools, "mnuTt_0", QStringLiteral("壁紙の変更(&W)"), [this] {
        OpenWallpaperDialog(app_, session_.CurrentEntry > 0 ? currentPicturePath() : QString(), this);
    });
    add(tools, "mnuTt_1", QStringLiteral("情報リスト(&L)"), [this] {
        {
            BusyCursor busy; // the headers the pages have not read yet
            FetchCatalogInfo(app_.browser.catalog, folder(), app_.settings.select.ExifRotate);
        }
        const InfoListOutcome out = ShowInfoList(app_, session_, this, [this](const QString& path, int number) {
            if (openImage)
                openImage(path, number, {});
        });
        afterTool();
        for (int cell = 1; out.highlightEntry >= 0 && cell <= session_.FilledCells; ++cell)
            if (session_.cells[cell - 1].entry == out.highlightEntry) {
                cellClicked(cell, true);
                break;
            }
    });

    QMenu* options = menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    options->setObjectName(QStringLiteral("mnuOption"));
    add(options, "mnuOView", QStringLiteral("表示関連(&V)..."), [this] {
        QStringList selected;
        for (const CatalogEntry& e : app_.browser.catalog.CatalogList)
            if (e.selected)
                selected << JoinPath(folder(), e.name);
        ShowCatalogOptions(app_, selected, this);
    });
    add(options, "mnuOListPrint", QStringLiteral("一覧印刷関連(&P)..."),
        [this] { ShowPrintOptions(app_, this); });
    options->addSeparator();
    // The toolbar's arrangement is kept under "NuboToolbar2", as the main window keeps its own.
    add(options, "mnuOToolBarUpdate", QStringLiteral("ﾂｰﾙﾊﾞｰの設定(&U)..."), [this] {
        SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), toolbarOrder_);
        customizeToolbar();
    });
    add(options, "mnuOTooBarRestore", QStringLiteral("ﾂｰﾙﾊﾞｰを元の状態戻す(&R)"), [this] {
        if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), AllToolKeys()))
            setToolbarOrder(*order);
        toolButtonEnable();
    });
    add(options, "mnuOTooBarSave", QStringLiteral("ﾂｰﾙﾊﾞｰの保存(&S)"),
        [this] { SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), toolbarOrder_); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, "mnuHContents", QStringLiteral("目次(&C)"), [this] { OpenHelp(app_, helppage::kContents); });
    add(help, "mnuHKeyWord", QStringLiteral("キーワードで検索(&S)..."), [this] { OpenHelp(app_, helppage::kKeyword); });
    add(help, "mnuHHelp", QStringLiteral("ヘルプの使い方(&H)"), [this] { OpenHelp(app_, helppage::kHelp); });
    help->addSeparator();
    add(help, "mnuHAbout", QStringLiteral("クヌアについて(&A)"), [this] {
        About dlg(app_, this);
        dlg.exec();
    });
}

void PicView::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolKey& k : kToolKeys) {
        const QString key = QLatin1String(k.key);
        QAction* menu = actions_.value(QLatin1String(k.menu));
        auto* a = new QAction(QIcon::fromTheme(QLatin1String(k.icon), letterIcon(QString::fromUtf8(k.letter),
                                  QColor(0x30, 0x70, 0xB0))),
            *k.text ? QString::fromUtf8(k.text) : key, this);
        a->setObjectName(key);
        a->setToolTip(menu ? plainCaption(menu->text()) : QString::fromUtf8(k.text));
        if (key.endsWith(QLatin1String("Mode")))
            a->setCheckable(true);
        const QString menuName = QLatin1String(k.menu);
        connect(a, &QAction::triggered, this, [this, a, menuName, key] {
            if (key.endsWith(QLatin1String("Mode")))
                a->setChecked(true); // a mode button stays pressed; the mode command sets all three
            if (const auto f = handlers_.value(menuName))
                f();
        });
        buttons_.insert(key, a);
    }
    setToolbarOrder(AllToolKeys().mid(0, kDesignedKeys));
    // The user's arrangement, when one was saved.
    if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), AllToolKeys()))
        setToolbarOrder(*order);
}

void PicView::setToolbarOrder(const QStringList& order)
{
    toolbarOrder_ = order;
    toolbar_->clear();
    for (const QString& k : order)
        if (QAction* a = buttons_.value(k))
            toolbar_->addAction(a);
}

void PicView::customizeToolbar()
{
    ToolbarCustomizeDlg dlg(AllToolKeys(), toolbarOrder_, this);
    for (const QString& k : AllToolKeys())
        dlg.SetIcon(k, buttons_[k]->icon(), buttons_[k]->toolTip());
    if (dlg.RunModal() == QDialog::Accepted)
        setToolbarOrder(dlg.Order());
}

QStringList PicView::ToolbarOrder() const
{
    return toolbarOrder_;
}

void PicView::buildStatusBar()
{
    picStatusBar_ = new QWidget(area_);
    picStatusBar_->setObjectName(QStringLiteral("picStatusBar"));
    const int lefts[4] = { 0, 2850, 4620, 7770 };
    const int widths[4] = { 2895, 1815, 3195, 615 };
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(picStatusBar_);
        p->setObjectName(QStringLiteral("Panel3D3_%1").arg(i));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setGeometry(px(lefts[i]), px(30, false), px(widths[i]), px(375, false));
        p->installEventFilter(this);
        panel3d3_[i] = p;
    }
    panel3d3_[1]->setAlignment(Qt::AlignCenter);
    panel3d3_[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text1_ = new QLineEdit(QStringLiteral("1"), picStatusBar_);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setGeometry(px(8400), px(30, false), px(600), qMax(px(240, false), text1_->sizeHint().height() - 2));
    text1_->setAlignment(Qt::AlignRight);
    text1_->setToolTip(QStringLiteral("ページ番号を入力してEnterキーを押します"));
    text1_->installEventFilter(this);
    label1_ = new QLabel(QStringLiteral("ﾍﾟｰｼﾞ"), picStatusBar_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(px(9050), px(60, false), px(700), px(300, false));
    note_ = new QLabel(picStatusBar_);
    note_->setObjectName(QStringLiteral("picStatusNote"));
    note_->setTextFormat(Qt::PlainText);
    stateBar_ = new QProgressBar(picStatusBar_);
    stateBar_->setObjectName(QStringLiteral("picStateBar"));
    stateBar_->hide();
}

ConditionStatus PicView::conditionStatus()
{
    // The run shows in this window's status bar: the state in panel 1, the matched count in
    // panel 3 and a percent bar in the bar's free room.
    return [this](bool running, const QString& state, int matched, int done, int total) {
        conditionRunning_ = running;
        if (running) {
            SetFittedText(panel3d3_[1], state);
            SetFittedText(panel3d3_[3], QString::number(matched));
            stateBar_->setRange(0, qMax(1, total));
            stateBar_->setValue(qMin(done, qMax(1, total)));
            stateBar_->setGeometry(note_->geometry());
            stateBar_->show();
            note_->hide();
        } else {
            stateBar_->hide();
            note_->show();
        }
    };
}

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
    if (resizeInhibit_ && !force)
        return;
    const CatalogGrid g = ComputeCatalogGrid(area_->width() * tx, area_->height() * ty, scrollW * tx, 0);
    if (g.CellsPerPage() == grid_.CellsPerPage() && g.columns == grid_.columns && !force) {
        placeCells();
        return;
    }
    const int first = pageFirst_;
    grid_ = g;
    if (grid_.CellsPerPage() == 0) {
        ensureCells();
        return;
    }
    setPageRange();
    ensureCells();
    placeCells();
    if (!force && isVisible() && !fillInhibit_)
        PanelpicDisp(PageAfterRelayout(first, app_.browser.catalog.EntryCount, grid_.CellsPerPage()));
}

void PicView::ensureCells()
{
    const int want = grid_.CellsPerPage();
    const int cw = px(kCellWidth), ch = px(kCellHeight, false);
    while (cells_.size() < want) {
        const int i = int(cells_.size()) + 1;
        Cell c;
        c.panel = new QFrame(area_);
        c.panel->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        c.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        c.panel->resize(cw, ch);
        c.image = new QLabel(c.panel);
        c.image->setObjectName(QStringLiteral("Imgpic_%1").arg(i));
        c.image->hide();
        c.caption = new QLabel(c.panel);
        c.caption->setObjectName(QStringLiteral("Label2_%1").arg(i));
        c.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
        f.setPointSizeF(9.75);
        c.caption->setFont(f);
        c.caption->setGeometry(px(60), px(1140, false), px(1380), px(285, false) - 2);
        for (QWidget* w : { static_cast<QWidget*>(c.panel), static_cast<QWidget*>(c.image), static_cast<QWidget*>(c.caption) })
            w->installEventFilter(this);
        setColours(c.panel, cellcolour::kGray, cellcolour::kBlack);
        cells_ << c;
    }
    for (int i = 0; i < cells_.size(); ++i)
        cells_[i].panel->setVisible(i < want);
}

void PicView::placeCells()
{
    for (int i = 1; i <= grid_.CellsPerPage() && i <= cells_.size(); ++i) {
        const QPoint o = CellOrigin(i, grid_.columns, 0);
        cells_[i - 1].panel->move(px(o.x()), px(o.y(), false));
        cells_[i - 1].panel->show();
    }
}

void PicView::setPageRange()
{
    const int cells = grid_.CellsPerPage();
    if (cells <= 0)
        return;
    const int entries = app_.browser.catalog.EntryCount;
    silence_ = true;
    if (checkingMode())
        vscroll_->setMaximum(CheckingPageCount(entries, cells, !checking_.RowsLeft(), currentPage_));
    else
        vscroll_->setMaximum(CatalogPageCount(entries, cells));
    silence_ = false;
    vscroll_->setVisible(entries > cells || app_.settings.select.NOCHKView);
    vscroll_->raise();
}

int PicView::LastPage() const
{
    return vscroll_->maximum();
}

void PicView::paintCell(int cell)
{
    if (cell < 1 || cell > cells_.size())
        return;
    const CatalogCell st = cell <= session_.cells.size() ? session_.cells[cell - 1] : CatalogCell();
    Cell& c = cells_[cell - 1];
    setColours(c.panel, st.colours.panel, st.colours.caption);
    QPalette pal = c.caption->palette();
    pal.setColor(QPalette::WindowText, st.colours.caption);
    c.caption->setPalette(pal);
    SetFittedText(c.caption, st.caption);
}

void PicView::paintCells()
{
    for (int i = 1; i <= cells_.size(); ++i)
        paintCell(i);
    updatePanels();
}

void PicView::updatePanels()
{
    SetFittedText(panel3d3_[0], session_.Panel0Text());
    SetFittedText(panel3d3_[1], session_.panel1);
    SetFittedText(panel3d3_[2], session_.Panel2Text());
    SetFittedText(panel3d3_[3], session_.panel3);
}

// ---- pages -------------------------------------------------------------------------------

void PicView::InitVariable()
{
    stopRequested_ = false;
    app_.ops.StopRequested = false;
    session_.InitVariable();
    SetNoticeSwitches(app_);
    setMode(0);
}

void PicView::OpenCatalog(bool mainWindowNormal)
{
    AlbumListMode = false; // the main window's list again
    const IniStore& ini = app_.ini;
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    const int h = int(ini.Read(keys::PicViewHeight));
    const int w = int(ini.Read(keys::PicViewWidth));
    const int left = int(ini.Read(keys::PicViewLeft, (screen.width() * 15 - w) / 2));
    const int top = int(ini.Read(keys::PicViewTop, (screen.height() * 15 - h) / 2));
    const int state = int(ini.Read(keys::WindowState2));
    // The lists were just handed over: with checking on, nothing of the main list is examined yet.
    checking_.Cancel();
    const FileListState& list = app_.browser.list;
    if (app_.settings.select.NOCHKView)
        checking_.State() = CatalogChecking { 0, false, !list.CatalogAllFiles };
    else
        checking_.StartExamining(); // the rows the hand-over left, while the window is up
    resizeInhibit_ = true;
    setWindowTitle(QStringLiteral("画像一覧 ") + app_.browser.list.CurrentFolder);
    if (mainWindowNormal) {
        QRect g(px(left), px(top, false), qMax(px(w), 200), qMax(px(h, false), 150));
        if (const QScreen* s = QGuiApplication::primaryScreen()) // inside the work area, title bar and all
            g = KeepInsideWorkArea(g.adjusted(0, 0, 0, style()->pixelMetric(QStyle::PM_TitleBarHeight)),
                s->availableGeometry())
                    .adjusted(0, 0, 0, -style()->pixelMetric(QStyle::PM_TitleBarHeight));
        setGeometry(g);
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
    silence_ = true;
    text1_->setText(QString::number(page));
    currentPage_ = page;
    checking_.Cancel();
    queue_.Cancel();
    pageTimer_->stop();
    for (Cell& c : cells_) {
        c.image->clear();
        c.image->hide();
        c.thumbnail = false;
    }
    ensureCells();
    setPageRange();
    if (vscroll_->value() != page)
        vscroll_->setValue(page);
    session_.ClearCells(int(cells_.size()));
    paintCells();
    silence_ = false;
    if (checkingMode())
        fillWhileChecking(page, app_.settings.select.CacheNoFind ? 1 : 0);
    else
        fillCatalogPage(page, app_.settings.select.CacheNoFind ? 1 : 0);
}

bool PicView::checkingMode() const
{
    return (app_.settings.select.NOCHKView || checking_.Examining()) && !AlbumListMode;
}

void PicView::listExamined()
{
    setPageRange();
    if (panel3d3_[0]->text().startsWith(QStringLiteral("表示画像数(")))
        SetFittedText(panel3d3_[0], ShownCountText(shown_, app_.browser.catalog.EntryCount));
    startAhead();
}

void PicView::fillWhileChecking(int page, int skipCache)
{
    checking_.Cancel();
    if (fillInhibit_ || grid_.CellsPerPage() <= 0)
        return;
    stopRequested_ = false;
    app_.ops.StopRequested = false;
    lastKey_ = 0;
    skipCache_ = skipCache;
    const PageRange range = PageRangeOf(page, grid_.CellsPerPage());
    pageFirst_ = range.first;
    shown_ = range.first - 1;
    batch_ = queue_.Begin(ThumbnailOptions::From(app_));
    setBusy(true);
    checking_.Start(page, grid_.CellsPerPage(), int(cells_.size()));
    toolButtonEnable();
}

void PicView::cellFound(int cell, int entry)
{
    const CatalogListState& cat = app_.browser.catalog;
    if (cell < 1 || cell > cells_.size() || entry < 0 || entry >= cat.CatalogList.size())
        return;
    session_.FillCell(cell, entry);
    paintCell(cell);
    ThumbnailJob j;
    j.cell = cell;
    j.entry = entry;
    j.request = ThumbnailRequest::Of(app_, folder(), cat.CatalogList[entry], skipCache_);
    queue_.Add(j);
    SetFittedText(panel3d3_[0], ShownCountText(shown_, cat.EntryCount));
}

void PicView::checkingFinished()
{
    // The rows examined decide how far the scroll bar reaches.
    setPageRange();
    queue_.Seal();
}

void PicView::MainListRebuilt()
{
    FileListState& list = app_.browser.list;
    if (!app_.settings.select.NOCHKView || checking_.State().ListExhausted || list.CatalogPagesFrozen)
        return;
    list.CatalogPagesFrozen = true;
    if (checking_.Running()) {
        // What was found keeps coming in; no further rows are examined.
        checking_.Cancel();
        checkingFinished();
    } else {
        setPageRange();
    }
}

void PicView::fillCatalogPage(int page, int skipCache)
{
    if (fillInhibit_)
        return;
    CatalogListState& cat = app_.browser.catalog;
    stopRequested_ = false;
    app_.ops.StopRequested = false;
    lastKey_ = 0;
    const PageRange range = PageRangeOf(page, grid_.CellsPerPage());
    pageFirst_ = range.first;
    shown_ = range.first - 1;
    const ThumbnailOptions options = ThumbnailOptions::From(app_);
    const QList<ThumbnailJob> jobs
        = PageJobs(app_, folder(), page, grid_.CellsPerPage(), int(cells_.size()), skipCache);
    for (const ThumbnailJob& j : jobs) {
        session_.FillCell(j.cell, j.entry);
        paintCell(j.cell);
    }
    if (!jobs.isEmpty()) {
        SetFittedText(panel3d3_[0], ShownCountText(shown_, cat.EntryCount));
        setBusy(true);
    }
    batch_ = queue_.Start(options, jobs);
    toolButtonEnable();
}

void PicView::thumbnailReady(quint64 batch, int cell, int entry, const ThumbnailResult& r)
{
    if (batch != batch_ || cell < 1 || cell > cells_.size())
        return;
    CatalogListState& cat = app_.browser.catalog;
    if (entry >= 0 && entry < cat.CatalogList.size()) {
        CatalogEntry& e = cat.CatalogList[entry];
        if (e.informationFetched == 0 && r.info.bits > 0 && r.info.format != 0) {
            e.width = r.info.width;
            e.height = r.info.height;
            e.bits = r.info.bits;
            e.formatCode = r.info.format;
            e.informationFetched = 1;
        }
        if (r.stampSaved) {
            e.stampSaved = 1;
            ShowNote(OldVersionTrashedNote(JoinPath(folder(), e.name)));
        }
        if (e.size == 0 && r.modified.isValid()) {
            e.dateText = r.modified.toString(QStringLiteral("yyyy/MM/dd HH:mm"));
            if (r.size >= 0)
                e.size = r.size;
        }
        if (r.stampError != 0) {
            setBusy(false); // the message is read with the normal pointer
            const QString path = JoinPath(folder(), e.name);
            app_.prompter.Ask(StampSaveErrorText(r.stampError, path, 0), Buttons::Ok, Icon::None, StampSaveErrorTitle());
        }
        if (r.notice != 0 && app_.imaging.NoticeSwitches[r.notice - 1]) {
            // The loader asks its own question (and may switch it off).
            ImageSurface scratch;
            int rc = 0;
            LoadPictureToSurface(app_, scratch, JoinPath(folder(), e.name), e.archiveName, &rc);
        }
    }
    Cell& c = cells_[cell - 1];
    if (!r.image.isNull()) {
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QSize tw(RoundEven(r.image.width() * tx), RoundEven(r.image.height() * ty));
        const QPoint off = ThumbnailOffset(tw);
        QPixmap pm = QPixmap::fromImage(r.image);
        pm.setDevicePixelRatio(1.0);
        c.image->setPixmap(pm);
        c.image->setGeometry(px(off.x()), px(off.y(), false), r.image.width(), r.image.height());
        c.image->show();
    }
    c.thumbnail = true;
    ++shown_;
    Milestone("thumbnail", shown_ - pageFirst_ + 1);
    SetFittedText(panel3d3_[0], ShownCountText(shown_, cat.EntryCount));
}

void PicView::fillFinished(quint64 batch)
{
    if (batch != batch_)
        return;
    setBusy(false);
    toolButtonEnable();
    Milestone("page-filled", shown_ - pageFirst_ + 1);
    emit PageFilled(currentPage_);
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
        || checking_.Examining() || !isVisible())
        return;
    queue_.StartAhead(ThumbnailOptions::From(app_), AheadRequests(app_, folder(), pageFirst_, grid_.CellsPerPage()));
}

void PicView::setBusy(bool busy)
{
    // One hourglass for the fill, however often a page is left half filled for another.
    if (busy == busyCursor_)
        return;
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
    if (!Filling())
        return;
    checking_.Cancel();
    queue_.Cancel();
    // Cells whose thumbnail had not come stay as they were cleared.
    for (int i = 1; i <= cells_.size() && i <= session_.cells.size(); ++i) {
        if (!cells_[i - 1].thumbnail && session_.cells[i - 1].entry >= 0)
            session_.cells[i - 1] = CatalogCell();
    }
    int filled = 0;
    for (int i = 0; i < session_.cells.size(); ++i)
        if (session_.cells[i].entry >= 0)
            filled = i + 1;
    session_.FilledCells = filled;
    paintCells();
    SetFittedText(panel3d3_[0], ShownCountText(shown_, app_.browser.catalog.EntryCount));
    setBusy(false);
    toolButtonEnable();
    emit PageFilled(currentPage_);
}

void PicView::Redisplay(bool selectedOnly, int skipCache)
{
    const ThumbnailOptions options = ThumbnailOptions::From(app_);
    QList<ThumbnailJob> jobs;
    for (int i = 1; i <= session_.FilledCells; ++i) {
        const CatalogEntry* e = session_.EntryOfCell(i);
        if (!e || (selectedOnly && !e->selected))
            continue;
        ThumbnailJob j;
        j.cell = i;
        j.entry = session_.cells[i - 1].entry;
        j.request = ThumbnailRequest::Of(app_, folder(), *e, skipCache);
        jobs << j;
    }
    shown_ = pageFirst_ - 1;
    batch_ = queue_.Start(options, jobs);
}

void PicView::SortCatalog(int key, int order)
{
    BusyCursor busy;
    checking_.FinishExamining();
    SelListSort(app_.browser.catalog, key, order);
    PanelpicDisp(1);
    app_.browser.catalog.CatalogSortKey = key;
    app_.browser.catalog.CatalogSortOrder = order;
}

// ---- modes, selection, toolbar -------------------------------------------------------------

void PicView::setMode(int mode)
{
    session_.EnterMode(mode);
    const char* items[3] = { "mnuMView", "mnuMSelect", "mnuMAll" };
    const char* keys[3] = { "ViewMode", "SelectMode", "AllMode" };
    for (int i = 0; i < 3; ++i) {
        actions_[QLatin1String(items[i])]->setChecked(i == mode);
        buttons_[QLatin1String(keys[i])]->setChecked(i == mode);
    }
    paintCells();
    toolButtonEnable();
}

void PicView::toolButtonEnable()
{
    const QMap<QString, bool> states = session_.ToolButtonEnable(ConditionsAreSet(app_));
    for (const ToolKey& k : kToolKeys) {
        // A key whose window is not built yet stays disabled whatever its state.
        QAction* button = buttons_.value(QLatin1String(k.key));
        const bool built = handlers_.contains(QLatin1String(k.menu));
        button->setEnabled(built && states.value(QLatin1String(k.key), true));
    }
}

void PicView::mirrorFileMenu()
{
    for (const ToolKey& k : kToolKeys) {
        const QString menu = QLatin1String(k.menu);
        if (menu.startsWith(QLatin1String("mnuF")) && actions_.contains(menu))
            actions_[menu]->setEnabled(buttons_[QLatin1String(k.key)]->isEnabled());
    }
}

void PicView::fillSelectMenu()
{
    if (Filling())
        return;
    for (const char* n : { "mnuSISelect_0", "mnuSISelect_1", "mnuSASelect_0", "mnuSASelect_1", "mnuSPSelect_0",
             "mnuSPSelect_1" })
        actions_[QLatin1String(n)]->setEnabled(false);
    if (session_.CatalogMode == 2)
        return;
    actions_["mnuSASelect_0"]->setEnabled(true);
    actions_["mnuSPSelect_0"]->setEnabled(true);
    const bool any = session_.AnyFilledCellSelected();
    actions_["mnuSASelect_1"]->setEnabled(any);
    actions_["mnuSPSelect_1"]->setEnabled(any);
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
    request.filter = QStringLiteral("ｱﾙﾊﾞﾑ(*.ALF)|*.alf|");
    const auto chosen = app_.prompter.OpenFile(request);
    if (!chosen || chosen->path.isEmpty())
        return;
    const AlbumPictureList pictures = albumHooks.pictures(chosen->path);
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
    if (!(albumOpen && albumOpen()) && !session_.CurrentFileName.isEmpty() && !currentPicturePath().isEmpty())
        paths << currentPicturePath();
    albumHooks.create(paths);
}

QString PicView::currentPicturePath() const
{
    const int k = session_.CurrentEntry - 1; // CurrentEntry counts entries from 1, whatever the display order
    const QList<CatalogEntry>& list = app_.browser.catalog.CatalogList;
    if (k < 0 || k >= list.size())
        return QString();
    const CatalogEntry& e = list[k];
    return e.archiveName.isEmpty() ? JoinPath(folder(), e.name) : QString(); // members have no file of their own
}

void PicView::resizeCurrent()
{
    if (!resizePicture || session_.CurrentFileName.isEmpty() || session_.CurrentEntry <= 0)
        return;
    if (!QFileInfo::exists(JoinPath(folder(), session_.CurrentFileName))) {
        app_.prompter.Message(QStringLiteral("画像ファイルは削除されました"));
        return;
    }
    const int entry = session_.CurrentEntry - 1;
    resizePicture(folder(), session_.CurrentFileName, [this, entry](QSize size, int bits) {
        QList<CatalogEntry>& list = app_.browser.catalog.CatalogList;
        if (entry < 0 || entry >= list.size())
            return;
        list[entry].width = size.width();
        list[entry].height = size.height();
        list[entry].bits = bits;
        session_.SetPanel2Texts(entry);
        updatePanels();
    });
}

void PicView::slideShow()
{
    const CatalogListState& cat = app_.browser.catalog;
    auto picture = [&](int entry) {
        const CatalogEntry& e = cat.CatalogList[entry];
        // A member's path names the archive's folder: the loader extracts it from there.
        return SlidePicture { JoinPath(folder(), e.name), e.archiveName, e.selected != 0 };
    };
    SlideSource source;
    for (int entry : cat.DisplayOrder)
        if (entry >= 0 && entry < cat.CatalogList.size())
            source.entries << picture(entry);
    for (int cell = 1; cell <= session_.FilledCells; ++cell)
        if (const int entry = session_.cells[cell - 1].entry; entry >= 0)
            source.cells << picture(entry);
    source.paging = { CellsPerPage(), currentPage_, LastPage() };
    source.currentEntry = session_.CurrentEntry;
    source.viewMode = session_.CatalogMode == 0;
    const QList<int> marks = RunSlideShow(app_, source, this);
    if (session_.CatalogMode > 1)
        return;
    // A mark toggles the selection of the cell at its position; positions without a cell are skipped.
    for (int k : marks)
        if (k >= 1 && k <= session_.FilledCells)
            session_.ToggleCellSelection(k);
    afterTool();
}

void PicView::selectAll(int index)
{
    BusyCursor busy;
    session_.SelectAll(index);
    paintCells();
    toolButtonEnable();
}

void PicView::selectPage(int index)
{
    session_.SelectPage(index);
    paintCells();
    toolButtonEnable();
}

void PicView::cellClicked(int cell, bool left)
{
    if (text2_->isVisible())
        commitEdit();
    if (!session_.ClickCell(cell, left))
        return;
    if (WallDlg* wall = WallDlg::Open(); wall && session_.CatalogMode == 0)
        wall->TakePicture(JoinPath(folder(), session_.CurrentFileName));
    paintCells();
    toolButtonEnable();
}

void PicView::cellDoubleClicked(int cell, bool onCaption)
{
    const CatalogEntry* e = session_.EntryOfCell(cell);
    if (!e)
        return;
    if (onCaption) {
        Cell& c = cells_[cell - 1];
        editCell_ = cell;
        text2_->setGeometry(c.panel->x() + c.caption->x(), c.panel->y() + c.caption->y() - px(80, false),
            c.caption->width(), text2_->sizeHint().height());
        text2_->setText(FullText(c.caption));
        text2_->show();
        text2_->raise();
        text2_->setFocus();
        text2_->selectAll();
        return;
    }
    BusyCursor busy;
    session_.CurrentEntry = session_.cells[cell - 1].entry + 1;
    session_.CurrentFileName = e->name;
    const QString path = pathForViewing(*e);
    if (path.isEmpty())
        return;
    if (albumOpen && albumOpen() && addToAlbum) {
        addToAlbum(path);
        return;
    }
    openCurrent(path);
}

QString PicView::pathForViewing(const CatalogEntry& e)
{
    QString path = JoinPath(folder(), e.formerName.isEmpty() ? e.name : e.formerName);
    if (!e.archiveName.isEmpty()) {
        // A member is opened from a copy of its own in the work folder.
        QString copy;
        const QString archive = JoinPath(folder(), e.archiveName);
        const QString member = e.formerName.isEmpty() ? e.name : e.formerName;
        if (!app_.imaging.WorkExtract || app_.imaging.WorkExtract(archive, member, &copy) != 0) {
            app_.prompter.Message(QStringLiteral("画像ファイルは削除されました。"));
            return QString();
        }
        if (!memberCopy_.isEmpty())
            QFile::remove(memberCopy_);
        memberCopy_ = path = copy;
    }
    if (!QFileInfo::exists(path)) {
        app_.prompter.Message(QStringLiteral("画像ファイルは削除されました。"));
        return QString();
    }
    return path;
}

void PicView::openCurrent(const QString& path)
{
    if (!openImage)
        return;
    QPointer<PicView> self(this);
    openImage(path, session_.CurrentEntry, [self](int step, QString* next, int* entry) {
        return self && self->StepPicture(step, next, entry);
    });
}

bool PicView::StepPicture(int step, QString* path, int* entry)
{
    const CatalogListState& cat = app_.browser.catalog;
    const qsizetype at = cat.DisplayOrder.indexOf(session_.CurrentEntry - 1);
    const qsizetype to = at + step;
    if (at < 0 || to < 0 || to >= qMin<qsizetype>(cat.EntryCount, cat.DisplayOrder.size()))
        return false;
    const int k = cat.DisplayOrder[to];
    if (k < 0 || k >= cat.CatalogList.size())
        return false;
    const CatalogEntry& e = cat.CatalogList[k];
    const QString p = pathForViewing(e);
    if (p.isEmpty())
        return false;
    session_.CurrentEntry = k + 1;
    session_.CurrentFileName = e.name;
    *path = p;
    *entry = k + 1;
    return true;
}

void PicView::commitEdit(bool applyNow)
{
    if (!text2_->isVisible())
        return;
    text2_->hide();
    const int cell = editCell_;
    editCell_ = 0;
    const CatalogEntry* e = cell > 0 ? session_.EntryOfCell(cell) : nullptr;
    if (!e || text2_->text() == e->name)
        return; // nothing to rename
    session_.CommitRename(cell, text2_->text());
    paintCell(cell);
    // The file is renamed as the editor closes, and both lists follow at once.
    if (applyNow)
        QTimer::singleShot(0, this, [this] {
            if (session_.renamesPending)
                RefreshAfterFileChange();
        });
}

void PicView::pageBoxEnter()
{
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
    if (session_.CurrentFileName.isEmpty())
        return;
    ImageSurface s;
    int rc = 0;
    {
        BusyCursor busy;
        // A member is loaded through its archive.
        const QList<CatalogEntry>& list = app_.browser.catalog.CatalogList;
        const int k = session_.CurrentEntry - 1; // CurrentEntry counts entries from 1
        const QString archive = k >= 0 && k < list.size() ? list[k].archiveName : QString();
        LoadPictureToSurface(app_, s, JoinPath(folder(), session_.CurrentFileName), archive, &rc);
    }
    if (s.HasBitmap())
        (void)s.CopyToClipboard(); // the clipboard reports nothing a user could act on
}

// ---- file commands ---------------------------------------------------------------------------

void PicView::DeleteCommand()
{
    if (CatalogDeleteCommand(app_, session_, folder(), confirm, archiveHooks))
        RefreshAfterFileChange();
    else
        paintCells();
}

void PicView::CopyCommand()
{
    CatalogCopyCommand(app_, session_, folder(), confirm, archiveHooks, FileWriter::System());
}

void PicView::MoveCommand()
{
    if (CatalogMoveCommand(app_, session_, folder(), confirm, archiveHooks, FileWriter::System()))
        RefreshAfterFileChange();
}

void PicView::AllProcCommand()
{
    if (CatalogAllProcCommand(app_, session_, folder(), confirm, archiveHooks, FileWriter::System()))
        RefreshAfterFileChange();
}

void PicView::RefreshAfterFileChange()
{
    BusyCursor busy;
    CatalogListState& cat = app_.browser.catalog;
    // Renames made in place are applied first: the list is built again from the folder.
    if (session_.renamesPending) {
        for (const RenameFailure& f : ApplyPendingRenames(cat, folder(), archiveHooks)) {
            QString title = QStringLiteral("picViewunload Err=") + QString::number(f.error);
            ShowErrorBox(app_.prompter, f.error, title, app_.ops.OperationCode);
        }
        session_.renamesPending = false;
    }
    const int key = cat.CatalogSortKey, order = cat.CatalogSortOrder;
    const bool mainFolder = showsMainFolder && showsMainFolder();
    if (checkingMode()) {
        // The list is still being examined: what went leaves the display order, and the rows
        // that went with it are no longer counted in the main list built again.
        const bool rowsLeft = checking_.RowsLeft();
        const int rowsGone = DropDeletedEntries(cat, folder());
        if (mainFolder && rebuildMainList) {
            rebuildMainList();
            FileListState& list = app_.browser.list;
            list.ListRebuilt = false; // both lists agree again
            RelinkCatalogRows(list, cat);
            // The pictures still selected here are selected in the new main list too.
            for (int k = 0; k < cat.CatalogList.size(); ++k)
                if (cat.CatalogList[k].selected)
                    session_.SyncMainListSelection(k, true);
            if (rowsLeft) {
                CatalogChecking& c = checking_.State();
                c.NextListRow = qMax(0, c.NextListRow - rowsGone);
                c.ListExhausted = c.NextListRow >= list.RowCount();
                list.CatalogPagesFrozen = false;
            }
        }
        session_.DeleteMarkCount = 0;
    } else {
        if (mainFolder) {
            if (rebuildMainList)
                rebuildMainList();
            if (rebuildCatalogList)
                rebuildCatalogList();
        } else {
            // The main list was listed again since the hand-over: the catalog keeps its list but
            // drops what is gone, and a main list of the same folder is listed again too.
            DropDeletedEntries(cat, folder());
            FileListState& list = app_.browser.list;
            if (rebuildMainList && WithoutTrailingSlash(list.ListFolder) == WithoutTrailingSlash(folder())) {
                rebuildMainList();
                RelinkCatalogRows(list, cat);
                list.ListRebuilt = false; // both lists agree again
            }
        }
        session_.DeleteMarkCount = 0;
        cat.CatalogSortKey = key;
        cat.CatalogSortOrder = order;
        SelListSort(cat, key, order);
    }
    session_.CatalogSelectedCount = 0;
    for (const CatalogEntry& e : cat.CatalogList)
        session_.CatalogSelectedCount += e.selected ? 1 : 0;
    if (session_.CatalogMode != 2 && !session_.panel3.isEmpty() && !session_.panel3ShowsCondition)
        session_.panel3 = QString::number(session_.CatalogSelectedCount);
    session_.highlighted = 0;
    const int first = (vscroll_->value() - 1) * grid_.CellsPerPage() + 1;
    PanelpicDisp(first > cat.EntryCount ? 1 : vscroll_->value());
}

// ---- events --------------------------------------------------------------------------------

int PicView::cellAt(QObject* o) const
{
    for (int i = 0; i < cells_.size(); ++i)
        if (o == cells_[i].panel || o == cells_[i].image || o == cells_[i].caption)
            return i + 1;
    return 0;
}

bool PicView::eventFilter(QObject* o, QEvent* e)
{
    if (o == text2_) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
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
            const int key = NumericKeyFilter(text1_->text(), text1_->selectionStart() < 0 ? text1_->cursorPosition()
                                                                                          : text1_->selectionStart(),
                int(text1_->selectedText().size()), ch.unicode(), 1, 999);
            return key == 0;
        }
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (o == panel3d3_[i] && e->type() == QEvent::MouseButtonRelease) {
            if (i == 0)
                session_.TogglePanel0();
            else if (i == 1)
                setMode((session_.CatalogMode + 1) % 3);
            else if (i == 2)
                session_.CyclePanel2();
            else
                session_.TogglePanel3();
            updatePanels();
            return true;
        }
    }
    const int cell = cellAt(o);
    if (cell > 0) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonRelease) {
            // The release that ends a double click is no click of its own: it would commit the
            // name editor just opened and undo the highlight.
            if (std::exchange(releaseAfterDoubleClick_, false))
                return true;
            if (cells_[cell - 1].panel->rect().contains(cells_[cell - 1].panel->mapFromGlobal(m->globalPosition().toPoint())))
                cellClicked(cell, m->button() == Qt::LeftButton);
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            releaseAfterDoubleClick_ = true;
            if (m->button() == Qt::LeftButton)
                cellDoubleClicked(cell, o == cells_[cell - 1].caption);
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void PicView::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        toolButtonEnable();
    QMainWindow::changeEvent(e);
}

void PicView::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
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
    queue_.Cancel();
    queue_.WaitForIdle();
    commitEdit(false);
    if (session_.renamesPending) {
        for (const RenameFailure& f : ApplyPendingRenames(app_.browser.catalog, folder(), archiveHooks)) {
            // A failed rename is told; the others go on.
            QString title = QStringLiteral("picViewunload Err=") + QString::number(f.error);
            ShowErrorBox(app_.prompter, f.error, title, app_.ops.OperationCode);
        }
        session_.renamesPending = false;
        if (rebuildMainList)
            rebuildMainList();
    }
    IniStore& ini = app_.ini;
    ini.BeginBatch();
    ini.Write(keys::WindowState2, isMaximized() ? 2 : isMinimized() ? 1 : 0);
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
    const int page = qBound(vscroll_->minimum(), vscroll_->value() + step, vscroll_->maximum());
    if (page != vscroll_->value())
        vscroll_->setValue(page);
}

void PicView::wheelEvent(QWheelEvent* e)
{
    // One notch of the wheel turns one page; a touchpad's small steps add up to one.
    wheelRest_ += e->angleDelta().y();
    while (qAbs(wheelRest_) >= 120) {
        turnPage(wheelRest_ > 0 ? -1 : 1);
        wheelRest_ -= wheelRest_ > 0 ? 120 : -120;
    }
    e->accept();
}

void PicView::PrintAllCommand()
{
    if (printing_)
        return;
    PrintOptions o = app_.settings.print;
    if (!PrepareListPrintOptions(o)) {
        app_.prompter.Message(kListPrintSizeTooSmall);
        return;
    }
    const PaperState paper = app_.paper.State();
    if (paper.PaperUnit == kPaperNoSize) {
        app_.prompter.Message(ListPrintNoPaperText(paper.PaperName));
        return;
    }
    const bool all = session_.CatalogSelectedCount == 0; // PrintAllCells
    QList<ListPrintCell> cells;
    for (int c = 1; c <= session_.FilledCells; ++c) {
        const CatalogEntry* e = session_.EntryOfCell(c);
        if (!e) {
            cells.append({ QString(), QString(), QString(), false });
            continue;
        }
        cells.append({ JoinPath(folder(), e->name), e->archiveName, DisplayName(e->name), all || e->selected != 0 });
    }
    std::unique_ptr<PrintOutput> out = PrinterOf(app_).Open(app_,
        QSizeF(paper.WidthMillimetres(), paper.HeightMillimetres()), QStringLiteral("一覧印刷"));
    if (!out)
        return;

    app_.ops.PrintStopRequested = false;
    printing_ = true;
    PrintMsg msg(app_, this);
    msg.show();
    // A second for the progress window to paint; the stop button works already.
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    connect(&msg, &QDialog::rejected, &wait, &QEventLoop::quit);
    wait.exec();
    setEnabled(false);
    {
        BusyCursor busy;
        ListPrintHooks hooks;
        hooks.load = [this](const ListPrintCell& cell) {
            LoadOptions lo;
            lo.archiveName = cell.archiveName;
            lo.extract = archiveHooks.extract;
            lo.workDir = app_.settings.env.WorkDir;
            LoadedPicture pic = LoadPicture(cell.path, lo);
            ShowLoadNotices(app_, pic);
            return pic;
        };
        hooks.eachCell = [] { QCoreApplication::processEvents(); };
        const ListPrintResult r = PrintCatalogList(*out, o, paper, TwipsPerPixelX(), TwipsPerPixelY(), cells,
            app_.ops.PrintStopRequested, hooks);
        msg.Done();
        setEnabled(true);
        printing_ = false;
        if (r.end == ListPrintEnd::PageFull)
            app_.prompter.Message(kListPrintPageFull);
        else if (r.end == ListPrintEnd::OutputFailed) {
            QString title = QStringLiteral("printBmp err=20018");
            app_.prompter.Message(PrinterErrorText() + (r.errorText.isEmpty() || r.errorText == PrinterErrorText()
                    ? QString() : QStringLiteral("\n") + r.errorText), title, Icon::Exclamation);
        }
    }
}

void PicView::PrintCommand()
{
    if (!albumHooks.print)
        return;
    // An open editor only comes to the front; a new one takes the current picture (view mode)
    // or the selected ones in entry order (select mode).
    QStringList paths;
    if (!(albumOpen && albumOpen())) {
        if (session_.CatalogMode == int(CatalogModeId::View)) {
            if (!session_.CurrentFileName.isEmpty() && !currentPicturePath().isEmpty())
                paths << currentPicturePath();
        } else if (session_.CatalogMode == int(CatalogModeId::Select)) {
            const CatalogListState& cat = app_.browser.catalog;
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
        if (session_.highlighted > 0 && !pageBoxFocused_ && openImage) {
            session_.SetPanel0Texts(session_.highlighted);
            updatePanels();
            if (const CatalogEntry* e = session_.EntryOfCell(session_.highlighted)) {
                const QString path = pathForViewing(*e);
                if (!path.isEmpty())
                    openCurrent(path);
            }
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
        lastKey_ = e->key();
        QMainWindow::keyPressEvent(e);
    }
}

} // namespace nubo
