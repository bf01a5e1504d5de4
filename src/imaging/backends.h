#pragma once
#include <QString>

namespace nubo {

// True when Qt's JPEG reader and GraphicsMagick can both decode; else names what is missing.
bool ImagingBackendsReady(QString* missing = nullptr);

} // namespace nubo
