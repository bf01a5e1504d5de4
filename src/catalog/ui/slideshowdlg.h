#pragma once
#include "catalog/slideshow.h"
#include "core/ui/dialogbase.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QTimer>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace nubo {

class AppContext;

// "ｽﾗｲﾄﾞｵﾌﾟｼｮﾝ".
class SlideDlg : public DialogBase {
    Q_OBJECT
public:
    SlideDlg(AppContext& app, int startPosition, QWidget* parent = nullptr);
    SlideShowOptions Options() const;
    int StartPosition() const;
    bool Cancelled() const { return cancelled_; }

    QCheckBox* Check1;
    QCheckBox* Check2[3];
    QLineEdit* Text1;
    QRadioButton* Option2[4];
    QRadioButton* Option3[3];
    QLineEdit* Text2[2];
    QLineEdit* Text3;
    QPushButton *cmdSize, *cmdOK, *cmdcancel;

private:
    void onOk();
    AppContext& app_;
    SlideShowOptions o_;
    QButtonGroup *g2_, *g3_;
    bool cancelled_ = false;
};

// "ｽｸﾘｰﾝの位置と大きさ": the user drags and sizes the show area.
class ScreenSize : public DialogBase {
    Q_OBJECT
public:
    ScreenSize(AppContext& app, QWidget* parent = nullptr);
    QLabel* Label1;
    QPushButton* cmdOK;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void done(int r) override;

private:
    AppContext& app_;
};

// "スクリーン": the black show window.
class ScreenDlg : public DialogBase, public SlideClock {
    Q_OBJECT
public:
    ScreenDlg(AppContext& app, QList<SlidePicture> pictures, const SlideShowOptions& options, int startPosition,
        SlidePaging paging, QWidget* parent = nullptr);
    ~ScreenDlg() override;
    SlideShow& Show() { return *show_; }
    // Places the window for the size rule and runs the show.
    int Run();

    void Start(int milliseconds) override;
    void Stop() override;
    bool Active() const override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    void display(int position);
    void prefetch(int position);
    void fit();
    void openOptions();
    AppContext& app_;
    SlideShowOptions o_;
    std::unique_ptr<SlideShow> show_;
    QTimer timer_;
    QImage picture_; // as decoded
    QImage shown_; // resampled to picRect_
    QRect picRect_;
    QHash<int, QFuture<QImage>> ahead_; // pictures decoded in the background
};

// "ｽﾗｲﾄﾞ(&S)...": the options and the show; the catalog entries marked during the show.
// Empty when nothing ran.
QList<int> RunSlideShow(AppContext& app, const SlideSource& source, QWidget* parent);

} // namespace nubo
