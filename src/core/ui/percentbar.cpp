/*
 * Holds done and total counts, repaints on each set, and paints the bar with DrawPercentBar inside
 * a frame.
 */
#include "core/ui/percentbar.h"

#include "core/routines.h"

#include <QPainter>

namespace nubo {

PercentBar::PercentBar(QWidget* parent)
    : QWidget(parent)
{
    setMinimumHeight(18);
}

void PercentBar::set(int done, int total)
{
    done_ = done;
    total_ = total;
    update();
}

void PercentBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setBackground(palette().window());
    // Shrinking by one keeps the frame's right and bottom edges inside the widget.
    DrawPercentBar(p, rect().adjusted(0, 0, -1, -1), done_, total_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace nubo
