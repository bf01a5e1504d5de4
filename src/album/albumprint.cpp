/*
 * Places the model's texts and pictures in device pixels for a printed page or its screen preview,
 * then draws them. Each position is the item's twips divided by the device's twips per pixel, plus
 * the print origin in tenths of a millimetre. DrawAlbumSheet does the drawing, and PrintAlbumSheet
 * wraps it between the output's Begin and Finish. The paper helpers turn a paper-table row or the
 * paper state into an AlbumPaper.
 */
#include "album/albumprint.h"
#include "core/printoptions.h"

#include "core/paper.h"
#include "fileops/printoutput.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nubo::album {

namespace {
std::int32_t round32(double v)
{
    // Under the default rounding mode, nearbyint sends halves to the even neighbour: 2.5 gives 2,
    // 3.5 gives 4.
    return std::int32_t(std::nearbyint(v));
}
} // namespace

int OriginFromMillimetres(double mm)
{
    // A NaN input gives origin 0 instead of reaching the integer conversion.
    if (std::isnan(mm))
        return 0;
    // 12.34 mm gives 123.4 tenths, which becomes 123; anything beyond ±3276.7 mm stops at ±32767.
    return int(std::clamp(std::nearbyint(mm * 10), -32767.0, 32767.0));
}

double OriginPixels(int tenths, double perPixel)
{
    // A tenth of a millimetre is 5.67 twips, so 100 tenths (10 mm) at 15 twips per pixel is 37.8
    // px.
    return tenths * 5.67 / perPixel;
}

QPoint TextPosition(const AlbumText& t, PrintOrigin o, double perPixelX, double perPixelY)
{
    return QPoint(round32(OriginPixels(o.left, perPixelX) + t.left / perPixelX),
        round32(OriginPixels(o.top, perPixelY) + t.top / perPixelY));
}

QRect PreviewPictureRect(const AlbumPicture& p, PrintOrigin o, double perPixelX, double perPixelY)
{
    if (p.deleted || p.width <= 0 || p.height <= 0 || p.image.isNull())
        return {};
    // The preview frame is the item's twip rectangle scaled to pixels and shifted by the origin,
    // not yet rounded to the picture's proportions.
    return QRect(round32(OriginPixels(o.left, perPixelX) + p.left / perPixelX),
        round32(OriginPixels(o.top, perPixelY) + p.top / perPixelY), round32(p.width / perPixelX),
        round32(p.height / perPixelY));
}

QRect PrintedPictureRect(const AlbumPicture& p, PrintOrigin o, double perPixelX, double perPixelY)
{
    const QRect frame = PreviewPictureRect(p, o, perPixelX, perPixelY);
    const double bw = p.image.width(), bh = p.image.height();
    if (frame.isEmpty() || bw <= 0 || bh <= 0)
        return {};
    const double fw = p.width / perPixelX, fh = p.height / perPixelY;
    // The picture fills the frame's width unless its height would then overflow. Example: a 300 x
    // 300 frame with a 200 x 100 image gives 300 x 150 at the frame's top-left.
    if (fw * bh / bw < fh)
        return QRect(frame.topLeft(), QSize(round32(fw), round32(fw * bh / bw)));
    return QRect(frame.topLeft(), QSize(round32(fh * bw / bh), round32(fh)));
}

void DrawAlbumSheet(QPainter& painter, const std::vector<AlbumText>& texts, const std::vector<AlbumPicture>& pictures,
    PrintOrigin o, double perPixelX, double perPixelY, SheetMode mode)
{
    InstallFontSubstitutes();
    // The loop starts at 1 so the text mark in slot 0 is never printed.
    for (std::size_t i = 1; i < texts.size(); ++i) {
        const AlbumText& t = texts[i];
        if (t.deleted || t.text.isEmpty())
            continue;
        QFont font = t.Font();
        font.setStrikeOut(false); // not printed
        painter.setFont(font);
        painter.setPen(ColourFromRgbNumber(t.colour));
        // Metrics come from the painter's device, so ascent and line height are in that device's
        // pixels, not the screen's.
        const QFontMetrics fm(font, painter.device());
        const QPoint at = TextPosition(t, o, perPixelX, perPixelY);
        // TextPosition is the top of the first line, while drawText(x, y, …) takes a baseline,
        // hence the ascent.
        int y = at.y() + fm.ascent();
        for (const QString& line :
            QString(t.text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'))) {
            painter.drawText(at.x(), y, line);
            y += fm.height();
        }
    }
    // Counting down from the last slot to 1 draws lower slots last, so they end up on top.
    for (std::size_t i = pictures.size(); i-- > 1;) {
        const AlbumPicture& p = pictures[i];
        const QRect r = mode == SheetMode::Print ? PrintedPictureRect(p, o, perPixelX, perPixelY)
                                                 : PreviewPictureRect(p, o, perPixelX, perPixelY);
        if (r.isEmpty())
            continue;
        RenderPicture(painter, p.image, r);
        if (p.border == 1) {
            painter.save();
            // A zero-width pen is cosmetic: one device pixel whatever the transform.
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            painter.restore();
        }
    }
}

std::optional<AlbumPaper> PaperOfRow(int index)
{
    // Rows are numbered from 1, so row index maps to table entry index - 1.
    if (index < 1 || index > kPaperCount)
        return std::nullopt;
    const PaperRow& row = PaperTable().at(index - 1);
    return AlbumPaper { index, row.name, double(PaperTwips(row.width, row.unit)),
        double(PaperTwips(row.height, row.unit)) };
}

AlbumPaper AlbumPaperOf(const PaperState& p)
{
    return AlbumPaper { p.SheetIndex, p.PaperName, double(p.PaperWidth), double(p.PaperHeight) };
}

int PrintAlbumSheet(PrintOutput& out, const AlbumModel& m, PrintOrigin o)
{
    // When Begin fails, nothing is drawn and 20018 is returned.
    if (!out.Begin())
        return 20018;
    DrawAlbumSheet(out.Painter(), m.AlbumTexts(), m.AlbumPictures(), o, out.TwipsPerPixelX(), out.TwipsPerPixelY(),
        SheetMode::Print);
    return out.Finish() ? 0 : 20018;
}

} // namespace nubo::album
