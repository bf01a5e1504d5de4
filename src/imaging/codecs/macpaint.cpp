// MacPaint writer: a 512-byte header (version 0: the reader's own fill patterns), then 720 rows of
// 72 bytes, each packed on its own with PackBits. A set bit is black.
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

int EncodeMacPaint(const QImage& image, QByteArray* out)
{
    constexpr int kWidth = 576, kHeight = 720, kRowBytes = kWidth / 8, kHeaderSize = 512;
    if (image.isNull())
        return kErrParameter;
    // The page is fixed: larger pictures are cropped, smaller ones sit top-left on white.
    const QImage mono
        = detail::ToMono(image.copy(0, 0, std::min(image.width(), kWidth), std::min(image.height(), kHeight)),
            /*setIsBlack=*/true);
    QByteArray o(kHeaderSize, '\0');
    std::uint8_t row[kRowBytes];
    const int copyBytes = (mono.width() + 7) / 8;
    for (int y = 0; y < kHeight; ++y) {
        std::memset(row, 0, sizeof row);
        if (y < mono.height()) {
            std::memcpy(row, mono.constScanLine(y), size_t(copyBytes));
            if (mono.width() % 8)
                row[copyBytes - 1] &= std::uint8_t(0xFF << (8 - mono.width() % 8));
        }
        detail::PackBits(row, kRowBytes, &o);
    }
    *out = o;
    return 0;
}

} // namespace nubo::codecs
