/*
 * Opens the one image window and routes its outcome back to the caller. ShowImageWindow and
 * ImageDisplay build a caption and pass it to Open. Open closes any window already open and
 * creates a FrmPic2 that deletes itself on close. It hands that window the next-picture hint and
 * any stepper ImageDisplay staged, then loads the picture and its information. A non-modal open
 * returns at once, while a modal one runs a local event loop until the window closes or is
 * destroyed, then returns the key left in the shared state.
 */
#include "imageview/ui/imagewindows.h"

#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/paths.h"

#include <QCloseEvent>
#include <QEventLoop>

#include <utility>

namespace nubo {

ImageWindows::ImageWindows(AppContext& app, QWidget* mainWindow)
    : QObject(mainWindow)
    , app_(app)
    , main_(mainWindow)
{
    if (main_)
        main_->installEventFilter(this);
}

bool ImageWindows::eventFilter(QObject* o, QEvent* e)
{
    // The main window closes the image window with it, so its settings are written.
    if (o == main_ && e->type() == QEvent::Close)
        CloseWindow();
    return QObject::eventFilter(o, e);
}

void ImageWindows::CloseWindow()
{
    if (window_)
        window_->close();
}

int ImageWindows::ShowImageWindow(const QString& path, const QString& label, int number, bool modal)
{
    const QString shown
        = label.isEmpty() ? DisplayName(path) : label + QLatin1Char('(') + DisplayName(FileNamePart(path)) + QLatin1Char(')');
    const QString caption = QStringLiteral("実サイズ画像 [No.") + QString::number(number) + QLatin1Char(':') + shown
        + QLatin1Char(']');
    // The next picture is looked up only for modal shows, and only when a lookup was set;
    // otherwise the hint is empty.
    return Open(path, caption, modal, modal && nextOf_ ? nextOf_(number) : QString());
}

namespace {
QString CatalogCaption(const QString& path, int entryNumber)
{
    return QStringLiteral("実サイズ画像（No.") + QString::number(entryNumber) + QLatin1Char(':') + DisplayName(path)
        + QLatin1Char(')');
}
} // namespace

int ImageWindows::ImageDisplay(const QString& path, int entryNumber, bool modal, const QString& nextHint,
    std::function<bool(int step, QString* path, int* entry)> step)
{
    // A stepper is staged only for non-modal windows, and it takes effect only when Open hands it
    // on.
    if (step && !modal) {
        // The sequence keys step through the catalog's pictures in this same window.
        pendingStepper_ = [step](int s, QString* next, QString* caption) {
            int entry = 0;
            if (!step(s, next, &entry))
                return false;
            *caption = CatalogCaption(*next, entry);
            return true;
        };
    }
    return Open(path, CatalogCaption(path, entryNumber), modal, nextHint);
}

int ImageWindows::Open(const QString& path, const QString& caption, bool modal, const QString& nextHint)
{
    CloseWindow(); // there is at most one image window
    app_.core.ImageWindowFile = path;
    auto* w = new FrmPic2(app_, loader_, state_, main_);
    w->setAttribute(Qt::WA_DeleteOnClose);
    window_ = w;
    w->SetNextHint(nextHint);
    // std::exchange empties pendingStepper_, so a stepper staged for one window never carries over
    // to a later open.
    w->SetStepper(std::exchange(pendingStepper_, {}));
    // The window's own pointer is captured, so the list is rebuilt only for the window that did a
    // save-as.
    connect(w, &FrmPic2::Closed, this, [this, w] {
        if (w->Saved() && rebuild_)
            rebuild_();
    });
    w->Load(path);
    w->DispImageInfo(path);
    w->setWindowTitle(caption);
    if (!modal) {
        w->show();
        w->raise();
        w->activateWindow();
        // This returns immediately, so the key is still whatever the previous window left.
        return state_.LastViewerKey;
    }
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Either signal ends the loop.
    connect(w, &FrmPic2::Closed, &loop, &QEventLoop::quit);
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    w->raise();
    w->activateWindow();
    loop.exec();
    return state_.LastViewerKey;
}

} // namespace nubo
