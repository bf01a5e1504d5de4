#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

// The reduced picture ("stamp") of a JPEG is its EXIF thumbnail. 20065 when there is none.
[[nodiscard]] int ReadStamp(const QString& path, QImage* out);
[[nodiscard]] int ReadStampFromJpeg(const QByteArray& jpeg, QImage* out);

// The EXIF orientation (1 to 8) of a JPEG from its first bytes; 1 when there is none or it
// is out of range.
[[nodiscard]] int ExifOrientationOfJpeg(const QByteArray& jpeg);

// Puts a stamp made from picture (scaled to size) into the JPEG held in *jpeg, keeping every
// other EXIF field and every byte of the compressed picture.
[[nodiscard]] int InsertStamp(QByteArray* jpeg, const QImage& picture, QSize size, int stampBits);

// Adds a stamp to an existing JPEG file without re-encoding its picture; the file is replaced
// whole or left alone. With writeTo, the stamped file is written there instead.
[[nodiscard]] int AddStampToJpeg(const QString& path, QSize size, int stampBits = 24, const QString& writeTo = {});

} // namespace nubo
