#pragma once
#include "imageview/viewloader.h"

#include <QAbstractScrollArea>
#include <QRect>

namespace nubo {

// The picture frame (`Lead1`): draws the picture at its display size, scrolled when the frame
// is smaller, redrawing only what the viewport shows; and the selection outline.
class PictureFrame : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PictureFrame(QWidget* parent = nullptr);

    void SetPicture(const ViewPicture& p);
    void ClearPicture();
    const ViewPicture& Picture() const { return picture_; }
    void SetDisplay(QSize display, bool scrollBars);
    QSize Display() const { return display_; }
    bool ScrollBarsOn() const { return scrollBars_; }
    // The picture hidden (while the window lays itself out) or shown.
    void SetPictureVisible(bool on);
    // The outline in display coordinates; an empty rectangle hides it.
    void SetOutline(const QRect& r);
    // A point of the viewport in display coordinates.
    QPoint ToDisplay(QPoint viewportPoint) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateBars();

    ViewPicture picture_;
    QSize display_;
    bool scrollBars_ = false;
    bool visible_ = true;
    QRect outline_;
    QImage reduced_; // the picture at the display size when shown smaller than decoded
    QSize reducedFor_;
};

} // namespace nubo
