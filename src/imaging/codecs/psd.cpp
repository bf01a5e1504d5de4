// Photoshop reader (flattened composite) and writer. Layout: "8BPS", version 1, six reserved bytes,
// channels, height, width, depth, colour mode (big-endian); then the colour mode data, image resources
// and layer sections, each with a 4-byte length; then the composite: compression (0 raw, 1 RLE with a
// 2-byte compressed length per row of every channel) and the channels one after another.
#include <QList>

#include <cstring>

#include "imaging/codecs/codecs.h"
#include "imaging/codecs/codecutil.h"

namespace nubo::codecs {

using namespace detail;

namespace {

constexpr int kHeaderSize = 26;
enum Mode { kBitmap = 0, kGrayscale = 1, kIndexed = 2, kRgb = 3, kCmyk = 4, kDuotone = 8 };

struct PsdHeader {
    int channels = 0;
    int width = 0;
    int height = 0;
    int depth = 0;
    int mode = 0;
    qint64 colourData = 0; // start of the colour mode data, past its length
    qint64 colourSize = 0;
    qint64 imageData = 0; // the compression word of the composite
    bool alpha = false; // the first extra channel holds the composite's transparency
    int colourChannels = 0;
    int UsedChannels() const { return colourChannels + (alpha ? 1 : 0); }
    int Bits() const { return mode == kBitmap ? 1 : mode == kIndexed ? 8 : UsedChannels() * depth; }
};

int ParseHeader(const ByteReader& r, PsdHeader* h)
{
    if (!r.Has(0, 6) || std::memcmp(r.At(0), "8BPS", 4) != 0)
        return kErrFormat;
    const int version = r.U16BE(4);
    if (version == 2)
        return kErrSubType; // large document format
    if (version != 1)
        return kErrFormat;
    if (!r.Has(0, kHeaderSize))
        return kErrRead;
    h->channels = r.U16BE(12);
    const quint32 height = r.U32BE(14), width = r.U32BE(18);
    h->depth = r.U16BE(22);
    h->mode = r.U16BE(24);
    if (h->channels < 1 || h->channels > 56)
        return kErrFormat;
    if (const int err = CheckDimensions(width, height))
        return err;
    h->width = int(width);
    h->height = int(height);

    switch (h->mode) {
    case kBitmap:
        if (h->depth != 1)
            return kErrBitsPerPixel;
        h->colourChannels = 1;
        break;
    case kGrayscale:
    case kDuotone:
    case kIndexed:
        h->colourChannels = 1;
        break;
    case kRgb:
        h->colourChannels = 3;
        break;
    case kCmyk:
        h->colourChannels = 4;
        break;
    default:
        return kErrSubType; // multichannel, Lab
    }
    if (h->mode != kBitmap) {
        if (h->depth == 32)
            return kErrSubType;
        if (h->depth != 8 && h->depth != 16)
            return kErrBitsPerPixel;
        if (h->mode == kIndexed && h->depth != 8)
            return kErrBitsPerPixel;
    }
    if (h->channels < h->colourChannels)
        return kErrFormat;

    // Skip the three length-prefixed sections, noting the colour data and the layer count.
    qint64 pos = kHeaderSize;
    qint64 lengths[3] = { 0, 0, 0 };
    qint64 starts[3] = { 0, 0, 0 };
    for (int i = 0; i < 3; ++i) {
        if (!r.Has(pos, 4))
            return kErrRead;
        lengths[i] = r.U32BE(pos);
        starts[i] = pos + 4;
        if (!r.Has(starts[i], lengths[i]))
            return kErrRead;
        pos = starts[i] + lengths[i];
    }
    h->colourData = starts[0];
    h->colourSize = lengths[0];
    h->imageData = pos;
    if (!r.Has(pos, 2))
        return kErrRead;
    if (r.U16BE(pos) > 1)
        return kErrCompression; // ZIP, or not a compression at all
    if (h->mode == kIndexed && h->colourSize < 768)
        return kErrFormat;
    // A negative layer count says the first extra channel is the composite's transparency.
    if (lengths[2] >= 6 && r.U32BE(starts[2]) >= 2) {
        const auto layers = std::int16_t(r.U16BE(starts[2] + 4));
        h->alpha = layers < 0 && h->channels > h->colourChannels && h->mode != kBitmap && h->mode != kIndexed;
    }
    return 0;
}

// Row sources for the used channels: each row is unpacked (or copied) into its own buffer.
class ChannelRows {
public:
    ChannelRows(const ByteReader& r, const PsdHeader& h, int rowBytes)
        : r_(r)
        , h_(h)
        , rowBytes_(rowBytes)
    {
    }

    int Prepare()
    {
        const qint64 base = h_.imageData + 2;
        compression_ = r_.U16BE(h_.imageData);
        const int used = h_.UsedChannels();
        const qint64 plane = qint64(rowBytes_) * h_.height;
        if (compression_ == 0) {
            if (!r_.Has(base, plane * used))
                return kErrRead;
            for (int c = 0; c < used; ++c)
                cursor_ << base + plane * c;
        } else if (compression_ == 1) {
            const qint64 table = qint64(h_.channels) * h_.height * 2;
            if (!r_.Has(base, table))
                return kErrRead;
            qint64 at = base + table;
            for (int c = 0; c < used; ++c) {
                cursor_ << at;
                for (int y = 0; y < h_.height; ++y)
                    at += r_.U16BE(base + (qint64(c) * h_.height + y) * 2);
            }
            if (at > r_.Size())
                return kErrRead;
        }
        rows_.resize(used);
        for (QByteArray& row : rows_)
            row.resize(rowBytes_);
        return 0;
    }

    // Loads row y of every used channel.
    int Load(int y)
    {
        for (int c = 0; c < int(rows_.size()); ++c) {
            auto* dst = reinterpret_cast<std::uint8_t*>(rows_[c].data());
            if (compression_ == 0) {
                std::memcpy(dst, r_.At(cursor_[c]), size_t(rowBytes_));
                cursor_[c] += rowBytes_;
            } else {
                const int len = r_.U16BE(h_.imageData + 2 + (qint64(c) * h_.height + y) * 2);
                ByteStream in(r_, cursor_[c], cursor_[c] + len);
                if (!UnpackBits(&in, dst, rowBytes_))
                    return kErrRead;
                cursor_[c] += len;
            }
        }
        return 0;
    }

    const std::uint8_t* Row(int c) const { return reinterpret_cast<const std::uint8_t*>(rows_[c].constData()); }

private:
    const ByteReader& r_;
    const PsdHeader& h_;
    int rowBytes_;
    int compression_ = 0;
    QList<qint64> cursor_;
    QList<QByteArray> rows_;
};

} // namespace

bool LooksLikePsd(const QByteArray& data)
{
    return data.size() >= kHeaderSize && data.startsWith("8BPS") && (data[4] == 0 && (data[5] == 1 || data[5] == 2));
}

int ReadPsdInfo(const QByteArray& data, CodecInfo* info)
{
    PsdHeader h;
    if (const int err = ParseHeader(ByteReader(data), &h))
        return err;
    info->width = h.width;
    info->height = h.height;
    info->bits = h.Bits();
    info->pages = 1;
    return 0;
}

int DecodePsd(const QByteArray& data, QImage* out)
{
    const ByteReader r(data);
    PsdHeader h;
    if (const int err = ParseHeader(r, &h))
        return err;
    const int bytesPerSample = h.depth / 8;
    const int rowBytes = h.mode == kBitmap ? (h.width + 7) / 8 : h.width * bytesPerSample;
    ChannelRows rows(r, h, rowBytes);
    if (const int err = rows.Prepare())
        return err;

    QImage img;
    if (h.mode == kBitmap) {
        img = QImage(h.width, h.height, QImage::Format_Mono);
        if (!img.isNull())
            img.setColorTable({ 0xFFFFFFFFu, 0xFF000000u });
    } else if ((h.mode == kGrayscale || h.mode == kDuotone || h.mode == kIndexed) && !h.alpha) {
        img = QImage(h.width, h.height, QImage::Format_Indexed8);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i) {
            if (h.mode == kIndexed)
                table[i] = qRgb(r.U8(h.colourData + i), r.U8(h.colourData + 256 + i), r.U8(h.colourData + 512 + i));
            else
                table[i] = qRgb(i, i, i);
        }
        if (!img.isNull())
            img.setColorTable(table);
    } else {
        img = QImage(h.width, h.height, h.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
    if (img.isNull())
        return kErrTooLarge;

    // 16-bit samples are big-endian: the first byte is the high one.
    auto sample = [&](int c, int x) { return int(rows.Row(c)[qint64(x) * bytesPerSample]); };
    for (int y = 0; y < h.height; ++y) {
        if (const int err = rows.Load(y))
            return err;
        uchar* o = img.scanLine(y);
        if (h.mode == kBitmap) {
            std::memcpy(o, rows.Row(0), size_t(rowBytes));
            continue;
        }
        if (img.format() == QImage::Format_Indexed8) {
            for (int x = 0; x < h.width; ++x)
                o[x] = uchar(sample(0, x));
            continue;
        }
        QRgb* px = reinterpret_cast<QRgb*>(o);
        for (int x = 0; x < h.width; ++x) {
            int red, green, blue, a = 255;
            if (h.mode == kRgb) {
                red = sample(0, x);
                green = sample(1, x);
                blue = sample(2, x);
                if (h.alpha)
                    a = sample(3, x);
            } else if (h.mode == kCmyk) {
                // Stored inverted: 255 is no ink.
                const int k = sample(3, x);
                red = sample(0, x) * k / 255;
                green = sample(1, x) * k / 255;
                blue = sample(2, x) * k / 255;
                if (h.alpha)
                    a = sample(4, x);
            } else {
                red = green = blue = sample(0, x);
                if (h.mode == kIndexed)
                    red = green = blue = 0; // indexed pictures never take an alpha channel
                if (h.alpha)
                    a = sample(1, x);
            }
            px[x] = qRgba(red, green, blue, a);
        }
    }
    *out = img;
    return 0;
}

namespace {

// Whether a two-colour picture is black and white, so a bitmap (1 = black) holds it.
bool BlackAndWhite(const QImage& image)
{
    const QList<QRgb> t = image.colorTable();
    if (t.size() != 2)
        return false;
    const QRgb a = t[0] | 0xFF000000u, b = t[1] | 0xFF000000u;
    return qAlpha(t[0]) == 255 && qAlpha(t[1]) == 255
        && ((a == 0xFF000000u && b == 0xFFFFFFFFu) || (a == 0xFFFFFFFFu && b == 0xFF000000u));
}

} // namespace

int EncodePsd(const QImage& image, QByteArray* out)
{
    // The format's own limit for width and height.
    if (image.isNull() || image.width() > 30000 || image.height() > 30000)
        return kErrParameter;
    // The picture's own depth decides the mode: a black and white picture is a bitmap, one with
    // a palette stays indexed, everything else is RGB.
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    const bool bitmap = mono && BlackAndWhite(image);
    const bool indexed = !bitmap && (mono || image.format() == QImage::Format_Indexed8);
    QImage src;
    if (bitmap) {
        src = image.convertToFormat(QImage::Format_Mono);
    } else if (indexed) {
        src = image.convertToFormat(QImage::Format_Indexed8);
        // Transparent entries are laid on white, as the RGB composite is.
        QList<QRgb> table = src.colorTable();
        for (QRgb& c : table) {
            const int a = qAlpha(c);
            auto on = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
            c = qRgb(on(qRed(c)), on(qGreen(c)), on(qBlue(c)));
        }
        src.setColorTable(table);
    } else {
        src = Flattened(image);
    }
    if (src.isNull())
        return kErrTooLarge;
    const int w = src.width(), h = src.height();
    const int channels = bitmap || indexed ? 1 : 3;

    QByteArray o;
    o.append("8BPS", 4);
    PutU16BE(&o, 1);
    o.append(6, '\0');
    PutU16BE(&o, channels);
    PutU32BE(&o, quint32(h));
    PutU32BE(&o, quint32(w));
    PutU16BE(&o, bitmap ? 1 : 8);
    PutU16BE(&o, bitmap ? kBitmap : indexed ? kIndexed : kRgb);
    if (indexed) {
        PutU32BE(&o, 768); // colour mode data: 256 reds, greens, blues
        const QList<QRgb> table = src.colorTable();
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i) {
                const QRgb v = i < table.size() ? table[i] : 0xFF000000u;
                o.append(char(c == 0 ? qRed(v) : c == 1 ? qGreen(v) : qBlue(v)));
            }
    } else {
        PutU32BE(&o, 0); // colour mode data
    }
    PutU32BE(&o, 0); // image resources
    PutU32BE(&o, 0); // layers
    PutU16BE(&o, 1); // RLE

    const qint64 table = o.size();
    o.append(QByteArray(qint64(h) * channels * 2, '\0'));
    const int rowBytes = bitmap ? (w + 7) / 8 : w;
    QByteArray row(rowBytes, '\0');
    auto* d = reinterpret_cast<std::uint8_t*>(row.data());
    // In a bitmap 1 is black: Qt's index 1 is black only when the table says so.
    const bool invert = bitmap && qGray(src.color(0)) < 128;
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < h; ++y) {
            if (bitmap) {
                const uchar* s = src.constScanLine(y);
                for (int x = 0; x < rowBytes; ++x)
                    d[x] = std::uint8_t(invert ? ~s[x] : s[x]);
                if (w % 8 != 0)
                    d[rowBytes - 1] &= std::uint8_t(0xFF << (8 - w % 8));
            } else if (indexed) {
                std::memcpy(d, src.constScanLine(y), size_t(w));
            } else {
                const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    d[x] = std::uint8_t(c == 0 ? qRed(s[x]) : c == 1 ? qGreen(s[x]) : qBlue(s[x]));
            }
            const qint64 start = o.size();
            PackBits(d, rowBytes, &o);
            SetU16BE(&o, table + (qint64(c) * h + y) * 2, int(o.size() - start));
        }
    }
    *out = o;
    return 0;
}

} // namespace nubo::codecs
