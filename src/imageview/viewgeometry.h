#pragma once
#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

namespace nubo {

// The check items of the image window's View menu that shape its layout.
struct ViewModes {
    bool formCenter = true;   // window centred in the work area
    bool formFit = true;      // window fitted to the picture
    bool formFit2 = false;    // picture stretched to the window
    bool bitmapCenter = true; // picture frame centred in the window
    bool aspect = true;       // keep the picture's proportions when stretching
};

// The image window's layout in screen pixels. The picture frame is a rectangle of the client
// area; the picture is drawn inside it at the display size, scrolled when that is larger.
struct ViewLayout {
    QRect workArea;     // the desktop's available area
    QPoint windowPos;   // outer top-left
    QSize client;       // client area (below the menu bar)
    QSize border;       // outer size minus client size
    QRect frame;        // picture frame inside the client area
    QSize display;      // size the picture is drawn at
    bool scrollBars = false;
    bool normal = true; // neither minimised nor maximised

    QSize outer() const { return client + border; }
    void setOuter(QSize s) { client = s - border; }
};

// Millimetres at 56.7 twips each; twips at the screen's twips per pixel.
inline constexpr double kTwipsPerMm = 56.7;
int MmOfPixels(int pixels, double twipsPerPixel);
int PixelsOfMm(int mm, double twipsPerPixel);
int PixelsOfTwips(int twips, double twipsPerPixel);
int TwipsOfPixels(int pixels, double twipsPerPixel);

// round(picture x factor) in each direction, at least 1 x 1 for a non-empty picture, at most
// the largest side a widget can take.
QSize ZoomedSize(QSize picture, double factor);

// The picture at a zoom factor: display size and frame size both the zoomed size.
void ZoomProc(ViewLayout& l, QSize picture, double factor);
// Window around the frame; centred in the work area when asked; frame to the top left.
void FormAdjust(ViewLayout& l, const ViewModes& m);
// After the desktop's work area changed (or the window's frame became known): the window
// shrinks and moves as needed to lie inside it again.
void RelimitToWorkArea(ViewLayout& l, const ViewModes& m);
// A picture larger than the work area limits the window to it and scrolls inside the frame.
void LimitToWorkArea(ViewLayout& l, const ViewModes& m);
// Frame = whole client area; display = client size.
void StretchPictureToWindow(ViewLayout& l);
// Shortens the longer side of a size so that it has the picture's proportions.
QSize ZoomScaleProc(QSize size, QSize picture);
void CentreWindow(ViewLayout& l);
void CentreFrame(ViewLayout& l);
// What a size change of the window does to the layout (the window's resize handler).
void OnWindowResized(ViewLayout& l, const ViewModes& m, QSize picture);
// The layout right after the picture is known: fitted, limited and centred as the modes ask.
void FitWindowToPicture(ViewLayout& l, const ViewModes& m, QSize picture);
// A zoom chosen in the zoom dialog: the window follows the frame when fitted to the picture;
// else a frame larger than the window scrolls inside it.
void ApplyZoom(ViewLayout& l, const ViewModes& m, QSize picture, double factor);
// Keeps the window inside the work area (a window larger than it is put at its top left).
void KeepInWorkArea(ViewLayout& l);

// The zoom the information panel shows for a stretched picture.
double StretchZoom(const ViewLayout& l, QSize picture);

// How far a view of viewport size can scroll over a display of display size.
QSize ScrollRange(QSize display, QSize viewport);

// A rectangle of the displayed picture (display coordinates) in picture pixels, clipped to the
// picture; empty when it has no width or height.
QRect DisplayToPicture(QRect displayRect, QSize display, QSize picture);

// The part of a decoded picture (decoded may be a reduced copy of the picture) that lies under
// a viewport at a scroll offset, as source and target rectangles for one draw.
struct ViewportDraw {
    QRectF source; // in decoded pixels
    QRect target;  // in viewport pixels
};
ViewportDraw ViewportPiece(QSize decoded, QSize display, QPoint scroll, QSize viewport);

// The copy a viewport is painted from: a picture shown smaller than it is decoded is reduced
// once per display size, so each redraw then costs what the viewport shows.
QImage ReducedForDisplay(const QImage& decoded, QSize display);
// Paints the part of a picture under a viewport (scrolled by scroll) at the display size.
void DrawViewport(QPainter& p, const QImage& source, QSize display, QPoint scroll, QSize viewport);

// True when a decoded copy is sharp enough for a display size: it is the whole picture, or it
// is at least as large as the display in both directions.
bool DecodedCovers(QSize decoded, QSize picture, QSize display);

} // namespace nubo
