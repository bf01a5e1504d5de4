/*
 * Holds one QImage together with the depth it stands for (bits_), which can be narrower than the
 * QImage format: 4-bit pictures live in Indexed8, and 16- and 24-bit ones in RGB16 and RGB32.
 * Depth changes go through ConvertToBits, which tries an exact palette (EightBitColours,
 * ExactPalette) before quantising with GraphicsMagick. Writing lays transparency on white,
 * converts to the target depth and encodes the whole file into memory, then replaces the target
 * through WriteFileAtomically. JPEG stamps are spliced into the encoded bytes by InsertStamp.
 * Resizing, combining, turning and cutting build a local result and assign it only once it exists.
 */
#include "imaging/surface.h"
#include "imaging/loadpicture.h"

#include "core/filenames.h"
#include "core/textfile.h"
#include "imaging/formatnames.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/limits.h"
#include "imaging/magickio.h"
#include "imaging/picturecodec.h"
#include "imaging/stamp.h"
#include "imaging/thumbnail.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTransform>

#include <Magick++.h>
#include <array>
#include <sys/stat.h>

namespace nubo {

namespace {

bool ValidBits(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The colours an 8-bit picture (palette or grey) uses, when at most n, found from its bytes
// without a 32-bit copy: *table gets them and slot[v] the entry of byte value v. False when
// there are more.
bool EightBitColours(const QImage& image, int n, QList<QRgb>* table, std::array<int, 256>* slot)
{
    const bool grey = image.format() == QImage::Format_Grayscale8;
    // The first pass marks which byte values occur. The second maps each used value to its colour
    // in byte-value order, so two values of the same colour share one entry. Example: a grey page
    // using only 0 and 255 gives table {black, white}, slot[0] 0 and slot[255] 1. table is
    // expected empty on entry; on false, it and slot are left partly filled.
    std::array<bool, 256> used {};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* s = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            used[s[x]] = true;
    }
    QHash<QRgb, int> index;
    slot->fill(-1);
    for (int v = 0; v < 256; ++v) {
        if (!used[v])
            continue;
        // Indexes past a short palette show black, as the readers do.
        const QRgb c = grey ? qRgb(v, v, v) : v < image.colorCount() ? image.color(v) : qRgb(0, 0, 0);
        auto it = index.constFind(c);
        if (it == index.constEnd()) {
            if (table->size() == n)
                return false;
            it = index.insert(c, int(table->size()));
            table->append(c);
        }
        (*slot)[v] = *it;
    }
    return true;
}

// The image as Indexed8 when it has at most n colours, else a null image.
QImage ExactPalette(const QImage& image, int n)
{
    // An Indexed8 picture whose table already fits is returned as it is, and Mono or MonoLSB is
    // converted directly, whatever n is.
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= n)
        return image;
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB)
        return image.convertToFormat(QImage::Format_Indexed8);
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8) {
        QList<QRgb> table;
        std::array<int, 256> slot;
        if (!EightBitColours(image, n, &table, &slot))
            return QImage();
        QImage out(image.size(), QImage::Format_Indexed8);
        if (out.isNull())
            return QImage();
        for (int y = 0; y < image.height(); ++y) {
            const uchar* s = image.constScanLine(y);
            uchar* d = out.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                d[x] = uchar(slot[s[x]]);
        }
        out.setColorTable(table);
        return out;
    }
    // Other formats are counted from an RGB32 copy: entries follow the order in which colours
    // first appear, row by row, and the scan gives up at the (n+1)th distinct colour.
    const QImage src = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> index;
    QList<QRgb> table;
    QImage out(src.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return QImage();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* d = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            auto it = index.constFind(s[x]);
            if (it == index.constEnd()) {
                if (table.size() == n)
                    return QImage();
                it = index.insert(s[x], int(table.size()));
                table.append(s[x]);
            }
            d[x] = uchar(*it);
        }
    }
    out.setColorTable(table);
    return out;
}

// Reduces a picture to n colours with GraphicsMagick's colour quantiser.
QImage Quantize(const QImage& image, int n)
{
    // EnsureMagick runs before any Magick object is made; any std::exception from the library
    // gives a null image.
    EnsureMagick();
    try {
        const QImage src = image.convertToFormat(QImage::Format_RGB888);
        // Rows are packed tightly because QImage pads each line to four bytes: a 5-pixel RGB888
        // row is 15 bytes of pixels in a 16-byte line.
        std::vector<unsigned char> buf(size_t(src.width()) * size_t(src.height()) * 3);
        for (int y = 0; y < src.height(); ++y)
            std::memcpy(
                buf.data() + size_t(y) * size_t(src.width()) * 3, src.constScanLine(y), size_t(src.width()) * 3);
        Magick::Image img(unsigned(src.width()), unsigned(src.height()), "RGB", MagickLib::CharPixel, buf.data());
        img.quantizeColors(unsigned(n));
        img.quantizeDither(true);
        img.quantize();
        img.write(0, 0, unsigned(src.width()), unsigned(src.height()), "RGB", MagickLib::CharPixel, buf.data());
        QImage q(src.size(), QImage::Format_RGB888);
        for (int y = 0; y < q.height(); ++y)
            std::memcpy(q.scanLine(y), buf.data() + size_t(y) * size_t(src.width()) * 3, size_t(src.width()) * 3);
        // The quantised pixels become an Indexed8 picture; if they still hold more than n colours
        // the result is null, which ConvertToBits reports as kNoMemory.
        return ExactPalette(q, n);
    } catch (const std::exception&) {
        return QImage();
    }
}

} // namespace

QImage OnWhiteUnlessKept(const QImage& image, int bits)
{
    // When the flat copy cannot be allocated, the picture is returned as it is rather than
    // failing.
    if (bits == 32 || !image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return image;
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}

// 4-bit pictures are held as Indexed8 and report 8 here; any format not listed counts as 32 when
// it has alpha, else 24.
int DepthOfImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_RGB16:
    case QImage::Format_RGB555:
    case QImage::Format_RGB444:
        return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB666:
        return 24;
    default:
        return image.hasAlphaChannel() ? 32 : 24;
    }
}

// For 1 bit, exact routes come first: Mono as it is, then an 8-bit picture of at most two colours
// written straight to bits, then any picture of at most two colours through a palette. Only after
// those does a grey copy go to Qt's one-bit conversion. 4 and 8 keep exact colours when they fit
// and quantise otherwise, both as Indexed8. A null result from any route gives kNoMemory.
int ConvertToBits(const QImage& image, int bits, QImage* out)
{
    if (image.isNull())
        return imgerr::kNoBitmap;
    if (!ValidBits(bits))
        return imgerr::kBadBits;
    QImage r;
    std::array<int, 256> slot2;
    switch (bits) {
    case 1:
        if (image.format() == QImage::Format_Mono)
            r = image;
        else if (QList<QRgb> two;
                 (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Grayscale8)
                 && EightBitColours(image, 2, &two, &slot2)) {
            // Straight to one bit a pixel: a large grey page never takes 8 bits twice.
            r = QImage(image.size(), QImage::Format_Mono);
            if (!r.isNull()) {
                // A picture of one colour gets white as its second entry, so the table always has
                // two.
                r.setColorTable(two.size() == 2 ? two : QList<QRgb> { two.value(0), qRgb(255, 255, 255) });
                // All bits start at 0, the first entry; only pixels whose slot is 1 get set, most
                // significant bit first as Format_Mono lays out. Example: x 10 sets mask 0x20 in
                // byte 1.
                r.fill(0);
                for (int y = 0; y < image.height(); ++y) {
                    const uchar* s = image.constScanLine(y);
                    uchar* d = r.scanLine(y);
                    for (int x = 0; x < image.width(); ++x)
                        if (slot2[s[x]] == 1)
                            d[x >> 3] |= uchar(0x80 >> (x & 7));
                }
            }
        } else if (!(r = ExactPalette(image, 2)).isNull())
            r = r.convertToFormat(QImage::Format_Mono);
        else
            r = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Mono);
        break;
    case 4:
    case 8: {
        const int n = bits == 4 ? 16 : 256;
        r = ExactPalette(image, n);
        if (r.isNull())
            r = Quantize(image, n);
        break;
    }
    case 16:
        r = image.convertToFormat(QImage::Format_RGB16);
        break;
    case 24:
        r = image.convertToFormat(QImage::Format_RGB32);
        break;
    default:
        r = image.convertToFormat(QImage::Format_ARGB32);
        break;
    }
    if (r.isNull())
        return imgerr::kNoMemory;
    *out = r;
    return 0;
}

int ImageSurface::GetFileInfo(const QString& path, int)
{
    return nubo::GetFileInfo(path, &info_);
}

// Nothing held changes until every step has succeeded: header information, decoding, upright
// turning (its result ignored), the grey retyping and any conversion. Only then are info_, image_
// and bits_ set together.
int ImageSurface::Load(const QString& path, int bits, int)
{
    if (bits != 0 && !ValidBits(bits))
        return imgerr::kBadBits;
    PictureInfo info;
    int rc = nubo::GetFileInfo(path, &info);
    if (rc != 0)
        return rc;
    QImage img;
    rc = DecodePictureFile(path, info, &img);
    if (rc != 0)
        return rc;
    // Written pictures carry no orientation tag: the pixels themselves stand upright.
    (void)MakeUpright(path, &info, &img);
    if (img.format() == QImage::Format_Grayscale8 && img.reinterpretAsFormat(QImage::Format_Indexed8)) {
        // The same bytes as a palette picture with a grey ramp, without a copy: what a grey
        // picture is written as, so a large one is never widened on its way to a file.
        QList<QRgb> ramp(256);
        for (int i = 0; i < 256; ++i)
            ramp[i] = qRgb(i, i, i);
        img.setColorTable(ramp);
    }
    // The held depth is what the header reports, so a 4-bit file held as Indexed8 keeps 4;
    // DepthOfImage is used only when the header gives none.
    int held = info.bits > 0 ? info.bits : DepthOfImage(img);
    if (bits != 0) {
        QImage conv;
        if ((rc = ConvertToBits(img, bits, &conv)) != 0)
            return rc;
        img = conv;
        held = bits;
    }
    info_ = info;
    image_ = img;
    bits_ = held;
    return 0;
}

// Depth, size and picture limits are checked before anything is allocated; 4 and 8 bits are both
// Indexed8, told apart only by bits_.
int ImageSurface::CreateBitmap(int width, int height, int bits)
{
    if (!ValidBits(bits))
        return imgerr::kBadBits;
    if (width <= 0 || height <= 0)
        return imgerr::kBadSize;
    if (!PictureFits(width, height))
        return imgerr::kNoMemory;
    QImage img;
    switch (bits) {
    case 1:
        img = QImage(width, height, QImage::Format_Mono);
        if (!img.isNull())
            img.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
        break;
    case 4:
    case 8:
        img = QImage(width, height, QImage::Format_Indexed8);
        // A single white entry, the colour the picture is filled with below.
        if (!img.isNull())
            img.setColorTable({ qRgb(255, 255, 255) });
        break;
    case 16:
        img = QImage(width, height, QImage::Format_RGB16);
        break;
    case 24:
        img = QImage(width, height, QImage::Format_RGB32);
        break;
    default:
        img = QImage(width, height, QImage::Format_ARGB32);
        break;
    }
    if (img.isNull())
        return imgerr::kNoMemory;
    img.fill(Qt::white);
    image_ = img;
    bits_ = bits;
    return 0;
}

int ImageSurface::Fill(const QColor& colour)
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    // A palette picture is filled by cutting its table to the one colour and pointing every pixel
    // at it, so no other colour survives.
    if (image_.format() == QImage::Format_Indexed8) {
        image_.setColorTable({ colour.rgb() });
        image_.fill(0);
    } else if (image_.format() == QImage::Format_Mono) {
        // The first of the two colours becomes the fill colour, so a gray stays gray.
        image_.setColorTable({ colour.rgb(), qRgb(255, 255, 255) });
        image_.fill(0);
    } else {
        image_.fill(colour);
    }
    return 0;
}

void ImageSurface::SetImage(const QImage& image, int bits)
{
    image_ = image;
    // An invalid bits, 0 included, falls back to the depth the QImage format implies.
    bits_ = ValidBits(bits) ? bits : DepthOfImage(image);
}

// The file information is taken even when the picture is null; the held picture is then kept.
void ImageSurface::SetLoaded(const PictureInfo& info, const QImage& image, int bits)
{
    info_ = info;
    if (!image.isNull())
        SetImage(image, bits);
}

void ImageSurface::SetFromSurface(const ImageSurface& other)
{
    image_ = other.image_;
    bits_ = other.bits_;
}

void ImageSurface::Free()
{
    image_ = QImage();
    bits_ = 0;
}

// Bit 0 of flags chooses smoothing. A smooth enlargement of a palette picture works on an RGB32
// copy, while fast scaling keeps the format. Example: an 8-bit 1000 by 800 picture smoothed to 500
// by 400 goes through ReducePicture and is then held as 24 bits.
int ImageSurface::Resample(int width, int height, int flags)
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    if (width <= 0 || height <= 0)
        return imgerr::kBadSize;
    if (!PictureFits(width, height))
        return imgerr::kNoMemory;
    const bool smooth = flags & 1;
    QImage src = image_;
    const bool palette = src.format() == QImage::Format_Indexed8 || src.format() == QImage::Format_Mono;
    // Reducing means neither side grows: 800 by 600 to 900 by 500 counts as enlarging.
    const bool reducing = width <= src.width() && height <= src.height();
    if (smooth && palette && !reducing)
        src = src.convertToFormat(QImage::Format_RGB32);
    // A reduction of a palette picture is averaged from its indices: never widened at full size.
    const QImage r = smooth && palette && reducing
        ? ReducePicture(src, QSize(width, height))
        : src.scaled(width, height, Qt::IgnoreAspectRatio, smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    if (r.isNull())
        return imgerr::kNoMemory;
    image_ = r;
    if (smooth && bits_ < 24)
        bits_ = 24; // smoothing mixes colours beyond any palette
    return 0;
}

int ImageSurface::ColorRes(int bits)
{
    QImage r;
    const int rc = ConvertToBits(image_, bits, &r);
    if (rc != 0)
        return rc;
    image_ = r;
    bits_ = bits;
    return 0;
}

// The destination is widened first because QPainter cannot paint into Indexed8 or Mono pictures,
// to ARGB32 when 32 bits are held. Pictures held at 8 bits or fewer are converted back; if that
// fails, the widened picture is kept with bits_ unchanged.
int ImageSurface::Combine(const QImage& source, int x, int y)
{
    if (image_.isNull() || source.isNull())
        return imgerr::kNoBitmap;
    QImage dst = image_;
    if (dst.format() == QImage::Format_Indexed8 || dst.format() == QImage::Format_Mono)
        dst = dst.convertToFormat(bits_ == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    {
        QPainter p(&dst);
        p.drawImage(x, y, source);
    }
    if (bits_ <= 8) {
        QImage back;
        if (ConvertToBits(dst, bits_, &back) == 0)
            dst = back;
    }
    image_ = dst;
    return 0;
}

int ImageSurface::Flip()
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    image_ = image_.mirrored(false, true);
    return 0;
}

int ImageSurface::Reverse()
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    image_ = image_.mirrored(true, false);
    return 0;
}

int ImageSurface::Rotate(int degrees, const QColor& fill)
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    // Brings any angle into 0..359: -90 becomes 270, and 450 becomes 90.
    degrees = ((degrees % 360) + 360) % 360;
    if (degrees == 0)
        return 0;
    QTransform t;
    t.rotate(degrees);
    QImage r;
    if (degrees % 90 == 0) {
        r = image_.transformed(t);
    } else {
        // The turned picture's bounding box: 100 by 50 turned 45 degrees spans x from about -35.4
        // to 70.7 and y from 0 to 106.1, giving a 107 by 107 box starting at x -36.
        const QRect box = t.mapRect(QRectF(image_.rect())).toAlignedRect();
        if (!PictureFits(box.width(), box.height()))
            return imgerr::kNoMemory;
        r = QImage(box.size(), bits_ == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        r.fill(fill);
        QPainter p(&r);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The translation comes first and the rotation is combined into it, so each turned point
        // is shifted by minus the box's top left and the picture lands inside r.
        p.translate(-box.topLeft());
        p.setTransform(t, true);
        p.drawImage(0, 0, image_);
        p.end();
        // Pictures held below 24 bits are brought back to their depth; if that fails, the RGB32
        // result is kept.
        if (bits_ < 24) {
            QImage back;
            if (ConvertToBits(r, bits_, &back) == 0)
                r = back;
        }
    }
    if (r.isNull())
        return imgerr::kNoMemory;
    image_ = r;
    return 0;
}

int ImageSurface::Trim(const QRect& rect)
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    // The rectangle is clipped to the picture: (-10, -10, 50, 50) on a 100 by 100 picture gives
    // (0, 0, 40, 40); nothing left gives kBadSize.
    const QRect r = rect.intersected(image_.rect());
    if (r.isEmpty())
        return imgerr::kBadSize;
    image_ = image_.copy(r);
    return 0;
}

int ImageSurface::CopyToClipboard()
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    // qGuiApp is null without a QGuiApplication, which gives kFailed.
    QClipboard* cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!cb)
        return imgerr::kFailed;
    cb->setImage(image_);
    return 0;
}

int ImageSurface::PasteFromClipboard()
{
    QClipboard* cb = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    if (!cb)
        return imgerr::kFailed;
    const QImage img = cb->image();
    if (img.isNull())
        return imgerr::kNoBitmap;
    SetImage(img);
    return 0;
}

int ImageSurface::Render(QPainter& painter, const QRectF& target) const
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    painter.restore();
    return 0;
}

int ImageSurface::CaptureScreen()
{
    QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return imgerr::kFailed;
    const QImage img = screen->grabWindow(0).toImage();
    if (img.isNull())
        return imgerr::kFailed;
    SetImage(img.convertToFormat(QImage::Format_RGB32), 24);
    return 0;
}

// bits 0 means the held depth. Transparency is laid on white before the depth conversion unless 32
// bits are asked for. path is only checked for being non-empty.
int ImageSurface::Encode(const QString& path, int format, int bits, int qualityFactor, QByteArray* data) const
{
    if (image_.isNull())
        return imgerr::kNoBitmap;
    if (path.isEmpty())
        return imgerr::kBadName;
    if (bits == 0)
        bits = bits_;
    QImage img;
    const int rc = ConvertToBits(OnWhiteUnlessKept(image_, bits), bits, &img);
    return rc != 0 ? rc : EncodePicture(img, format, bits, qualityFactor, data);
}

int ImageSurface::Save(const QString& path, int format, int bits, int qualityFactor, bool multipage) const
{
    QByteArray data;
    int rc = 0;
    const FormatRecord* r = FindFormat(format);
    QFile existing;
    struct stat st;
    // The append path runs only when the format record has appendPage and the target exists. lstat
    // does not follow symbolic links, so a link counts as existing.
    if (multipage && r && r->appendPage && ::lstat(NativeName(path).constData(), &st) == 0) {
        // A new page behind the pages the file has; the file is replaced whole.
        if (!OpenExact(existing, path))
            return imgerr::kCannotOpen;
        const QByteArray file = existing.readAll();
        existing.close();
        if (image_.isNull())
            return imgerr::kNoBitmap;
        if (bits == 0)
            bits = bits_;
        // Depths this format cannot save are refused before any conversion.
        if (!SaveDepths(format).contains(bits))
            return imgerr::kBadBits;
        QImage img;
        if ((rc = ConvertToBits(OnWhiteUnlessKept(image_, bits), bits, &img)) != 0)
            return rc;
        // appendPage builds the whole new file from the old bytes and this picture.
        rc = r->appendPage(file, img, bits, qualityFactor, &data);
    } else {
        rc = Encode(path, format, bits, qualityFactor, &data);
    }
    if (rc != 0)
        return rc;
    return WriteFileAtomically(path, data) ? 0 : imgerr::kWrite;
}

int ImageSurface::LoadStamp(const QString& path)
{
    QImage img;
    const int rc = ReadStamp(path, &img);
    if (rc != 0)
        return rc;
    SetImage(img);
    return 0;
}

int ImageSurface::SaveWithStamp(
    const QString& path, int format, int bits, int qualityFactor, int stampWidth, int stampHeight, int stampBits) const
{
    QByteArray data;
    // The stamp is in the bytes before anything is written, so the file gets picture and stamp
    // together or not at all.
    const int rc = EncodeFile(path, format, bits, qualityFactor, QSize(stampWidth, stampHeight), stampBits, &data);
    if (rc != 0)
        return rc;
    return WriteFileAtomically(path, data) ? 0 : imgerr::kWrite;
}

int ImageSurface::EncodeFile(
    const QString& path, int format, int bits, int qualityFactor, QSize stamp, int stampBits, QByteArray* data) const
{
    // Either stamp side 0 or less means no stamp; only the three JPEG format codes take one.
    if (stamp.isEmpty())
        return Encode(path, format, bits, qualityFactor, data);
    if (format != fmt::kJpeg && format != fmt::kJpeg411 && format != fmt::kJpeg422)
        return imgerr::kUnavailable;
    const int rc = Encode(path, format, bits, qualityFactor, data);
    // The stamp is scaled from the held picture, not from the depth-converted copy that was
    // encoded.
    return rc != 0 ? rc : InsertStamp(data, image_, stamp, stampBits);
}

} // namespace nubo
