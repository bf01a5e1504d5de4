#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

// Decodes a PNG with libpng: palette pictures stay indexed, gray stays gray, everything else
// (16-bit samples, a transparent colour) becomes 8-bit RGB or RGB with alpha. With a non-empty
// box the rows are reduced while they are decoded (by the largest whole factor that still
// covers the box), so a thumbnail never holds the full picture. 0, 20001 past the limits, or
// 20007 for a damaged or truncated file, with *out then holding the rows decoded before the
// damage (the rest white). Nothing is printed.
[[nodiscard]] int DecodePng(const QByteArray& data, QSize box, QImage* out);
[[nodiscard]] int DecodePngFile(const QString& path, QSize box, QImage* out);

// Encodes with libpng, converting a band of rows at a time, so a large grey or 1-bit picture
// is never widened whole. bits 24 (or 16) writes RGB, 32 RGB with alpha; 1, 4 and 8 write the
// picture's own palette (or grey) when it fits that depth. 0, an imaging error code, or -1 when
// the picture needs colours reduced first (the caller's quantizing encoder does that).
[[nodiscard]] int EncodePngRows(const QImage& image, int bits, QByteArray* out);

} // namespace nubo
