#include "imaging/loadpicture.h"


#include "core/paths.h"
#include "core/textfile.h"
#include "imaging/formatnames.h"
#include "imaging/imaginglog.h"
#include "imaging/imagingerrors.h"
#include "imaging/jpegio.h"
#include "imaging/pngio.h"
#include "imaging/stamp.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>
#include <QTransform>

#include <utility>

namespace nubo {

namespace {

const QRgb kPlaceholder = qRgb(192, 192, 192);

bool Swaps(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

QSize Turned(QSize s, int orientation)
{
    return Swaps(orientation) ? s.transposed() : s;
}

// A light-gray picture of the reported size (the target size when one is asked for), when
// there is one that fits.
int MakePlaceholder(LoadedPicture& lp, const LoadOptions& o)
{
    ImageSurface s;
    const QSize full(lp.info.width, lp.info.height);
    const QSize size = o.target && o.exact ? o.target(full) : full;
    const int bits = o.target && o.exact ? 24 : lp.info.bits > 0 ? lp.info.bits : 8;
    int rc = s.CreateBitmap(size.width(), size.height(), bits);
    if (rc == 0)
        rc = s.Fill(QColor(kPlaceholder));
    if (rc != 0)
        return rc;
    lp.image = s.Image();
    lp.bits = s.BitmapBits();
    lp.placeholder = true;
    lp.damaged = false;
    return 0;
}

QImage ReduceTo(const QImage& img, QSize size)
{
    if (img.size() == size || size.isEmpty())
        return img;
    QImage src = img;
    if (src.format() == QImage::Format_Indexed8 || src.format() == QImage::Format_Mono
        || src.format() == QImage::Format_MonoLSB)
        src = src.convertToFormat(QImage::Format_RGB32);
    return src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Decodes the file; a damaged file keeps what decoded, else the placeholder of its size.
// lp.info still holds the stored (unturned) size here.
void Decode(LoadedPicture& lp, const LoadOptions& o)
{
    QImage img;
    QSize want; // in the stored orientation
    if (o.target)
        want = Turned(o.target(Turned(QSize(lp.info.width, lp.info.height), lp.orientation)), lp.orientation);
    int rc = 0;
    if (!want.isEmpty() && lp.info.format == fmt::kJpeg)
        rc = DecodeJpegFile(lp.path, lp.info.offset, want, &img);
    else if (!want.isEmpty() && lp.info.format == fmt::kPng)
        rc = DecodePngFile(lp.path, want, &img);
    else
        rc = DecodePictureFile(lp.path, lp.info, &img);
    lp.error = rc;
    if (rc == imgerr::kRead && !img.isNull()) {
        lp.damaged = true;
        qCDebug(lcImaging) << "damaged picture shown as far as it decoded:" << lp.path;
    } else if (rc != 0) {
        qCDebug(lcImaging) << "cannot decode" << lp.path << rc;
        return;
    }
    int held = lp.info.bits > 0 ? lp.info.bits : DepthOfImage(img);
    if (o.target && o.exact) {
        if (want.isEmpty()) // no size in the header: the decoded one
            want = Turned(o.target(Turned(img.size(), lp.orientation)), lp.orientation);
        img = ReduceTo(img, want);
    }
    if (o.bits != 0) {
        QImage conv;
        if (const int crc = ConvertToBits(img, o.bits, &conv); crc != 0) {
            lp.error = crc;
            return;
        }
        img = conv;
        held = o.bits;
    }
    lp.image = TurnUpright(img, lp.orientation);
    lp.bits = held;
    lp.placeholder = false;
}

// The largest picture of an icon file, read by its exact name.
QImage LargestIcon(const QString& path)
{
    QFile f;
    if (!OpenExact(f, path))
        return QImage();
    QImageReader r(&f, "ico");
    QImage best;
    do {
        const QImage img = r.read();
        if (!img.isNull() && qint64(img.width()) * img.height() > qint64(best.width()) * best.height())
            best = img;
    } while (r.jumpToNextImage());
    return best;
}

} // namespace

bool SkipJpegPrefix(const QString& path, const QString& workDir, QString* workPath)
{
    QFile f;
    if (!OpenExact(f, path))
        return false;
    const QByteArray head = f.read(256);
    const qint64 k = head.indexOf(QByteArray("\xFF\xD8\xFF\xE0", 4));
    if (k < 9 || k > 251)
        return false;
    // A fresh name for every copy, so two loads of one name never share a work file.
    const QString name = FileNamePart(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? name.left(dot) : name;
    QTemporaryFile out(JoinPath(workDir, stem + QStringLiteral(".XXXXXX.$$$")));
    out.setAutoRemove(false);
    if (!f.seek(k) || !out.open())
        return false;
    while (!f.atEnd()) {
        const QByteArray chunk = f.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.remove();
            return false;
        }
    }
    out.close();
    *workPath = out.fileName();
    return true;
}

int HasPsdTransparency(const QString& path)
{
    QFile f;
    if (!OpenExact(f, path))
        return 0;
    const QString text = DecodeShiftJis(f.read(1024));
    return int(text.indexOf(QStringLiteral("透明")) + 1);
}

int PictureOrientation(const QString& path, const PictureInfo& info)
{
    if (info.format != fmt::kJpeg)
        return 1;
    QFile f;
    if (!OpenExact(f, path) || !f.seek(info.offset))
        return 1;
    // The EXIF block is one marker segment near the start: 64 KiB at most.
    return ExifOrientationOfJpeg(f.read(70 * 1024));
}

QImage TurnUpright(const QImage& image, int orientation)
{
    if (image.isNull() || orientation <= 1 || orientation > 8)
        return image;
    QImage src = image;
    if (Swaps(orientation) && (src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB))
        src = src.convertToFormat(QImage::Format_Indexed8);
    switch (orientation) {
    case 2:
        return src.mirrored(true, false);
    case 3:
        return src.mirrored(true, true);
    case 4:
        return src.mirrored(false, true);
    case 5:
        return src.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return src.transformed(QTransform().rotate(90));
    case 7:
        return src.transformed(QTransform().rotate(90)).mirrored(false, true);
    default:
        return src.transformed(QTransform().rotate(270));
    }
}

int GetUprightInfo(const QString& path, PictureInfo* info, bool upright)
{
    const int rc = GetFileInfo(path, info);
    if (rc == 0 && upright && Swaps(PictureOrientation(path, *info)))
        std::swap(info->width, info->height);
    return rc;
}

int MakeUpright(const QString& path, PictureInfo* info, QImage* image)
{
    const int orientation = PictureOrientation(path, *info);
    if (orientation == 1)
        return 1;
    *image = TurnUpright(*image, orientation);
    if (Swaps(orientation))
        std::swap(info->width, info->height);
    return orientation;
}

LoadedPicture LoadPicture(const QString& givenPath, const LoadOptions& o)
{
    LoadedPicture lp;
    QString path = givenPath;

    // 1. A member of an archive is loaded from its extracted copy.
    if (ExtensionPart(o.archiveName) == QLatin1String("lzh")) {
        const QString archive = JoinPath(DirectoryPart(path), o.archiveName);
        const QString member = FileNamePart(path);
        QString extracted;
        if (!o.extract || o.extract(archive, member, &extracted) != 0 || extracted.isEmpty()) {
            lp.error = imgerr::kUnavailable;
            return lp;
        }
        path = extracted;
    }
    // The extracted copy is read whole below; it goes once the picture is in memory.
    struct RemoveCopy {
        QString path;
        ~RemoveCopy()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeCopy { path != givenPath ? path : QString() };
    lp.path = path;

    // 2. What the file says of itself.
    lp.error = GetFileInfo(path, &lp.info);

    // 3. Icons and MAG pictures are shown even when not recognised by content.
    if (lp.error != 0) {
        const QString ext = ExtensionPart(path);
        QImage img;
        if (ext == QLatin1String("ico")) {
            if (!o.hasIconBox) {
                lp.error = imgerr::kUnavailable;
                return lp;
            }
            img = LargestIcon(path);
            if (img.isNull()) {
                lp.error = imgerr::kRead;
                return lp;
            }
        } else if (ext == QLatin1String("mag")) {
            PictureInfo mag;
            mag.format = fmt::kMag;
            if (DecodePictureFile(path, mag, &img) != 0)
                return lp;
            lp.info.format = fmt::kMag;
        } else {
            return lp;
        }
        lp.info.width = img.width();
        lp.info.height = img.height();
        lp.image = o.target && o.exact ? ReduceTo(img, o.target(img.size())) : img;
        lp.bits = DepthOfImage(img);
        lp.error = 0;
        return lp;
    }

    // 4. By format.
    if (o.upright)
        lp.orientation = PictureOrientation(path, lp.info);
    switch (lp.info.format) {
    case fmt::kIcon:
        // Checked by the icon decoder first; then the largest of the icons is shown.
        Decode(lp, o);
        if (lp.error == 0 && !lp.damaged) {
            const QImage largest = LargestIcon(path);
            if (qint64(largest.width()) * largest.height() > qint64(lp.info.width) * lp.info.height) {
                lp.info.width = largest.width();
                lp.info.height = largest.height();
                lp.bits = DepthOfImage(largest);
                lp.image = o.target && o.exact ? ReduceTo(largest, o.target(largest.size())) : largest;
            }
        }
        break;
    case fmt::kGif:
        // Shown like any picture (the first frame); the notice is kept for a GIF that does not decode.
        Decode(lp, o);
        if (lp.error != 0 && !lp.damaged)
            lp.notices << LoadNotice::GifNotShown;
        break;
    case fmt::kJpeg:
        // A JPEG behind leading bytes is decoded in place from its signature on; one named .gif
        // is shown like any JPEG.
        Decode(lp, o);
        break;
    case fmt::kPsd:
        if (HasPsdTransparency(path) > 0)
            lp.notices << LoadNotice::PsdTransparency;
        else if (lp.info.bits > 0)
            Decode(lp, o);
        break;
    default:
        if (lp.info.bits > 0)
            Decode(lp, o);
        break;
    }
    if (Swaps(lp.orientation))
        std::swap(lp.info.width, lp.info.height);

    // 5. The light-gray placeholder of the reported size for what is not shown.
    if (lp.image.isNull() && lp.info.width > 0 && lp.info.height > 0) {
        const int rc = lp.error;
        const int prc = MakePlaceholder(lp, o);
        lp.error = rc != 0 ? rc : prc;
    }
    return lp;
}

} // namespace nubo
