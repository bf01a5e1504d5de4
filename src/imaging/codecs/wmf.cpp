// Placeable Windows metafile with one StretchDIBits record: the 22-byte placeable header (key, bounding
// box, units per inch, checksum = XOR of its first ten words), the 18-byte metafile header, window
// origin and extent, the bitmap record and the end record. Sizes count 16-bit words.
#include <cmath>
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using namespace detail;

namespace {

// Function numbers that Record writes into each record's 16-bit function field.
constexpr int kSetWindowOrg = 0x020B;
constexpr int kSetWindowExt = 0x020C;
constexpr int kSetStretchBltMode = 0x0107;
constexpr int kStretchDib = 0x0F43;
// Raster operation written as the first parameter of the bitmap record.
constexpr quint32 kSrcCopy = 0x00CC0020;

// BITMAPINFOHEADER, colour table and bottom-up rows padded to 4 bytes.
QByteArray Dib(const QImage& image)
{
    // Mono pictures become 1-bit with a two-entry table, palette pictures without alpha stay
    // 8-bit, and everything else is flattened to 24-bit with no table.
    int bits = 24;
    QImage src;
    QList<QRgb> table;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB) {
        bits = 1;
        src = image.convertToFormat(QImage::Format_Mono);
        table = src.colorTable();
        // Pads or truncates the table to exactly two entries (padding with opaque black), so a
        // 1-bit header always declares two colours.
        table.resize(2, 0xFF000000u);
    } else if (image.format() == QImage::Format_Indexed8 && !image.hasAlphaChannel()) {
        bits = 8;
        src = image;
        table = src.colorTable();
    } else {
        src = Flattened(image);
    }
    const int w = src.width(), h = src.height();
    // Bytes per row rounded up to a multiple of 4: a width of 10 at 24 bits gives (240 + 31) / 32
    // * 4 = 32 bytes, 30 of them used.
    const qint64 stride = (qint64(w) * bits + 31) / 32 * 4;
    QByteArray o;
    PutU32LE(&o, 40);
    PutU32LE(&o, quint32(w));
    // A positive height means bottom-up rows, which is why the loop below runs from the last scan
    // line to the first.
    PutU32LE(&o, quint32(h));
    PutU16LE(&o, 1);
    PutU16LE(&o, bits);
    PutU32LE(&o, 0); // BI_RGB
    PutU32LE(&o, quint32(stride * h));
    // A negative resolution is written as 0.
    PutU32LE(&o, quint32(std::max(0, image.dotsPerMeterX())));
    PutU32LE(&o, quint32(std::max(0, image.dotsPerMeterY())));
    PutU32LE(&o, quint32(table.size()));
    PutU32LE(&o, 0);
    for (QRgb c : table) {
        PutU8(&o, qBlue(c));
        PutU8(&o, qGreen(c));
        PutU8(&o, qRed(c));
        // Each table entry's fourth byte is written as 0, so colour-table alpha is dropped.
        PutU8(&o, 0);
    }
    QByteArray row(stride, '\0');
    for (int y = h - 1; y >= 0; --y) {
        // Clearing the row keeps the padding bytes, and any bits past the picture's width, zero.
        row.fill('\0');
        char* d = row.data();
        if (bits == 24) {
            const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                d[3 * x] = char(qBlue(s[x]));
                d[3 * x + 1] = char(qGreen(s[x]));
                d[3 * x + 2] = char(qRed(s[x]));
            }
        } else {
            // The 1-bit and 8-bit rows are copied as they are: Qt's Format_Mono is
            // most-significant-bit first, like a DIB row.
            std::memcpy(d, src.constScanLine(y), size_t((qint64(w) * bits + 7) / 8));
        }
        o.append(row);
    }
    return o;
}

void Record(QByteArray* o, int function, const QByteArray& params, quint32* maxWords)
{
    // Three words of record header (a 32-bit size and a 16-bit function) plus the parameters,
    // which must have an even length. For example, four bytes of window origin give 5 words.
    const quint32 words = quint32(3 + params.size() / 2);
    PutU32LE(o, words);
    PutU16LE(o, function);
    o->append(params);
    *maxWords = std::max(*maxWords, words);
}

} // namespace

int EncodeWmf(const QImage& image, QByteArray* out)
{
    // Coordinates are signed 16-bit.
    if (image.isNull() || image.width() > 0x7FFF || image.height() > 0x7FFF)
        return kErrParameter;
    const int w = image.width(), h = image.height();
    if (qint64(w) * h > kMaxPixels)
        return kErrTooLarge;
    const int dpm = image.dotsPerMeterX();
    // At 3780 dots per metre, 3780 × 0.0254 rounds to 96.
    const int unitsPerInch = dpm > 0 ? std::clamp(int(std::lround(dpm * 0.0254)), 1, 1440) : 96;

    QByteArray records;
    quint32 maxWords = 0;
    QByteArray p;
    PutU16LE(&p, 0);
    PutU16LE(&p, 0);
    Record(&records, kSetWindowOrg, p, &maxWords);
    p.clear();
    // The parameters are in reverse order: the height comes before the width.
    PutU16LE(&p, h);
    PutU16LE(&p, w);
    Record(&records, kSetWindowExt, p, &maxWords);
    p.clear();
    PutU16LE(&p, 3); // COLORONCOLOR
    Record(&records, kSetStretchBltMode, p, &maxWords);
    p.clear();
    PutU32LE(&p, kSrcCopy);
    PutU16LE(&p, 0); // DIB_RGB_COLORS
    for (int v : { h, w, 0, 0, h, w, 0, 0 }) // source height, width, y, x; destination height, width, y, x
        PutU16LE(&p, v);
    p.append(Dib(image));
    // Padded to whole words because Record counts size / 2.
    if (p.size() % 2)
        p.append('\0');
    Record(&records, kStretchDib, p, &maxWords);
    Record(&records, 0x0000, QByteArray(), &maxWords);

    QByteArray o;
    PutU32LE(&o, 0x9AC6CDD7u);
    PutU16LE(&o, 0);
    for (int v : { 0, 0, w, h, unitsPerInch })
        PutU16LE(&o, v);
    PutU32LE(&o, 0);
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= std::uint16_t(std::uint8_t(o[i]) | (std::uint8_t(o[i + 1]) << 8));
    PutU16LE(&o, sum);

    const qint64 headerWords = 9;
    PutU16LE(&o, 1); // in memory
    PutU16LE(&o, int(headerWords));
    PutU16LE(&o, 0x0300);
    // The total size in words, header included. Every record has an even length, so the halving is
    // exact.
    PutU32LE(&o, quint32(headerWords + records.size() / 2));
    PutU16LE(&o, 0); // objects
    PutU32LE(&o, maxWords);
    PutU16LE(&o, 0);
    o.append(records);
    *out = o;
    return 0;
}

} // namespace nubo::codecs
