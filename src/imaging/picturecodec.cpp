#include "imaging/picturecodec.h"

#include "imaging/bytes.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/limits.h"
#include "imaging/magickio.h"
#include "imaging/owncodecs.h"
#include "imaging/tgaread.h"
#include "imaging/tiffio.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <mutex>
#include <optional>

namespace nubo {

namespace {

// Files larger than this are not pictures this program reads whole.
constexpr qint64 kMaxFileBytes = 1LL << 30;

int QtDecode(const QByteArray& data, const char* format, QImage* out)
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024))); });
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

int Own(own::Kind kind, const QByteArray& data, QImage* out)
{
    return own::Decode(kind, data, out);
}

} // namespace

int DecodePictureData(const QByteArray& data, const PictureInfo& info, QImage* out)
{
    if (info.width > 0 && info.height > 0 && !PictureFits(info.width, info.height))
        return imgerr::kNoMemory;
    switch (info.format) {
    case fmt::kJpeg:
        return DecodeJpeg(info.offset > 0 ? data.mid(info.offset) : data, QSize(), out);
    case fmt::kPng:
        return QtThenMagick(data, "png", "PNG", out);
    case fmt::kGif:
        return QtThenMagick(data, "gif", "GIF", out);
    case fmt::kBmp:
        return QtThenMagick(data, "bmp", "BMP", out);
    case fmt::kOs2Bmp: // Qt misreads OS/2 palettes shorter than the depth allows
        return MagickDecode(data, "BMP", 0, out) == 0 ? 0 : QtDecode(data, "bmp", out);
    case fmt::kOs2Bmp2: {
        QByteArray bmp;
        const int rc = NormaliseOs2Bmp(data, &bmp);
        return rc != 0 ? rc : QtThenMagick(bmp, "bmp", "BMP", out);
    }
    case fmt::kIcon:
        return QtThenMagick(data, "ico", "ICO", out);
    case fmt::kTiff:
    case fmt::kTiffJpeg:
        return QtThenMagick(data, "tiff", "TIFF", out);
    case fmt::kTga: { // GraphicsMagick lacks gray with alpha
        // GraphicsMagick only reads the variants the own reader does not know: a picture too
        // short for its declared size would have it set up the whole size first.
        const int rc = DecodeTga(data, out);
        return rc == imgerr::kSubType || rc == imgerr::kBadBits ? MagickDecode(data, "TGA", 0, out) : rc;
    }
    case fmt::kPcx:
        return MagickDecode(data, data.startsWith("\xB1\x68\xDE\x3A") ? "DCX" : "PCX", 0, out);
    case fmt::kSun:
        return MagickDecode(data, "SUN", 0, out);
    case fmt::kCals:
        return MagickDecode(data, "CALS", 0, out);
    case fmt::kPict:
        return MagickDecode(data, "PICT", 0, out);
    case fmt::kPhotoCd:
        return MagickDecode(data, "PCD", 0, out);
    case fmt::kEps:
    case fmt::kEpsTiff:
        return MagickDecode(data, info.format == fmt::kEpsTiff ? "EPT" : "EPS", 72, out);
    case fmt::kWmf:
        return MagickDecode(data, "WMF", 96, out);
    case fmt::kWpg:
        return MagickDecode(data, "WPG", 0, out);
    case fmt::kMacPaint:
        return MagickDecode(data, "MAC", 0, out);
    case fmt::kFaxG31d:
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
        return DecodeRawFax(data, info.format, out);
    case fmt::kMag:
        return Own(own::Kind::Mag, data, out);
    case fmt::kMsp:
        return Own(own::Kind::Msp, data, out);
    case fmt::kGemImg:
        return Own(own::Kind::GemImg, data, out);
    case fmt::kPsd:
        return Own(own::Kind::Psd, data, out);
    case 0:
        return imgerr::kBadFormat;
    default:
        return imgerr::kUnavailable;
    }
}

int DecodePictureFile(const QString& path, const PictureInfo& info, QImage* out)
{
    if (info.width > 0 && info.height > 0 && !PictureFits(info.width, info.height))
        return imgerr::kNoMemory;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return f.exists() ? imgerr::kCannotOpen : imgerr::kNotFound;
    if (f.size() > kMaxFileBytes)
        return imgerr::kNoMemory;
    const QByteArray data = f.readAll();
    if (data.size() != f.size())
        return imgerr::kRead;
    return DecodePictureData(data, info, out);
}

bool CanWriteFormat(int format)
{
    switch (format) {
    case fmt::kJpeg:
    case fmt::kJpeg411:
    case fmt::kJpeg422:
    case fmt::kTiffJpeg:
    case fmt::kTiffJpeg411:
    case fmt::kTiffJpeg422:
    case fmt::kTiff:
    case fmt::kTiffLzw:
    case fmt::kTiffCcitt:
    case fmt::kTiffG31d:
    case fmt::kTiffG32d:
    case fmt::kTiffG4:
    case fmt::kFaxG31d:
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
    case fmt::kCals:
    case fmt::kEps:
    case fmt::kGemImg:
    case fmt::kPict:
    case fmt::kMacPaint:
    case fmt::kMsp:
    case fmt::kOs2Bmp:
    case fmt::kBmp:
    case fmt::kPcx:
    case fmt::kPng:
    case fmt::kPsd:
    case fmt::kSun:
    case fmt::kTga:
    case fmt::kWmf:
    case fmt::kWpg:
        return true;
    default:
        return false;
    }
}

QList<int> SaveDepths(int format)
{
    switch (format) {
    case fmt::kJpeg:
    case fmt::kJpeg411:
    case fmt::kJpeg422:
        return { 8, 24 };
    case fmt::kTiffJpeg:
    case fmt::kTiffJpeg411:
    case fmt::kTiffJpeg422:
        return { 24 };
    case fmt::kCals:
    case fmt::kTiffCcitt:
    case fmt::kTiffG31d:
    case fmt::kTiffG32d:
    case fmt::kTiffG4:
    case fmt::kFaxG31d:
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
    case fmt::kMacPaint:
    case fmt::kMsp:
        return { 1 };
    case fmt::kGemImg:
        return { 1, 4, 8 };
    case fmt::kEps:
        return { 8 };
    case fmt::kPict:
    case fmt::kOs2Bmp:
    case fmt::kBmp:
    case fmt::kPcx:
    case fmt::kPng:
        return { 1, 4, 8, 24 };
    case fmt::kPsd:
        return { 1, 8, 24 };
    case fmt::kSun:
        return { 1, 4, 8, 24, 32 };
    case fmt::kTga:
        return { 8, 16, 24, 32 };
    case fmt::kTiff:
    case fmt::kTiffLzw:
        return { 1, 4, 8, 16, 24 };
    case fmt::kWmf:
        return { 8, 24 };
    case fmt::kWpg:
        return { 1, 4, 8 };
    default:
        return {};
    }
}

int PresetDepth(int format)
{
    switch (format) {
    case fmt::kJpeg:
    case fmt::kJpeg411:
    case fmt::kJpeg422:
    case fmt::kTiffJpeg:
    case fmt::kTiffJpeg411:
    case fmt::kTiffJpeg422:
    case fmt::kSun:
    case fmt::kTga:
    case fmt::kTiff:
    case fmt::kTiffLzw:
    case fmt::kWmf:
        return 24;
    default: {
        const QList<int> d = SaveDepths(format);
        return d.size() == 1 ? d.first() : d.contains(8) ? 8 : 0;
    }
    }
}

int EncodePicture(const QImage& image, int format, int bits, int qualityFactor, QByteArray* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    if (!CanWriteFormat(format))
        return imgerr::kUnavailable;
    if (!SaveDepths(format).contains(bits))
        return imgerr::kBadBits;
    switch (format) {
    case fmt::kJpeg:
        return EncodeJpeg(image, bits == 8, qualityFactor, JpegSampling::S444, out);
    case fmt::kJpeg422:
        return EncodeJpeg(image, bits == 8, qualityFactor, JpegSampling::S422, out);
    case fmt::kJpeg411:
        return EncodeJpeg(image, bits == 8, qualityFactor, JpegSampling::S411, out);
    case fmt::kTiffJpeg:
        return EncodeTiff(image, 24, TiffCompression::Jpeg444, qualityFactor, out);
    case fmt::kTiffJpeg422:
        return EncodeTiff(image, 24, TiffCompression::Jpeg422, qualityFactor, out);
    case fmt::kTiffJpeg411:
        return EncodeTiff(image, 24, TiffCompression::Jpeg411, qualityFactor, out);
    case fmt::kTiff:
        return EncodeTiff(image, bits, TiffCompression::None, 0, out);
    case fmt::kTiffLzw:
        return EncodeTiff(image, bits, TiffCompression::Lzw, 0, out);
    case fmt::kTiffCcitt:
        return EncodeTiff(image, 1, TiffCompression::CcittRle, 0, out);
    case fmt::kTiffG31d:
        return EncodeTiff(image, 1, TiffCompression::G31d, 0, out);
    case fmt::kTiffG32d:
        return EncodeTiff(image, 1, TiffCompression::G32d, 0, out);
    case fmt::kTiffG4:
        return EncodeTiff(image, 1, TiffCompression::G4, 0, out);
    case fmt::kFaxG31d:
    case fmt::kFaxG32d:
    case fmt::kFaxG4:
        return EncodeRawFax(image, format, out);
    case fmt::kCals:
        return MagickEncode(image, 1, "CALS", out);
    case fmt::kEps:
        return MagickEncode(image, bits, "EPS2", out);
    case fmt::kPict:
        return MagickEncode(image, bits, "PICT", out);
    case fmt::kOs2Bmp:
        return MagickEncode(image, bits, "BMP2", out);
    case fmt::kBmp:
        return MagickEncode(image, bits, "BMP3", out);
    case fmt::kPcx:
        return MagickEncode(image, bits, "PCX", out);
    case fmt::kPng:
        return MagickEncode(image, bits, "PNG", out);
    case fmt::kSun:
        return MagickEncode(image, bits, "SUN", out);
    case fmt::kTga:
        return MagickEncode(image, bits, "TGA", out);
    case fmt::kGemImg:
    case fmt::kMacPaint:
    case fmt::kMsp:
    case fmt::kPsd:
    case fmt::kWmf:
    case fmt::kWpg:
        return own::Encode(format, image, bits, out);
    default:
        return imgerr::kUnavailable;
    }
}

} // namespace nubo
