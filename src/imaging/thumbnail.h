#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace nubo {

// The picture of a file reduced into a box, keeping its proportions (never enlarged). JPEG
// files are decoded at the smallest DCT scale that still covers the box and streamed from the
// file, so even very large photographs cost little time and memory. 0 or an imaging error code.
int MakeThumbnail(const QString& path, QSize box, QImage* out);

// The size of a picture fitted into a box, keeping proportions, at least 1 x 1.
QSize FitInto(QSize picture, QSize box);

} // namespace nubo
