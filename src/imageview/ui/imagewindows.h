#pragma once
#include "imageview/ui/frmpic2.h"
#include "imageview/viewloader.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace nubo {

class AppContext;

// Opens the image window for every opener and keeps what the windows share: the key that
// closed the last one, and the decoder that keeps the next picture of a sequence ready.
// The main window and the command line use ShowImageWindow, the catalog ImageDisplay.
class ImageWindows : public QObject {
    Q_OBJECT
public:
    ImageWindows(AppContext& app, QWidget* mainWindow);

    // The main window's opener: caption "実サイズ画像 [No.n:path]", or with an archive's path
    // as label "実サイズ画像 [No.n:label(name)]". Modal shows return the key that closed it.
    int ShowImageWindow(const QString& path, const QString& label, int number, bool modal);
    // The catalog's opener: caption "実サイズ画像（No.n:path)". nextHint: the picture a step
    // forward would show, decoded ahead while this one is looked at.
    // step: the catalog's next (+1) or previous (-1) picture, for the sequence keys.
    int ImageDisplay(const QString& path, int entryNumber, bool modal, const QString& nextHint = QString(),
        std::function<bool(int step, QString* path, int* entry)> step = {});
    // Any other opener (album editor, conversion): the caption as given.
    int Open(const QString& path, const QString& caption, bool modal, const QString& nextHint = QString());

    // Called after a window that saved a file has closed (the main list is rebuilt).
    void SetListRebuild(std::function<void()> f) { rebuild_ = std::move(f); }
    // The picture after a row of the main list (number = row + 1), for decoding ahead.
    void SetNextOf(std::function<QString(int number)> f) { nextOf_ = std::move(f); }

    // Closes the window when one is open (its settings are written).
    void CloseWindow();
    FrmPic2* Window() const { return window_; }
    ImageViewState& State() { return state_; }
    ViewLoader& Loader() { return loader_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    AppContext& app_;
    QWidget* main_;
    ViewLoader loader_;
    ImageViewState state_;
    QPointer<FrmPic2> window_;
    std::function<void()> rebuild_;
    std::function<QString(int)> nextOf_;
    FrmPic2::Stepper pendingStepper_;
};

} // namespace nubo
