// The catalog window's menus, toolbar and status bar, and the enabled state of their items.
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/imageinfolist.h"
#include "catalog/ui/picview.h"
#include "catalog/ui/printoptiondlg.h"
#include "catalog/ui/wallpaperdlg.h"

#include "browser/catalogbuild.h"
#include "browser/mainrules.h"
#include "browser/ui/maskdlg.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/liststate.h"
#include "core/paths.h"
#include "core/routines.h"
#include "core/ui/aboutdlg.h"
#include "core/ui/fittedtext.h"
#include "core/ui/help.h"
#include "fileops/ui/printer.h"
#include "settings/ui/envdlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolBar>

namespace nubo {

namespace {

// Draws the fallback toolbar icon used when the theme has no icon of the given name: a 24×24
// rounded square in the colour, with a border 150% darker and the letter in bold white 12-pixel
// type centred on it.
QIcon letterIcon(const QString& text, const QColor& colour)
{
    // The pixmap starts transparent, so the corners outside the rounded rectangle stay
    // see-through.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(150));
    // The 1.5-pixel inset keeps the antialiased border inside the 24×24 pixmap instead of clipping
    // it at the edges.
    p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
    return QIcon(pm);
}

// Turns a menu caption into tooltip text by removing an accelerator in brackets, any lone '&' and
// a trailing "...": "ｱﾙﾊﾞﾑ一覧(&L)..." becomes "ｱﾙﾊﾞﾑ一覧".
QString plainCaption(QString text)
{
    // Static, so the pattern is compiled once and shared by every call.
    static const QRegularExpression marks(QStringLiteral("\\(&.\\)|&|\\.\\.\\."));
    return text.remove(marks);
}

// One toolbar key: the menu action whose command the button runs, the button's text, a theme icon
// name and the letter drawn when that icon is missing.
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
// The designed toolbar is entries AlbumNew through PicRelease, that is, the first 21 of the
// table's 31.
constexpr int kDesignedKeys = 21;

// Every key in table order; restoring and customizing the toolbar accept only these.
QStringList AllToolKeys()
{
    QStringList keys;
    for (const ToolKey& k : kToolKeys)
        keys << QLatin1String(k.key);
    return keys;
}

} // namespace

// Each item goes into actions_ by name, and an item with a command also goes into handlers_, which
// is where the toolbar buttons find the same command. buildToolbar reads actions_ for its
// tooltips, so the menus must be built first.
void PicView::buildMenus()
{
    auto add = [this](QMenu* m, const QString& name, const QString& text, std::function<void()> f = {}) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        actions_.insert(name, a);
        if (f) {
            // handlers_ copies f before the slot below takes it by move, so both keep the command.
            handlers_.insert(name, f);
            // Any command comes before the work ahead, which goes on afterwards.
            connect(a, &QAction::triggered, this, [this, f = std::move(f)] {
                fill_.FinishExamining(); // commands act on the whole list
                fill_.StopAhead(true);
                f();
                // The work ahead restarts after every menu command, whatever the command did to
                // the list.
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
    // The condition dialog reports its progress through conditionStatus() into this window's
    // status bar; afterTool repaints once it closes.
    add(file, "mnuFJoken", QStringLiteral("条件設定(&J)..."), [this] {
        OpenConditionDialog(app_, model_, this, conditionStatus());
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
    // The File menu's enabled state is copied from the toolbar buttons each time it opens.
    connect(file, &QMenu::aboutToShow, this, &PicView::mirrorFileMenu);

    QMenu* mode = menuBar()->addMenu(QStringLiteral("ﾓｰﾄﾞ(&M)"));
    mode->setObjectName(QStringLiteral("mnuMode"));
    // The three mode items are checkable; setMode gets 0, 1 or 2, the same numbers CatalogMode is
    // compared with elsewhere.
    add(mode, "mnuMView", QStringLiteral("表示ﾓｰﾄﾞ(&V)"), [this] { setMode(0); })->setCheckable(true);
    add(mode, "mnuMSelect", QStringLiteral("選択ﾓｰﾄﾞ(&S)"), [this] { setMode(1); })->setCheckable(true);
    add(mode, "mnuMAll", QStringLiteral("複写･削除･移動ﾓｰﾄﾞ(&T)"), [this] { setMode(2); })->setCheckable(true);

    selectMenu_ = menuBar()->addMenu(QStringLiteral("選択(&S)"));
    selectMenu_->setObjectName(QStringLiteral("mnuSelect"));
    // i = 0 builds the condition-select item and i = 1 the condition-deselect item; the same i
    // goes to RunConditionSelection.
    for (int i = 0; i < 2; ++i)
        add(selectMenu_, QStringLiteral("mnuSISelect_%1").arg(i),
            i ? QStringLiteral("条件非選択(&H)") : QStringLiteral("条件選択(&P)"), [this, i] {
                RunConditionSelection(app_, model_, i, this, conditionStatus());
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
    // Copy is offered only while there is a current file name, and this is checked each time the
    // Edit menu opens.
    connect(edit, &QMenu::aboutToShow, this,
        [this] { actions_["mnuEEdit_0"]->setEnabled(!model_.CurrentFileName.isEmpty()); });

    QMenu* redisplay = menuBar()->addMenu(QStringLiteral("再表示(&R)"));
    redisplay->setObjectName(QStringLiteral("mnuRedisp"));
    // The second argument picks the source: 0 redraws from the existing cache, 1 makes the cache
    // again first.
    add(redisplay, "mnuRVAll_0", QStringLiteral("ｷｬｯｼｭより表示中の全画像を再表示する(&A)"),
        [this] { Redisplay(false, 0); });
    add(redisplay, "mnuRVAll_1", QStringLiteral("ｷｬｯｼｭを再作成して表示中の全画像を再表示する(&B)"),
        [this] { Redisplay(false, 1); });
    add(redisplay, "mnuRVSel_0", QStringLiteral("ｷｬｯｼｭより表示中の選択画像を再表示する(&S)"),
        [this] { Redisplay(true, 0); });
    add(redisplay, "mnuRVSel_1", QStringLiteral("ｷｬｯｼｭを再作成して表示中の選択画像を再表示する(&T)"),
        [this] { Redisplay(true, 1); });
    redisplay->addSeparator();
    // The selection frames are reset in the model before the cells are painted from it.
    add(redisplay, "mnuRFrame", QStringLiteral("選択枠(&W)"), [this] {
        model_.RepaintSelectionFrames();
        paintCells();
    });
    redisplay->addSeparator();
    // A main-window sort hook takes precedence; only without it does the catalog use a sort dialog
    // of its own.
    add(redisplay, "mnuSort", QStringLiteral("ｿｰﾄ(&B)"), [this] {
        if (sortDialog) {
            sortDialog(true);
            return;
        }
        // The dialog is made on first use and held in a QPointer, which reads null once the dialog
        // is destroyed, so the next use makes a new one.
        if (!sortDlg_) {
            sortDlg_ = new SortDlg(this);
            // Qt::Window makes the parented dialog a top-level window of its own rather than a
            // child widget painted inside the catalog.
            sortDlg_->setWindowFlag(Qt::Window);
            connect(sortDlg_, &SortDlg::SortRequested, this, [this](int target, int key, int order) {
                // Only requests with target 1 sort the catalog; other targets are ignored here.
                if (target == 1)
                    SortCatalog(key, order);
            });
        }
        sortDlg_->OpenSortDialog(1);
    });

    QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
    tools->setObjectName(QStringLiteral("mnuTool"));
    add(tools, "mnuTt_0", QStringLiteral("壁紙の変更(&W)"),
        [this] { OpenWallpaperDialog(app_, model_.CurrentEntry > 0 ? currentPicturePath() : QString(), this); });
    add(tools, "mnuTt_1", QStringLiteral("情報リスト(&L)"), [this] {
        {
            // The inner block ends the busy cursor as soon as the headers are fetched, before the
            // info list window appears.
            BusyCursor busy; // the headers the pages have not read yet
            FetchCatalogInfo(app_.browser.catalog, folder(), app_.settings.select.ExifRotate);
        }
        // The callback opens the chosen entry in the image window as entry + 1 and with an empty
        // stepper. Nothing opens when there is no image hook or viewPath returns an empty path.
        const InfoListOutcome out = ShowInfoList(app_, model_, this, [this](int entry) {
            if (!openImage)
                return;
            if (const QString path = viewPath(entry); !path.isEmpty())
                openImage(path, entry + 1, {});
        });
        afterTool();
        // CellOf yields 0 when the highlighted entry has no cell on the page; any other cell is
        // then clicked as with the left button.
        if (const int cell = model_.CellOf(out.highlightEntry))
            cellClicked(cell, true);
    });

    QMenu* options = menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    options->setObjectName(QStringLiteral("mnuOption"));
    // The options dialog gets the full path of every selected entry in the whole catalog list, not
    // only those on the current page.
    add(options, "mnuOView", QStringLiteral("表示関連(&V)..."), [this] {
        QStringList selected;
        for (const CatalogEntry& e : app_.browser.catalog.CatalogList)
            if (e.selected)
                selected << JoinPath(folder(), e.name);
        ShowCatalogOptions(app_, selected, this);
    });
    add(options, "mnuOListPrint", QStringLiteral("一覧印刷関連(&P)..."), [this] { ShowPrintOptions(app_, this); });
    options->addSeparator();
    // The toolbar's arrangement is kept under "NuboToolbar2", as the main window keeps its own.
    add(options, "mnuOToolBarUpdate", QStringLiteral("ﾂｰﾙﾊﾞｰの設定(&U)..."), [this] {
        // The current arrangement is written before the dialog opens; the dialog's result is
        // stored only by the save item below.
        SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), toolbarOrder_);
        customizeToolbar();
    });
    add(options, "mnuOTooBarRestore", QStringLiteral("ﾂｰﾙﾊﾞｰを元の状態戻す(&R)"), [this] {
        // With no saved layout the order stays as it is. The enabled states are set again
        // afterwards either way.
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

// Makes one action per table entry, parented to the window and kept in buttons_ whether shown or
// not; setToolbarOrder decides which are on the bar.
void PicView::buildToolbar()
{
    toolbar_ = addToolBar(QStringLiteral("Toolbar1"));
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const ToolKey& k : kToolKeys) {
        const QString key = QLatin1String(k.key);
        QAction* menu = actions_.value(QLatin1String(k.menu));
        auto* a = new QAction(
            QIcon::fromTheme(QLatin1String(k.icon), letterIcon(QString::fromUtf8(k.letter), QColor(0x30, 0x70, 0xB0))),
            *k.text ? QString::fromUtf8(k.text) : key, this);
        a->setObjectName(key);
        // The tooltip comes from the linked menu item's caption passed through plainCaption, and
        // falls back to the table text when there is no such item.
        a->setToolTip(menu ? plainCaption(menu->text()) : QString::fromUtf8(k.text));
        // ViewMode, SelectMode and AllMode are the keys that end in "Mode", so they are the only
        // checkable buttons.
        if (key.endsWith(QLatin1String("Mode")))
            a->setCheckable(true);
        const QString menuName = QLatin1String(k.menu);
        connect(a, &QAction::triggered, this, [this, a, menuName, key] {
            if (key.endsWith(QLatin1String("Mode")))
                a->setChecked(true); // a mode button stays pressed; the mode command sets all three
            // The command is looked up by menu name at click time; an empty function means there
            // is no handler, and the click does nothing.
            if (const auto f = handlers_.value(menuName))
                f();
        });
        buttons_.insert(key, a);
    }
    // The designed 21 keys come first; a saved arrangement, if one reads back, replaces them.
    setToolbarOrder(AllToolKeys().mid(0, kDesignedKeys));
    // The user's arrangement, when one was saved.
    if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar2"), AllToolKeys()))
        setToolbarOrder(*order);
}

// toolbarOrder_ keeps the list exactly as given, but only keys that have a button are added to the
// bar, so unknown names are skipped silently.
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
    // The dialog is offered every key with its icon and tooltip, starting from the current order;
    // cancelling leaves the bar unchanged.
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

// Positions are in twips and go through px, horizontally or with false vertically; for example
// panel 0 starts at 0 and is 2895 wide, and panel 1 starts at 2850.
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
        // Each panel is filtered by this window's eventFilter.
        p->installEventFilter(this);
        panel3d3_[i] = p;
    }
    panel3d3_[1]->setAlignment(Qt::AlignCenter);
    panel3d3_[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text1_ = new QLineEdit(QStringLiteral("1"), picStatusBar_);
    text1_->setObjectName(QStringLiteral("Text1"));
    // The page box is at least 240 twips high, or the line edit's hinted height less 2 pixels if
    // that is larger.
    text1_->setGeometry(px(8400), px(30, false), px(600), qMax(px(240, false), text1_->sizeHint().height() - 2));
    text1_->setAlignment(Qt::AlignRight);
    text1_->setToolTip(QStringLiteral("ページ番号を入力してEnterキーを押します"));
    text1_->installEventFilter(this);
    label1_ = new QLabel(QStringLiteral("ﾍﾟｰｼﾞ"), picStatusBar_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(px(9050), px(60, false), px(700), px(300, false));
    note_ = new QLabel(picStatusBar_);
    note_->setObjectName(QStringLiteral("picStatusNote"));
    // Plain text, so a file name in a note is never read as rich text.
    note_->setTextFormat(Qt::PlainText);
    stateBar_ = new QProgressBar(picStatusBar_);
    stateBar_->setObjectName(QStringLiteral("picStateBar"));
    // The progress bar stays hidden until a condition run starts, and it then takes the note's
    // place.
    stateBar_->hide();
}

// Returns a closure that records whether a run is going and drives panels 1 and 3 and the progress
// bar from the run's reports.
ConditionStatus PicView::conditionStatus()
{
    // The run shows in this window's status bar: the state in panel 1, the matched count in
    // panel 3 and a percent bar in the bar's free room.
    return [this](bool running, const QString& state, int matched, int done, int total) {
        conditionRunning_ = running;
        if (running) {
            SetFittedText(panel3d3_[1], state);
            SetFittedText(panel3d3_[3], QString::number(matched));
            // The range never drops below 1: a total of 0 gives the range 0..1. The value is
            // clamped into that range, so 5 done of 3 shows 3.
            stateBar_->setRange(0, qMax(1, total));
            stateBar_->setValue(qMin(done, qMax(1, total)));
            // The bar copies the note's geometry on every report, so it follows any relayout of
            // the status bar.
            stateBar_->setGeometry(note_->geometry());
            stateBar_->show();
            note_->hide();
        } else {
            stateBar_->hide();
            note_->show();
        }
    };
}

// The model decides each key's state given whether conditions are set; a key it does not mention
// counts as enabled. A button is on only if its menu item also has a handler.
void PicView::toolButtonEnable()
{
    const QMap<QString, bool> states = model_.ToolButtonEnable(ConditionsAreSet(app_));
    for (const ToolKey& k : kToolKeys) {
        // A key whose window is not built yet stays disabled whatever its state.
        QAction* button = buttons_.value(QLatin1String(k.key));
        const bool built = handlers_.contains(QLatin1String(k.menu));
        button->setEnabled(built && states.value(QLatin1String(k.key), true));
    }
}

// Only table entries whose menu name starts with "mnuF" are mirrored; File items outside the
// table, such as printer setup and exit, keep their own state.
void PicView::mirrorFileMenu()
{
    for (const ToolKey& k : kToolKeys) {
        const QString menu = QLatin1String(k.menu);
        if (menu.startsWith(QLatin1String("mnuF")) && actions_.contains(menu))
            actions_[menu]->setEnabled(buttons_[QLatin1String(k.key)]->isEnabled());
    }
}

// Runs as the Select menu opens. During a fill it returns at once, so the items keep whatever
// state they had.
void PicView::fillSelectMenu()
{
    if (Filling())
        return;
    for (const char* n :
        { "mnuSISelect_0", "mnuSISelect_1", "mnuSASelect_0", "mnuSASelect_1", "mnuSPSelect_0", "mnuSPSelect_1" })
        actions_[QLatin1String(n)]->setEnabled(false);
    // In mode 2 all six selection items stay disabled.
    if (model_.CatalogMode == 2)
        return;
    actions_["mnuSASelect_0"]->setEnabled(true);
    actions_["mnuSPSelect_0"]->setEnabled(true);
    // Selecting everything is always offered; the two deselect items need at least one filled cell
    // to be selected.
    const bool any = model_.AnyFilledCellSelected();
    actions_["mnuSASelect_1"]->setEnabled(any);
    actions_["mnuSPSelect_1"]->setEnabled(any);
}

} // namespace nubo
