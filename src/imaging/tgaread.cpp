/*
 * Decodes a TGA byte array into a QImage. The 18-byte header is parsed and checked first, and an
 * optional colour map is read into a palette. Pixels are then decoded, raw or from run-length
 * packets, into a flat buffer in stored order. Finally that buffer is copied into the image, with
 * rows and columns flipped as the descriptor's origin bits ask. Colour turns one stored pixel or
 * map entry into a QRgb and serves both the palette and the pixels.
 */
#include "imaging/tgaread.h"

#include "imaging/bytes.h"
#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

#include <vector>

namespace nubo {

using namespace bytes;

namespace {

// Expands one little-endian stored value to QRgb. In 15/16-bit true colour each 5-bit channel is
// widened by repeating its top bits, so 31 becomes (31<<3)|(31>>2) = 248|7 = 255; the top bit
// gives alpha only at depth 16 with alphaBits. 16-bit gray is a value byte then an alpha byte.
// Depth 32 reads a fourth byte as alpha only with alphaBits.
QRgb Colour(const uchar* p, int depth, bool gray, bool alphaBits)
{
    switch (depth) {
    case 8:
        return qRgb(p[0], p[0], p[0]);
    case 15:
    case 16: {
        if (gray)
            return qRgba(p[0], p[0], p[0], p[1]);
        const unsigned v = p[0] | (p[1] << 8);
        const int r = int((v >> 10) & 31), g = int((v >> 5) & 31), b = int(v & 31);
        const int a = depth == 16 && alphaBits ? ((v & 0x8000) ? 255 : 0) : 255;
        return qRgba((r << 3) | (r >> 2), (g << 3) | (g >> 2), (b << 3) | (b >> 2), a);
    }
    case 24:
        return qRgb(p[2], p[1], p[0]);
    default:
        return qRgba(p[2], p[1], p[0], alphaBits ? p[3] : 255);
    }
}

} // namespace

int DecodeTga(const QByteArray& d, QImage* out)
{
    if (!Has(d, 0, 18))
        return imgerr::kRead;
    const int idLen = int(U8(d, 0)), mapType = int(U8(d, 1)), type = int(U8(d, 2));
    const int mapFirst = int(Le16(d, 3)), mapLen = int(Le16(d, 5)), mapDepth = int(U8(d, 7));
    const int w = int(Le16(d, 12)), h = int(Le16(d, 14)), depth = int(U8(d, 16)), desc = int(U8(d, 17));
    // Types 9 to 11 are the run-length forms of 1 to 3, so base is 1 for palette, 2 for true
    // colour and 3 for gray.
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (mapType > 1 || (base != 1 && base != 2 && base != 3))
        return imgerr::kSubType;
    if (w == 0 || h == 0)
        return imgerr::kBadSize;
    if (!PictureFits(w, h))
        return imgerr::kNoMemory;
    const bool gray = base == 3;
    if ((base == 1 && depth != 8) || (gray && depth != 8 && depth != 16)
        || (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32))
        return imgerr::kBadBits;
    // Nonzero low descriptor bits let 16- and 32-bit pixels carry alpha; gray always passes alpha
    // on, which Colour uses only at 16 bits.
    const bool alphaBits = (desc & 15) != 0 || gray;
    // The image ID field after the header is skipped unread.
    qint64 pos = 18 + idLen;

    std::vector<QRgb> palette;
    if (mapType == 1) {
        if (mapDepth != 15 && mapDepth != 16 && mapDepth != 24 && mapDepth != 32)
            return imgerr::kBadBits;
        const int eb = (mapDepth + 7) / 8;
        if (!Has(d, pos, qint64(mapLen) * eb))
            return imgerr::kRead;
        // The palette is indexed by stored value, so entries below mapFirst stay black; with
        // mapFirst 2 and mapLen 3, only indices 2 to 4 are filled.
        palette.resize(size_t(mapFirst + mapLen), qRgb(0, 0, 0));
        for (int i = 0; i < mapLen; ++i)
            palette[size_t(mapFirst + i)] = Colour(reinterpret_cast<const uchar*>(d.constData() + pos + i * eb),
                mapDepth, false, mapDepth == 32 || (mapDepth == 16 && alphaBits));
        pos += qint64(mapLen) * eb;
    } else if (base == 1) {
        // A colour-mapped type with no map is refused.
        return imgerr::kRead;
    }

    const int pb = (depth + 7) / 8;
    const qint64 count = qint64(w) * h;
    // The fewest bytes that can hold the declared pixels (a packet covers at most 128): a file
    // shorter than that is refused before anything of its size is allocated.
    const qint64 fewest = rle ? (count + 127) / 128 * (1 + pb) : count * pb;
    if (!Has(d, pos, fewest))
        return imgerr::kRead;
    std::vector<QRgb> px(static_cast<size_t>(count));
    auto colourAt = [&](qint64 at) -> QRgb {
        const auto* p = reinterpret_cast<const uchar*>(d.constData() + at);
        if (base == 1)
            return p[0] < palette.size() ? palette[p[0]] : qRgb(0, 0, 0);
        return Colour(p, depth, gray, alphaBits);
    };
    qint64 n = 0;
    if (!rle) {
        if (!Has(d, pos, count * pb))
            return imgerr::kRead;
        for (; n < count; ++n)
            px[size_t(n)] = colourAt(pos + n * pb);
    } else {
        // Packets may run on across the end of a line.
        while (n < count) {
            if (!Has(d, pos, 1))
                return imgerr::kRead;
            const int head = int(U8(d, pos++));
            // The low seven bits plus one give 1 to 128 pixels; the run is clipped to the pixels
            // still missing, so a last packet that overshoots writes nothing past the buffer.
            const qint64 run = std::min<qint64>((head & 0x7F) + 1, count - n);
            // High bit set: one pixel value follows and is repeated; clear: run literal pixels
            // follow.
            if (head & 0x80) {
                if (!Has(d, pos, pb))
                    return imgerr::kRead;
                const QRgb c = colourAt(pos);
                pos += pb;
                std::fill(px.begin() + n, px.begin() + n + run, c);
            } else {
                if (!Has(d, pos, run * pb))
                    return imgerr::kRead;
                for (qint64 i = 0; i < run; ++i)
                    px[size_t(n + i)] = colourAt(pos + i * pb);
                pos += run * pb;
            }
            n += run;
        }
    }

    // An alpha format is chosen for 16-bit gray, for 16- or 32-bit true colour with alphaBits, and
    // for a palette whose entries carried alpha.
    const bool hasAlpha = gray ? depth == 16
                               : (depth == 32 && alphaBits) || (depth == 16 && alphaBits)
            || (base == 1 && (mapDepth == 32 || (mapDepth == 16 && alphaBits)));
    QImage img(w, h, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        return imgerr::kNoMemory;
    // Bit 5 marks a top origin and bit 4 a right origin; without them the first stored row is the
    // bottom one and pixels run left to right.
    const bool top = desc & 0x20, right = desc & 0x10;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(top ? y : h - 1 - y));
        const QRgb* src = px.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            line[right ? w - 1 - x : x] = src[x];
    }
    // 8-bit gray pixels were stored with equal channels, so the one-byte gray format loses
    // nothing.
    if (gray && depth == 8)
        img = img.convertToFormat(QImage::Format_Grayscale8);
    *out = img;
    return 0;
}

} // namespace nubo
