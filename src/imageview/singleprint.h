#pragma once
// The single-picture print of the image window, without the dialog.
#include <QImage>
#include <QRect>
#include <QString>

namespace nubo {

class PrintOutput;

// The stored print origin (tenths of a millimetre, 16 bits) holds ±3276.7 mm.
inline constexpr double kOriginLimitMillimetres = 3276.7;
double ClampOrigin(double millimetres);
// Millimetres to the stored tenths, halves to even, within the limit.
int OriginTenths(double millimetres);

// Where the picture goes in device pixels: the position less the origin, and the size, all in
// millimetres; pX, pY the printer's twips per pixel. 32-bit values.
QRect SinglePrintRect(double leftMm, double topMm, double widthMm, double heightMm, double originLeftMm,
    double originTopMm, double pX, double pY);

// A picture `pixels` long at the screen's twips per pixel, zoomed, in millimetres as "0.0".
QString ZoomedMillimetres(int pixels, double screenTwipsPerPixel, double zoom);

// Prints the picture into `target` on one page and ends the job. 0, or 20018 when the printer
// did not start or did not finish (the job is never left open).
int PrintSinglePicture(PrintOutput& out, const QImage& picture, const QRect& target);

} // namespace nubo
