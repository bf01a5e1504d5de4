// Header readers and decoders of the imaging layer on arbitrary bytes: every input must end in
// 0 or an imaging error code, without a crash, a hang or an allocation beyond the picture limit.
#include "imaging/fileinfo.h"
#include "imaging/picturecodec.h"

#include <QBuffer>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    // Formats without a signature are tried under each of their names.
    for (const char* suffix : {"", "tga", "mac", "fax"}) {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        nubo::PictureInfo info;
        if (nubo::ReadPictureHeader(&buf, QString::fromLatin1(suffix), &info) != 0)
            continue;
        QImage img;
        (void)nubo::DecodePictureData(QByteArray(bytes), info, &img);
        if (*suffix == 0)
            break;
    }
    return 0;
}
