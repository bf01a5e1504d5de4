// Feeds arbitrary bytes to the GEM IMG reader: header first, then a full decode.
#include <QByteArray>
#include <QImage>

#include <cstdint>

#include "imaging/codecs/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    nubo::codecs::CodecInfo info;
    const int infoResult = nubo::codecs::ReadGemImgInfo(bytes, &info);
    QImage image;
    const int result = nubo::codecs::DecodeGemImg(bytes, &image);
    // A picture that decodes has the size its header promised.
    if (result == 0 && (infoResult != 0 || image.width() != info.width || image.height() != info.height))
        __builtin_trap();
    if (result != 0 && !image.isNull())
        __builtin_trap();
    return 0;
}
