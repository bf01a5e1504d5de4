#pragma once
#include <QByteArray>
#include <QImage>

namespace nubo {

// Starts GraphicsMagick once for the process, from any thread, with its limits set to the
// imaging layer's picture limit.
void EnsureMagick();

// libtiff has one error handler for the whole process. GraphicsMagick points it at its own,
// which aborts the program when it runs outside a GraphicsMagick call. A TiffTurn is held
// around every GraphicsMagick read, every GraphicsMagick write whose coder uses libtiff and
// every other TIFF decode: they take turns, and the handler is silent again when each ends.
class TiffTurn {
public:
    TiffTurn();
    ~TiffTurn();
    TiffTurn(const TiffTurn&) = delete;
    TiffTurn& operator=(const TiffTurn&) = delete;
};

// Decodes the first page with the named coder ("TGA", "PCX" ...). density > 0 renders vector
// kinds at that many dots an inch. 0 or an imaging error code.
[[nodiscard]] int MagickDecode(const QByteArray& data, const char* coder, int density, QImage* out);

// Encodes with the named coder at bits 1, 4, 8, 16, 24 or 32.
[[nodiscard]] int MagickEncode(const QImage& image, int bits, const char* coder, QByteArray* out);

} // namespace nubo
