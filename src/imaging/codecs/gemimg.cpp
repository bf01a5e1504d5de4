// GEM IMG: a header of big-endian words (version, header length in words, planes, pattern length,
// pixel width and height in micrometres, width, height), optionally followed by an "XIMG" palette
// (RGB, 0..1000 per component), then scan lines. Each line holds every plane in turn; a line may be
// preceded by 00 00 FF n (repeat the next line n times). Inside a plane: 00 n pattern (pattern repeated
// n times), 80 n bytes (literal bytes), else a solid run (bit 7: 1 = FF, 0 = 00; bits 0-6: byte count).
#include <QList>

#include <cmath>
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using detail::ByteReader;

namespace {

// Eight 16-bit words, so the base header is 16 bytes; a declared header length below this is
// rejected.
constexpr int kBaseWords = 8;

// Filled by ParseHeader. `ximg` is set only when the declared header has at least eleven words,
// the eight base words plus "XIMG" and the palette-type word, and bytes 16 to 19 spell "XIMG".
struct GemHeader {
    int headerWords = 0;
    int planes = 0;
    int patternLength = 0;
    int width = 0;
    int height = 0;
    bool ximg = false;
};

// Plausible header fields of a GEM IMG (the format has no signature).
bool PlausibleHeader(const ByteReader& r)
{
    // The 16 base bytes cover every word read below, up to offset 14.
    if (!r.Has(0, kBaseWords * 2))
        return false;
    const int version = r.U16BE(0), words = r.U16BE(2), planes = r.U16BE(4), pattern = r.U16BE(6);
    // The format has no magic, so a file only passes if every checked field is in range. Width and
    // height must be nonzero, and the declared header must fit inside the input. The two
    // micrometre words at 8 and 10 are not checked.
    return version >= 1 && version <= 3 && words >= kBaseWords && words <= 0x1000 && planes >= 1 && planes <= 32
        && pattern >= 1 && pattern <= 8 && r.U16BE(12) > 0 && r.U16BE(14) > 0 && qint64(words) * 2 <= r.Size();
}

int ParseHeader(const ByteReader& r, GemHeader* h)
{
    // Input shorter than the base header gives kErrRead. A full header with implausible fields
    // gives kErrFormat.
    if (!PlausibleHeader(r))
        return r.Has(0, kBaseWords * 2) ? kErrFormat : kErrRead;
    h->headerWords = r.U16BE(2);
    h->planes = r.U16BE(4);
    h->patternLength = r.U16BE(6);
    h->width = r.U16BE(12);
    h->height = r.U16BE(14);
    h->ximg = h->headerWords >= kBaseWords + 3 && r.Has(16, 4) && std::memcmp(r.At(16), "XIMG", 4) == 0;
    // Depths of 15, 16, 24 or 32 planes count as an unsupported subtype. Any other depth from 9 to
    // 31 is reported as a bit-depth error.
    if (h->planes == 15 || h->planes == 16 || h->planes == 24 || h->planes == 32)
        return kErrSubType;
    if (h->planes > 8)
        return kErrBitsPerPixel;
    return detail::CheckDimensions(h->width, h->height);
}

// The colours of `planes`-plane pictures without their own palette.
QList<QRgb> DefaultPalette(int planes)
{
    // For example, 3 planes gives 8 entries.
    const int count = 1 << planes;
    // Index 0 is white and index 1 is black, so a set bit draws black.
    if (planes == 1)
        return { 0xFFFFFFFFu, 0xFF000000u };
    if (planes <= 4) {
        // The desktop's standard sixteen colours, in its index order.
        static const QRgb k16[16]
            = { 0xFFFFFFFF, 0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF00FF,
                  0xFFC0C0C0, 0xFF808080, 0xFF800000, 0xFF008000, 0xFF000080, 0xFF008080, 0xFF808000, 0xFF800080 };
        // For 2 to 4 planes, the first `count` entries are used; with 2 planes these are white,
        // black, red and green.
        return QList<QRgb>(k16, k16 + count);
    }
    // For 5 to 8 planes, a grey ramp runs from white at index 0 to black at the last index. For
    // example, with 5 planes (32 entries), i = 1 gives 255 - 255/31 = 247.
    QList<QRgb> table;
    for (int i = 0; i < count; ++i) {
        const int v = 255 - i * 255 / (count - 1);
        table << qRgb(v, v, v);
    }
    return table;
}

int Component1000(int v)
{
    // Maps 0..1000 to 0..255 with rounding. For example, 500 gives 127.5, which rounds to 128.
    // Values above 1000 clamp to 255.
    return std::clamp(int(std::lround(v * 255.0 / 1000.0)), 0, 255);
}

} // namespace

bool LooksLikeGemImg(const QByteArray& data)
{
    return PlausibleHeader(ByteReader(data));
}

int ReadGemImgInfo(const QByteArray& data, CodecInfo* info)
{
    GemHeader h;
    if (const int err = ParseHeader(ByteReader(data), &h))
        return err;
    info->width = h.width;
    info->height = h.height;
    info->bits = h.planes;
    info->pages = 1;
    return 0;
}

int DecodeGemImg(const QByteArray& data, QImage* out)
{
    const ByteReader r(data);
    GemHeader h;
    if (const int err = ParseHeader(r, &h))
        return err;

    QList<QRgb> table = DefaultPalette(h.planes);
    // Palette type 0 (RGB) is the only one read. Any other type, or a plain header, keeps the
    // default palette.
    if (h.ximg && r.U16BE(20) == 0) {
        const int count = int(table.size());
        // 22 bytes is the base header plus "XIMG" plus the type word, then 6 bytes per colour;
        // with 4 planes this is 22 + 96 = 118 bytes, or 59 words. A palette that does not fit the
        // declared header is silently ignored.
        const qint64 need = 22 + qint64(count) * 6;
        if (need <= qint64(h.headerWords) * 2 && r.Has(0, need)) {
            for (int i = 0; i < count; ++i) {
                const qint64 p = 22 + qint64(i) * 6;
                table[i]
                    = qRgb(Component1000(r.U16BE(p)), Component1000(r.U16BE(p + 2)), Component1000(r.U16BE(p + 4)));
            }
        }
    }

    // Width rounded up to whole bytes. For example, width 10 gives 2 bytes per plane row.
    const int rowBytes = (h.width + 7) / 8;
    const qint64 lineBytes = qint64(rowBytes) * h.planes;
    // Every line costs at least one byte per plane unless repeated; a repeat covers at most 255 lines.
    const qint64 dataStart = qint64(h.headerWords) * 2;
    // This is a cheap bound checked before the image is allocated. A header with no data after it
    // fails for any height of 1 or more. The subtraction cannot go negative because
    // PlausibleHeader made the header fit.
    if ((r.Size() - dataStart) * 255 < qint64(h.height))
        return kErrRead;

    // A null QImage means the allocation failed.
    QImage img(h.width, h.height, QImage::Format_Indexed8);
    if (img.isNull())
        return kErrTooLarge;
    img.setColorTable(table);

    // Holds one scan line with all planes back to back: plane p starts at p * rowBytes.
    QByteArray planeBuf(lineBytes, '\0');
    auto* line = reinterpret_cast<std::uint8_t*>(planeBuf.data());
    detail::ByteStream in(r, dataStart, r.Size());
    int y = 0;
    while (y < h.height) {
        int repeat = 1;
        std::memset(line, 0, size_t(lineBytes));
        for (int plane = 0; plane < h.planes; ++plane) {
            std::uint8_t* dst = line + qint64(plane) * rowBytes;
            int x = 0;
            // Opcodes are read until the plane row is full. Output that would overshoot the row is
            // clipped, and the input bytes it came from are still consumed.
            while (x < rowBytes) {
                std::uint8_t op;
                if (!in.Next(&op))
                    return kErrRead;
                if (op == 0x00) {
                    std::uint8_t n;
                    if (!in.Next(&n))
                        return kErrRead;
                    if (n == 0) {
                        // Vertical repeat: 00 00 FF count, allowed before a line's first plane only.
                        std::uint8_t ff, count;
                        if (!in.Next(&ff) || !in.Next(&count))
                            return kErrRead;
                        // A repeat count of 0 is treated as 1. The `continue` restarts the opcode
                        // loop for plane 0 with x still 0, so the line itself follows the repeat
                        // marker.
                        if (plane == 0 && x == 0 && ff == 0xFF) {
                            repeat = std::max<int>(1, count);
                            continue;
                        }
                        // 00 00 without a following FF, or a repeat marker in the middle of a
                        // line, is a format error.
                        return kErrFormat;
                    }
                    const std::uint8_t* pattern;
                    // The pattern (1 to 8 bytes) is read once and then copied n times, clipped at
                    // the row end. For example, pattern length 2 with bytes AB and n = 3 gives
                    // ABABAB.
                    if (!in.Take(h.patternLength, &pattern))
                        return kErrRead;
                    for (int k = 0; k < n && x < rowBytes; ++k)
                        for (int j = 0; j < h.patternLength && x < rowBytes; ++j)
                            dst[x++] = pattern[j];
                } else if (op == 0x80) {
                    std::uint8_t n;
                    const std::uint8_t* bytes;
                    // A literal count of 0 consumes nothing and leaves x unchanged.
                    if (!in.Next(&n) || !in.Take(n, &bytes))
                        return kErrRead;
                    const int keep = std::min<int>(n, rowBytes - x);
                    std::memcpy(dst + x, bytes, size_t(keep));
                    x += keep;
                } else {
                    // The count comes from the low seven bits. For example, 0x85 writes five FF
                    // bytes and 0x03 writes three 00 bytes. Ops 0x00 and 0x80 were handled above.
                    const int n = std::min(op & 0x7F, rowBytes - x);
                    std::memset(dst + x, (op & 0x80) ? 0xFF : 0x00, size_t(n));
                    x += n;
                }
            }
        }
        // Planes to indices: plane 0 is the lowest bit.
        for (int k = 0; k < repeat && y < h.height; ++k, ++y) {
            uchar* o = img.scanLine(y);
            for (int x = 0; x < h.width; ++x) {
                const int byte = x >> 3;
                const int bit = 0x80 >> (x & 7);
                int v = 0;
                // Each plane contributes one bit of the index. For example, with 2 planes, a pixel
                // set only in plane 1 becomes index 2.
                for (int plane = 0; plane < h.planes; ++plane)
                    if (line[qint64(plane) * rowBytes + byte] & bit)
                        v |= 1 << plane;
                o[x] = uchar(v);
            }
        }
    }
    // One-plane pictures are returned as Format_Mono with the same two-entry table.
    if (h.planes == 1) {
        QImage mono = img.convertToFormat(QImage::Format_Mono, table);
        *out = mono;
    } else {
        *out = img;
    }
    return 0;
}

namespace {

// Appends one plane row in the compressed form (pattern length 2).
void EncodePlaneRow(const std::uint8_t* src, int len, QByteArray* o)
{
    // Output opcodes are solid runs of 00 or FF (at most 127 bytes), 2-byte patterns repeated at
    // least three times (at most 255 times), and literal bytes. Literals are gathered and flushed
    // as 80 n chunks of at most 255 bytes. `flush` runs before every other opcode so the byte
    // order is kept.
    int i = 0;
    QByteArray literal;
    auto flush = [&]() {
        int at = 0;
        while (at < literal.size()) {
            const int n = std::min<int>(255, int(literal.size()) - at);
            detail::PutU8(o, 0x80);
            detail::PutU8(o, n);
            o->append(literal.constData() + at, n);
            at += n;
        }
        literal.clear();
    };
    while (i < len) {
        // Solid runs of 00 or FF bytes.
        if (src[i] == 0x00 || src[i] == 0xFF) {
            int run = 1;
            while (i + run < len && run < 127 && src[i + run] == src[i])
                ++run;
            // A single 00 or FF byte right after pending literals joins the literal instead of
            // costing its own opcode. With no literal pending, even one byte becomes a solid run.
            if (run >= 2 || literal.isEmpty()) {
                flush();
                detail::PutU8(o, (src[i] == 0xFF ? 0x80 : 0x00) | run);
                i += run;
                continue;
            }
        }
        // Repeated 2-byte patterns.
        if (i + 3 < len) {
            int reps = 1;
            while (i + 2 * reps + 1 < len && reps < 255 && src[i + 2 * reps] == src[i]
                && src[i + 2 * reps + 1] == src[i + 1])
                ++reps;
            // Three copies cost 4 bytes as 00 n a b, against 6 bytes as a literal.
            if (reps >= 3) {
                flush();
                detail::PutU8(o, 0x00);
                detail::PutU8(o, reps);
                detail::PutU8(o, src[i]);
                detail::PutU8(o, src[i + 1]);
                i += 2 * reps;
                continue;
            }
        }
        literal.append(char(src[i]));
        ++i;
    }
    flush();
}

} // namespace

int EncodeGemImg(const QImage& image, int bits, QByteArray* out)
{
    // Width and height are stored as 16-bit header words and are kept within the signed range.
    if (image.isNull() || image.width() > 0x7FFF || image.height() > 0x7FFF)
        return kErrParameter;
    if (bits != 1 && bits != 4 && bits != 8)
        return kErrParameter;

    QImage indexed;
    QList<QRgb> table;
    if (bits == 1) {
        // A set bit means dark, and converting to Indexed8 gives one byte per pixel for
        // planarLine. Index 1 then matches black in the table.
        indexed = detail::ToMono(image, /*setIsBlack=*/true).convertToFormat(QImage::Format_Indexed8);
        table = { 0xFFFFFFFFu, 0xFF000000u };
    } else {
        indexed = detail::ToIndexed(image, 1 << bits);
        table = indexed.colorTable();
        // The table is padded with black to exactly 2^bits entries, so the XIMG palette fills the
        // header length computed below.
        table.resize(1 << bits, 0xFF000000u);
    }
    const int width = indexed.width(), height = indexed.height();
    const int rowBytes = (width + 7) / 8;

    // Pixel size in micrometres from the picture's resolution (96 dpi when it has none).
    auto micrometres = [](int dotsPerMetre) {
        // 96 dpi is about 3779.5 dots per metre; 1e6 / 3779.5 is about 264.6, rounded to 265. The
        // clamp keeps the value in a positive 16-bit word.
        const int um = dotsPerMetre > 0 ? int(std::lround(1e6 / dotsPerMetre)) : 265;
        return std::clamp(um, 1, 0x7FFF);
    };

    QByteArray o;
    // 8 base words, plus 3 for "XIMG" and the type, plus 3 per colour. For example, 4 bits gives 8
    // + 3 + 48 = 59 words, which is exactly what the decoder needs for its palette.
    const int headerWords = bits == 1 ? kBaseWords : kBaseWords + 3 + 3 * (1 << bits);
    // In order: version 1, header words, planes, pattern length 2 (the length EncodePlaneRow
    // assumes), pixel width and height in micrometres, then width and height.
    for (int v : { 1, headerWords, bits, 2, micrometres(image.dotsPerMeterX()), micrometres(image.dotsPerMeterY()),
             width, height })
        detail::PutU16BE(&o, v);
    if (bits != 1) {
        o.append("XIMG", 4);
        detail::PutU16BE(&o, 0); // RGB
        for (QRgb c : table) {
            // Scales 0..255 to 0..1000. For example, 128 becomes 502, and the decoder maps 502
            // back to 128.
            detail::PutU16BE(&o, int(std::lround(qRed(c) * 1000.0 / 255.0)));
            detail::PutU16BE(&o, int(std::lround(qGreen(c) * 1000.0 / 255.0)));
            detail::PutU16BE(&o, int(std::lround(qBlue(c) * 1000.0 / 255.0)));
        }
    }

    const qint64 lineBytes = qint64(rowBytes) * bits;
    // Splits each index into planes, with bit p going to plane p and the leftmost pixel in the top
    // bit of each byte.
    auto planarLine = [&](int y, QByteArray* buf) {
        buf->fill('\0', lineBytes);
        auto* p = reinterpret_cast<std::uint8_t*>(buf->data());
        const uchar* s = indexed.constScanLine(y);
        for (int x = 0; x < width; ++x)
            for (int plane = 0; plane < bits; ++plane)
                if (s[x] & (1 << plane))
                    p[qint64(plane) * rowBytes + (x >> 3)] |= std::uint8_t(0x80 >> (x & 7));
    };
    QByteArray current, next;
    int y = 0;
    planarLine(0, &current);
    while (y < height) {
        int repeat = 1;
        // Counts the following lines identical to `current`, stopping at 255 so the count fits the
        // one-byte repeat field.
        while (y + repeat < height && repeat < 255) {
            planarLine(y + repeat, &next);
            if (next != current)
                break;
            ++repeat;
        }
        // A run of identical lines is written as 00 00 FF n followed by a single encoded copy of
        // the line.
        if (repeat > 1) {
            detail::PutU8(&o, 0x00);
            detail::PutU8(&o, 0x00);
            detail::PutU8(&o, 0xFF);
            detail::PutU8(&o, repeat);
        }
        for (int plane = 0; plane < bits; ++plane)
            EncodePlaneRow(
                reinterpret_cast<const std::uint8_t*>(current.constData()) + qint64(plane) * rowBytes, rowBytes, &o);
        y += repeat;
        // The next distinct line is built again here, even when `next` already holds it.
        if (y < height)
            planarLine(y, &current);
    }
    *out = o;
    return 0;
}

} // namespace nubo::codecs
