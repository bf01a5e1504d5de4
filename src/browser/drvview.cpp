/*
 * Main window that, for now, shows the current folder in a central label and offers Quit and About
 * menus. Load runs the startup steps in order: it records the screen size, loads settings,
 * restores geometry, picks a start folder (falling back to WindowsDir on error), prepares the
 * cache and work folders and shows the folder. The settings are shared through AppContext. On
 * close, closeEvent clears the cache when so configured and writes the window's state and last
 * folder back to the "PicView" section, once only.
 */
#include "browser/drvview.h"

#include "core/aboutdlg.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/startup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

namespace nubo {

DrvView::DrvView(AppContext& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("DrvView"));
    setWindowTitle(QStringLiteral("クヌア (ヌボ)"));
    folderLabel_ = new QLabel(this);
    setCentralWidget(folderLabel_);
    buildMenus();
}

void DrvView::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* quit = file->addAction(QStringLiteral("終了(&X)"));
    quit->setObjectName(QStringLiteral("mnuQuit"));
    // Quit goes through close(), so it takes the same closeEvent path (cache clearing and saving)
    // as closing the window.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* about = help->addAction(QStringLiteral("クヌアについて(&A)"));
    about->setObjectName(QStringLiteral("mnuHAbout"));
    connect(about, &QAction::triggered, this, [this] {
        // The dialog lives on the stack and exec blocks until it is closed.
        About box(app_, this);
        box.exec();
    });
}

void DrvView::applyGeometry()
{
    const PicViewSettings& pv = app_.settings.picView;
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    // Settings store position and size in twips; dividing by the twips-per-pixel factors turns
    // them into pixels.
    setGeometry(RoundEven(pv.DrvViewLeft / tx), RoundEven(pv.DrvViewTop / ty), RoundEven(pv.DrvViewWidth / tx),
        RoundEven(pv.DrvViewHeight / ty));
    // Uses the same codes that StoredWindowState writes: 2 maximised, 1 minimised, anything else
    // leaves the window normal. The geometry is set first so the stored rectangle applies before
    // the state changes.
    if (pv.Windowstate1 == 2)
        setWindowState(Qt::WindowMaximized);
    else if (pv.Windowstate1 == 1)
        setWindowState(Qt::WindowMinimized);
}

void DrvView::Load()
{
    loading_ = true;
    TraceMessage(app_, QStringLiteral("メイン画面をロードします"));
    // Screen facts are recorded only when a primary screen exists; otherwise the previous values
    // stay.
    if (const QScreen* s = QApplication::primaryScreen()) {
        app_.core.ScreenWidthPixels = s->geometry().width();
        app_.core.ScreenHeightPixels = s->geometry().height();
        app_.core.ScreenColorBits = s->depth();
    }
    app_.core.ProgressThreshold = 80;
    app_.LoadSettings();
    applyGeometry();
    TraceMessage(app_, QStringLiteral("メイン画面をロードを続けます"));
    TraceMessage(app_, QStringLiteral("ﾄﾞﾗｲﾌﾞのﾀｲﾌﾟを取得しﾄﾞﾗｲﾌﾞｲﾒｰｼﾞをﾛｰﾄﾞします"));
    TraceMessage(app_, QStringLiteral("初期ファイルを読み込みます"));

    QString path = ChooseStartFolder(app_.core.WindowsDir, app_.settings.env, app_.settings.picView.EndDir);
    // A nonzero result means the chosen folder cannot be used. Missing folders (ErrPathNotFound)
    // fall back without any message, while other errors tell the user first.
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
        // Every error path ends here, so Load never goes on with a folder that failed the check.
        path = app_.core.WindowsDir;
    }
    // The cache and work folders are made sure of before the first listing.
    EnsureCacheFolder(app_.core.ProgramDir, app_.settings.env);
    EnsureWorkFolder(app_.core.ProgramDir, app_.settings.env);
    ShowFolder(path);
    loading_ = false;
}

void DrvView::ShowFolder(const QString& folder)
{
    currentFolder_ = WithoutTrailingSlash(folder);
    folderLabel_->setText(currentFolder_);
}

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
    // Batch brackets group every write of this section into a single store.
    ini.BeginBatch();
    const int state = StoredWindowState();
    // The rectangle is written only while the window is normal. Minimised or maximised geometry
    // would overwrite the rectangle the window should return to, so the last normal one stays in
    // the file.
    if (state == 0) {
        const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
        const QRect g = geometry();
        ini.WriteIniInt(sec, QStringLiteral("DrvViewLeft"), RoundEven(g.x() * tx));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewTop"), RoundEven(g.y() * ty));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewWidth"), RoundEven(g.width() * tx));
        ini.WriteIniInt(sec, QStringLiteral("DrvViewHeight"), RoundEven(g.height() * ty));
    }
    ini.WriteIniInt(sec, QStringLiteral("DrvListID"), app_.settings.picView.DrvListID);
    ini.WriteIniInt(sec, QStringLiteral("Windowstate1"), state);
    ini.WriteIniString(sec, QStringLiteral("EndDir"), currentFolder_);
    ini.WriteIniString(sec, QStringLiteral("PicCount"), MenuFlag(app_.settings.picView.PicCount));
    ini.WriteIniString(sec, QStringLiteral("ToolBar"), MenuFlag(app_.settings.picView.ToolBar));
    ini.EndBatch();
}

void DrvView::closeEvent(QCloseEvent* e)
{
    // QApplication::closeAllWindows can send another close to this window. The flag keeps the
    // cache clearing and the save to the first time only.
    if (!closed_) {
        closed_ = true;
        // A ClearTime of 0 means the cache is cleared on every exit.
        if (app_.settings.select.ClearTime == 0)
            ClearCache(app_, 0);
        saveSettings();
    }
    e->accept();
    QApplication::closeAllWindows();
}

} // namespace nubo
