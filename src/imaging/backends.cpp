/*
 * Checks whether Qt's JPEG plugin and GraphicsMagick can be used, and collects the names of those
 * that cannot.
 */
#include "imaging/backends.h"

#include "imaging/magickio.h"

#include <QImageReader>

#include <Magick++.h>

namespace nubo {

bool ImagingBackendsReady(QString* missing)
{
    QStringList absent;
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        absent << QStringLiteral("Qt JPEG plugin");
    // GraphicsMagick is probed once per process; an exception during setup, or an unreadable TGA
    // coder, marks it as unavailable.
    static bool magick = [] {
        try {
            EnsureMagick();
            return Magick::CoderInfo("TGA").isReadable();
        } catch (...) {
            return false;
        }
    }();
    if (!magick)
        absent << QStringLiteral("GraphicsMagick");
    if (missing)
        *missing = absent.join(QStringLiteral(", "));
    return absent.isEmpty();
}

} // namespace nubo
