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

} // namespace nubo
