#pragma once
#include <QByteArray>
#include <QImage>

namespace nubo {

enum class TiffCompression { None, Lzw, CcittRle, G31d, G32d, G4, Jpeg444, Jpeg422, Jpeg411 };

// Writes a one-page TIFF. bits 1 (CCITT kinds need it), 4 or 8 (palette), 16 (colours reduced to
// 5 bits a channel, stored as RGB), 24 (RGB). JPEG kinds write YCbCr at the given quality factor.
[[nodiscard]] int EncodeTiff(const QImage& image, int bits, TiffCompression compression, int qualityFactor, QByteArray* out);
// The same picture added as a new last page of the TIFF held in file; *out is the whole new file.
[[nodiscard]] int AppendTiffPage(const QByteArray& file, const QImage& image, int bits, TiffCompression compression,
    int qualityFactor, QByteArray* out);

// Raw fax pages (no header, 1728 dots a line): kind 66 G3 1D, 67 G3 2D, 68 G4.
[[nodiscard]] int EncodeRawFax(const QImage& image, int kind, QByteArray* out);
// Tries the given kind first, then the other two; the page ends where the code does.
[[nodiscard]] int DecodeRawFax(const QByteArray& data, int kind, QImage* out, int* foundKind = nullptr);

} // namespace nubo
