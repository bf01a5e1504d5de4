#include "imaging/picturecodec.h"
#include "core/textfile.h"
#include <cerrno>

#include "imaging/bytes.h"
#include "imaging/epsrender.h"
#include "imaging/formatnames.h"
#include "imaging/formatparts.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/limits.h"
#include "imaging/magickio.h"
#include "imaging/owncodecs.h"
#include "imaging/pngio.h"
#include "imaging/tgaread.h"
#include "imaging/tiffio.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace nubo {

namespace {

// Files larger than this are not pictures this program reads whole.
constexpr qint64 kMaxFileBytes = 1LL << 30;

QLoggingCategory::CategoryFilter previousFilter = nullptr;

// Qt's readers pass their libraries' warnings on (libpng's about a PNG inside an icon, say):
// the decode's own result says what went wrong, and nothing reaches stderr unasked.
void QuietImageIo(QLoggingCategory* category)
{
    if (previousFilter)
        previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.gui.imageio") == 0) {
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

void PrepareQtReaders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
        if (!qEnvironmentVariable("QT_LOGGING_RULES").contains(QLatin1String("imageio"))) // unless asked for
            previousFilter = QLoggingCategory::installFilter(QuietImageIo);
    });
}

int QtDecode(const QByteArray& data, const char* format, QImage* out)
{
    PrepareQtReaders();
    std::optional<TiffTurn> turn;
    if (qstrcmp(format, "tiff") == 0)
        turn.emplace();
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, format);
    r.setAutoTransform(false);
    const QSize s = r.size();
    if (s.isValid() && !PictureFits(s.width(), s.height()))
        return imgerr::kNoMemory;
    QImage img;
    if (!r.read(&img) || img.isNull())
        return imgerr::kRead;
    *out = img;
    return 0;
}

// Qt first for the everyday formats; GraphicsMagick reads the variants Qt does not know.
int QtThenMagick(const QByteArray& data, const char* qtFormat, const char* coder, QImage* out)
{
    if (QtDecode(data, qtFormat, out) == 0)
        return 0;
    return MagickDecode(data, coder, 0, out);
}

// An OS/2 2.x header (16 to 64 bytes) rewritten as the Windows header it extends, so the
// ordinary BMP reader takes it; OS/2's own compressions (Huffman, RLE24) are not supported.
int NormaliseOs2Bmp(const QByteArray& data, QByteArray* out)
{
    const std::uint32_t hs = bytes::Le32(data, 14);
    if (hs < 16 || hs > 64 || !bytes::Has(data, 14, hs))
        return imgerr::kRead;
    if (hs >= 20 && bytes::Le32(data, 30) > 2)
        return imgerr::kSubType;
    QByteArray header = data.mid(14, std::min<qint64>(hs, 40));
    header.append(QByteArray(40 - header.size(), '\0'));
    header[0] = 40;
    const std::uint32_t pixels = bytes::Le32(data, 10);
    if (pixels < 14 + hs)
        return imgerr::kRead;
    QByteArray r = data.left(14) + header + data.mid(14 + hs);
    const std::uint32_t moved = pixels - hs + 40;
    for (int i = 0; i < 4; ++i)
        r[10 + i] = char((moved >> (8 * i)) & 0xFF);
    *out = r;
    return 0;
}

// An uncompressed BMP must hold every row it declares; a file cut short is damaged, and is
// refused before a picture of the declared size is set up.
int CheckBmpLength(const QByteArray& data)
{
    const std::uint32_t hs = bytes::Le32(data, 14);
    qint64 w = 0, h = 0, bits = 0, compression = 0;
    if (hs == 12) {
        w = bytes::Le16(data, 18);
        h = bytes::Le16(data, 20);
        bits = bytes::Le16(data, 24);
    } else {
        w = qint32(bytes::Le32(data, 18));
        h = std::abs(qint64(qint32(bytes::Le32(data, 22))));
        bits = bytes::Le16(data, 28);
        compression = hs >= 20 ? bytes::Le32(data, 30) : 0;
    }
    if (compression != 0 && compression != 3 && compression != 6)
        return 0; // run-length and embedded kinds stop at the end of their data
    if (w <= 0 || h <= 0 || bits <= 0 || bits > 64)
        return imgerr::kRead;
    const qint64 rowBytes = (w * bits + 31) / 32 * 4;
    const qint64 offset = bytes::Le32(data, 10);
    return offset + rowBytes * h <= data.size() ? 0 : imgerr::kRead;
}

// Whether an image block's LZW codes decode to at least its pixels: every code names an entry
// the table holds, the code size stays within 12 bits and the data does not stop short. Only
// the string lengths are followed, not the pixels.
bool GifCodesSound(const QByteArray& codes, int minSize, qint64 pixels)
{
    if (minSize < 1 || minSize > 11)
        return false;
    const unsigned clear = 1u << minSize, end = clear + 1;
    std::vector<std::uint16_t> length(4096, 1);
    unsigned size = unsigned(minSize) + 1, next = end + 1, previous = 0;
    bool havePrevious = false;
    qint64 out = 0, bit = 0;
    const qint64 bits = qint64(codes.size()) * 8;
    while (out < pixels && bit + size <= bits) {
        unsigned code = 0;
        for (unsigned i = 0; i < size; ++i, ++bit)
            code |= unsigned((quint8(codes[qsizetype(bit >> 3)]) >> (bit & 7)) & 1) << i;
        if (code == clear) {
            size = unsigned(minSize) + 1;
            next = end + 1;
            havePrevious = false;
            continue;
        }
        if (code == end)
            break;
        if (code > next || (code == next && !havePrevious))
            return false;
        const unsigned len = code == next ? length[previous] + 1u : length[code];
        if (havePrevious && next < 4096) {
            length[next] = std::uint16_t(std::min(length[previous] + 1u, 4096u));
            if (++next == (1u << size) && size < 12)
                ++size;
        }
        out += len;
        previous = code;
        havePrevious = true;
    }
    return out >= pixels;
}

struct GifFrame {
    int blocks = 1; // at least 1
    bool sound = true;
};

// The image blocks that make the first frame, every block up to and including the first whose
// graphic control asks for a delay (or up to the end), and whether their codes are sound.
GifFrame GifFirstFrame(const QByteArray& d)
{
    using namespace bytes;
    GifFrame frame;
    qint64 pos = 13;
    if (U8(d, 10) & 0x80)
        pos += 3LL << ((U8(d, 10) & 7) + 1);
    auto skipSubBlocks = [&](QByteArray* gather) {
        while (Has(d, pos, 1)) {
            const unsigned n = U8(d, pos);
            if (gather && Has(d, pos + 1, n))
                gather->append(d.constData() + pos + 1, n);
            pos += 1 + n;
            if (n == 0)
                return true;
        }
        return false;
    };
    int blocks = 0;
    unsigned delay = 0;
    QByteArray codes;
    while (Has(d, pos, 1) && blocks < 4096) {
        const unsigned kind = U8(d, pos);
        if (kind == 0x21) {
            if (U8(d, pos + 1) == 0xF9 && U8(d, pos + 2) >= 4)
                delay = Le16(d, pos + 4);
            pos += 2;
            if (!skipSubBlocks(nullptr))
                break;
        } else if (kind == 0x2C) {
            ++blocks;
            const qint64 pixels = qint64(Le16(d, pos + 5)) * Le16(d, pos + 7);
            const unsigned packed = U8(d, pos + 9);
            pos += 10;
            if (packed & 0x80)
                pos += 3LL << ((packed & 7) + 1);
            const int minSize = int(U8(d, pos));
            pos += 1;
            codes.clear();
            const bool whole = skipSubBlocks(&codes);
            if (!GifCodesSound(codes, minSize, pixels))
                frame.sound = false;
            if (!whole || delay > 0)
                break;
        } else {
            break;
        }
    }
    frame.blocks = std::max(1, blocks);
    return frame;
}

// A GIF ends in its trailer byte: one cut short is damaged, whatever a reader made of it.
int CheckGifEnd(const QByteArray& data, int rc)
{
    if (rc != 0)
        return rc;
    qsizetype end = data.size();
    while (end > 0 && data[end - 1] == '\0') // some writers pad the file
        --end;
    return end > 0 && data[end - 1] == ';' ? 0 : imgerr::kRead;
}

// Every picture an icon's directory names lies inside the file.
int CheckIconDirectory(const QByteArray& data)
{
    const unsigned count = bytes::Le16(data, 4);
    if (count == 0 || !bytes::Has(data, 6, qint64(count) * 16))
        return imgerr::kRead;
    for (unsigned i = 0; i < count; ++i) {
        const qint64 e = 6 + qint64(i) * 16;
        const qint64 size = bytes::Le32(data, e + 8), at = bytes::Le32(data, e + 12);
        if (size < 40 || !bytes::Has(data, at, size))
            return imgerr::kRead;
    }
    return 0;
}

} // namespace

namespace parts {

int DecodeJpegData(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    return DecodeJpeg(info.offset > 0 ? data.mid(info.offset) : data, QSize(), out);
}
int DecodePngData(const QByteArray& data, const PictureInfo&, QImage* out)
{
    // libpng itself: the system's Qt reader misreads 16-bit pictures with a transparent colour
    // and lets damaged files pass.
    return DecodePng(data, QSize(), out);
}
int DecodeGifData(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    // The first frame is every image block up to the first that asks for a delay: a picture
    // made of tiles or overlapping blocks shows all of them, as browsers show it. (The reader's
    // own delay cannot tell: it reports a default where a block has none.)
    // Both readers pass over codes that name no entry of the table.
    const GifFrame frame = GifFirstFrame(data);
    if (!frame.sound)
        return imgerr::kRead;
    PrepareQtReaders();
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "gif");
    QImage img;
    if (!r.read(&img) || img.isNull())
        return CheckGifEnd(data, MagickDecode(data, "GIF", 0, out));
    // The reader composes each block over the ones before, disposal included.
    for (int block = 1; block < frame.blocks && r.canRead(); ++block) {
        QImage next;
        if (!r.read(&next) || next.isNull())
            break;
        img = next;
    }
    (void)info;
    *out = img;
    return CheckGifEnd(data, 0);
}
int DecodeBmpData(const QByteArray& data, const PictureInfo&, QImage* out)
{
    if (const int rc = CheckBmpLength(data); rc != 0)
        return rc;
    return QtThenMagick(data, "bmp", "BMP", out);
}
int DecodeOs2Bmp(const QByteArray& data, const PictureInfo&, QImage* out)
{
    if (const int rc = CheckBmpLength(data); rc != 0)
        return rc;
    // Qt misreads OS/2 palettes shorter than the depth allows.
    return MagickDecode(data, "BMP", 0, out) == 0 ? 0 : QtDecode(data, "bmp", out);
}
int DecodeOs2Bmp2(const QByteArray& data, const PictureInfo&, QImage* out)
{
    QByteArray bmp;
    const int rc = NormaliseOs2Bmp(data, &bmp);
    return rc != 0 ? rc : QtThenMagick(bmp, "bmp", "BMP", out);
}
int DecodeIcon(const QByteArray& data, const PictureInfo&, QImage* out)
{
    if (const int rc = CheckIconDirectory(data); rc != 0)
        return rc;
    return QtThenMagick(data, "ico", "ICO", out);
}
int DecodeTiffData(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return QtThenMagick(data, "tiff", "TIFF", out);
}
int DecodeTgaData(const QByteArray& data, const PictureInfo&, QImage* out)
{
    // GraphicsMagick (which lacks gray with alpha) only reads the variants the own reader does
    // not know: a picture too short for its declared size would have it set up the whole size.
    const int rc = DecodeTga(data, out);
    return rc == imgerr::kSubType || rc == imgerr::kBadBits ? MagickDecode(data, "TGA", 0, out) : rc;
}
int DecodePcx(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, data.startsWith("\xB1\x68\xDE\x3A") ? "DCX" : "PCX", 0, out);
}
int DecodeSun(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "SUN", 0, out);
}
int DecodeCals(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "CALS", 0, out);
}
int DecodePict(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "PICT", 0, out);
}
int DecodePhotoCd(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "PCD", 0, out);
}
int DecodeEps(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    (void)info; // a binary header with a TIFF preview is read the same way
    return RenderEps(data, 72, out);
}
int DecodeWmf(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "WMF", 96, out);
}
int DecodeWpg(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "WPG", 0, out);
}
int DecodeMacPaint(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return MagickDecode(data, "MAC", 0, out);
}
int DecodeFax(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    return DecodeRawFax(data, info.format, out);
}
int DecodeMag(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return own::Decode(own::Kind::Mag, data, out);
}
int DecodeMsp(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return own::Decode(own::Kind::Msp, data, out);
}
int DecodeGemImg(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return own::Decode(own::Kind::GemImg, data, out);
}
int DecodePsd(const QByteArray& data, const PictureInfo&, QImage* out)
{
    return own::Decode(own::Kind::Psd, data, out);
}

int EncodeJpeg444(const QImage& image, int bits, int q, QByteArray* out)
{
    return EncodeJpeg(image, bits == 8, q, JpegSampling::S444, out);
}
int EncodeJpeg422(const QImage& image, int bits, int q, QByteArray* out)
{
    return EncodeJpeg(image, bits == 8, q, JpegSampling::S422, out);
}
int EncodeJpeg411(const QImage& image, int bits, int q, QByteArray* out)
{
    return EncodeJpeg(image, bits == 8, q, JpegSampling::S411, out);
}
int EncodeTiffJpeg444(const QImage& image, int, int q, QByteArray* out)
{
    return EncodeTiff(image, 24, TiffCompression::Jpeg444, q, out);
}
int EncodeTiffJpeg422(const QImage& image, int, int q, QByteArray* out)
{
    return EncodeTiff(image, 24, TiffCompression::Jpeg422, q, out);
}
int EncodeTiffJpeg411(const QImage& image, int, int q, QByteArray* out)
{
    return EncodeTiff(image, 24, TiffCompression::Jpeg411, q, out);
}
int EncodeTiffNone(const QImage& image, int bits, int, QByteArray* out)
{
    return EncodeTiff(image, bits, TiffCompression::None, 0, out);
}
int EncodeTiffLzw(const QImage& image, int bits, int, QByteArray* out)
{
    return EncodeTiff(image, bits, TiffCompression::Lzw, 0, out);
}
int EncodeTiffCcitt(const QImage& image, int, int, QByteArray* out)
{
    return EncodeTiff(image, 1, TiffCompression::CcittRle, 0, out);
}
int EncodeTiffG31d(const QImage& image, int, int, QByteArray* out)
{
    return EncodeTiff(image, 1, TiffCompression::G31d, 0, out);
}
int EncodeTiffG32d(const QImage& image, int, int, QByteArray* out)
{
    return EncodeTiff(image, 1, TiffCompression::G32d, 0, out);
}
int EncodeTiffG4(const QImage& image, int, int, QByteArray* out)
{
    return EncodeTiff(image, 1, TiffCompression::G4, 0, out);
}
int EncodeFaxG31d(const QImage& image, int, int, QByteArray* out)
{
    return EncodeRawFax(image, fmt::kFaxG31d, out);
}
int EncodeFaxG32d(const QImage& image, int, int, QByteArray* out)
{
    return EncodeRawFax(image, fmt::kFaxG32d, out);
}
int EncodeFaxG4(const QImage& image, int, int, QByteArray* out)
{
    return EncodeRawFax(image, fmt::kFaxG4, out);
}
int EncodeCals(const QImage& image, int, int, QByteArray* out)
{
    return MagickEncode(image, 1, "CALS", out);
}
int EncodeEps(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "EPS2", out);
}
int EncodePict(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "PICT", out);
}
int EncodeOs2Bmp(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "BMP2", out);
}
int EncodeBmp(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "BMP3", out);
}
int EncodePcx(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "PCX", out);
}
int EncodePng(const QImage& image, int bits, int, QByteArray* out)
{
    // Rows are converted a band at a time; only colours that must be reduced take the
    // quantizing encoder.
    const int rc = EncodePngRows(image, bits, out);
    return rc >= 0 ? rc : MagickEncode(image, bits, "PNG", out);
}
int EncodeSun(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "SUN", out);
}
int EncodeTga(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "TGA", out);
}
int EncodeGif(const QImage& image, int bits, int, QByteArray* out)
{
    return MagickEncode(image, bits, "GIF", out);
}
int EncodeGemImg(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kGemImg, image, bits, out);
}
int EncodeMacPaint(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kMacPaint, image, bits, out);
}
int EncodeMsp(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kMsp, image, bits, out);
}
int EncodePsd(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kPsd, image, bits, out);
}
int EncodeWmf(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kWmf, image, bits, out);
}
int EncodeWpg(const QImage& image, int bits, int, QByteArray* out)
{
    return own::Encode(fmt::kWpg, image, bits, out);
}

} // namespace parts

int DecodePictureData(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    if (info.format == 0)
        return imgerr::kBadFormat;
    if (const int rc = CheckDeclaredSize(info, data.size()); rc != 0)
        return rc;
    const FormatRecord* r = FindFormat(info.format);
    if (!r || !r->decode)
        return imgerr::kUnavailable;
    return r->decode(data, info, out);
}

int DecodePictureFile(const QString& path, const PictureInfo& info, QImage* out)
{
    QFile f;
    if (!OpenExact(f, path))
        return errno == ENOENT ? imgerr::kNotFound : imgerr::kCannotOpen;
    if (f.size() > kMaxFileBytes)
        return imgerr::kNoMemory;
    if (const int rc = CheckDeclaredSize(info, f.size()); rc != 0)
        return rc;
    // The everyday formats decode from the file as they read it: the file is not held whole.
    if (info.format == fmt::kJpeg)
        return DecodeJpegFile(path, info.offset, QSize(), out);
    if (info.format == fmt::kPng)
        return DecodePngFile(path, QSize(), out);
    const QByteArray data = f.readAll();
    if (data.size() != f.size())
        return imgerr::kRead;
    return DecodePictureData(data, info, out);
}

bool CanWriteFormat(int format)
{
    const FormatRecord* r = FindFormat(format);
    return r && r->encode && !r->depths.empty();
}

QList<int> SaveDepths(int format)
{
    const FormatRecord* r = FindFormat(format);
    return r && r->encode ? QList<int>(r->depths.begin(), r->depths.end()) : QList<int>();
}

int PresetDepth(int format)
{
    const FormatRecord* r = FindFormat(format);
    return r && r->encode ? r->defaultDepth : 0;
}

// Drawings, whose size is that of the page they are drawn on, not of stored pixels.
static bool IsVectorFormat(int format)
{
    return format == fmt::kEps || format == fmt::kWmf || format == fmt::kWpg || format == fmt::kPict;
}

int CheckDeclaredSize(const PictureInfo& info, qint64 fileSize)
{
    if (info.width <= 0 || info.height <= 0)
        return 0;
    if (!PictureFits(info.width, info.height))
        return imgerr::kNoMemory;
    const FormatRecord* r = FindFormat(info.format);
    const qint64 pixels = qint64(info.width) * info.height;
    // A little slack for tiny files, whose headers take most of their bytes.
    const qint64 bytes = std::max<qint64>(fileSize - info.offset, 0) + 64;
    if (r && r->pixelBitsPerByte > 0) {
        if (pixels > bytes * r->pixelBitsPerByte / std::max(1, info.bits))
            return imgerr::kRead;
    } else if (r && pixels > kUnboundedPicturePixels && !IsVectorFormat(info.format)) {
        // Codings that can skip rows or repeat them (RLE bitmaps, GEM's replicated lines, LZW
        // strips) bind no size to the file's length: beyond a floor that any small picture
        // fits, a few bytes may not promise more than the densest coding could hold.
        if (pixels > bytes * kUnboundedPixelBitsPerByte / std::max(1, info.bits))
            return imgerr::kRead;
    }
    return 0;
}

int EncodePicture(const QImage& image, int format, int bits, int qualityFactor, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    const FormatRecord* r = FindFormat(format);
    if (!r || !r->encode || r->depths.empty())
        return imgerr::kUnavailable;
    if (std::find(r->depths.begin(), r->depths.end(), bits) == r->depths.end())
        return imgerr::kBadBits;
    return r->encode(image, bits, qualityFactor, out);
}

} // namespace nubo
