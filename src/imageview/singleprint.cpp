/*
 * Turns the print dialog's millimetre values into stored origin tenths and into a device-pixel
 * rectangle, and prints one picture on one page through a PrintOutput.
 */
#include "imageview/singleprint.h"

#include "core/paper.h"
#include "fileops/printoutput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nubo {

double ClampOrigin(double millimetres)
{
    // NaN would pass through std::clamp unchanged, so it is mapped to an origin of 0 first.
    if (std::isnan(millimetres))
        return 0;
    return std::clamp(millimetres, -kOriginLimitMillimetres, kOriginLimitMillimetres);
}

int OriginTenths(double millimetres) { return int(std::nearbyint(ClampOrigin(millimetres) * 10)); }

QRect SinglePrintRect(double leftMm, double topMm, double widthMm, double heightMm, double originLeftMm,
    double originTopMm, double pX, double pY)
{
    const auto px = [](double mm, double perPixel) {
        // Millimetres are turned into twips and then divided by the device's twips per pixel, then
        // rounded to a 32-bit integer.
        return std::int32_t(std::nearbyint(mm * kTwipsPerMillimetre / perPixel));
    };
    // The clamped origin is subtracted from the position only; the size is converted without it.
    return QRect(px(leftMm - ClampOrigin(originLeftMm), pX), px(topMm - ClampOrigin(originTopMm), pY),
        px(widthMm, pX), px(heightMm, pY));
}

QString ZoomedMillimetres(int pixels, double screenTwipsPerPixel, double zoom)
{
    return QString::number(pixels * screenTwipsPerPixel / kTwipsPerMillimetre * zoom, 'f', 1);
}

int PrintSinglePicture(PrintOutput& out, const QImage& picture, const QRect& target)
{
    if (!out.Begin())
        return 20018;
    // The begin and finish results are checked one at a time, so a page is rendered only after
    // Begin succeeds.
    RenderPicture(out.Painter(), picture, target);
    return out.Finish() ? 0 : 20018;
}

} // namespace nubo
