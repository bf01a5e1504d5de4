#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace nubo {

// Decodes a JPEG held in memory. With a non-empty box, the decoder works at the smallest DCT
// scale (1/8 to 1) whose picture still covers the box, so a thumbnail never costs a full decode.
// *fullSize receives the stored size. 0 or an imaging error code.
[[nodiscard]] int DecodeJpeg(const QByteArray& data, QSize box, QImage* out, QSize* fullSize = nullptr);

// The same, streaming from a file from offset on, so a large photograph is never held whole.
[[nodiscard]] int DecodeJpegFile(const QString& path, qint64 offset, QSize box, QImage* out, QSize* fullSize = nullptr);

// Chroma subsampling of the JPEG writer.
enum class JpegSampling { S444, S422, S411 };

// The quality factor runs from 2 (finest) to 255 (coarsest); the encoder's quality runs the
// other way from 100 to 1. The map is linear and strictly falling over the whole range, so a
// larger factor never gives a finer picture: quality = 100 - round((factor - 2) * 99 / 253).
[[nodiscard]] int JpegQualityOfFactor(int factor);

// Writes a baseline JPEG; a grayscale picture (gray 8-bit) as one component, else YCbCr.
[[nodiscard]] int EncodeJpeg(const QImage& image, bool gray, int qualityFactor, JpegSampling sampling, QByteArray* out);

} // namespace nubo
