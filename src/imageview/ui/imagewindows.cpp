#include "imageview/ui/imagewindows.h"

#include "core/appcontext.h"
#include "core/paths.h"

#include <QCloseEvent>
#include <QEventLoop>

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
    const QString shown = label.isEmpty() ? path : label + QLatin1Char('(') + FileNamePart(path) + QLatin1Char(')');
    const QString caption = QStringLiteral("実サイズ画像 [No.") + QString::number(number) + QLatin1Char(':') + shown
        + QLatin1Char(']');
    return Open(path, caption, modal, modal && nextOf_ ? nextOf_(number) : QString());
}

int ImageWindows::ImageDisplay(const QString& path, int entryNumber, bool modal, const QString& nextHint)
{
    const QString caption = QStringLiteral("実サイズ画像（No.") + QString::number(entryNumber) + QLatin1Char(':') + path
        + QLatin1Char(')');
    return Open(path, caption, modal, nextHint);
}

int ImageWindows::Open(const QString& path, const QString& caption, bool modal, const QString& nextHint)
{
    CloseWindow(); // there is at most one image window
    app_.core.ImageWindowFile = path;
    auto* w = new FrmPic2(app_, loader_, state_, main_);
    w->setAttribute(Qt::WA_DeleteOnClose);
    window_ = w;
    w->SetNextHint(nextHint);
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
        return state_.LastViewerKey;
    }
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(w, &FrmPic2::Closed, &loop, &QEventLoop::quit);
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    w->raise();
    w->activateWindow();
    loop.exec();
    return state_.LastViewerKey;
}

} // namespace nubo
