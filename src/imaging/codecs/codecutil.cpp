/*
 * Shared helpers for the codecs: dimension checks against the pixel limit, PackBits encoding and
 * decoding, and conversion of any QImage into the opaque RGB, 1-bit or indexed pictures that
 * encoders take. Flattened composites transparency over white and feeds both ToMono and ToIndexed.
 * Those two count distinct colours to choose between an exact mapping and dithering.
 */
#include "imaging/codecs/codecutil.h"

#include <QHash>
#include <QPainter>

#include "imaging/codecs/codecs.h"

namespace nubo::codecs::detail {

int CheckDimensions(qint64 width, qint64 height)
{
    // Zero or negative sides give kErrSize; a side or an area above kMaxPixels gives kErrTooLarge.
    if (width <= 0 || height <= 0)
        return kErrSize;
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels)
        return kErrTooLarge;
    return 0;
}

int RunLength(const std::uint8_t* src, int i, int len, int maxRun)
{
    // Counts equal bytes from i, at least 1 and at most maxRun, stopping at len.
    int run = 1;
    while (i + run < len && run < maxRun && src[i + run] == src[i])
        ++run;
    return run;
}

int LiteralLength(const std::uint8_t* src, int i, int len, int maxLiteral)
{
    // Grows the literal until three equal bytes start at the next position: from A in "A B C C C"
    // it returns 2.
    int lit = 1;
    while (i + lit < len && lit < maxLiteral) {
        const int j = i + lit;
        if (j + 2 < len && src[j] == src[j + 1] && src[j] == src[j + 2])
            break;
        ++lit;
    }
    return lit;
}

void PackBits(const std::uint8_t* src, int len, QByteArray* out)
{
    int i = 0;
    while (i < len) {
        // A run of two costs as much as two literal bytes, and ends a literal stretch early.
        const int run = RunLength(src, i, len, 128);
        if (run >= 2) {
            // A run of 3 writes 254 (0xFE), so "A B C C C" encodes as 0x01 'A' 'B' 0xFE 'C'.
            PutU8(out, 257 - run); // -(run - 1)
            PutU8(out, src[i]);
            i += run;
            continue;
        }
        const int lit = LiteralLength(src, i, len, 128);
        // The count byte holds the literal length minus one, 0 to 127.
        PutU8(out, lit - 1);
        out->append(reinterpret_cast<const char*>(src + i), lit);
        i += lit;
    }
}

bool UnpackBits(ByteStream* in, std::uint8_t* dst, int len)
{
    // Fills exactly len bytes. Bytes of a run or literal beyond len are taken from the stream but
    // dropped, and a stream that ends early gives false.
    int x = 0;
    while (x < len) {
        std::uint8_t n;
        if (!in->Next(&n))
            return false;
        // 0x80 is a no-op control byte and carries no data.
        if (n == 0x80)
            continue;
        if (n < 0x80) {
            const int count = n + 1;
            const std::uint8_t* p;
            if (!in->Take(count, &p))
                return false;
            const int keep = std::min(count, len - x);
            std::copy(p, p + keep, dst + x);
            x += keep;
        } else {
            // 0xFE repeats the next byte 3 times and 0x81 repeats it 128 times.
            const int count = 257 - n;
            std::uint8_t v;
            if (!in->Next(&v))
                return false;
            const int keep = std::min(count, len - x);
            std::fill(dst + x, dst + x + keep, v);
            x += keep;
        }
    }
    return true;
}

QImage Flattened(const QImage& image)
{
    // An opaque picture is converted directly.
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    // Transparent parts become white, and the resolution is copied over.
    QImage out(image.size(), QImage::Format_RGB32);
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

namespace {

// Up to `limit` + 1 distinct colours of an opaque RGB32 picture (stops counting past the limit).
QList<QRgb> DistinctColours(const QImage& rgb, int limit)
{
    QHash<QRgb, int> seen;
    QList<QRgb> order;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            // Alpha is forced opaque so that pixels equal in RGB count once.
            const QRgb c = line[x] | 0xFF000000u;
            if (!seen.contains(c)) {
                seen.insert(c, int(order.size()));
                order << c;
                // Stops once limit + 1 colours are seen, so callers test size <= limit.
                if (order.size() > limit)
                    return order;
            }
        }
    }
    return order;
}

} // namespace

QImage ToMono(const QImage& image, bool setIsBlack)
{
    const QImage rgb = Flattened(image);
    // A picture of at most two colours is thresholded; any other is error-diffused.
    const bool twoColour = DistinctColours(rgb, 2).size() <= 2;
    const QImage mono = rgb.convertToFormat(
        QImage::Format_Mono, twoColour ? Qt::ThresholdDither | Qt::MonoOnly : Qt::DiffuseDither | Qt::MonoOnly);
    const QList<QRgb> table = mono.colorTable();
    bool dark[2] = { false, false };
    if (twoColour) {
        // Keep the picture's own two colours apart even when both are light or both dark.
        const QList<QRgb> colours = DistinctColours(rgb, 2);
        if (colours.size() == 2) {
            // The darker source colour marks which table entries are dark; when both or neither
            // match it, darkness falls back to gray below 128.
            const bool firstDarker = qGray(colours[0]) <= qGray(colours[1]);
            for (int i = 0; i < 2 && i < table.size(); ++i)
                dark[i] = (table[i] | 0xFF000000u) == (firstDarker ? colours[0] : colours[1]);
            if (dark[0] == dark[1]) {
                for (int i = 0; i < 2 && i < table.size(); ++i)
                    dark[i] = qGray(table[i]) < 128;
            }
        } else {
            for (int i = 0; i < 2 && i < table.size(); ++i)
                dark[i] = qGray(table[i]) < 128;
        }
    } else {
        for (int i = 0; i < 2 && i < table.size(); ++i)
            dark[i] = qGray(table[i]) < 128;
    }
    // Index 1 is made dark exactly when setIsBlack, so after the fixed table below, set bits are
    // black for setIsBlack and white otherwise, and the picture looks the same.
    const bool invert = (dark[1] != setIsBlack);
    QImage out = mono;
    if (invert)
        out.invertPixels();
    out.setColorTable(setIsBlack ? QList<QRgb> { 0xFFFFFFFFu, 0xFF000000u } : QList<QRgb> { 0xFF000000u, 0xFFFFFFFFu });
    return out;
}

QImage ToIndexed(const QImage& image, int maxColours)
{
    // An indexed picture with few enough colours and no alpha is returned unchanged.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= maxColours && !image.hasAlphaChannel())
        return image;
    const QImage rgb = Flattened(image);
    const QList<QRgb> colours = DistinctColours(rgb, maxColours);
    // Few enough colours map exactly to a palette in first-seen order, so nothing is dithered.
    if (colours.size() <= maxColours)
        return rgb.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither);
    // With 256 or more, Qt chooses the palette itself.
    if (maxColours >= 256)
        return rgb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    // Fewer than 256: the standard 16-colour display palette (and its first entries for fewer).
    static const QRgb kStandard16[16]
        = { 0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0, 0xFF808080,
              0xFFFF0000, 0xFF00FF00, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF };
    QList<QRgb> table;
    // From 16 up to 255 colours allowed, the fixed 16-entry table is used.
    if (maxColours >= 16) {
        for (QRgb c : kStandard16)
            table << c;
    } else {
        for (int i = 0; i < maxColours; ++i) {
            // Below 16, a gray ramp: 4 colours give 0, 85, 170 and 255, and 1 colour gives black
            // only.
            const int v = maxColours > 1 ? i * 255 / (maxColours - 1) : 0;
            table << qRgb(v, v, v);
        }
    }
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::DiffuseDither);
}

} // namespace nubo::codecs::detail
