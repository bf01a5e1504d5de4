// The EXIF stamp reader on arbitrary JPEG bytes: 0 or an error code, never a crash.
#include "imaging/stamp.h"

#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage img;
    (void)nubo::ReadStampFromJpeg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &img);
    return 0;
}
