#pragma once
// Shared body of the picture codec fuzzers: header first, then a full decode.
#include <QByteArray>
#include <QImage>

#include <cstdint>

#include "imaging/codecs/codecs.h"

namespace nubo::fuzz {

inline int FuzzPictureReader(int (*readInfo)(const QByteArray&, codecs::CodecInfo*),
    int (*decode)(const QByteArray&, QImage*), const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    codecs::CodecInfo info;
    const int infoResult = readInfo(bytes, &info);
    QImage image;
    const int result = decode(bytes, &image);
    // A picture that decodes has the size its header promised; a failed decode leaves no picture.
    if (result == 0 && (infoResult != 0 || image.width() != info.width || image.height() != info.height))
        __builtin_trap();
    if (result != 0 && !image.isNull())
        __builtin_trap();
    return 0;
}

} // namespace nubo::fuzz
