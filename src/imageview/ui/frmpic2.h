#pragma once
#include "imageview/gifanimation.h"
#include "imageview/savepolicy.h"
#include "imageview/viewgeometry.h"
#include "imageview/viewloader.h"
#include "imageview/viewsettings.h"
#include "imageview/ui/zoomdlg.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QLabel;
class QMenu;

namespace nubo {

class AppContext;
class PictureFrame;

// State the image windows share with their openers.
struct ImageViewState {
    int LastViewerKey = 0;  // the key that closed the last image window
    bool ImageWindowOpen = false;
};

// The image window (`frmPic2`): one picture at real size, fitted or zoomed, with its
// information panel, selection and copy, the saves, screen capture and the auto-advance timer.
class FrmPic2 : public QMainWindow {
    Q_OBJECT
public:
    FrmPic2(AppContext& app, ViewLoader& loader, ImageViewState& state, QWidget* parent = nullptr);
    ~FrmPic2() override;

    // The load sequence: settings, then the picture (decoded in the background).
    void Load(const QString& path);
    // Fills the information panel from the file's header (nothing for icons).
    void DispImageInfo(const QString& fn);
    // A picture to decode in the background once the current one is shown.
    void SetNextHint(const QString& path) { nextHint_ = path; }
    // Set by an opener whose pictures the sequence keys step through in this window: hands
    // back the picture one step along (+1 next, -1 previous) and the caption; false at an end.
    using Stepper = std::function<bool(int step, QString* path, QString* caption)>;
    void SetStepper(Stepper s) { stepper_ = std::move(s); }

    // True after a save-as (the opener rebuilds the main list).
    bool Saved() const { return saved_; }
    const ViewLayout& Layout() const { return layout_; }
    const ViewModes& Modes() const { return modes_; }
    QSize PictureSize() const;
    QAction* MenuItem(const QString& name) const { return actions_.value(name); }
    PictureFrame* Lead1() const { return lead1_; }
    QWidget* StatusPanel() const { return statusBar_; }
    QLabel* InfoLabel(const QString& name) const;
    QTimer* Timer1() { return &timer1_; }
    // The frame timer of an animated GIF (inactive for still pictures).
    QTimer* AnimationTimer() { return &animTimer_; }
    ZoomDlg* ZoomDialog() const { return zoom_; }
    // The selection in picture pixels; empty when there is none.
    QRect Selection() const;
    // True once the picture asked for is on screen (decoded or a placeholder).
    bool PictureReady() const { return ready_; }

    // The commands of the menus.
    void ZoomTo(double factor);
    void CopyToClipboard();
    void OverwriteSave();
    void SaveAs();
    void Capture();
    void SetSelectMode(bool on);
    // The selection drawn from a to b (display coordinates), as a mouse drag does it.
    void SelectRect(QPoint a, QPoint b);
    void SetFrameMillimetres(int widthMm, int heightMm);
    // The interval dialog's outcome; applied as the menu command does.
    void ApplyTimerSetting(int intervalMs);

signals:
    void Closed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    void buildPanel();
    void applySettings();
    void applyLayout();
    void readLayout();
    void pictureReady(const QString& path);
    void showPicture(const ViewPicture& p);
    void requestDisplay();
    void afterLayoutChange();
    QImage fullPicture();
    QImage pictureToSave(const QString& selectionQuestion);
    bool writePicture(const QImage& out, const QString& path, const PictureSaveParams& params);
    QSize decodeBox(QSize display) const;
    void toggleFit(bool second);
    void saveSettings();
    void frameMouse(QEvent* e);
    void setZoomLabel(double f);
    bool isNormal() const;
    double zoomPercent() const;
    void closeWith(int key);

    AppContext& app_;
    ViewLoader& loader_;
    ImageViewState& state_;
    ImageViewSettings settings_;
    ViewModes modes_;
    ViewLayout layout_;
    QString path_;
    QString nextHint_;
    ViewPicture picture_;
    bool ready_ = false;
    bool loadFailed_ = false;
    QWidget* work_ = nullptr;
    PictureFrame* lead1_ = nullptr;
    QWidget* statusBar_ = nullptr;
    QMap<QString, QLabel*> labels_;
    QMap<QString, QAction*> actions_;
    QTimer timer1_;
    QPointer<ZoomDlg> zoom_;
    bool guard_ = false;
    bool selectMode_ = false;
    bool hasSelection_ = false;
    QPoint anchor_, current_;
    int lastButton_ = 0;
    bool dragging_ = false;
    QPoint grab_;
    bool captured_ = false;
    QSize frameBeforeCapture_;
    bool saved_ = false;
    bool closing_ = false;
    bool firstShow_ = true;
    Stepper stepper_;
    GifAnimation anim_;
    QTimer animTimer_;
    void stepAnimation();
    void stopAnimation();
    void workAreaChanged();
};

} // namespace nubo
