#pragma once
#include <QByteArray>
#include <QImage>

namespace nubo {

// Truevision TGA: colour-mapped, true-colour and gray (with alpha) pictures, raw or run-length
// coded, either origin. 0 or an imaging error code.
[[nodiscard]] int DecodeTga(const QByteArray& data, QImage* out);

} // namespace nubo
