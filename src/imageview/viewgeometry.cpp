/*
 * Works out the image window's layout as arithmetic on a ViewLayout: the zoomed display size, the
 * frame rectangle inside the client area, the window position within the work area, and whether
 * scroll bars show. ApplyZoom, FitWindowToPicture, OnWindowResized and RelimitToWorkArea choose a
 * branch from ViewModes: with formFit the window follows the picture, with formFit2 the picture is
 * stretched to the window, and otherwise the frame scrolls in a window of its own size. Each
 * branch then calls the smaller helpers. The lower functions map display rectangles to picture
 * ones and draw the visible piece of a decoded image.
 */
#include "imageview/viewgeometry.h"

#include "core/routines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nubo {

namespace {
constexpr int kMaxSide = 16777215; // widget size limit
int Clamp(double v)
{
    // Written as !(v > 1) so that a NaN also becomes 1, as does any size under one pixel.
    if (!(v > 1))
        return 1;
    if (v > kMaxSide)
        return kMaxSide;
    return RoundEven(v);
}
} // namespace

// Pixels times twips per pixel gives twips, and dividing by kTwipsPerMm gives millimetres; the
// three conversions below use the same factors.
int MmOfPixels(int pixels, double tpp)
{
    return RoundEven(pixels * tpp / kTwipsPerMm);
}

int PixelsOfMm(int mm, double tpp)
{
    return RoundEven(mm * kTwipsPerMm / tpp);
}

int PixelsOfTwips(int twips, double tpp)
{
    return RoundEven(twips / tpp);
}

int TwipsOfPixels(int pixels, double tpp)
{
    return RoundEven(pixels * tpp);
}

QSize ZoomedSize(QSize picture, double factor)
{
    // An empty picture gives an empty size rather than 1×1.
    if (picture.isEmpty())
        return QSize();
    // A 640×480 picture at 0.5 gives 320×240; at 0.001 each side is held at 1.
    return QSize(Clamp(picture.width() * factor), Clamp(picture.height() * factor));
}

void ZoomProc(ViewLayout& l, QSize picture, double factor)
{
    l.display = ZoomedSize(picture, factor);
    l.frame.setSize(l.display);
}

void CentreWindow(ViewLayout& l)
{
    // Integer halves of the spare room; with a work area 1920 wide starting at 0 and a window 1000
    // wide, x is 460, and a window larger than the area gets a position before the area's edge.
    const QSize o = l.outer();
    l.windowPos = QPoint(l.workArea.left() + (l.workArea.width() - o.width()) / 2,
        l.workArea.top() + (l.workArea.height() - o.height()) / 2);
}

void CentreFrame(ViewLayout& l)
{
    l.frame.moveTo((l.client.width() - l.frame.width()) / 2, (l.client.height() - l.frame.height()) / 2);
}

void KeepInWorkArea(ViewLayout& l)
{
    const QSize o = l.outer();
    const QRect& w = l.workArea;
    // The left and top limits are applied last, so a window larger than the area lines up with the
    // area's left or top edge.
    l.windowPos.setX(std::max(w.left(), std::min(l.windowPos.x(), w.left() + w.width() - o.width())));
    l.windowPos.setY(std::max(w.top(), std::min(l.windowPos.y(), w.top() + w.height() - o.height())));
}

void FormAdjust(ViewLayout& l, const ViewModes& m)
{
    // The client takes the frame's size, and the frame then moves to the client's origin.
    l.client = l.frame.size();
    if (l.normal && m.formCenter)
        CentreWindow(l);
    l.frame.moveTo(0, 0);
}

void LimitToWorkArea(ViewLayout& l, const ViewModes& m)
{
    // Scroll bars start on and are turned off only when the window fits both ways.
    l.scrollBars = true;
    l.frame.moveTo(0, 0);
    const QSize o = l.outer();
    const bool wide = o.width() > l.workArea.width();
    const bool tall = o.height() > l.workArea.height();
    if (wide) {
        l.client.setWidth(std::max(1, l.workArea.width() - l.border.width()));
        l.frame.setWidth(l.client.width());
    }
    if (tall) {
        // With a work area 1040 high and a border 40 high, a window 1500 high gets a client and
        // frame 1000 high.
        l.client.setHeight(std::max(1, l.workArea.height() - l.border.height()));
        l.frame.setHeight(l.client.height());
    }
    if (!wide && !tall)
        l.scrollBars = false;
    if (l.normal && m.formCenter)
        CentreWindow(l);
    KeepInWorkArea(l);
}

void RelimitToWorkArea(ViewLayout& l, const ViewModes& m)
{
    // Only a window in its normal state is relimited.
    if (!l.normal)
        return;
    if (m.formFit) {
        LimitToWorkArea(l, m);
        return;
    }
    // The window shrinks to the area; the frame inside it keeps its place and scrolls.
    l.client = l.client.boundedTo((l.workArea.size() - l.border).expandedTo(QSize(1, 1)));
    if (m.formFit2)
        StretchPictureToWindow(l);
    KeepInWorkArea(l);
}

void StretchPictureToWindow(ViewLayout& l)
{
    l.frame = QRect(QPoint(0, 0), l.client);
    l.display = l.client.expandedTo(QSize(1, 1));
    l.scrollBars = false;
}

QSize ZoomScaleProc(QSize size, QSize picture)
{
    if (picture.isEmpty() || size.isEmpty())
        return size;
    // r is height over width, and the side too long for the picture's shape is cut: a 400×400
    // client for an 800×600 picture has r = 0.75, 400 > 300, so the height becomes 300.
    const double r = double(picture.height()) / picture.width();
    if (size.height() > r * size.width())
        size.setHeight(std::max(1, RoundEven(size.width() * r)));
    else
        size.setWidth(std::max(1, RoundEven(size.height() / r)));
    return size;
}

void OnWindowResized(ViewLayout& l, const ViewModes& m, QSize picture)
{
    if (!l.normal)
        return;
    if (m.formFit) {
        l.frame.moveTo(0, 0);
        // The window follows the frame; a frame larger than the work area scrolls.
        l.client = l.frame.size();
        LimitToWorkArea(l, m);
        return;
    }
    if (m.formFit2) {
        if (m.aspect)
            l.client = ZoomScaleProc(l.client, picture);
        StretchPictureToWindow(l);
        return;
    }
    // In the scrolling mode a resize only re-centres the frame when bitmapCenter is set.
    if (m.bitmapCenter)
        CentreFrame(l);
}

void ApplyZoom(ViewLayout& l, const ViewModes& m, QSize picture, double factor)
{
    ZoomProc(l, picture, factor);
    if (m.formFit) {
        FormAdjust(l, m);
        LimitToWorkArea(l, m);
        return;
    }
    // A frame larger than the client is cut to it and scrolls; otherwise scroll bars are off.
    if (l.frame.width() > l.client.width() || l.frame.height() > l.client.height()) {
        l.frame.setSize(l.frame.size().boundedTo(l.client));
        l.scrollBars = true;
    } else {
        l.scrollBars = false;
    }
    if (m.bitmapCenter)
        CentreFrame(l);
    else if (!QRect(QPoint(0, 0), l.client).contains(l.frame))
        l.frame.moveTo(0, 0);
}

void FitWindowToPicture(ViewLayout& l, const ViewModes& m, QSize picture)
{
    if (m.formFit) {
        ApplyZoom(l, m, picture, 1.0);
    } else if (m.formFit2) {
        if (m.aspect && l.normal)
            l.client = ZoomScaleProc(l.client, picture);
        StretchPictureToWindow(l);
        if (l.normal && m.formCenter)
            CentreWindow(l);
    } else {
        // The frame keeps its own size; the picture shows at real size inside it.
        l.display = ZoomedSize(picture, 1.0);
        l.scrollBars = l.display.width() > l.frame.width() || l.display.height() > l.frame.height();
        if (m.bitmapCenter)
            CentreFrame(l);
        if (l.normal && m.formCenter)
            CentreWindow(l);
    }
}

double StretchZoom(const ViewLayout& l, QSize picture)
{
    // Only the width ratio is used; a picture with no width gives 1.0.
    if (picture.width() <= 0)
        return 1.0;
    return double(l.display.width()) / picture.width();
}

QSize ScrollRange(QSize display, QSize viewport)
{
    // A display of 1200×800 in a viewport of 1000×900 can scroll 200 across and 0 down.
    return QSize(std::max(0, display.width() - viewport.width()), std::max(0, display.height() - viewport.height()));
}

QRect DisplayToPicture(QRect r, QSize display, QSize picture)
{
    // The rectangle is normalized, so a drag made backwards still counts, and then clipped to the
    // display.
    r = r.normalized().intersected(QRect(QPoint(0, 0), display));
    if (r.isEmpty() || display.isEmpty())
        return QRect();
    const double sx = double(picture.width()) / display.width();
    const double sy = double(picture.height()) / display.height();
    // The edges are mapped one by one and the size taken from their difference, kept at least 1:
    // with a display 400 wide and a picture 800 wide, left 10 and width 5 map to 20 up to 30.
    const int left = RoundEven(r.left() * sx), top = RoundEven(r.top() * sy);
    const int right = RoundEven((r.left() + r.width()) * sx), bottom = RoundEven((r.top() + r.height()) * sy);
    const QRect p = QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
    return p.intersected(QRect(QPoint(0, 0), picture));
}

ViewportDraw ViewportPiece(QSize decoded, QSize display, QPoint scroll, QSize viewport)
{
    ViewportDraw d;
    // The visible part is found in display coordinates; the source is that part scaled into the
    // decoded image, and the target is the same part shifted by the scroll into viewport
    // coordinates.
    const QRect visible = QRect(scroll, viewport).intersected(QRect(QPoint(0, 0), display));
    if (visible.isEmpty() || decoded.isEmpty())
        return d;
    const double sx = double(decoded.width()) / display.width();
    const double sy = double(decoded.height()) / display.height();
    d.source = QRectF(visible.left() * sx, visible.top() * sy, visible.width() * sx, visible.height() * sy);
    d.target = visible.translated(-scroll);
    return d;
}

QImage ReducedForDisplay(const QImage& decoded, QSize display)
{
    if (decoded.isNull() || display.isEmpty())
        return decoded;
    // The image is scaled down only when the display is smaller on both sides; otherwise it is
    // returned as decoded.
    if (display.width() >= decoded.width() || display.height() >= decoded.height())
        return decoded;
    return decoded.scaled(display, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void DrawViewport(QPainter& p, const QImage& source, QSize display, QPoint scroll, QSize viewport)
{
    const ViewportDraw d = ViewportPiece(source.size(), display, scroll, viewport);
    if (d.target.isEmpty())
        return;
    // With no scaling and a source that starts on whole pixels, a plain copy is drawn; otherwise
    // the image is scaled without smoothing.
    if (d.source.size() == QSizeF(d.target.size()) && d.source.topLeft() == d.source.topLeft().toPoint()) {
        p.drawImage(d.target.topLeft(), source, d.source.toRect());
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(d.target), source, d.source);
}

bool DecodedCovers(QSize decoded, QSize picture, QSize display)
{
    if (decoded.isEmpty())
        return false;
    // The full-size decode always covers; a reduced one must be at least the display size on both
    // sides.
    if (decoded == picture)
        return true;
    return decoded.width() >= display.width() && decoded.height() >= display.height();
}

} // namespace nubo
