/*
 * Draws the model onto any QPainter by multiplying twips by sx and sy. An optional grid comes
 * first, then each item of ZOrder back to front. Pictures are stretched to their box, or filled
 * with the frame colour when they have no pixels; texts use their font at the device's size.
 * Either kind can get a one-line border.
 */
#include "album/albumpaint.h"

#include "core/routines.h"

#include <QPainter>

namespace nubo::album {

QRect DeviceRect(const QRect& r, double sx, double sy)
{
    // Width and height never fall below 1, so an item whose scaled size rounds to 0 still occupies
    // one device unit.
    return QRect(RoundEven(r.left() * sx), RoundEven(r.top() * sy), std::max(1, RoundEven(r.width() * sx)),
        std::max(1, RoundEven(r.height() * sy)));
}

void PaintAlbumItems(QPainter& p, const AlbumModel& m, double sx, double sy, const PaintOptions& o)
{
    if (o.grid) {
        // Grid lines are grey unless the sheet itself is that grey, in which case they turn black
        // so they stay visible.
        const QColor line = o.background == QColor(0x80, 0x80, 0x80) ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
        for (const GridLine& l : GridLines(m.Sheet().width(), m.Sheet().height())) {
            p.setPen(QPen(line, 1, l.solid ? Qt::SolidLine : Qt::DotLine));
            p.drawLine(QPointF(l.from.x() * sx, l.from.y() * sy), QPointF(l.to.x() * sx, l.to.y() * sy));
        }
    }
    // Pictures are almost always drawn at a size other than their pixels, so smooth scaling is
    // turned on once for all of them.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const ItemRef& r : m.ZOrder()) {
        // ZOrder may still list references that Exists rejects; those are skipped rather than
        // indexed.
        if (!m.Exists(r))
            continue;
        if (r.kind == Kind::Picture) {
            const AlbumPicture& pic = m.Picture(r.index);
            // Picture slot 0 is the picture frame, drawn only with showFrame.
            if (r.index == 0 && !o.showFrame)
                continue;
            const QRect box = DeviceRect(pic.Rect(), sx, sy);
            // A picture without pixels is shown as a filled box: its background colour if valid,
            // else white.
            if (pic.image.isNull())
                p.fillRect(box, pic.background.isValid() ? pic.background : QColor(Qt::white));
            else
                p.drawImage(box, pic.image);
            if (pic.border == 1) {
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                // Shrinking by one keeps the 1-unit pen inside the box, matching the area the
                // image covers.
                p.drawRect(box.adjusted(0, 0, -1, -1));
            }
        } else if (r.kind == Kind::Text) {
            const AlbumText& t = m.Text(r.index);
            if (r.index == 0 && !o.showMark)
                continue;
            const QRect box = DeviceRect(t.Rect(), sx, sy);
            // Only the text mark (slot 0) paints a background; other texts stay transparent.
            if (r.index == 0 && t.background.isValid())
                p.fillRect(box, t.background);
            // The font at the device's scale: a point is 20 twips.
            QFont f = t.Font();
            // 20 twips per point times sy gives pixels: 12 pt at sy = 1/15 gives 240 / 15 = 16 px.
            f.setPixelSize(std::max(1, RoundEven(t.fontSize * 20 * sy)));
            p.setFont(f);
            p.setPen(ColourFromRgbNumber(t.colour));
            int flags = t.alignment == 1 ? Qt::AlignRight : t.alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            if (t.wordWrap)
                flags |= Qt::TextWordWrap;
            // Measured and drawn fonts differ a little between devices: the text may overhang.
            p.drawText(box.adjusted(0, 0, box.width() / 8 + 2, box.height() / 8 + 2), flags | Qt::AlignTop, t.text);
            if (t.border == 1) {
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(box.adjusted(0, 0, -1, -1));
            }
        }
    }
}

} // namespace nubo::album
