#pragma once
#include "imaging/fileinfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace nubo {

// Decodes page 0 of a picture whose header has been read into info, through the format
// table's decoder chain. 0 or an imaging error code; a header promising more than the picture
// limit gives 20001, and more than the file's bytes can describe 20007, before anything is
// allocated. After 20007 *out may hold what decoded before the damage.
[[nodiscard]] int DecodePictureData(const QByteArray& data, const PictureInfo& info, QImage* out);
[[nodiscard]] int DecodePictureFile(const QString& path, const PictureInfo& info, QImage* out);

// 0 when a picture of the declared size fits the limits and can be described by fileSize
// bytes of its format; else 20001 (too large) or 20007 (the file is too short for it).
[[nodiscard]] int CheckDeclaredSize(const PictureInfo& info, qint64 fileSize);

// Encodes a picture already reduced to bits in the format of the code (see FormatTable()).
// qualityFactor (2 to 255) is used by the JPEG kinds.
[[nodiscard]] int EncodePicture(const QImage& image, int format, int bits, int qualityFactor, QByteArray* out);

// True when the format code can be written.
[[nodiscard]] bool CanWriteFormat(int format);
// The depths a format code is written at, and the one proposed for it.
[[nodiscard]] QList<int> SaveDepths(int format);
[[nodiscard]] int PresetDepth(int format);

} // namespace nubo
