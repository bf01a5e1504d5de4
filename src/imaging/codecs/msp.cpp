// Microsoft Paint pictures: a 32-byte header of little-endian words (two key words, width, height,
// aspect and printer fields, a checksum that makes the XOR of all sixteen words zero), then either raw
// rows (version 1) or a table of compressed row lengths and RLE rows (version 2). A set bit is white.
#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using detail::ByteReader;

namespace {

// Sixteen little-endian words; word 12 holds the checksum.
constexpr int kHeaderSize = 32;
constexpr std::uint16_t kV1Key1 = 0x6144, kV1Key2 = 0x4D6E; // "DanM"
constexpr std::uint16_t kV2Key1 = 0x694C, kV2Key2 = 0x536E; // "LinS"

int ParseHeader(const ByteReader& r, int* version, int* width, int* height)
{
    // Without the four key bytes the input is not recognised (kErrFormat). A recognised key with a
    // short header is a read error instead.
    if (!r.Has(0, 4))
        return kErrFormat;
    const std::uint16_t k1 = r.U16LE(0), k2 = r.U16LE(2);
    if (k1 == kV1Key1 && k2 == kV1Key2)
        *version = 1;
    else if (k1 == kV2Key1 && k2 == kV2Key2)
        *version = 2;
    else
        return kErrFormat;
    if (!r.Has(0, kHeaderSize))
        return kErrRead;
    // XORs all sixteen words, including the checksum word, so a valid header gives zero.
    std::uint16_t sum = 0;
    for (int i = 0; i < kHeaderSize; i += 2)
        sum ^= r.U16LE(i);
    if (sum != 0)
        return kErrFormat;
    *width = r.U16LE(4);
    *height = r.U16LE(6);
    return detail::CheckDimensions(*width, *height);
}

} // namespace

bool LooksLikeMsp(const QByteArray& data)
{
    // Recognition needs the whole 32-byte header and the key words, but not the checksum.
    const ByteReader r(data);
    if (!r.Has(0, kHeaderSize))
        return false;
    const std::uint16_t k1 = r.U16LE(0), k2 = r.U16LE(2);
    return (k1 == kV1Key1 && k2 == kV1Key2) || (k1 == kV2Key1 && k2 == kV2Key2);
}

int ReadMspInfo(const QByteArray& data, CodecInfo* info)
{
    int version = 0, width = 0, height = 0;
    if (const int err = ParseHeader(ByteReader(data), &version, &width, &height))
        return err;
    info->width = width;
    info->height = height;
    info->bits = 1;
    info->pages = 1;
    return 0;
}

int DecodeMsp(const QByteArray& data, QImage* out)
{
    const ByteReader r(data);
    int version = 0, width = 0, height = 0;
    if (const int err = ParseHeader(r, &version, &width, &height))
        return err;
    const int rowBytes = (width + 7) / 8;
    // Both versions need at least a few bytes per row: refuse short files before allocating.
    const qint64 minimum = version == 1 ? qint64(rowBytes) * height : qint64(height) * 2;
    if (!r.Has(kHeaderSize, minimum))
        return kErrRead;

    QImage img(width, height, QImage::Format_Mono);
    if (img.isNull())
        return kErrTooLarge;
    // Index 0 is black and index 1 is white, so a set bit draws white.
    img.setColorTable({ 0xFF000000u, 0xFFFFFFFFu });

    if (version == 1) {
        // Every row read here lies within the range checked above.
        for (int y = 0; y < height; ++y)
            std::memcpy(img.scanLine(y), r.At(kHeaderSize + qint64(y) * rowBytes), size_t(rowBytes));
    } else {
        qint64 pos = kHeaderSize + qint64(height) * 2;
        for (int y = 0; y < height; ++y) {
            // Table entries are covered by the earlier check on `height * 2` bytes.
            const int len = r.U16LE(kHeaderSize + y * 2);
            uchar* line = img.scanLine(y);
            if (len == 0) {
                // An empty row is a white row.
                std::memset(line, 0xFF, size_t(rowBytes));
                continue;
            }
            if (!r.Has(pos, len))
                return kErrRead;
            // Limiting the stream to this row's own length keeps a malformed row from reading into
            // the next one.
            detail::ByteStream in(r, pos, pos + len);
            int x = 0;
            while (x < rowBytes && !in.AtEnd()) {
                std::uint8_t type;
                // This cannot fail, because the loop condition already checked AtEnd.
                in.Next(&type);
                // 00 count value is a run; count 0 writes nothing. Any other leading byte is the
                // length of the literal bytes that follow.
                if (type == 0) {
                    std::uint8_t count, value;
                    if (!in.Next(&count) || !in.Next(&value))
                        return kErrRead;
                    const int n = std::min<int>(count, rowBytes - x);
                    std::memset(line + x, value, size_t(n));
                    x += n;
                } else {
                    const std::uint8_t* p;
                    if (!in.Take(type, &p))
                        return kErrRead;
                    // Literal bytes past the row end are consumed and dropped.
                    const int n = std::min<int>(type, rowBytes - x);
                    std::memcpy(line + x, p, size_t(n));
                    x += n;
                }
            }
            // Rows whose data ends early are padded with white.
            if (x < rowBytes)
                std::memset(line + x, 0xFF, size_t(rowBytes - x));
            // The position moves by the declared length whether or not the row used all of it.
            pos += len;
        }
    }
    *out = img;
    return 0;
}

int EncodeMsp(const QImage& image, QByteArray* out)
{
    // Width and height must fit the 16-bit header words.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return kErrParameter;
    // A set bit means light, matching the decoder's table where 1 is white.
    const QImage mono = detail::ToMono(image, /*setIsBlack=*/false);
    const int width = mono.width(), height = mono.height();
    const int rowBytes = (width + 7) / 8;

    QByteArray o;
    // The first twelve header words: the two version-2 keys, width, height, four words of 1, width
    // and height again, and two zeros. The checksum is their XOR, and the last three words are
    // zero, so the XOR of all sixteen words is zero.
    const int header[13] = { kV2Key1, kV2Key2, width, height, 1, 1, 1, 1, width, height, 0, 0, 0 };
    std::uint16_t sum = 0;
    for (int i = 0; i < 12; ++i) {
        detail::PutU16LE(&o, header[i]);
        sum ^= std::uint16_t(header[i]);
    }
    detail::PutU16LE(&o, sum);
    detail::PutU16LE(&o, 0);
    detail::PutU16LE(&o, 0);
    detail::PutU16LE(&o, 0);
    // The length table starts at byte 32 with one 16-bit entry per row. It is reserved here as
    // zeros and filled in once each row is encoded.
    const qint64 table = o.size();
    o.append(QByteArray(qint64(height) * 2, '\0'));

    QByteArray row(rowBytes, '\0');
    for (int y = 0; y < height; ++y) {
        auto* src = reinterpret_cast<std::uint8_t*>(row.data());
        std::memcpy(src, mono.constScanLine(y), size_t(rowBytes));
        if (width % 8)
            src[rowBytes - 1] |= std::uint8_t(0xFF >> (width % 8)); // padding bits white
        const qint64 start = o.size();
        for (int i = 0; i < rowBytes;) {
            // Runs of three or more equal bytes become 00 n v. Shorter runs are folded into
            // literal stretches.
            const int run = detail::RunLength(src, i, rowBytes, 255);
            if (run >= 3) {
                detail::PutU8(&o, 0);
                detail::PutU8(&o, run);
                detail::PutU8(&o, src[i]);
                i += run;
                continue;
            }
            const int lit = detail::LiteralLength(src, i, rowBytes, 255);
            detail::PutU8(&o, lit);
            o.append(reinterpret_cast<const char*>(src + i), lit);
            i += lit;
        }
        const qint64 len = o.size() - start;
        // The row length must fit its 16-bit table entry. On failure `out` is left untouched,
        // because it is only assigned at the end.
        if (len > 0xFFFF)
            return kErrParameter;
        detail::SetU16LE(&o, table + qint64(y) * 2, int(len));
    }
    *out = o;
    return 0;
}

} // namespace nubo::codecs
