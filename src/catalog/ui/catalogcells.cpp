/*
 * Builds and drives the grid of cell widgets for the catalog; each cell is a raised frame holding
 * a hidden picture label and a caption. Ensure creates cells as needed and shows only the
 * requested count. Place moves them to their grid origins. Paint copies colours and caption text
 * from the model whenever it emits CellsChanged, and ShowThumbnail centres a picture in its cell.
 * Geometry is given in twips and converted through px. Mouse events on any part of a cell are
 * caught by the event filter and become Clicked and DoubleClicked with a 1-based cell number.
 */
#include "catalog/ui/catalogcells.h"

#include "catalog/cataloggrid.h"
#include "catalog/catalogmodel.h"
#include "core/routines.h"
#include "core/ui/fittedtext.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <utility>

namespace nubo {

namespace {

int px(double twips, bool horizontal = true)
{
    // Halves round to even; for example, 1380 twips at 15 twips per pixel give 92 pixels.
    return RoundEven(twips / (horizontal ? TwipsPerPixelX() : TwipsPerPixelY()));
}

void setColours(QWidget* w, const QColor& background, const QColor& text)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
    // Without auto-fill the Window colour would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

} // namespace

CatalogCells::CatalogCells(CatalogModel& model, QWidget* area)
    : QObject(area)
    , model_(model)
    , area_(area)
{
    connect(&model_, &CatalogModel::CellsChanged, this, &CatalogCells::Paint);
}

void CatalogCells::Ensure(int count)
{
    const int cw = px(kCellWidth), ch = px(kCellHeight, false);
    // Cells are only ever added. Those beyond count are hidden, not deleted, and are reused later.
    while (cells_.size() < count) {
        const int i = int(cells_.size()) + 1;
        Cell c;
        c.panel = new QFrame(area_);
        c.panel->setObjectName(QStringLiteral("Panel3D1_%1").arg(i));
        c.panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        c.panel->resize(cw, ch);
        c.image = new QLabel(c.panel);
        c.image->setObjectName(QStringLiteral("Imgpic_%1").arg(i));
        c.image->hide();
        c.caption = new QLabel(c.panel);
        c.caption->setObjectName(QStringLiteral("Label2_%1").arg(i));
        c.caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
        f.setPointSizeF(9.75);
        c.caption->setFont(f);
        c.caption->setGeometry(px(60), px(1140, false), px(1380), px(285, false) - 2);
        // The filter goes on all three widgets, so a press anywhere in a cell maps to that cell.
        for (QWidget* w :
            { static_cast<QWidget*>(c.panel), static_cast<QWidget*>(c.image), static_cast<QWidget*>(c.caption) })
            w->installEventFilter(this);
        setColours(c.panel, cellcolour::kGray, cellcolour::kBlack);
        cells_ << c;
    }
    for (int i = 0; i < cells_.size(); ++i)
        cells_[i].panel->setVisible(i < count);
}

void CatalogCells::Place(int count, int columns)
{
    for (int i = 1; i <= count && i <= cells_.size(); ++i) {
        const QPoint o = CellOrigin(i, columns, 0);
        cells_[i - 1].panel->move(px(o.x()), px(o.y(), false));
        cells_[i - 1].panel->show();
    }
}

void CatalogCells::Paint(int first, int last)
{
    for (int cell = qMax(1, first); cell <= last && cell <= cells_.size(); ++cell) {
        // A cell beyond the model's list is painted with a default CatalogCell.
        const CatalogCell st = cell <= model_.cells.size() ? model_.cells[cell - 1] : CatalogCell();
        Cell& c = cells_[cell - 1];
        setColours(c.panel, st.colours.panel, st.colours.caption);
        QPalette pal = c.caption->palette();
        pal.setColor(QPalette::WindowText, st.colours.caption);
        c.caption->setPalette(pal);
        SetFittedText(c.caption, st.caption);
    }
}

void CatalogCells::ClearImages()
{
    for (Cell& c : cells_) {
        c.image->clear();
        c.image->hide();
    }
}

void CatalogCells::ShowThumbnail(int cell, const QImage& image)
{
    if (cell < 1 || cell > cells_.size() || image.isNull())
        return;
    Cell& c = cells_[cell - 1];
    // Pixels are converted to twips because ThumbnailOffset works in twips; for example, 92 pixels
    // at 15 twips per pixel give 1380.
    const QSize tw(RoundEven(image.width() * TwipsPerPixelX()), RoundEven(image.height() * TwipsPerPixelY()));
    const QPoint off = ThumbnailOffset(tw);
    QPixmap pm = QPixmap::fromImage(image);
    // A ratio of 1 shows one image pixel per label pixel, matching the geometry below.
    pm.setDevicePixelRatio(1.0);
    c.image->setPixmap(pm);
    c.image->setGeometry(px(off.x()), px(off.y(), false), image.width(), image.height());
    c.image->show();
}

QRect CatalogCells::CaptionRect(int cell) const
{
    if (cell < 1 || cell > cells_.size())
        return QRect();
    const Cell& c = cells_[cell - 1];
    // The panel and caption positions are added, so the rect is in the area's coordinates.
    return QRect(c.panel->pos() + c.caption->pos(), c.caption->size());
}

QString CatalogCells::Caption(int cell) const
{
    return cell >= 1 && cell <= cells_.size() ? FullText(cells_[cell - 1].caption) : QString();
}

int CatalogCells::cellAt(QObject* o) const
{
    for (int i = 0; i < cells_.size(); ++i)
        if (o == cells_[i].panel || o == cells_[i].image || o == cells_[i].caption)
            return i + 1;
    return 0;
}

bool CatalogCells::eventFilter(QObject* o, QEvent* e)
{
    const int cell = cellAt(o);
    if (cell == 0)
        return QObject::eventFilter(o, e);
    // The cast is used only in the two mouse cases below.
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonRelease) {
        // The release that ends a double click is no click of its own: it would commit the
        // name editor just opened and undo the highlight.
        if (std::exchange(releaseAfterDoubleClick_, false))
            return true;
        const QFrame* panel = cells_[cell - 1].panel;
        // A release counts as a click only when the pointer is still inside the panel. Every
        // release on a cell is consumed either way.
        if (panel->rect().contains(panel->mapFromGlobal(m->globalPosition().toPoint())))
            emit Clicked(cell, m->button() == Qt::LeftButton);
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        // The flag is set for any button, so the next release is swallowed even after a right
        // double click.
        releaseAfterDoubleClick_ = true;
        if (m->button() == Qt::LeftButton)
            emit DoubleClicked(cell, o == cells_[cell - 1].caption);
        return true;
    }
    return QObject::eventFilter(o, e);
}

} // namespace nubo
