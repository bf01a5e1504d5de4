#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

// The picture of a file reduced into a box, keeping its proportions (never enlarged). JPEG
// files are decoded at the smallest DCT scale that still covers the box and streamed from the
// file, and PNG rows are reduced while they are decoded, so even very large pictures cost little
// time and memory. 0 or an imaging error code; after 20007 (a damaged file) *out holds the
// thumbnail of what decoded.
[[nodiscard]] int MakeThumbnail(const QString& path, QSize box, QImage* out);

// A picture reduced to `size` (each side no larger than the picture's). Palette and 1-bit
// pictures are averaged straight from their indices, a row at a time, so a large one is never
// widened to 32 bits at full size first; others are scaled smoothly.
QImage ReducePicture(const QImage& picture, QSize size);

// The size of a picture fitted into a box, keeping proportions, at least 1 x 1.
QSize FitInto(QSize picture, QSize box);

} // namespace nubo
