// MAG (MAKI02) reader. Layout: "MAKI02  ", machine code (4), user name (18), comment up to 0x1A, then
// a 32-byte header whose offsets count from its own first byte, the palette (G, R, B per entry), and
// three streams: flag A (one bit per flag byte), flag B (flag bytes XORed into the previous line's)
// and pixel data (2-byte units). Each 4-bit flag either takes the next unit from the pixel stream (0)
// or copies the unit at one of fifteen fixed positions above or to the left.
#include <QList>

#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using detail::ByteReader;

namespace {

constexpr int kSignatureSize = 8;
constexpr int kHeaderSize = 32;

struct MagHeader {
    qint64 base = 0; // offset of the header block
    bool colours256 = false;
    bool lines200 = false;
    int x0 = 0, x1 = 0; // picture columns (inclusive)
    int y0 = 0, y1 = 0;
    quint32 flagA = 0, flagB = 0, pixels = 0;
    quint32 flagBSize = 0, pixelSize = 0;
    int Width() const { return x1 - x0 + 1; }
    int StoredHeight() const { return y1 - y0 + 1; }
    int Height() const { return StoredHeight() * (lines200 ? 2 : 1); }
};

int ParseHeader(const ByteReader& r, MagHeader* h)
{
    if (!r.Has(0, kSignatureSize) || std::memcmp(r.At(0), "MAKI02  ", kSignatureSize) != 0)
        return kErrFormat;
    // The comment ends at the first 0x1A after machine code and user name.
    qint64 pos = kSignatureSize + 4 + 18;
    while (pos < r.Size() && r.U8(pos) != 0x1A)
        ++pos;
    if (pos >= r.Size())
        return kErrRead;
    h->base = pos + 1;
    if (!r.Has(h->base, kHeaderSize))
        return kErrRead;
    const qint64 b = h->base;
    const int mode = r.U8(b + 3);
    h->colours256 = (mode & 0x80) != 0;
    h->lines200 = (mode & 0x01) != 0;
    h->x0 = r.U16LE(b + 4);
    h->y0 = r.U16LE(b + 6);
    h->x1 = r.U16LE(b + 8);
    h->y1 = r.U16LE(b + 10);
    h->flagA = r.U32LE(b + 12);
    h->flagB = r.U32LE(b + 16);
    h->flagBSize = r.U32LE(b + 20);
    h->pixels = r.U32LE(b + 24);
    h->pixelSize = r.U32LE(b + 28);
    if (h->x1 < h->x0 || h->y1 < h->y0)
        return kErrSize;
    return detail::CheckDimensions(h->Width(), h->Height());
}

} // namespace

bool LooksLikeMag(const QByteArray& data)
{
    return data.startsWith("MAKI02  ");
}

int ReadMagInfo(const QByteArray& data, CodecInfo* info)
{
    const ByteReader r(data);
    MagHeader h;
    if (const int err = ParseHeader(r, &h))
        return err;
    info->width = h.Width();
    info->height = h.Height();
    info->bits = h.colours256 ? 8 : 4;
    info->pages = 1;
    return 0;
}

int DecodeMag(const QByteArray& data, QImage* out)
{
    const ByteReader r(data);
    MagHeader h;
    if (const int err = ParseHeader(r, &h))
        return err;

    const int colours = h.colours256 ? 256 : 16;
    const qint64 paletteAt = h.base + kHeaderSize;
    if (!r.Has(paletteAt, qint64(colours) * 3))
        return kErrRead;
    QList<QRgb> table(colours);
    for (int i = 0; i < colours; ++i) {
        const qint64 p = paletteAt + 3 * i;
        table[i] = qRgb(r.U8(p + 1), r.U8(p), r.U8(p + 2));
    }

    // The stored area is whole flag bytes wide: 8 pixels (16 colours) or 4 pixels (256 colours).
    const int pixelsPerFlagByte = h.colours256 ? 4 : 8;
    const int left = h.x0 / pixelsPerFlagByte * pixelsPerFlagByte;
    const int right = (h.x1 / pixelsPerFlagByte + 1) * pixelsPerFlagByte; // exclusive
    const int flagBytes = (right - left) / pixelsPerFlagByte;
    const int lineBytes = flagBytes * 4; // two 2-byte units per flag byte
    const int rows = h.StoredHeight();

    const qint64 aStart = h.base + h.flagA, bStart = h.base + h.flagB, pStart = h.base + h.pixels;
    if (h.flagA > r.Size() || h.flagB > r.Size() || h.pixels > r.Size() || !r.Has(aStart, 0) || !r.Has(bStart, 0)
        || !r.Has(pStart, 0))
        return kErrRead;
    // Flag A holds one bit per flag byte of every line: refuse before allocating when it cannot.
    const qint64 flagABits = qint64(flagBytes) * rows;
    if ((r.Size() - aStart) * 8 < flagABits)
        return kErrRead;

    // Lines are decoded into a buffer of stored bytes: 16 lines of history are all the copies need.
    constexpr int kHistory = 16;
    QByteArray history(qint64(lineBytes) * kHistory, '\0');
    auto lineAt
        = [&](int y) { return reinterpret_cast<std::uint8_t*>(history.data()) + qint64(y % kHistory) * lineBytes; };
    QByteArray flags(flagBytes, '\0');
    auto* flag = reinterpret_cast<std::uint8_t*>(flags.data());

    static const int kDx[16] = { 0, -1, -2, -4, 0, -1, 0, -1, -2, 0, -1, -2, 0, -1, -2, 0 };
    static const int kDy[16] = { 0, 0, 0, 0, -1, -1, -2, -2, -2, -4, -4, -4, -8, -8, -8, -16 };

    QImage img(h.Width(), h.Height(), QImage::Format_Indexed8);
    if (img.isNull())
        return kErrTooLarge;
    img.setColorTable(table);

    qint64 aBit = 0;
    qint64 bPos = bStart;
    qint64 pPos = pStart;
    for (int y = 0; y < rows; ++y) {
        for (int i = 0; i < flagBytes; ++i, ++aBit) {
            const qint64 at = aStart + (aBit >> 3);
            if (r.U8(at) & (0x80 >> (aBit & 7))) {
                if (bPos >= r.Size())
                    return kErrRead;
                flag[i] ^= r.U8(bPos++);
            }
        }
        std::uint8_t* line = lineAt(y);
        for (int i = 0; i < flagBytes; ++i) {
            for (int half = 0; half < 2; ++half) {
                const int f = half == 0 ? flag[i] >> 4 : flag[i] & 0x0F;
                const int unit = i * 2 + half; // 2-byte unit within the line
                std::uint8_t* dst = line + unit * 2;
                if (f == 0) {
                    if (!r.Has(pPos, 2))
                        return kErrRead;
                    dst[0] = r.U8(pPos);
                    dst[1] = r.U8(pPos + 1);
                    pPos += 2;
                } else {
                    const int sy = y + kDy[f];
                    const int sx = unit + kDx[f];
                    if (sy < 0 || sx < 0) {
                        dst[0] = dst[1] = 0; // nothing there yet: background
                    } else {
                        const std::uint8_t* src = lineAt(sy) + sx * 2;
                        dst[0] = src[0];
                        dst[1] = src[1];
                    }
                }
            }
        }
        // Emit the visible columns of this line (twice for 200-line pictures).
        const int outRows = h.lines200 ? 2 : 1;
        for (int k = 0; k < outRows; ++k) {
            uchar* o = img.scanLine(y * outRows + k);
            for (int x = h.x0; x <= h.x1; ++x) {
                const int sx = x - left;
                int v;
                if (h.colours256)
                    v = line[sx];
                else
                    v = (sx & 1) ? (line[sx >> 1] & 0x0F) : (line[sx >> 1] >> 4);
                o[x - h.x0] = uchar(v);
            }
        }
    }
    *out = img;
    return 0;
}

} // namespace nubo::codecs
