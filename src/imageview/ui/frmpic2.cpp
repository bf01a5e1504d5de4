/*
 * A top-level window that shows one picture at real size in a PictureFrame, with an information
 * panel, menus, mouse and key handling, copy, save, screen capture and print. Load reads the file
 * header so the layout can be sized at once. requestDisplay then asks the shared ViewLoader for a
 * decode at the display size, and pictureReady and showPicture put the result on screen. Layout
 * edits follow one pattern: readLayout copies the window geometry into layout_, a layout helper
 * changes it, and applyLayout writes it back under guard_ so the resulting resize does not
 * re-enter resizeEvent. closeEvent writes the window's state to the ini settings and emits Closed.
 */
#include "imageview/ui/frmpic2.h"
#include "imageview/ui/printdlg.h"

#include "core/about.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "imageview/savepolicy.h"
#include "imageview/viewsequence.h"
#include "imageview/ui/pictureframe.h"
#include "imageview/ui/sizedlg.h"
#include "imageview/ui/timedlg.h"
#include "imageview/ui/zoomdlg.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "imaging/ui/picturenotices.h"
#include "imaging/surface.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QWindow>

namespace nubo {

Q_LOGGING_CATEGORY(lcImageView, "nubo.imageview", QtInfoMsg)

namespace {
// The initial frame size that Load applies before the stored settings are read.
constexpr int kDesignFrameW = 3969, kDesignFrameH = 4536; // twips
const QColor kFormGrey(0xC0, 0xC0, 0xC0);

QString Title()
{
    return ProgramTitle();
}
} // namespace

FrmPic2::FrmPic2(AppContext& app, ViewLoader& loader, ImageViewState& state, QWidget* parent)
    : QMainWindow(parent, Qt::Window)
    , app_(app)
    , loader_(loader)
    , state_(state)
{
    setObjectName(QStringLiteral("frmPic2"));
    setWindowTitle(QStringLiteral("実サイズ画像"));
    // work_ is the central widget; its size against the window size gives the menu bar height that
    // readLayout counts as border.
    work_ = new QWidget(this);
    work_->setObjectName(QStringLiteral("frmPic2Client"));
    work_->setAutoFillBackground(true);
    QPalette pal = work_->palette();
    pal.setColor(QPalette::Window, kFormGrey);
    work_->setPalette(pal);
    setCentralWidget(work_);
    lead1_ = new PictureFrame(work_);
    lead1_->setObjectName(QStringLiteral("Lead1"));
    buildPanel();
    buildMenus();
    // Both filters send mouse events to eventFilter: clicks on the background close the window,
    // and events on the viewport go to frameMouse.
    work_->installEventFilter(this);
    lead1_->viewport()->installEventFilter(this);
    timer1_.setObjectName(QStringLiteral("Timer1"));
    // When timer1_ fires, the window closes, so a running timer ends the view after its interval.
    connect(&timer1_, &QTimer::timeout, this, [this] { close(); });
    // The loader signals Ready for every path it finishes; pictureReady ignores the ones that are
    // not this window's.
    connect(&loader_, &ViewLoader::Ready, this, &FrmPic2::pictureReady);
    animTimer_.setObjectName(QStringLiteral("AnimationTimer"));
    // The timer is single-shot, so stepAnimation can restart it with each frame's own delay.
    animTimer_.setSingleShot(true);
    connect(&animTimer_, &QTimer::timeout, this, &FrmPic2::stepAnimation);
    // The initial size is 8160 x 4710 twips, converted with the screen's twips per pixel.
    resize(PixelsOfTwips(8160, TwipsPerPixelX()), PixelsOfTwips(4710, TwipsPerPixelY()));
    // A panel added or removed on the desktop: the window stays inside the work area.
    for (QScreen* screen : QGuiApplication::screens())
        connect(screen, &QScreen::availableGeometryChanged, this, &FrmPic2::workAreaChanged);
}

FrmPic2::~FrmPic2()
{
    if (zoom_)
        delete zoom_;
}

void FrmPic2::buildPanel()
{
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // The panel is a child of the picture frame rather than the main window's status bar, so
    // applyLayout and the info toggle raise it above the picture.
    statusBar_ = new QWidget(lead1_);
    statusBar_->setObjectName(QStringLiteral("StatusBar"));
    statusBar_->setGeometry(PixelsOfTwips(-90, tx), PixelsOfTwips(-30, ty), PixelsOfTwips(4785, tx),
        PixelsOfTwips(615, ty));
    statusBar_->setAutoFillBackground(true);
    QPalette pal = statusBar_->palette();
    pal.setColor(QPalette::Window, kFormGrey);
    statusBar_->setPalette(pal);
    auto* g = new QGridLayout(statusBar_);
    g->setContentsMargins(8, 3, 3, 3);
    g->setSpacing(2);
    const char16_t* captions[6] = { u"ｲﾒｰｼﾞの幅:", u"ｲﾒｰｼﾞの高さ:", u"ﾋﾞｯﾄ階層:", u"使用カラー数:", u"タイプ:",
        u"ズーム:" };
    const char* values[6] = { "lblImgWidth", "lblImgHeight", "lblImgDepth", "lblColorCnt", "lblImgType", "lblImgZoom" };
    const int cell[6][2] = { { 0, 0 }, { 1, 0 }, { 0, 2 }, { 1, 2 }, { 0, 4 }, { 1, 4 } };
    // Every value label goes into labels_ under its object name, including the hidden colour
    // count, so the lookups in DispImageInfo and setZoomLabel always find their label.
    for (int i = 0; i < 6; ++i) {
        auto* c = new QLabel(QString::fromUtf16(captions[i]), statusBar_);
        c->setObjectName(QStringLiteral("Label_%1").arg(i));
        auto* v = new QLabel(statusBar_);
        v->setObjectName(QLatin1String(values[i]));
        v->setAutoFillBackground(true);
        QPalette vp = v->palette();
        vp.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        vp.setColor(QPalette::WindowText, Qt::white);
        v->setPalette(vp);
        v->setMinimumWidth(40);
        // Only the captions get the filter; eventFilter closes the window when a QLabel is
        // clicked, while the value labels stay inert.
        c->installEventFilter(this);
        labels_.insert(QLatin1String(values[i]), v);
        int row = cell[i][0], col = cell[i][1];
        if (i == 3) { // the colour count stays hidden; the type takes its place
            c->hide();
            v->hide();
            continue;
        }
        // The result is this grid: row 0 holds width, depth and zoom, and row 1 holds height and
        // type. Each caption sits in column col and its value in col + 1.
        if (i == 4)
            row = 1, col = 2;
        if (i == 5)
            row = 0, col = 4;
        g->addWidget(c, row, col);
        g->addWidget(v, row, col + 1);
    }
    // The type label's place on the top row: the depth moves right of the width.
    statusBar_->hide();
}

QLabel* FrmPic2::InfoLabel(const QString& name) const
{
    return labels_.value(name);
}

void FrmPic2::buildMenus()
{
    // Every action is stored in actions_ by name, and the later actions_[...] lookups depend on
    // those names. A misspelt name would make QHash insert and return a null pointer.
    auto add = [this](QMenu* menu, const char* name, const QString& text, bool checkable = false) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        actions_.insert(QLatin1String(name), a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(add(file, "mnuFSave", QStringLiteral("上書き保存(&S)")), &QAction::triggered, this, &FrmPic2::OverwriteSave);
    connect(add(file, "mnuFSaveAs", QStringLiteral("名前を付けて保存(&A)...")), &QAction::triggered, this,
        &FrmPic2::SaveAs);
    connect(add(file, "mnuFCapture", QStringLiteral("画面の取り込み(&C)")), &QAction::triggered, this, &FrmPic2::Capture);
    connect(add(file, "mnuFPrint", QStringLiteral("印刷(&P)...")), &QAction::triggered, this, [this] {
        // The close timer is stopped so it cannot close the window while the print dialog is open.
        timer1_.stop();
        if (!path_.isEmpty())
            OpenPrintDialog(app_, path_, this);
    });
    file->addSeparator();
    connect(add(file, "mnuFExit", QStringLiteral("終了(&X)")), &QAction::triggered, this,
        [this] { closeWith(viewerkey::kEscape); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&D)"));
    view->setObjectName(QStringLiteral("mnuView"));
    connect(view, &QMenu::aboutToShow, this, [this] {
        timer1_.stop();
        // The frame-size item is usable only when neither fit mode is on.
        actions_[QStringLiteral("mnuVBMPWaku")]->setEnabled(!modes_.formFit && !modes_.formFit2);
    });
    QAction* fcenter = add(view, "mnuVFCenter", QStringLiteral("ﾌｫｰﾑをｽｸﾘｰﾝの中央に表示する(&M)"), true);
    QAction* fit = add(view, "mnuVFitness", QStringLiteral("ﾌｫｰﾑを画像を合わせる(&F)"), true);
    QAction* fit2 = add(view, "mnuVFitness2", QStringLiteral("ﾌｫｰﾑに画像を合わせる(&I)"), true);
    QAction* bcenter = add(view, "mnuVBCenter", QStringLiteral("画像をﾌｫｰﾑの中央(&C)"), true);
    QAction* aspect = add(view, "mnuVAspect", QStringLiteral("ｱｽﾍﾟｸﾄを保持する(&W)"), true);
    QAction* memo = add(view, "mnuVSizeMemo", QStringLiteral("ﾌｫｰﾑの大きさを記憶する(&M)"));
    view->addSeparator();
    QAction* waku = add(view, "mnuVBMPWaku", QStringLiteral("画像の表示枠を変える(&B)..."));
    QAction* time = add(view, "mnuVTime", QStringLiteral("表示時間間隔(&T)..."));
    QAction* zoom = add(view, "mnuVZoom", QStringLiteral("ｽﾞｰﾑ(&Z)..."));
    // The hidden item is still checked from the settings and saved back, so its value survives.
    add(view, "mnuVFix", QStringLiteral("表示画面最適化(&F)"), true)->setVisible(false);
    add(view, "mnuVNextKey", QStringLiteral("表示用右ﾏｳｽ無効(&H)"), true);
    // These are defaults only; applySettings overwrites every check when a picture is loaded.
    fit->setChecked(true);
    aspect->setChecked(true);

    connect(fit, &QAction::triggered, this, [this] { toggleFit(false); });
    connect(fit2, &QAction::triggered, this, [this] { toggleFit(true); });
    connect(aspect, &QAction::triggered, this, [this, memo](bool on) {
        modes_.aspect = on;
        memo->setEnabled(on);
        // Turning aspect on restores a maximised window. In fit-to-window mode it also rescales
        // the client to the picture's proportions before stretching. Turning it off, or turning it
        // on outside that mode, changes no layout.
        if (on && isMaximized())
            showNormal();
        if (!on || !modes_.formFit2)
            return;
        readLayout();
        // Only a normal window has its client rescaled, which matches applyLayout, since it
        // resizes only normal windows.
        if (layout_.normal)
            layout_.client = ZoomScaleProc(layout_.client, PictureSize());
        StretchPictureToWindow(layout_);
        if (layout_.normal && modes_.formCenter)
            CentreWindow(layout_);
        afterLayoutChange();
    });
    connect(bcenter, &QAction::triggered, this, [this](bool on) {
        modes_.bitmapCenter = on;
        if (on) {
            readLayout();
            CentreFrame(layout_);
            applyLayout();
        }
    });
    connect(fcenter, &QAction::triggered, this, [this](bool on) {
        modes_.formCenter = on;
        if (on && isNormal()) {
            readLayout();
            CentreWindow(layout_);
            applyLayout();
        }
    });
    connect(memo, &QAction::triggered, this, [this] {
        ImageViewSettings s;
        // Only the outer width and height are stored here, in twips; the position is stored when
        // the window closes.
        s.FrmPic2Width = TwipsOfPixels(frameGeometry().width(), TwipsPerPixelX());
        s.FrmPic2Height = TwipsOfPixels(frameGeometry().height(), TwipsPerPixelY());
        if (!s.WriteWindowSize(app_.ini))
            qCWarning(lcImageView) << "window size not written";
    });
    connect(waku, &QAction::triggered, this, [this] {
        SizeDlg d(this);
        d.InitTheForm(3);
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        // The dialog starts with the current frame size in millimetres; only an OK result changes
        // the frame, through SetFrameMillimetres.
        d.SetText(0, QString::number(MmOfPixels(layout_.frame.width(), tx)));
        d.SetText(1, QString::number(MmOfPixels(layout_.frame.height(), ty)));
        d.exec();
        bool ok = false, resample = false;
        int w = 0, h = 0;
        d.GetResults(&ok, &w, &h, &resample);
        if (ok)
            SetFrameMillimetres(w, h);
    });
    connect(time, &QAction::triggered, this, [this] {
        timer1_.stop();
        TimeDlg d(app_, this);
        d.exec();
        // The timer restarts only if it is enabled in the settings and the resulting interval is
        // positive.
        ApplyTimerSetting(d.ChosenIntervalMs());
    });
    connect(zoom, &QAction::triggered, this, [this] {
        // The zoom dialog is created once and kept in zoom_, and its callback runs ZoomTo for each
        // factor chosen. A stored position is applied only at creation, and only when both
        // coordinates are stored.
        if (!zoom_) {
            zoom_ = new ZoomDlg([this](double f) { ZoomTo(f); }, this);
            if (settings_.FrmZoomLeft && settings_.FrmZoomTop)
                zoom_->move(PixelsOfTwips(*settings_.FrmZoomLeft, TwipsPerPixelX()),
                    PixelsOfTwips(*settings_.FrmZoomTop, TwipsPerPixelY()));
        }
        zoom_->exec();
        // The keys come back here (Esc closes this window) whatever the dialog did with them.
        raise();
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    connect(add(edit, "mnuESelect", QStringLiteral("選択ﾓｰﾄﾞ(&S)"), true), &QAction::triggered, this,
        &FrmPic2::SetSelectMode);
    connect(add(edit, "mnuEEdit_0", QStringLiteral("ｺﾋﾟｰ(&C)")), &QAction::triggered, this, &FrmPic2::CopyToClipboard);
    add(edit, "mnuEEdit_1", QStringLiteral("削除(&D)"))->setVisible(false);
    add(edit, "mnuEEdit_2", QStringLiteral("復活(&F)"))->setVisible(false);

    // This is a bare action on the menu bar, not a menu, so it acts on a single click.
    QAction* info = menuBar()->addAction(QStringLiteral("情報表示"));
    info->setObjectName(QStringLiteral("mnuInfo"));
    actions_.insert(QStringLiteral("mnuInfo"), info);
    connect(info, &QAction::triggered, this, [this] {
        // Raising the panel keeps it above the picture frame's contents after a toggle.
        statusBar_->setVisible(!statusBar_->isVisible());
        statusBar_->raise();
    });
}

bool FrmPic2::isNormal() const
{
    return !isMinimized() && !isMaximized() && !isFullScreen();
}

QSize FrmPic2::PictureSize() const
{
    return picture_.full;
}

void FrmPic2::readLayout()
{
    // layout_.border is everything between the client area and the outer frame: the menu bar
    // height (inner) plus the window manager's decoration (deco).
    layout_.workArea = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // While work_ is not yet shown its size is not laid out, so the menu bar's size hint stands in
    // for the height above the client.
    const QSize inner = work_->isVisible() ? size() - work_->size() : QSize(0, menuBar()->sizeHint().height());
    QSize deco = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
    // Before the window manager framed this window, its frame is taken to be like the
    // opener's, so the first window does not reach past the work area by its title bar.
    if (deco.isNull())
        if (const QWidget* p = parentWidget(); p && p->isVisible())
            deco = (p->frameGeometry().size() - p->size()).expandedTo(QSize(0, 0));
    layout_.border = inner + deco;
    // A hidden window's client is its size less that estimated menu height.
    layout_.client = work_->isVisible() ? work_->size() : size() - inner;
    layout_.windowPos = isVisible() ? frameGeometry().topLeft() : pos();
    layout_.normal = isNormal();
    layout_.frame = lead1_->geometry();
    layout_.display = lead1_->Display();
    layout_.scrollBars = lead1_->ScrollBarsOn();
}

void FrmPic2::applyLayout()
{
    // guard_ is saved and restored rather than cleared, so a nested call, such as the guarded
    // applySettings inside Load, keeps the outer value.
    const bool old = guard_;
    guard_ = true;
    // Only a normal window is resized and moved; a maximised or minimised one keeps its geometry,
    // and only the frame and display size change.
    if (layout_.normal && !isMinimized() && !isMaximized()) {
        const QSize inner = work_->isVisible() ? size() - work_->size() : QSize(0, menuBar()->sizeHint().height());
        // The stored client plus the current menu-bar height gives the window size to set.
        resize(layout_.client + inner);
        move(layout_.windowPos);
    }
    lead1_->setGeometry(layout_.frame);
    lead1_->SetDisplay(layout_.display, layout_.scrollBars);
    qCDebug(lcImageView) << "layout" << layout_.client << layout_.border << layout_.frame << layout_.display
                         << layout_.scrollBars << size() << work_->size();
    statusBar_->raise();
    guard_ = old;
}

void FrmPic2::afterLayoutChange()
{
    applyLayout();
    // In fit-to-window mode the zoom label shows the stretch factor computed from the new layout.
    if (modes_.formFit2)
        setZoomLabel(StretchZoom(layout_, PictureSize()));
    requestDisplay();
}

void FrmPic2::applySettings()
{
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    settings_ = ImageViewSettings::Read(app_.ini);
    const ImageViewSettings& s = settings_;
    readLayout();
    // Either stored coordinate other than -1 makes both of them apply; both at -1 keep the current
    // position.
    if (s.FrmPic2Left != -1 || s.FrmPic2Top != -1)
        layout_.windowPos = QPoint(PixelsOfTwips(s.FrmPic2Left, tx), PixelsOfTwips(s.FrmPic2Top, ty));
    QRect f = layout_.frame;
    if (s.BitmapLeft)
        f.moveLeft(PixelsOfTwips(*s.BitmapLeft, tx));
    if (s.BitMapTop)
        f.moveTop(PixelsOfTwips(*s.BitMapTop, ty));
    if (s.BitMapWidth)
        f.setWidth(std::max(1, PixelsOfTwips(*s.BitMapWidth, tx)));
    if (s.BitMapHeight)
        f.setHeight(std::max(1, PixelsOfTwips(*s.BitMapHeight, ty)));
    layout_.frame = f;
    modes_.formCenter = s.FormCenter;
    modes_.bitmapCenter = s.BitMapCenter;
    modes_.formFit = s.FormFit;
    // When both fit modes are stored, FormFit wins, so at most one of them is ever on.
    modes_.formFit2 = s.FormFit2 && !s.FormFit;
    modes_.aspect = s.Aspect;
    actions_[QStringLiteral("mnuVFCenter")]->setChecked(modes_.formCenter);
    actions_[QStringLiteral("mnuVBCenter")]->setChecked(modes_.bitmapCenter);
    actions_[QStringLiteral("mnuVFitness")]->setChecked(modes_.formFit);
    actions_[QStringLiteral("mnuVFitness2")]->setChecked(modes_.formFit2);
    actions_[QStringLiteral("mnuVAspect")]->setChecked(modes_.aspect);
    actions_[QStringLiteral("mnuVFix")]->setChecked(s.VFix);
    actions_[QStringLiteral("mnuVSizeMemo")]->setEnabled(modes_.aspect);
    // In form-fit mode the client takes the frame's size. Otherwise a stored outer size becomes
    // the client through setOuter, and the client is kept at 16 x 16 or more.
    if (modes_.formFit) {
        layout_.client = layout_.frame.size();
    } else if (s.FrmPic2Width && s.FrmPic2Height) {
        layout_.setOuter(QSize(PixelsOfTwips(*s.FrmPic2Width, tx), PixelsOfTwips(*s.FrmPic2Height, ty)));
        layout_.client = layout_.client.expandedTo(QSize(16, 16));
    }
    applyLayout();
}

void FrmPic2::stopAnimation()
{
    animTimer_.stop();
    anim_.Close();
}

void FrmPic2::stepAnimation()
{
    QImage frame;
    int delay = 0;
    // The animation stops after a capture, while closing, when Next gives no frame, and when a
    // frame's size differs from the picture's full size the layout was made for.
    if (captured_ || closing_ || !anim_.Next(&frame, &delay) || frame.size() != picture_.full) {
        stopAnimation();
        return;
    }
    // Frames are converted to the same two formats as saved pictures: premultiplied ARGB32 with
    // alpha, RGB32 without.
    picture_.image = frame.convertToFormat(
        frame.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    lead1_->SetPicture(picture_);
    animTimer_.start(delay);
}

// Load resets the window for a new path. It cancels any animation, puts the frame back to the
// design size, and re-reads the settings under guard_ so those resizes skip resizeEvent. It
// restores a stored maximised or minimised state only outside fit-to-window mode.
void FrmPic2::Load(const QString& path)
{
    stopAnimation();
    ready_ = false;
    path_ = path;
    state_.ImageWindowOpen = true;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    lead1_->setGeometry(0, 0, PixelsOfTwips(kDesignFrameW, tx), PixelsOfTwips(kDesignFrameH, ty));
    lead1_->SetDisplay(lead1_->size(), false);
    guard_ = true;
    applySettings();
    if (!modes_.formFit2) {
        // The stored state uses 2 for maximised and 1 for minimised, the same codes saveSettings
        // writes.
        if (settings_.WindowState3 == 2)
            setWindowState(Qt::WindowMaximized);
        else if (settings_.WindowState3 == 1)
            setWindowState(Qt::WindowMinimized);
    }
    guard_ = false;
    if (auto* main = qobject_cast<QWidget*>(parent()))
        setWindowIcon(main->windowIcon());
    else
        setWindowIcon(QApplication::windowIcon());
    selectMode_ = false;
    captured_ = false;

    // The header tells the size at once; the picture itself is decoded in the background.
    ViewPicture head;
    head.path = path;
    loader_.SetUpright(app_.settings.select.ExifRotate);
    // When the header gives a positive size, picture_ becomes a placeholder of that size and the
    // pixels are left to requestDisplay. Otherwise the whole file is decoded here, at once.
    if (GetUprightInfo(path, &head.info, app_.settings.select.ExifRotate) == 0 && head.info.width > 0
        && head.info.height > 0) {
        head.full = QSize(head.info.width, head.info.height);
        head.placeholder = true;
    } else {
        head = DecodeForView(path, QSize(), app_.settings.select.ExifRotate); // icons and MAG pictures: small, and read by content
    }
    picture_ = head;
    // A picture that cannot be shown still marks the window ready, but skips the layout, timer and
    // display request.
    loadFailed_ = !head.shown();
    if (loadFailed_) {
        ready_ = true;
        return;
    }
    readLayout();
    OnWindowResized(layout_, modes_, PictureSize());
    // The display interval comes from the settings; the timer starts only when it is enabled and
    // the interval is positive.
    const int ms = TimerIntervalMs(app_.settings.picView2.DispInterval);
    timer1_.setInterval(ms);
    if (app_.settings.picView2.Timer && ms > 0)
        timer1_.start();
    FitWindowToPicture(layout_, modes_, PictureSize());
    // The frame stays hidden until showPicture receives decoded pixels, so the placeholder is
    // never drawn.
    lead1_->SetPictureVisible(false);
    afterLayoutChange();
    // In fit-to-window mode afterLayoutChange has already set the label to the stretch factor;
    // otherwise the picture is shown at factor 1.
    if (!modes_.formFit2)
        setZoomLabel(1);
}

void FrmPic2::DispImageInfo(const QString& fn)
{
    // Icon files leave the panel values as they were.
    if (ExtensionPart(fn) == QLatin1String("ico"))
        return;
    PictureInfo info;
    if (GetUprightInfo(fn, &info, app_.settings.select.ExifRotate) != 0)
        return;
    labels_[QStringLiteral("lblImgWidth")]->setText(QString::number(info.width));
    labels_[QStringLiteral("lblImgHeight")]->setText(QString::number(info.height));
    labels_[QStringLiteral("lblImgDepth")]->setText(QString::number(info.bits));
    const QString name = FormatName(info.format);
    // When the format has no display name, the file's extension is shown as the type.
    labels_[QStringLiteral("lblImgType")]->setText(name.isEmpty() ? ExtensionPart(fn) : name);
    labels_[QStringLiteral("lblImgZoom")]->setText(QStringLiteral("1"));
}

void FrmPic2::setZoomLabel(double f)
{
    labels_[QStringLiteral("lblImgZoom")]->setText(QString::number(f, 'g', 6));
}

QSize FrmPic2::decodeBox(QSize display) const
{
    const QSize full = PictureSize();
    // An empty box asks the loader for the whole picture. That happens once the display reaches
    // the full width or height. For a 4000 x 3000 picture, a display of 800 x 600 gives an 800 x
    // 600 box, while 4000 x 500 gives the whole picture.
    if (display.width() >= full.width() || display.height() >= full.height())
        return QSize(); // the whole picture
    return display;
}

void FrmPic2::requestDisplay()
{
    if (path_.isEmpty() || captured_ || loadFailed_)
        return;
    // Pixels already held are reused if they are real and cover the display size. Failing that the
    // loader's cache is tried, and failing that an asynchronous request is made, whose result
    // comes back through pictureReady.
    if (!picture_.placeholder && picture_.covers(layout_.display)) {
        lead1_->SetPicture(picture_);
        showPicture(picture_);
        return;
    }
    if (const ViewPicture* p = loader_.Find(path_, layout_.display)) {
        showPicture(*p);
        return;
    }
    loader_.Request(path_, decodeBox(layout_.display));
}

void FrmPic2::pictureReady(const QString& path)
{
    // Results for another path, results after a capture and results during closing are dropped.
    if (path != path_ || captured_ || closing_)
        return;
    if (const ViewPicture* p = loader_.Find(path_, layout_.display))
        showPicture(*p);
}

void FrmPic2::showPicture(const ViewPicture& p)
{
    // first is true only for the first pixels since Load, which alone trigger the notice, the
    // prefetch and the animation.
    const bool first = !ready_;
    picture_ = p;
    // A result without a full size takes the decoded image's size.
    if (picture_.full.isEmpty())
        picture_.full = p.image.size();
    lead1_->SetPicture(picture_);
    lead1_->SetPictureVisible(true);
    ready_ = true;
    if (!first)
        return;
    if (p.notice != ViewPicture::Notice::None) {
        // The loading service words the notices (and lets the user switch them off).
        ImageSurface s;
        int rc = 0;
        // The picture is loaded once more only so the loading service can show its notice; the
        // surface and rc are then discarded.
        LoadPictureToSurface(app_, s, path_, QString(), &rc);
    }
    if (!nextHint_.isEmpty())
        loader_.Prefetch(nextHint_, modes_.formFit2 ? layout_.client : QSize());
    // An animated GIF plays with its own frame delays; the first frame is already on screen.
    if (p.info.format == fmt::kGif && !p.placeholder && anim_.Open(path_)) {
        QImage frame;
        int delay = 0;
        // This first Next uses up the frame already on screen, so the timer waits out that frame's
        // delay before stepAnimation fetches the second one.
        if (anim_.Next(&frame, &delay))
            animTimer_.start(delay);
        else
            stopAnimation();
    }
}

QImage FrmPic2::fullPicture()
{
    // A captured picture, or a real image already at full size, is returned as it is. Otherwise
    // the whole file is decoded synchronously and replaces picture_, so later calls are cheap. A
    // failed decode returns a null image and leaves picture_ unchanged.
    if (captured_ || (!picture_.placeholder && !picture_.image.isNull() && picture_.image.size() == picture_.full))
        return picture_.image;
    BusyCursor busy;
    const ViewPicture whole = DecodeForView(path_, QSize(), app_.settings.select.ExifRotate);
    if (whole.error != 0 || whole.placeholder || whole.image.isNull())
        return QImage();
    picture_ = whole;
    lead1_->SetPicture(picture_);
    return picture_.image;
}

void FrmPic2::ZoomTo(double factor)
{
    // Without a picture on screen the zoom is ignored, label included.
    if (!picture_.shown())
        return;
    readLayout();
    ApplyZoom(layout_, modes_, PictureSize(), factor);
    applyLayout();
    setZoomLabel(factor);
    requestDisplay();
}

void FrmPic2::toggleFit(bool second)
{
    QAction* fit = actions_[QStringLiteral("mnuVFitness")];
    QAction* fit2 = actions_[QStringLiteral("mnuVFitness2")];
    // The fit modes exclude each other: the one just triggered keeps its check and the other is
    // cleared. For example, triggering the second while the first is on gives formFit false and
    // formFit2 true; unchecking either leaves both off.
    modes_.formFit = fit->isChecked() && !second;
    modes_.formFit2 = fit2->isChecked() && second;
    fit->setChecked(modes_.formFit);
    fit2->setChecked(modes_.formFit2);
    if (!picture_.shown())
        return;
    readLayout();
    if (modes_.formFit) {
        ApplyZoom(layout_, modes_, PictureSize(), 1.0);
        setZoomLabel(1);
    } else if (modes_.formFit2) {
        if (modes_.aspect && layout_.normal)
            layout_.client = ZoomScaleProc(layout_.client, PictureSize());
        StretchPictureToWindow(layout_);
    } else {
        // With both fit modes off, the layout stays as it is.
        return;
    }
    afterLayoutChange();
}

void FrmPic2::SetFrameMillimetres(int widthMm, int heightMm)
{
    readLayout();
    layout_.frame.setSize(QSize(PixelsOfMm(widthMm, TwipsPerPixelX()), PixelsOfMm(heightMm, TwipsPerPixelY())));
    // Scroll bars come on when the display is larger than the new frame on either axis.
    layout_.scrollBars = layout_.display.width() > layout_.frame.width()
        || layout_.display.height() > layout_.frame.height();
    if (modes_.bitmapCenter)
        CentreFrame(layout_);
    applyLayout();
}

void FrmPic2::ApplyTimerSetting(int intervalMs)
{
    // A negative interval keeps the current one. After that the timer runs only when it is enabled
    // and the interval is positive.
    if (intervalMs >= 0)
        timer1_.setInterval(intervalMs);
    if (app_.settings.picView2.Timer && timer1_.interval() > 0)
        timer1_.start();
    else
        timer1_.stop();
}

void FrmPic2::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Resizes made under guard_ are ignored, and so are those while closing, before a picture is
    // shown, or outside the normal state.
    if (guard_ || closing_ || !picture_.shown() || !isNormal())
        return;
    readLayout();
    lead1_->SetPictureVisible(false);
    OnWindowResized(layout_, modes_, PictureSize());
    // The window is not recentred while the frame is being dragged with the right button.
    const bool centre = modes_.formCenter && !dragging_;
    if (centre && layout_.normal)
        CentreWindow(layout_), KeepInWorkArea(layout_);
    afterLayoutChange();
    lead1_->SetPictureVisible(true);
}

void FrmPic2::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
}

void FrmPic2::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only the first show schedules the deferred layout.
    if (!firstShow_)
        return;
    firstShow_ = false;
    // The window manager's frame is known only once the window is mapped: lay out again.
    QTimer::singleShot(0, this, [this] {
        if (!picture_.shown() || closing_)
            return;
        readLayout();
        if (layout_.normal && modes_.formCenter && !modes_.formFit)
            CentreWindow(layout_);
        // RelimitToWorkArea runs even when no centring happens, so the first window never starts
        // past the work area.
        RelimitToWorkArea(layout_, modes_);
        applyLayout();
    });
}

void FrmPic2::workAreaChanged()
{
    if (!isVisible() || closing_ || !picture_.shown())
        return;
    readLayout();
    RelimitToWorkArea(layout_, modes_);
    applyLayout();
    requestDisplay();
}

// ---- keys and mouse -------------------------------------------------------------------------

void FrmPic2::closeWith(int key)
{
    // The key is stored in the shared state before closing, for whoever handles the window's
    // close.
    state_.LastViewerKey = key;
    close();
}

void FrmPic2::keyPressEvent(QKeyEvent* e)
{
    // SystemKeyCode maps the Qt key to a viewer code, where 0 means a key the viewer does not
    // handle.
    int code = SystemKeyCode(e->key());
    const bool arrow = e->key() == Qt::Key_Right || e->key() == Qt::Key_Left;
    if (arrow && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        // Right and Left step on like the sequence keys while the picture fits; else they scroll.
        if (layout_.scrollBars && lead1_->horizontalScrollBar()->maximum() > 0) {
            // A single step of the horizontal bar replaces the picture step while the picture is
            // wider than the frame.
            lead1_->horizontalScrollBar()->triggerAction(
                e->key() == Qt::Key_Right ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
            return;
        }
        code = e->key() == Qt::Key_Right ? viewerkey::kNext : viewerkey::kPrevious;
    }
    // When a stepper is set, next and previous never close the window. If the stepper returns
    // false the key is swallowed and the picture stays.
    if (stepper_ && (code == viewerkey::kNext || code == viewerkey::kPrevious)) {
        // An opener that steps through its own pictures keeps this window open.
        QString next, caption;
        if (stepper_(code == viewerkey::kNext ? 1 : -1, &next, &caption)) {
            Load(next);
            DispImageInfo(next);
            setWindowTitle(caption);
        }
        return;
    }
    // Keys without a viewer code get QMainWindow's default handling.
    if (code == 0) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    // The key is recorded before the action, for every viewer key, even those that end in no
    // action.
    state_.LastViewerKey = code;
    switch (ActionOfViewerKey(code)) {
    case ViewerKeyAction::Minimise:
        if (!isMinimized())
            showMinimized();
        break;
    case ViewerKeyAction::Close:
        close();
        break;
    case ViewerKeyAction::ToggleTimer:
        if (timer1_.isActive())
            timer1_.stop();
        else if (timer1_.interval() > 0)
            timer1_.start();
        // The setting follows the timer's real state, so a zero interval leaves it off.
        app_.settings.picView2.Timer = timer1_.isActive();
        break;
    case ViewerKeyAction::StopTimerAndClose:
        timer1_.stop();
        app_.settings.picView2.Timer = false;
        close();
        break;
    case ViewerKeyAction::None:
        break;
    }
}

bool FrmPic2::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove
        || t == QEvent::MouseButtonDblClick;
    if (!mouse)
        return QMainWindow::eventFilter(o, e);
    // Every mouse event on the viewport is consumed, so PictureFrame never sees mouse input.
    if (o == lead1_->viewport()) {
        frameMouse(e);
        return true;
    }
    if (t == QEvent::MouseButtonDblClick) {
        closeWith(viewerkey::kEscape);
        return true;
    }
    // A click on the background or on a caption of the information panel closes the window.
    if (t == QEvent::MouseButtonRelease && (o == work_ || qobject_cast<QLabel*>(o))) {
        close();
        return true;
    }
    return QMainWindow::eventFilter(o, e);
}

void FrmPic2::frameMouse(QEvent* ev)
{
    auto* e = static_cast<QMouseEvent*>(ev);
    const QPoint pos = e->position().toPoint();
    switch (ev->type()) {
    case QEvent::MouseButtonDblClick:
        closeWith(viewerkey::kEscape);
        return;
    case QEvent::MouseButtonPress:
        // lastButton_ stores 1 for left, 2 for right and 4 for any other button; a left release
        // acts only after a left press.
        lastButton_ = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
        if (e->button() == Qt::RightButton) {
            // By default the right button closes with the previous key. With the item checked it
            // starts dragging the frame instead.
            if (!actions_[QStringLiteral("mnuVNextKey")]->isChecked()) {
                closeWith(viewerkey::kPrevious);
                return;
            }
            dragging_ = true;
            grab_ = pos;
            return;
        }
        // The anchor is taken in display coordinates, and any old outline is cleared.
        anchor_ = lead1_->ToDisplay(pos);
        lead1_->SetOutline(QRect());
        return;
    case QEvent::MouseMove:
        if (dragging_) {
            readLayout();
            // The frame moves by the cursor's offset from grab_. Since the viewport moves with the
            // frame, the grab point stays under the cursor: a grab at (10, 10) with the cursor at
            // (15, 12) moves the frame by (5, 2).
            layout_.frame.translate(pos - grab_);
            lead1_->move(layout_.frame.topLeft());
            return;
        }
        if (selectMode_ && (e->buttons() & Qt::LeftButton)) {
            SelectRect(anchor_, lead1_->ToDisplay(pos));
            lead1_->SetOutline(hasSelection_ ? QRect(anchor_, current_).normalized() : QRect());
        }
        return;
    case QEvent::MouseButtonRelease:
        if (e->button() == Qt::RightButton && dragging_) {
            dragging_ = false;
            // A finished drag turns off window centring and its menu check.
            modes_.formCenter = false;
            actions_[QStringLiteral("mnuVFCenter")]->setChecked(false);
            return;
        }
        if (e->button() != Qt::LeftButton)
            return;
        if (selectMode_) {
            SelectRect(anchor_, lead1_->ToDisplay(pos));
            lead1_->SetOutline(hasSelection_ ? QRect(anchor_, current_).normalized() : QRect());
            return;
        }
        // A left click inside the viewport outside select mode closes with the next key.
        if (lastButton_ == 1 && lead1_->viewport()->rect().contains(pos))
            closeWith(viewerkey::kNext);
        return;
    default:
        return;
    }
}

// ---- selection and copy ---------------------------------------------------------------------

void FrmPic2::SetSelectMode(bool on)
{
    selectMode_ = on;
    actions_[QStringLiteral("mnuESelect")]->setChecked(on);
    lead1_->viewport()->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
    // Switching the mode either way drops the current selection and its outline.
    hasSelection_ = false;
    lead1_->SetOutline(QRect());
}

void FrmPic2::SelectRect(QPoint a, QPoint b)
{
    anchor_ = a;
    current_ = b;
    // A drag with zero width or zero height is no selection.
    hasSelection_ = a.x() != b.x() && a.y() != b.y();
}

QRect FrmPic2::Selection() const
{
    if (!selectMode_ || !hasSelection_)
        return QRect();
    const QRect shown(QPoint(std::min(anchor_.x(), current_.x()), std::min(anchor_.y(), current_.y())),
        QSize(std::abs(current_.x() - anchor_.x()), std::abs(current_.y() - anchor_.y())));
    // Taken in picture pixels, so a zoomed or stretched picture copies what was outlined.
    return DisplayToPicture(shown, layout_.display.isEmpty() ? PictureSize() : lead1_->Display(), PictureSize());
}

void FrmPic2::CopyToClipboard()
{
    BusyCursor busy;
    QImage img;
    if (!selectMode_) {
        // Outside select mode the whole full-size picture is copied. In select mode an empty
        // selection copies nothing.
        img = fullPicture();
    } else {
        const QRect sel = Selection();
        if (sel.isEmpty())
            return;
        img = fullPicture().copy(sel);
    }
    if (!img.isNull())
        QGuiApplication::clipboard()->setImage(img);
}

// ---- saves and capture ----------------------------------------------------------------------

double FrmPic2::zoomPercent() const
{
    // Without a zoom dialog the zoom is taken as 100%.
    return zoom_ ? zoom_->Percent() : 100.0;
}

QImage FrmPic2::pictureToSave(const QString& selectionQuestion)
{
    const QRect sel = Selection();
    if (!sel.isEmpty()) {
        // Any answer but Yes saves nothing, since the caller gets a null image.
        if (app_.prompter.Ask(selectionQuestion, Buttons::YesNoCancel, Icon::Exclamation, Title()) != Answer::Yes)
            return QImage();
        return fullPicture().copy(sel);
    }
    const QImage whole = fullPicture();
    const double z = zoomPercent();
    // At 100% the full picture is saved without resampling; a null picture is passed on as it is.
    if (whole.isNull() || z == 100.0)
        return whole;
    ImageSurface s;
    s.SetImage(whole);
    const QSize size = SavedSize(whole.size(), z);
    if (const int rc = s.Resample(size.width(), size.height(), 0); rc != 0) {
        app_.prompter.Ask(ImagingErrorMessage(rc), Buttons::Ok, Icon::None, QString::fromUtf16(kSaveErrorTitle));
        return QImage();
    }
    return s.Image();
}

bool FrmPic2::writePicture(const QImage& out, const QString& path, const PictureSaveParams& params)
{
    int rc = 0, trashError = 0;
    bool trashed = false;
    {
        BusyCursor busy;
        rc = SavePictureKeepingOld(out, path, params, &trashed, &trashError);
    }
    if (rc != 0) {
        app_.prompter.Ask(SaveFailureText(rc, trashError), Buttons::Ok, Icon::None, QString::fromUtf16(kSaveErrorTitle));
        return false;
    }
    if (trashed)
        statusBar()->showMessage(OldVersionTrashedNote(path));
    // The loader's cached decode of the path is dropped so a later view reads the new file.
    loader_.Forget(path);
    saved_ = true; // the main list shows the file's new size or the new file
    return true;
}

void FrmPic2::OverwriteSave()
{
    // After a capture the target is an untitled file with no file information: nothing is saved.
    if (captured_ || path_.isEmpty())
        return;
    PictureInfo info;
    {
        BusyCursor busy;
        // A file whose information cannot be read is left alone.
        if (GetFileInfo(path_, &info) != 0)
            return;
    }
    const PictureSaveParams params = ParamsOfFile(info);
    if (params.format == 0)
        return;
    // The whole picture at 100% zoom is not written again.
    if (OverwriteChangesNothing(zoomPercent(), !Selection().isEmpty()))
        return;
    stopAnimation(); // the frame on screen is what is saved
    const QImage out = pictureToSave(QStringLiteral("選択部分を上書き保存します"));
    if (out.isNull() || !writePicture(out, path_, params))
        return;
    // The window now holds the picture as saved.
    picture_.full = out.size();
    picture_.image = out.convertToFormat(out.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    picture_.info.width = out.width();
    picture_.info.height = out.height();
    lead1_->SetPicture(picture_);
}

void FrmPic2::SaveAs()
{
    // After a capture the suggested name is the untitled name set by Capture, since path_ still
    // names the old file.
    const QString current = captured_ ? app_.core.CurrentFileName : FileNamePart(path_);
    FileDialogRequest req;
    req.title = QStringLiteral("名前を付けて保存");
    req.folder = path_.isEmpty() ? app_.browser.list.ListFolder : DirectoryPart(path_);
    req.fileName = current;
    req.filter = SaveAsFilter(current);
    req.filterIndex = 0;
    const auto chosen = app_.prompter.SaveFile(req);
    if (!chosen || chosen->path.isEmpty())
        return;
    PictureSaveParams params;
    // The format comes from the chosen name; depth 24 and quality 2 are used for every save-as.
    params.format = SaveAsFormat(app_.types, chosen->path);
    params.bits = 24;
    params.quality = 2;
    const QImage out = pictureToSave(QStringLiteral("選択部分を保存します"));
    if (!out.isNull())
        (void)writePicture(out, chosen->path, params);
}

void FrmPic2::Capture()
{
    stopAnimation();
    BusyCursor busy;
    readLayout();
    // The frame size is kept only before the first capture, so repeated captures still save the
    // original frame in saveSettings.
    if (!captured_)
        frameBeforeCapture_ = layout_.frame.size();
    lead1_->SetPictureVisible(false);
    setWindowTitle(QStringLiteral("実サイズ画像（無題)"));
    app_.core.CurrentFileName = QStringLiteral("無題");
    ImageSurface s;
    const int rc = s.CaptureScreen();
    // Even after a failed capture the window is marked captured and untitled, and the old picture
    // stays.
    if (rc != 0) {
        app_.prompter.Ask(ImagingErrorMessage(rc), Buttons::Ok, Icon::None, QStringLiteral("ｷｬﾌﾟﾁｬｰ ｴﾗｰ"));
    } else {
        ViewPicture p;
        p.image = s.Image().convertToFormat(QImage::Format_RGB32);
        p.full = p.image.size();
        p.info.width = p.full.width();
        p.info.height = p.full.height();
        p.info.bits = 24;
        picture_ = p;
        lead1_->SetPicture(picture_);
        // The captured picture is shown at real size in a frame that fills the client, with scroll
        // bars on.
        layout_.frame = QRect(QPoint(0, 0), layout_.client);
        layout_.display = p.full;
        layout_.scrollBars = true;
        applyLayout();
    }
    captured_ = true;
    SetSelectMode(false);
    lead1_->SetPictureVisible(true);
}

// ---- closing --------------------------------------------------------------------------------

void FrmPic2::saveSettings()
{
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    ImageViewSettings s = settings_;
    QRect frame = lead1_->geometry();
    // After a capture the frame size from before the capture is stored, not the capture's frame.
    if (captured_ && frameBeforeCapture_.isValid())
        frame.setSize(frameBeforeCapture_);
    const QRect outer = frameGeometry();
    s.FrmPic2Left = TwipsOfPixels(outer.left(), tx);
    s.FrmPic2Top = TwipsOfPixels(outer.top(), ty);
    s.FrmPic2Width = TwipsOfPixels(outer.width(), tx);
    s.FrmPic2Height = TwipsOfPixels(outer.height(), ty);
    s.BitmapLeft = TwipsOfPixels(frame.left(), tx);
    s.BitMapTop = TwipsOfPixels(frame.top(), ty);
    s.BitMapWidth = TwipsOfPixels(frame.width(), tx);
    s.BitMapHeight = TwipsOfPixels(frame.height(), ty);
    s.BitMapCenter = modes_.bitmapCenter;
    s.FormCenter = modes_.formCenter;
    s.FormFit = modes_.formFit;
    s.FormFit2 = modes_.formFit2;
    s.Aspect = modes_.aspect;
    // The state codes match the ones Load reads: 1 for minimised, 2 for maximised, 0 otherwise.
    s.WindowState3 = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    s.VFix = actions_[QStringLiteral("mnuVFix")]->isChecked();
    if (!s.WriteOnClose(app_.ini))
        qCWarning(lcImageView) << "image window settings not written";
    // The zoom dialog's position is written separately, and only if the dialog was ever created.
    if (zoom_) {
        ImageViewSettings z;
        z.FrmZoomLeft = TwipsOfPixels(zoom_->pos().x(), tx);
        z.FrmZoomTop = TwipsOfPixels(zoom_->pos().y(), ty);
        if (!z.WriteZoomPosition(app_.ini))
            qCWarning(lcImageView) << "zoom dialog position not written";
    }
}

void FrmPic2::closeEvent(QCloseEvent* e)
{
    // A repeated close is accepted at once, without saving the settings a second time.
    if (closing_) {
        e->accept();
        return;
    }
    // closing_ is set first, so resizes, animation steps and loader results during teardown are
    // ignored.
    closing_ = true;
    timer1_.stop();
    stopAnimation();
    saveSettings();
    state_.ImageWindowOpen = false;
    if (zoom_) {
        zoom_->hide();
        zoom_->deleteLater();
    }
    e->accept();
    emit Closed();
}

} // namespace nubo
