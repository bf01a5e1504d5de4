// The EXIF stamp and orientation readers on arbitrary JPEG bytes: 0 or an error code, an
// orientation from 1 to 8, never a crash.
#include "imaging/stamp.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage img;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)nubo::ReadStampFromJpeg(bytes, &img);
    const int orientation = nubo::ExifOrientationOfJpeg(bytes);
    if (orientation < 1 || orientation > 8)
        __builtin_trap();
    return 0;
}
