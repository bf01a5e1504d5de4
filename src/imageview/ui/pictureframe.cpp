/*
 * Draws one picture in a scroll area whose range comes from the display size rather than from
 * child widgets. The owner sets the image with SetPicture and its size on screen with SetDisplay.
 * Scrolling and resizing only trigger a repaint. paintEvent draws the part of a reduced copy that
 * lies under the viewport, and that copy is cached until the image or display size changes. A
 * placeholder or null image is painted as a grey area of the display size, and the selection
 * outline is drawn dashed on top in display coordinates.
 */
#include "imageview/ui/pictureframe.h"

#include "imageview/viewgeometry.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace nubo {

PictureFrame::PictureFrame(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // The bars stay off until SetDisplay asks for them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
}

void PictureFrame::SetPicture(const ViewPicture& p)
{
    // The cached reduced copy is dropped only when the image differs by cache key, so setting the
    // same image again keeps it.
    if (p.image.cacheKey() != picture_.image.cacheKey())
        reduced_ = QImage();
    picture_ = p;
    viewport()->update();
}

void PictureFrame::ClearPicture()
{
    reduced_ = QImage();
    picture_ = ViewPicture();
    viewport()->update();
}

void PictureFrame::SetDisplay(QSize display, bool scrollBars)
{
    display_ = display;
    scrollBars_ = scrollBars;
    const Qt::ScrollBarPolicy policy = scrollBars ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    updateBars();
    viewport()->update();
}

void PictureFrame::SetPictureVisible(bool on)
{
    visible_ = on;
    viewport()->update();
}

void PictureFrame::SetOutline(const QRect& r)
{
    outline_ = r;
    viewport()->update();
}

QPoint PictureFrame::ToDisplay(QPoint p) const
{
    // Adds the scroll offset: at scroll (30, 10), viewport point (5, 5) becomes display point (35,
    // 15).
    return p + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void PictureFrame::updateBars()
{
    // With bars off the range is zero, so the picture is always drawn from its top-left corner.
    const QSize range = scrollBars_ ? ScrollRange(display_, viewport()->size()) : QSize(0, 0);
    horizontalScrollBar()->setRange(0, range.width());
    verticalScrollBar()->setRange(0, range.height());
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PictureFrame::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateBars();
}

// The drawing offset is read from the bar values at paint time, so a scroll only needs a repaint.
void PictureFrame::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PictureFrame::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    p.fillRect(e->rect(), QColor(0xC0, 0xC0, 0xC0));
    if (!visible_ || !picture_.shown())
        return;
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (picture_.placeholder || picture_.image.isNull()) {
        p.fillRect(QRect(-scroll, display_).intersected(e->rect()), QColor(192, 192, 192));
        return;
    }
    // Only the part under the viewport is drawn; a reduced picture is reduced once.
    if (reducedFor_ != display_ || reduced_.isNull()) {
        reduced_ = ReducedForDisplay(picture_.image, display_);
        reducedFor_ = display_;
    }
    DrawViewport(p, reduced_, display_, scroll, viewport()->size());
    if (!outline_.isEmpty()) {
        QPen pen(Qt::black, 1, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The rectangle is shrunk by one pixel so the 1-pixel pen stays inside the selection's
        // right and bottom edges.
        p.drawRect(outline_.translated(-scroll).adjusted(0, 0, -1, -1));
    }
}

} // namespace nubo
