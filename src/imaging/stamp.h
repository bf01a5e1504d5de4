#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

// The reduced picture ("stamp") of a JPEG is its EXIF thumbnail. 20065 when there is none.
[[nodiscard]] int ReadStamp(const QString& path, QImage* out);
[[nodiscard]] int ReadStampFromJpeg(const QByteArray& jpeg, QImage* out);

// Puts a stamp made from picture (scaled to size) into the JPEG held in *jpeg, keeping every
// other EXIF field and every byte of the compressed picture.
[[nodiscard]] int InsertStamp(QByteArray* jpeg, const QImage& picture, QSize size, int stampBits);

// Adds a stamp to an existing JPEG file without re-encoding its picture; the file is replaced
// whole or left alone.
[[nodiscard]] int AddStampToJpeg(const QString& path, QSize size, int stampBits = 24);

} // namespace nubo
