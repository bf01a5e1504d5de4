// WordPerfect Graphics 1.0 writer: the 16-byte file header (FF "WPC", data offset, product 1, type 0x16,
// version 1.0), then records of a type byte and a length (one byte; or FF and a word; or FF and two
// words with the top bit of the first set): start, colour map, one bitmap, end. Bitmap rows are packed
// with the format's own run coding: 80|n v (n copies of v), 80 00 n (n copies of FF), n bytes (0 < n
// < 128, literal), 00 n (repeat the previous row n times); this writer uses the first and third.
#include <cmath>
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using namespace detail;

namespace {

constexpr int kStart = 0x0F, kColourMap = 0x0E, kBitmap = 0x0B, kEnd = 0x10;

void Record(QByteArray* o, int type, const QByteArray& body)
{
    PutU8(o, type);
    const qint64 n = body.size();
    if (n < 0xFF) {
        PutU8(o, int(n));
    } else if (n < 0x8000) {
        PutU8(o, 0xFF);
        PutU16LE(o, int(n));
    } else {
        PutU8(o, 0xFF);
        PutU16LE(o, int(((n >> 16) & 0x7FFF) | 0x8000));
        PutU16LE(o, int(n & 0xFFFF));
    }
    o->append(body);
}

// Packs one row (rows are never merged into one run).
void PackRow(const std::uint8_t* s, int len, QByteArray* o)
{
    for (int i = 0; i < len;) {
        const int run = RunLength(s, i, len, 127);
        if (run >= 3) {
            PutU8(o, 0x80 | run);
            PutU8(o, s[i]);
            i += run;
            continue;
        }
        const int lit = LiteralLength(s, i, len, 127);
        PutU8(o, lit);
        o->append(reinterpret_cast<const char*>(s + i), lit);
        i += lit;
    }
}

} // namespace

int EncodeWpg(const QImage& image, int bits, QByteArray* out)
{
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return kErrParameter;
    if (bits != 1 && bits != 4 && bits != 8)
        return kErrParameter;
    if (qint64(image.width()) * image.height() > kMaxPixels)
        return kErrTooLarge;

    QImage indexed;
    QList<QRgb> table;
    if (bits == 1) {
        indexed = ToMono(image, /*setIsBlack=*/false).convertToFormat(QImage::Format_Indexed8);
        table = { 0xFF000000u, 0xFFFFFFFFu };
    } else {
        indexed = ToIndexed(image, 1 << bits);
        table = indexed.colorTable();
        table.resize(1 << bits, 0xFF000000u);
    }
    const int w = indexed.width(), h = indexed.height();

    // Resolution: the picture's own, raised where the page size in 1/1200 inch would not fit a word.
    const int dpm = image.dotsPerMeterX();
    int dpi = dpm > 0 ? std::clamp(int(std::lround(dpm * 0.0254)), 1, 0xFFFF) : 96;
    dpi = std::max(dpi, int((std::max(w, h) * 1200LL + 0xFFFE) / 0xFFFF));

    QByteArray o;
    o.append("\xFFWPC", 4);
    PutU32LE(&o, 16);
    PutU8(&o, 1); // product: WordPerfect
    PutU8(&o, 0x16); // file type: graphics
    PutU8(&o, 1);
    PutU8(&o, 0);
    PutU16LE(&o, 0); // not encrypted
    PutU16LE(&o, 0);

    QByteArray body;
    PutU8(&body, 1);
    PutU8(&body, 0);
    PutU16LE(&body, int(w * 1200LL / dpi));
    PutU16LE(&body, int(h * 1200LL / dpi));
    Record(&o, kStart, body);

    body.clear();
    PutU16LE(&body, 0);
    PutU16LE(&body, int(table.size()));
    for (QRgb c : table) {
        PutU8(&body, qRed(c));
        PutU8(&body, qGreen(c));
        PutU8(&body, qBlue(c));
    }
    Record(&o, kColourMap, body);

    body.clear();
    PutU16LE(&body, w);
    PutU16LE(&body, h);
    PutU16LE(&body, bits);
    PutU16LE(&body, dpi);
    PutU16LE(&body, dpi);
    const int rowBytes = int((qint64(w) * bits + 7) / 8);
    QByteArray row(rowBytes, '\0');
    for (int y = 0; y < h; ++y) {
        row.fill('\0');
        auto* d = reinterpret_cast<std::uint8_t*>(row.data());
        const uchar* s = indexed.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (bits == 8)
                d[x] = s[x];
            else if (bits == 4)
                d[x >> 1] |= std::uint8_t((s[x] & 0x0F) << ((x & 1) ? 0 : 4));
            else if (s[x] & 1)
                d[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        }
        PackRow(d, rowBytes, &body);
    }
    Record(&o, kBitmap, body);
    Record(&o, kEnd, QByteArray());
    *out = o;
    return 0;
}

} // namespace nubo::codecs
